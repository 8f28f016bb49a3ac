// Reading the files a document names, and what the restricted mode lets it
// read.
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "files.h"
#include "harness.h"

namespace fs = std::filesystem;

namespace {

// The working directory set to `dir` for the lifetime of the object, since
// the converter opens relative names from there.
class InDir {
 public:
  explicit InDir(const std::string& dir) : saved_(fs::current_path()) { fs::current_path(dir); }
  ~InDir() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

}  // namespace

TEST(Files, ReadWholeFileTellsTheKindsOfFaultApart) {
  TempDir dir;
  dir.Write("ten.tex", "0123456789");
  dir.Write("sub/x.tex", "x");
  InDir in(dir.path());
  const struct {
    const char* name;
    uint64_t limit;
    ReadResult result;
    const char* text;
  } cases[] = {
      {"ten.tex", 10, ReadResult::kRead, "0123456789"},
      {"ten.tex", 9, ReadResult::kTooLarge, ""},
      {"missing.tex", 10, ReadResult::kMissing, ""},
      {"ten.tex/below.tex", 10, ReadResult::kMissing, ""},
      {"sub", 10, ReadResult::kDirectory, ""},
      // A device with no end is read only up to the limit.
      {"/dev/zero", 1 << 20, ReadResult::kTooLarge, ""},
      // Opens, but no byte of it can be read.
      {"/proc/self/mem", 10, ReadResult::kUnreadable, ""},
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(ReadWholeFile(c.name, c.limit, text), c.result) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
}

TEST(Files, RestrictedModeReadsOnlyBelowTheDocumentsDirectory) {
  TempDir outside;
  outside.Write("secret.tex", "s");
  TempDir dir;
  dir.Write("doc/a.tex", "a");
  dir.Write("doc/sub/b.tex", "b");
  dir.Write("other.tex", "o");
  fs::create_symlink(outside.File("secret.tex"), dir.File("doc/out.tex"));
  fs::create_symlink(outside.path(), dir.File("doc/outdir"));
  fs::create_symlink("sub/b.tex", dir.File("doc/in.tex"));
  InDir in(dir.File("doc"));
  const struct {
    const char* name;
    const char* refusal;  // null: may be read
  } cases[] = {
      {"a.tex", nullptr},
      {"sub/b.tex", nullptr},
      {"sub\\b.tex", nullptr},
      {"./sub/./b.tex", nullptr},
      {"in.tex", nullptr},
      {"missing.tex", nullptr},
      {"/etc/passwd", "an absolute file name"},
      {"\\etc\\passwd", "an absolute file name"},
      {"C:\\x.tex", "an absolute file name"},
      {"../other.tex", "a file name with '..'"},
      {"sub/../a.tex", "a file name with '..'"},
      {"sub\\..\\a.tex", "a file name with '..'"},
      {"out.tex", "a file outside the document's directory"},
      {"outdir/secret.tex", "a file outside the document's directory"},
      {"..x.tex", nullptr},
  };
  for (const auto& c : cases) {
    std::optional<std::string> refusal = RestrictedRefusal(c.name, ".", true);
    if (c.refusal)
      EXPECT_EQ(refusal.value_or("(read)"), c.refusal) << c.name;
    else
      EXPECT_FALSE(refusal) << c.name << ": " << *refusal;
  }
  // The document's directory named from elsewhere draws the same line.
  EXPECT_FALSE(RestrictedRefusal("a.tex", dir.File("doc"), true));
  EXPECT_TRUE(RestrictedRefusal("a.tex", dir.File("doc/sub"), true));
  // A name from the command line may take any way to the directory, but
  // not leave it.
  EXPECT_FALSE(RestrictedRefusal(dir.File("doc/sub/../a.tex"), ".", false));
  EXPECT_FALSE(RestrictedRefusal("../doc/a.tex", ".", false));
  EXPECT_EQ(RestrictedRefusal("../other.tex", ".", false).value_or("(read)"),
            "a file outside the document's directory");
  EXPECT_EQ(RestrictedRefusal("out.tex", ".", false).value_or("(read)"),
            "a file outside the document's directory");
}

TEST(Files, SizesTakeBinarySuffixes) {
  const struct {
    const char* text;
    std::optional<uint64_t> size;
  } cases[] = {
      {"0", 0},
      {"512", 512},
      {"4K", 4096},
      {"512M", uint64_t{512} << 20},
      {"2g", uint64_t{2} << 30},
      {"", std::nullopt},
      {"M", std::nullopt},
      {"-1", std::nullopt},
      {"1.5M", std::nullopt},
      {"10MB", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"17179869184G", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSize(c.text), c.size) << c.text;
}

TEST(Files, OutputIsPutInPlaceOnlyWhenCommitted) {
  TempDir dir;
  InDir in(dir.path());
  auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };

  // A new file appears only at the commit, and nothing else is left.
  std::optional<OutputFile> out = OpenOutputFile("new.rtf");
  ASSERT_TRUE(out);
  fputs("{\\rtf1 new}", out->stream.get());
  EXPECT_FALSE(dir.Exists("new.rtf"));
  EXPECT_TRUE(CommitOutputFile(*out));
  EXPECT_EQ(dir.Read("new.rtf"), "{\\rtf1 new}");
  EXPECT_EQ(entries(), std::vector<std::string>{"new.rtf"});

  // A discarded run leaves the old file, permissions and all.
  fs::permissions(dir.File("new.rtf"), fs::perms::owner_read | fs::perms::owner_write);
  out = OpenOutputFile("new.rtf");
  ASSERT_TRUE(out);
  fputs("half", out->stream.get());
  DiscardOutputFile(*out);
  EXPECT_EQ(dir.Read("new.rtf"), "{\\rtf1 new}");
  EXPECT_EQ(entries(), std::vector<std::string>{"new.rtf"});
  out = OpenOutputFile("new.rtf");
  ASSERT_TRUE(out);
  fputs("second", out->stream.get());
  EXPECT_TRUE(CommitOutputFile(*out));
  EXPECT_EQ(dir.Read("new.rtf"), "second");
  EXPECT_EQ(fs::status(dir.File("new.rtf")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // A link keeps pointing at the file, which gets the new text.
  fs::create_symlink("new.rtf", dir.File("link.rtf"));
  out = OpenOutputFile("link.rtf");
  ASSERT_TRUE(out);
  fputs("through", out->stream.get());
  EXPECT_TRUE(CommitOutputFile(*out));
  EXPECT_TRUE(fs::is_symlink(dir.File("link.rtf")));
  EXPECT_EQ(dir.Read("new.rtf"), "through");

  // A device is written as it stands, never replaced.
  out = OpenOutputFile("/dev/null");
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->temporary.empty());
  EXPECT_TRUE(CommitOutputFile(*out));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  EXPECT_FALSE(OpenOutputFile("missing-dir/x.rtf"));
}

// Documents and command lines meant to hurt the machine or the reader: each
// ends with a known status and message, and whatever RTF it leaves is whole.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>

#include "harness.h"
#include "lorvane.h"

namespace fs = std::filesystem;

namespace {

const char kHead[] = "\\documentclass{article}\n\\begin{document}\n";
// The newline in front keeps a body that ends in a % comment from swallowing \end{document}.
const char kTail[] = "\n\\end{document}\n";

std::string Doc(const std::string& body) { return kHead + body + kTail; }

// `depth` nested uses of \a, whose expansion doubles its argument.
std::string Exponential(int depth) {
  // Depth 2 gives \a{\a{x}}, which expands to xxxx. Depth 36 takes under 200 characters of source
  // but asks for 2^36 letters, about 69 thousand million, so a run on it can end only through one
  // of the limits.
  return Doc("\\def\\a#1{#1#1}" + std::string() + [&] {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "\\a{";
    text += "x";
    text.append(depth, '}');
    return text;
  }());
}

// A sparse file: its size costs no disk.
void WriteSparse(const std::string& path, off_t size) {
  // ftruncate sets the length without writing data, and the file reads as zeros. The ASSERT macros
  // need a function that returns void, and a failed one leaves this helper only: the test that
  // called it goes on.
  int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
}

// The first word of every field instruction in `rtf` that makes a word
// processor fetch or run something, and every object.
std::vector<std::string> FetchingParts(const std::string& rtf) {
  // The whole word is compared, so INCLUDE does not cover INCLUDEPICTURE, nor DDE DDEAUTO: each
  // form needs its own entry.
  static const char* const kWords[] = {"INCLUDEPICTURE", "INCLUDETEXT", "INCLUDE", "DDE",
                                       "DDEAUTO",        "LINK",        "IMPORT"};
  std::vector<std::string> found;
  for (size_t at = rtf.find("\\fldinst"); at != std::string::npos;
       at = rtf.find("\\fldinst", at + 1)) {
    // \fldinst is 8 characters long, so the word is looked for just behind it.
    const std::string word = InstructionWord(rtf, at + 8);
    for (const char* bad : kWords)
      if (word == bad) found.push_back(word);
  }
  // The bare prefix catches \object as well as \objdata and the like, so one object may be listed
  // more than once. Callers compare with an empty list, and the ten characters kept are there to
  // make a failure readable.
  for (size_t at = rtf.find("\\obj"); at != std::string::npos; at = rtf.find("\\obj", at + 1))
    found.push_back(rtf.substr(at, 10));
  return found;
}

// One run of the command-line converter. The loop below writes the text, lets the setup add files,
// runs in the directory doc and then checks the status, the messages and the file left behind.
struct HostileCase {
  const char* name;
  // Empty when the setup writes doc.tex itself.
  std::string tex;
  // An -o has to come first: the loop looks for it at args[0] and takes the output name from
  // args[1].
  std::vector<std::string> args;  // before the file name
  // May be null. It gets the directory above doc, so a name such as up.tex lands outside the
  // document's directory and doc/up.tex inside it.
  std::function<void(const TempDir&)> setup;
  int status;
  // Searched for as a substring, so "" asks for nothing. It must not be null, as it goes straight
  // to std::string::find.
  const char* message;      // in the messages
  const char* absent;       // never in the RTF, or null
  // When false, the output file may still exist, as an input that -o named does, but it must not
  // hold an RTF header.
  bool rtf;                 // an RTF is left
  // The default lets rows that do not need it end at the flag before.
  const char* present = nullptr;  // in the RTF, or null
};

}  // namespace

TEST(Hostile, EachEndsAsExpectedAndLeavesAWholeRtf) {
  // Apart from the directory made for each case, so that absolute names and links to it lead out
  // of the document's directory.
  TempDir outside;
  outside.Write("secret.tex", "SECRET-TEXT");
  const std::string secret = outside.File("secret.tex");
  // One grey pixel.
  static const char kPng[] =
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01"
      "\x00\x00\x00\x01\x08\x00\x00\x00\x00\x3a\x7e\x9b\x55\x00\x00\x00\x0a\x49\x44\x41"
      "\x54\x78\x9c\x63\x60\x00\x00\x00\x02\x00\x01\x48\xaf\xa4\x71\x00\x00\x00\x00\x49"
      "\x45\x4e\x44\xae\x42\x60\x82";
  // The length is passed because the picture holds zero bytes, at which a plain C string would
  // end. The 1 taken off is the literal's own terminator.
  outside.Write("pic.png", std::string(kPng, sizeof kPng - 1));
  const std::string picture = outside.File("pic.png");
  const HostileCase cases[] = {
      {"endless \\input", Doc("before \\input{zero} after"), {"--max-input=4M"},
       [](const TempDir& d) { fs::create_symlink("/dev/zero", d.File("doc/zero.tex")); }, 1,
       "zero.tex is larger than the input limit of 4194304 bytes", nullptr, true},
      {"huge \\input at the default limit", Doc("before \\input{big} after"), {},
       [](const TempDir& d) { WriteSparse(d.File("doc/big.tex"), off_t{600} << 20); }, 1,
       "big.tex is larger than the input limit of 536870912 bytes", nullptr, true},
      {"huge main input", "", {"--max-input=64K"},
       [](const TempDir& d) { d.Write("doc/doc.tex", Doc(std::string(100000, 'x'))); }, 1,
       "doc.tex is larger than the input limit of 65536 bytes", nullptr, false},
      {"exponential macro, output limit", Exponential(36), {}, nullptr, 1,
       "the output passes its limit of 1048576 bytes while \\a is expanded", nullptr, true},
      {"exponential macro, expansion limit", Exponential(36), {"--max-expansions=1000"}, nullptr,
       1, "more than 1000 macro expansions, at \\a", nullptr, true},
      // The macro being expanded is named after it has made many others.
      {"macro that defines others, output limit", Doc([] {
         // Gives 26 times 12, or 312, empty macros from \qaa to \qzl, defined by the expansion of
         // \g itself ahead of its long text.
         std::string definitions;
         for (char a = 'a'; a <= 'z'; ++a)
           for (char b = 'a'; b <= 'l'; ++b) definitions += std::string("\\def\\q") + a + b + "{}";
         std::string copies;
         // 2100 copies of the 512-letter argument are 1075200 bytes, just over the 1048576
         // allowed, so a single use of \g is enough to pass the limit.
         for (int i = 0; i < 2100; ++i) copies += "#1";
         return "\\def\\g#1{" + definitions + copies + "}\\g{" + std::string(512, 'x') + "}";
       }()),
       {"--max-output=1M"}, nullptr, 1,
       "the output passes its limit of 1048576 bytes while \\g is expanded", nullptr, true},
      {"empty expansions without end",
       Doc("\\def\\z{}\\def\\y{\\z\\z\\z\\z}\\def\\x{\\y\\y\\y\\y}\\def\\w{\\x\\x\\x\\x}"
           "\\def\\v{\\w\\w\\w\\w}\\def\\u{\\v\\v\\v\\v}\\def\\t{\\u\\u\\u\\u}\\t\\t\\t\\t"),
       {"--max-expansions=10K"}, nullptr, 1, "more than 10240 macro expansions, at \\", nullptr,
       true},
      {"-o onto the .aux", Doc("\\ref{a}"), {"-o", "doc.aux"},
       [](const TempDir& d) { d.Write("doc/doc.aux", "\\newlabel{a}{{1}{1}}\n"); }, 1,
       "RTF file doc.aux is the .aux file", nullptr, false},
      {"-o onto the .bbl", Doc("\\bibliography{x}"), {"-o", "doc.bbl"},
       [](const TempDir& d) { d.Write("doc/doc.bbl", "\\begin{thebibliography}{9}\\end{thebibliography}\n"); },
       1, "RTF file doc.bbl is the .bbl file", nullptr, false},
      {"-o onto an \\input file", Doc("\\input{part}"), {"-o", "part.tex"},
       [](const TempDir& d) { d.Write("doc/part.tex", "PART"); }, 1,
       "RTF file part.tex is read by the document", nullptr, false},
      {"-o onto a picture", Doc("\\includegraphics{pic.png}"), {"-o", "pic.png"},
       [&](const TempDir& d) { d.Write("doc/pic.png", std::string(kPng, sizeof kPng - 1)); }, 1,
       "RTF file pic.png is read by the document", nullptr, false},
      {"\\input of a directory", Doc("before \\input{dir} after"), {},
       [](const TempDir& d) { fs::create_directory(d.File("doc/dir.tex")); }, 0,
       "dir.tex is a directory", nullptr, true},
      {"restricted: absolute \\input", Doc("\\input{/etc/passwd}"), {"--restricted"}, nullptr, 0,
       "not reading /etc/passwd.tex: an absolute file name", "root:", true},
      {"restricted: \\input above the directory", Doc("\\input{../up}"), {"--restricted"},
       [](const TempDir& d) { d.Write("up.tex", "UP-TEXT"); }, 0,
       "not reading ../up.tex: a file name with '..'", "UP-TEXT", true},
      {"restricted: symbolic link out", Doc("\\input{link}\\include{link}"), {"--restricted"},
       [&](const TempDir& d) { fs::create_symlink(secret, d.File("doc/link.tex")); }, 0,
       "not reading link.tex: a file outside the document's directory", "SECRET-TEXT", true},
      {"restricted: .aux through a link", Doc("\\ref{a}"), {"--restricted"},
       [](const TempDir& d) {
         d.Write("real.aux", "\\newlabel{a}{{SECRET-LABEL}{1}}\n");
         // A relative link target counts from the link's own directory, doc, so it reaches
         // real.aux one level up.
         fs::create_symlink("../real.aux", d.File("doc/doc.aux"));
       },
       0, "not reading doc.aux", "SECRET-LABEL", true},
      {"picture from anywhere", Doc("\\includegraphics{" + picture + "}"), {}, nullptr, 0, "",
       nullptr, true, "\\pngblip"},
      {"restricted: no picture helper", Doc("\\includegraphics{fig.pdf}"), {"--restricted"},
       [](const TempDir& d) { d.Write("doc/fig.pdf", "%PDF-1.4\n%%EOF\n"); }, 0,
       "picture fig.pdf not shown: converting pictures is turned off", nullptr, true},
      {"restricted: picture by absolute name", Doc("\\includegraphics{" + picture + "}"),
       {"--restricted"}, nullptr, 0, "not shown: restricted mode: an absolute file name",
       "\\pngblip", true},
      {"restricted: picture through a link", Doc("\\includegraphics{pic}"), {"--restricted"},
       [&](const TempDir& d) { fs::create_symlink(picture, d.File("doc/pic.png")); }, 0,
       "not shown: restricted mode: a file outside the document's directory", "\\pngblip", true},
      {"restricted: picture path out", Doc("\\graphicspath{{" + outside.path() + "/}}\\includegraphics{pic}"),
       {"--restricted"}, nullptr, 0,
       "not shown: restricted mode: a file outside the document's directory", "\\pngblip", true},
      // The label is text: the field never forms (see the configuration case below).
      {"restricted: INCLUDEPICTURE attempt",
       Doc("\\begin{thebibliography}{9}\\bibitem[{\\field{\\*\\fldinst{INCLUDEPICTURE "
           "\"http://example.invalid/x.png\" \\\\d}}{\\fldrslt{x}}}]{k} K.\\end{thebibliography}"),
       {"--restricted"}, nullptr, 0, "", nullptr, true},
      {"restricted: limits at a tenth", Exponential(36), {"--restricted"}, nullptr, 1,
       "the output passes its limit of 104857 bytes while \\a is expanded", nullptr, true},
      // A UTF-8 character cut short in the preamble belongs to no text that is
      // written: nothing may come before the header.
      {"UTF-8 cut short in the preamble",
       "\\documentclass{article}\\usepackage[utf8]{inputenc}\\def\\x{\xc3}\\x"
       "\\begin{document}x\\end{document}\n", {},
       nullptr, 0, "", "\\u-3", true},
      {"UTF-8 cut short before a fatal preamble",
       "\\documentclass{article}\\usepackage[utf8]{inputenc}\xc3\\def\\a{\\a}\\a"
       "\\begin{document}x\\end{document}\n",
       {}, nullptr, 1, "To many BeginSource() calls", "\\u-3", true},
      {"fatal error while text is held back", Doc("\\cite{k}\\bibliography{x}"), {},
       [](const TempDir& d) {
         // The brace of the first \bibitem is left open, so the error comes in the middle of the
         // bibliography, and the RTF must still have its groups closed.
         d.Write("doc/doc.bbl", "\\bibitem{\n\\begin{thebibliography}{9}\\bibitem{k} K.\n");
       },
       1, "Misplaced '}'", nullptr, true},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The document's directory lies one below, so that ".." has somewhere
    // to go that is still private to the test.
    TempDir root;
    if (!c.tex.empty()) root.Write("doc/doc.tex", c.tex);
    // Needed for a case without text, whose setup writes into doc. A directory that is already
    // there is no error.
    fs::create_directories(root.File("doc"));
    if (c.setup) c.setup(root);
    std::vector<std::string> args = c.args;
    args.push_back("doc.tex");
    // Running inside doc makes relative names, those after -o included, refer to the files the
    // setup put there.
    RunResult r = RunIn(root.File("doc"), args);
    EXPECT_EQ(r.status, c.status) << r.messages;
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << r.messages;
    // With {"-o", "part.tex"} the file examined is doc/part.tex, which is also the input that must
    // not be overwritten.
    const std::string output = c.args.size() >= 2 && c.args[0] == "-o" ? c.args[1] : "doc.rtf";
    const std::string rtf = root.Read("doc/" + output);
    if (c.rtf) {
      // The fixed name will do because the rows with -o all expect a refusal. A failed ASSERT
      // leaves the whole test, so the cases after it do not run.
      ASSERT_TRUE(root.Exists("doc/doc.rtf"));
      // rfind with position 0 matches at the very start only, so a single stray byte ahead of the
      // header fails the case. The rows with a cut UTF-8 character depend on this.
      EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf.substr(0, 200);
      EXPECT_TRUE(BracesBalanced(rtf));
      EXPECT_EQ(FetchingParts(rtf), std::vector<std::string>{});
    } else {
      EXPECT_EQ(rtf.find("{\\rtf1"), std::string::npos) << "the refused file was written";
    }
    // Null means no check and must be tested for first, since find cannot take a null pointer.
    if (c.absent) {
      EXPECT_EQ(rtf.find(c.absent), std::string::npos);
    }
    if (c.present) {
      EXPECT_NE(rtf.find(c.present), std::string::npos);
    }
  }
}

// The same bounds and mode through the library's options. The resolver
// serves every name it is asked for, so only the mode can refuse one.
TEST(Hostile, LibraryOptionsBoundAndRestrict) {
  // The counterpart of HostileCase without a command line: files come from a callback and the RTF
  // is returned as a string.
  struct LibraryCase {
    const char* name;
    std::string tex;
    // May be null. It runs after the callbacks are in place, so it can wrap read_file as well as
    // set limits.
    std::function<void(lorvane::Options&)> set;
    int status;
    const char* message;  // in the messages
    const char* absent;   // never in the RTF, or null
    // When false, the returned string must be empty, not merely without a header.
    bool rtf;             // an RTF is handed out
  };
  // The text of 3 << 20 letters is 3145728 bytes, three times the 1048576 at which the small
  // command-line documents are stopped, and it must still convert with status 0.
  const LibraryCase cases[] = {
      {"text over the input limit", Doc(std::string(5000, 'x')),
       [](lorvane::Options& o) { o.max_input_bytes = 4096; }, 1,
       "/d/doc.tex is larger than the input limit of 4096 bytes", "xxxx", true},
      {"\\input over the input limit", Doc("\\input{big}"),
       [](lorvane::Options& o) { o.max_input_bytes = 4096; }, 1,
       "big.tex is larger than the input limit of 4096 bytes", "BIG", true},
      {"output limit", Exponential(36), [](lorvane::Options& o) { o.max_output_bytes = 65536; }, 1,
       "the output passes its limit of 65536 bytes while \\a is expanded", nullptr, true},
      {"expansion limit", Exponential(36), [](lorvane::Options& o) { o.max_expansions = 1000; }, 1,
       "more than 1000 macro expansions, at \\a", nullptr, true},
      // A large text allows a large RTF, as a large file does.
      {"large text, default output bound", Doc(std::string(3 << 20, 'y')), nullptr, 0, "", nullptr,
       true},
      {"restricted: absolute \\input", Doc("\\input{/etc/passwd}"),
       [](lorvane::Options& o) { o.restricted = true; }, 0,
       "not reading /etc/passwd.tex: an absolute file name", "SERVED", true},
      {"restricted: \\input above the directory", Doc("\\input{../up}"),
       [](lorvane::Options& o) { o.restricted = true; }, 0,
       "not reading ../up.tex: a file name with '..'", "SERVED", true},
      {"restricted: no picture helper", Doc("\\includegraphics{fig.pdf}"),
       [](lorvane::Options& o) { o.restricted = true; }, 0,
       "converting pictures is turned off", nullptr, true},
      {"restricted: limits at a tenth", Exponential(36),
       [](lorvane::Options& o) { o.restricted = true; }, 1,
       "the output passes its limit of 104857 bytes while \\a is expanded", nullptr, true},
      // The label is text: the field never forms.
      {"restricted: INCLUDEPICTURE attempt",
       Doc("\\begin{thebibliography}{9}\\bibitem[{\\field{\\*\\fldinst{INCLUDEPICTURE "
           "\"http://example.invalid/x.png\" \\\\d}}{\\fldrslt{x}}}]{k} K.\\end{thebibliography}"),
       [](lorvane::Options& o) { o.restricted = true; }, 0, "", nullptr, true},
      // A configuration entry still can make one ("**" is one asterisk there).
      {"restricted: INCLUDEPICTURE from the configuration", Doc("text \\fetch"),
       [](lorvane::Options& o) {
         o.restricted = true;
         // The capture copies the old callback before the assignment replaces it. Capturing the
         // options by reference instead would make the new callback call itself without end.
         o.read_file = [inner = o.read_file](const std::string& path, std::string& contents) {
           // The length test comes first because size() - 10 would wrap round for a shorter path,
           // and compare would then throw.
           if (path.size() < 10 || path.compare(path.size() - 10, 10, "direct.cfg") != 0)
             return inner(path, contents);
           // This takes the place of the whole direct.cfg, so \fetch is the one entry that file
           // has in this case.
           contents = "\\fetch,{\\field{\\**\\fldinst{INCLUDEPICTURE \"http://example.invalid/x\"}}"
                      "{\\fldrslt{x}}}.\n";
           return true;
         };
       },
       1, "restricted mode: the RTF would hold an INCLUDEPICTURE field; no output is written",
       nullptr, false},
  };
  for (const LibraryCase& c : cases) {
    SCOPED_TRACE(c.name);
    lorvane::Options options;
    // A name for the messages; the text itself is handed to Convert.
    options.input_name = "/d/doc.tex";
    options.read_file = [](const std::string& path, std::string& contents) {
      if (path.size() > 4 && path.compare(path.size() - 4, 4, ".cfg") == 0) {
        std::ifstream in(path, std::ios::binary);  // the build's configuration
        contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Stream buffer iterators leave the stream's state alone, so this tells whether the file
        // could be opened. An empty configuration file counts as read.
        return static_cast<bool>(in);
      }
      // The answer depends on the path alone. BIG and SERVED are markers: either one in the RTF
      // shows that a file was used which the case says must be refused.
      contents = path.find("big") != std::string::npos ? std::string(8192, 'B') + "BIG"
                 : path.find("fig.pdf") != std::string::npos ? std::string("%PDF-1.4\n%%EOF\n")
                                                              : std::string("SERVED");
      // False stands for a file that cannot be read, so these documents convert without an .aux or
      // .bbl.
      return path.find(".aux") == std::string::npos && path.find(".bbl") == std::string::npos;
    };
    std::string messages;
    options.on_message = [&](const lorvane::Message& m) { messages += m.text + "\n"; };
    // Last before the conversion, so that a case's settings win over the common ones.
    if (c.set) c.set(options);
    lorvane::Result result = lorvane::Convert(c.tex, options);
    EXPECT_EQ(result.status, c.status) << messages;
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    if (c.rtf) {
      // Holds for cases with status 1 too: a limit that is passed still hands out a closed RTF.
      EXPECT_EQ(result.rtf.rfind("{\\rtf1", 0), 0u) << result.rtf.substr(0, 200);
      EXPECT_TRUE(BracesBalanced(result.rtf));
      EXPECT_EQ(FetchingParts(result.rtf), std::vector<std::string>{});
    } else {
      EXPECT_EQ(result.rtf, "");
    }
    if (c.absent) {
      EXPECT_EQ(result.rtf.find(c.absent), std::string::npos);
    }
  }
}

// A test-only allocation limit: once armed, the first allocation of at
// least the given size throws std::bad_alloc, as on an exhausted machine,
// and disarms the limit, as unwinding would give the memory back.
namespace {

// Atomic because the replaced operators below serve the whole program, whatever thread allocates.
std::atomic<size_t> g_failing_size{0};  // 0: not armed

// Armed with 1048576, a request for 500 bytes passes, the first for 4194304 throws, and the next
// of that size succeeds again.
void* Allocate(size_t size) {
  size_t failing = g_failing_size.load();
  // The exchange lets one thread alone disarm the limit and throw. A thread that loses the race
  // goes on to an ordinary allocation.
  if (failing && size >= failing && g_failing_size.compare_exchange_strong(failing, 0))
    throw std::bad_alloc();
  // malloc(0) may return null, which would look like exhausted memory, while operator new must
  // return a usable pointer even for size 0.
  if (void* p = malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

// Every form that pairs with free(), so that new and delete always match.
void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
// This form reports failure by null, so the exception has to stop here: leaving a noexcept
// function would end the program. A request refused here uses up the armed limit as well.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
// free accepts null, as delete must.
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
// The size is only a hint to the allocator, and free has no use for it.
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
// Called by the language when a constructor throws inside a new expression with std::nothrow.
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }

// A large \input file met in different states of the conversion: reading
// it runs out of memory.
TEST(Hostile, ExhaustedMemoryEndsThroughTheFatalPath) {
  // All but the empty one leave something open where the file is read: groups, nested lists, a
  // table row, a footnote or a quotation. The fatal path has to close these for the braces to
  // balance.
  const char* const openers[] = {
      "", "{\\bf bold {\\it italic ", "\\begin{itemize}\\item one \\begin{enumerate}\\item ",
      "\\begin{tabular}{ll} a & ", "text\\footnote{note ", "\\begin{quote}\\em ",
  };
  for (const char* opener : openers) {
    SCOPED_TRACE(opener);
    TempDir dir;
    // The 4 MiB string is built before the limit is armed, or the test's own allocation would set
    // it off.
    dir.Write("big.tex", std::string(size_t{4} << 20, 'x'));
    dir.Write("doc.tex", Doc(std::string("Before. ") + opener + "\\input{big} after"));
    // 1 MiB lies well under the size of big.tex and above what small documents should need, so the
    // request that fails is the one for the file's text.
    g_failing_size = size_t{1} << 20;
    RunResult r = RunIn(dir, {"doc.tex"});
    // The exchange reads and disarms in one step: 0 means that the limit was used up. It stands
    // before the checks so that no later allocation, such as one for a failure message, can throw.
    const bool ran_out = g_failing_size.exchange(0) == 0;
    ASSERT_TRUE(ran_out) << "nothing that large was allocated";
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.messages.find("out of memory"), std::string::npos) << r.messages;
    ASSERT_TRUE(dir.Exists("doc.rtf")) << r.messages;
    const std::string rtf = dir.Read("doc.rtf");
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_TRUE(BracesBalanced(rtf)) << rtf;
    // A run of the file's letters would mean that part of it was converted after all.
    EXPECT_EQ(rtf.find("xxxx"), std::string::npos);
  }
}

namespace {

// No document text makes a fetching field any more; a configuration entry
// still can ("**" there is one asterisk), and the restricted mode refuses
// the output that holds one.
TEST(Hostile, RestrictedModeRefusesAFetchingFieldFromTheConfiguration) {
  // RTFPATH leads here for the run, so the other configuration files are supplied too, empty,
  // beside the one that matters.
  TempDir cfg;
  for (const char* name : {"fonts.cfg", "ignore.cfg", "english.cfg"}) cfg.Write(name, "");
  cfg.Write("direct.cfg",
            "\\fetch,{\\field{\\**\\fldinst{INCLUDEPICTURE \"http://example.invalid/x.png\" "
            "\\\\d}}{\\fldrslt{x}}}.\n");
  // The value is copied because setenv may invalidate the pointer getenv returned. The pointer
  // itself then serves only to tell an unset variable from an empty one.
  const char* old = getenv("RTFPATH");
  const std::string saved = old ? old : "";
  setenv("RTFPATH", cfg.path().c_str(), 1);
  RunResult r = ConvertTex(Doc("text \\fetch"), {"--restricted"});
  // The environment belongs to the whole process, so it is put back before anything is checked,
  // and a variable that was not set is removed rather than left empty.
  if (old)
    setenv("RTFPATH", saved.c_str(), 1);
  else
    unsetenv("RTFPATH");
  EXPECT_EQ(r.status, 1) << r.messages;
  EXPECT_NE(r.messages.find(
                "restricted mode: the RTF would hold an INCLUDEPICTURE field; no output is written"),
            std::string::npos)
      << r.messages;
  EXPECT_EQ(r.rtf.find("{\\rtf1"), std::string::npos) << "the refused file was written";
}

}  // namespace

// The source stack and the character reader.
#include <gtest/gtest.h>

#include <chrono>

#include "harness.h"
#include "parser.h"
#include "util.h"

namespace {

class Reader : public ModuleTest {
 protected:
  std::string ReadAll() {
    std::string text;
    for (char c; (c = getTexChar()) != '\0';) text += c;
    return text;
  }
};

TEST_F(Reader, LineEndsAreNormalisedInFiles) {
  TempDir dir;
  const char* variants[] = {"a\r\nb\r\nc", "a\nb\nc", "a\rb\rc"};
  for (const char* text : variants) {
    dir.Write("f.tex", text);
    ASSERT_TRUE(PushSource(dir.File("f.tex")));
    EXPECT_EQ(ReadAll(), "a\nb\nc");
    EXPECT_EQ(CurrentLineNumber(), 3);
    PopSource();
  }
}

TEST_F(Reader, TabsBecomeBlanksOnlyInFiles) {
  TempDir dir;
  dir.Write("f.tex", "a\tb");
  PushSource(dir.File("f.tex"));
  EXPECT_EQ(ReadAll(), "a b");
  PopSource();
  PushString("a\tb");
  EXPECT_EQ(ReadAll(), "a\tb");
  PopSource();
}

TEST_F(Reader, CommentsDisappearWithTheirLineEnd) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"abc% note\ndef", "abcdef"},
      {"a%1\n%2\nb", "ab"},
      {"50\\% off", "50\\% off"},
      {"x\\\\% gone\ny", "x\\\\y"},
      {"last% no line feed", "last"},
  };
  for (const Case& c : cases) {
    PushString(c.in);
    EXPECT_EQ(ReadAll(), c.out) << c.in;
    PopSource();
  }
  // The comment's line end still counts as a line.
  PushString("a% c\nb\n");
  int before = CurrentLineNumber();
  ReadAll();
  EXPECT_EQ(CurrentLineNumber(), before + 2);
  PopSource();
}

TEST_F(Reader, IncludedFileContinuesIntoItsParent) {
  TempDir dir;
  dir.Write("main.tex", "AB");
  dir.Write("inc.tex", "xy");
  PushSource(dir.File("main.tex"));
  EXPECT_EQ(getTexChar(), 'A');
  PushSource(dir.File("inc.tex"));
  EXPECT_EQ(ReadAll(), "xyB");  // no 0 between the two files
  EXPECT_EQ(getTexChar(), '\0');
  EXPECT_EQ(getTexChar(), '\0');
  EXPECT_EQ(SourceDepth(), 1);
  PopSource();
}

// Every argument converted as a string source is pushed over the rest of its
// chunk and popped again; a long chunk of such commands stays linear.
TEST(ReaderRun, ManyArgumentsInOneLongChunkStayFast) {
  std::string body;
  for (int i = 0; i < 300000; ++i) body += "\\textbf{x} ";
  auto start = std::chrono::steady_clock::now();
  RunResult r = ConvertBody(body);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(r.status, 0) << r.messages;
  // copying the rest of the chunk at every pop takes well over ten times this
  EXPECT_LT(seconds, 8.0);
  EXPECT_NE(r.rtf.find("{\\b x} {\\b x}"), std::string::npos);
}

TEST_F(Reader, StackLimitAndMissingFiles) {
  EXPECT_EQ(PushSource("/nonexistent/x.tex"), 0);
  EXPECT_NE(Messages().find("Cannot open </nonexistent/x.tex>"), std::string::npos);
  EXPECT_EQ(SourceDepth(), 0);
  for (int i = 0; i < 40; ++i) PushString("s");
  EXPECT_TRUE(EndsInFatal([&] { PushString("one too many"); }));
  EXPECT_NE(Messages().find("To many BeginSource() calls"), std::string::npos);
}

TEST_F(Reader, PoppingAnEmptyStackIsFatal) {
  EXPECT_TRUE(EndsInFatal([&] { PopSource(); }));
  EXPECT_NE(Messages().find("EndSource() calls exceed BeginSource() calls"), std::string::npos);
}

TEST_F(Reader, SameCharAndPushBack) {
  PushString("---x");
  EXPECT_EQ(getTexChar(), '-');
  EXPECT_EQ(getSameChar('-'), 2);
  EXPECT_EQ(getTexChar(), 'x');
  PopSource();

  PushString("ab");
  EXPECT_EQ(getSameChar('-'), 0);
  getTexChar();
  getTexChar();
  ungetTexChar('Q');  // what is pushed back need not be what was read
  ungetTexChar('P');
  EXPECT_EQ(ReadAll(), "PQ");
  PopSource();
}

TEST_F(Reader, GroupsAndVerbatimLongerThan16MiBAreRead) {
  // Only memory bounds an argument or a verbatim block, as in TeX.
  const std::string text(17u << 20, 'x');
  PushString(text + "}");
  EXPECT_EQ(getDelimitedText('{', '}', false).size(), text.size());
  PopSource();
  PushString(text + "\\end{verbatim}");
  EXPECT_EQ(getTexUntil("\\end{verbatim}", true).size(), text.size());
  PopSource();
  EXPECT_EQ(Messages().find("Error"), std::string::npos);
}

TEST_F(Reader, SavedPositionOnAString) {
  PushString("0123456789");
  getTexChar();
  getTexChar();
  getTexChar();
  SaveFilePosition();  // before '3'
  for (int i = 0; i < 5; ++i) getTexChar();
  RestoreFilePosition(-1);
  EXPECT_EQ(getTexChar(), '2');
  PopSource();
}

TEST_F(Reader, SavedPositionOnAFileDiscardsPushBack) {
  TempDir dir;
  dir.Write("f.tex", "abcdef");
  PushSource(dir.File("f.tex"));
  getTexChar();
  SaveFilePosition();
  getTexChar();
  getTexChar();
  ungetTexChar('Z');
  RestoreFilePosition(1);
  EXPECT_EQ(ReadAll(), "cdef");
  PopSource();
}

TEST_F(Reader, EverySourceCountsItsOwnLines) {
  PushString("a\nb\nc", 10);
  EXPECT_EQ(CurrentLineNumber(), 10);
  EXPECT_EQ(getTexChar(), 'a');
  char lf = getTexChar();
  EXPECT_EQ(CurrentLineNumber(), 11);
  ungetTexChar(lf);
  EXPECT_EQ(CurrentLineNumber(), 10);
  getTexChar();

  // an included file counts from 1, and the string goes on where it was
  TempDir dir;
  dir.Write("f.tex", "x\ny\n");
  PushSource(dir.File("f.tex"));
  EXPECT_EQ(CurrentLineNumber(), 1);
  getTexChar();
  getTexChar();
  EXPECT_EQ(CurrentLineNumber(), 2);
  PopSource();
  EXPECT_EQ(CurrentLineNumber(), 11);

  // a string pushed without a line starts at the current one
  PushString("inner");
  EXPECT_EQ(CurrentLineNumber(), 11);
  PopSource();

  // a look-ahead that is taken back takes its line ends back too
  SaveFilePosition();
  getTexChar();
  getTexChar();
  EXPECT_EQ(CurrentLineNumber(), 12);
  RestoreFilePosition(0);
  EXPECT_EQ(CurrentLineNumber(), 11);

  PinLineNumber(5);
  EXPECT_EQ(CurrentLineNumber(), 5);
  EXPECT_EQ(getTexChar(), 'b');
  EXPECT_EQ(CurrentLineNumber(), 11);
  PopSource();
}

TEST_F(Reader, BlankSkippers) {
  PushString("  \n  x  y\n");
  EXPECT_EQ(getNonBlank(), 'x');
  skipSpaces();
  EXPECT_EQ(getTexChar(), 'y');
  EXPECT_EQ(getNonSpace(), '\n');
  EXPECT_EQ(StillSource(), 0);
  PopSource();
}

// A line end is counted on the quick path of the reader and, every 64th
// line, on the one that shows the progress: each counts one line, in a
// file and in a string alike.
TEST_F(Reader, EveryLineEndCountsOneLine) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "ab\n";
  TempDir dir;
  dir.Write("f.tex", text);
  for (const bool file : {true, false}) {
    if (file)
      ASSERT_TRUE(PushSource(dir.File("f.tex")));
    else
      PushString(text, 1);
    int lines = 0;
    for (char c; (c = getTexChar()) != '\0';) {
      if (c != '\n') continue;
      ASSERT_EQ(CurrentLineNumber(), 1 + ++lines) << (file ? "file" : "string");
    }
    EXPECT_EQ(lines, 200);
    PopSource();
  }
}

// A popped source's room is reused by the next one: nothing of its text,
// its position or what was put back into it carries over.
TEST_F(Reader, ASourceStartsFreshWhereAnotherWasPopped) {
  TempDir dir;
  dir.Write("f.tex", "a long file text\n");
  ASSERT_TRUE(PushSource(dir.File("f.tex")));
  getTexChar();
  ungetTexChar('Z');  // put back, not the character read
  PopSource();
  PushString("ab", 7);
  EXPECT_EQ(CurrentLineNumber(), 7);
  EXPECT_EQ(ReadAll(), "ab");
  PushString("");
  EXPECT_EQ(StillSource(), 0);
  EXPECT_EQ(ReadAll(), "");
  PopSource();
  PopSource();
  PushString("a much longer string than the one before it");
  PushString("xy");
  EXPECT_EQ(ReadAll(), "xy");
  PopSource();
  EXPECT_EQ(ReadAll(), "a much longer string than the one before it");
  PopSource();
  EXPECT_EQ(SourceDepth(), 0);
}

TEST_F(Reader, NulBytesInAFileDoNotEndIt) {
  TempDir dir;
  dir.Write("f.tex", std::string("a\0b", 3));
  PushSource(dir.File("f.tex"));
  EXPECT_EQ(ReadAll(), "ab");
  PopSource();
}

}  // namespace

namespace {

TEST(ReaderWhole, BlanksAfterACommandNameArgumentAreDropped) {
  RunResult r = ConvertBody("ma\\^\\i tre");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(r.rtf.find("\\'ee tre"), std::string::npos) << r.rtf;
  EXPECT_NE(r.rtf.find("ma\\'eetre"), std::string::npos) << r.rtf;
}

}  // namespace

// Traces put together from typed pieces read as the same trace formatted,
// and each shows the place it was given at, however alike two places look.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "convert.h"
#include "harness.h"
#include "parser.h"
#include "util.h"

namespace {

class Traces : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    Flags().verbosity_level = 6;
    Messages();
  }
  // The lines of messages given since the last call.
  std::vector<std::string> NewLines() {
    const std::string all = Messages();
    std::istringstream in(all.substr(seen_));
    seen_ = all.size();
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(line);
    return lines;
  }

 private:
  size_t seen_ = 0;
};

TEST_F(Traces, PiecesWriteWhatTheFormatWrites) {
  for (int value : {0, 7, 9, 10, 42, 99, 100, 999, 1000, 9999, 10000, 12345, 99999, 100000,
                    999999, 1000000, 123456789, 1000000000, INT_MAX, -1, -10, INT_MIN}) {
    Trace(6, "n=", value, " c=", 'x', " t=<", TraceText{"abcdefgh", 5}, ">");
    diagnostics(6, "n=%d c=%c t=<%.5s>", value, 'x', "abcdefgh");
    const std::vector<std::string> lines = NewLines();
    ASSERT_EQ(lines.size(), 2u) << value;
    EXPECT_EQ(lines[0], lines[1]) << value;
  }
  // a NUL character ends the text of both
  Trace(6, "before", '\0', "after");
  diagnostics(6, "before%cafter", '\0');
  const std::vector<std::string> lines = NewLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_EQ(lines[0].find("after"), std::string::npos) << lines[0];
}

TEST_F(Traces, TheTraceOfACharacterReadIsTheTraceOfItsPieces) {
  // The trace Trace writes of the same pieces, and its line count.
  auto both = [this](char c, int backslashes) {
    const TracePlace place = CurrentTracePlace();
    TraceCharRead(c, backslashes, place.file, place.line);
    Trace(6, "after getTexChar=<", c, "> backslashes=", backslashes, " line=", place.line);
    return NewLines();
  };
  struct Case {
    char c;
    int backslashes;
  };
  // a line end splits the text of both; a NUL ends it
  const std::vector<Case> cases = {{'x', 0}, {'\\', 1}, {'\n', 0}, {'y', 12}, {'\0', 0}};
  PushFileText("read.tex", "a\nb\n");
  for (int line = 1; line <= 3; ++line) {
    PushString("on a line of its own", line == 3 ? 123456 : 0);
    NewLines();
    for (const Case& test : cases) {
      const std::vector<std::string> lines = both(test.c, test.backslashes);
      ASSERT_EQ(lines.size(), test.c == '\n' ? 4u : 2u) << line;
      if (test.c == '\n')
        EXPECT_EQ(lines[0] + lines[1], lines[2] + lines[3]) << line;
      else
        EXPECT_EQ(lines[0], lines[1]) << line;
    }
    PopSource();
    getTexChar();
    getTexChar();
    NewLines();
  }
  // and a receiver of messages is handed the same
  std::vector<lorvane::Message> received;
  SetMessageSink([&received](const lorvane::Message& message) { received.push_back(message); });
  both('q', 3);
  SetMessageSink(nullptr);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].text, received[1].text);
  EXPECT_EQ(received[0].line, received[1].line);
  EXPECT_EQ(received[0].level, 6);
  PopSource();
}

TEST_F(Traces, EachShowsItsOwnSourcesName) {
  // names of one length that differ in one byte only, in the first eight,
  // in the middle or in the last
  const std::vector<std::string> names = {
      "a.tex", "b.tex", "chapter1.tex", "chapter2.tex", "xhapter2.tex",
      "part-of-a-long-name-01.tex", "part-of-a-long-name-02.tex", "part-of-a-long-nome-02.tex",
      "exactly8", "exactlyX", "sixteen-bytes-16", "sixteen-bytes-1X",
  };
  for (const std::string& name : names) {
    PushFileText(name, "text");
    Trace(6, "in ", TraceText{name.c_str(), 64});
    diagnostics(6, "in %s", name.c_str());
    PopSource();
    int traced = 0;
    for (const std::string& line : NewLines()) {
      if (line.find(" in " + name) == std::string::npos) continue;
      ++traced;
      EXPECT_EQ(line.rfind(name + " ", 0), 0u) << name << ": " << line;
    }
    EXPECT_EQ(traced, 2) << name;
  }
}

TEST_F(Traces, PrefixShowsEveryOpenGroup) {
  // short prefixes and long ones (many groups) are written alike
  for (int groups : {0, 3, 8, 9, 30, 50, 100}) {
    while (OpenGroupCount() < groups) OpenGroup(GroupKind::kBrace);
    Trace(6, "deep");
    const std::vector<std::string> lines = NewLines();
    ASSERT_EQ(lines.size(), 1u) << groups;
    const std::string expected = "    1 rec=0 " + std::string(static_cast<size_t>(groups), '{') +
                                 std::string(groups < 8 ? static_cast<size_t>(8 - groups) : 0, ' ') +
                                 "deep";
    EXPECT_EQ(lines[0], expected) << groups;
  }
  while (OpenGroupCount() > 0) CloseGroup();
}

// The prefix of a trace written from scratch: the file's name, the line 4
// wide, the loop depth, a brace a group and the indent.
std::string PrefixAt(const std::string& file, int line, int depth, int groups) {
  char number[16];
  snprintf(number, sizeof number, "%4d", line);
  const size_t braces = static_cast<size_t>(groups);
  return file + " " + number + " rec=" + std::to_string(depth) + " " + std::string(braces, '{') +
         std::string((braces < 8 ? 8 - braces : 0) + 2 * static_cast<size_t>(depth), ' ');
}

TEST_F(Traces, PrefixFollowsThePlace) {
  // each step changes the place the way the reader does; the trace after it
  // shows the place as it is then, however little changed
  unsigned long inner = 0;
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"a file", [] { PushFileText("outer.tex", "ab\ncd\nef\n"); }},
      {"a line further",
       [] {
         for (int i = 0; i < 3; ++i) getTexChar();
       }},
      {"a string in it", [] { PushString("xy"); }},
      {"a string of another line", [] { PushString("z", 12345); }},
      {"back to the first string", [] { PopSource(); }},
      {"back to the file", [] { PopSource(); }},
      {"a group", [] { OpenGroup(GroupKind::kBrace); }},
      {"another file in the same place",
       [&inner] {
         PushFileText("inner.tex", "i");
         inner = SourceSerial();
       }},
      {"the same name again",
       [] {
         PopSource();
         PushFileText("inner.tex", "j");
       }},
      {"a name as long, one byte else",
       [] {
         PopSource();
         PushFileText("innex.tex", "k");
       }},
      {"back to the file", [] { PopSource(); }},
      {"a command that ended the file popped",
       [&inner] {
         PushFileText("inner.tex", "l");
         inner = SourceSerial();
         PopSource();
         PinLineNumber(9, inner);
       }},
      {"the next character read", [] { getTexChar(); }},
      {"the group closed", [] { CloseGroup(); }},
      {"every source closed", [] { PopSource(); }},
  };
  for (const auto& [what, step] : steps) {
    step();
    NewLines();
    Trace(6, "here");
    const std::vector<std::string> lines = NewLines();
    ASSERT_EQ(lines.size(), 1u) << what;
    EXPECT_EQ(
        lines[0],
        PrefixAt(CurrentFileName(), CurrentLineNumber(), LoopDepth(), OpenGroupCount()) + "here")
        << what;
  }
}

}  // namespace

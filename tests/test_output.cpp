// The RTF output door and the string helpers.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cfg.h"
#include "converter.h"
#include "driver.h"
#include "fonts.h"
#include "harness.h"
#include "runreport.h"
#include "util.h"
#include "writer.h"

namespace {

class Output : public ModuleTest {};

TEST_F(Output, PutRtfCharEscapes) {
  for (char c : std::string("a\\{}\n\xe9")) putRtfChar(c);
  EXPECT_EQ(this->ModuleTest::Output(), "a\\\\\\{\\}\n\\par \xe9");
}

TEST_F(Output, LongFormattedTextIsWrittenWhole) {
  std::string text(5000, 'x');
  fprintRTF("%s", text.c_str());
  EXPECT_EQ(this->ModuleTest::Output(), text);
}

TEST_F(Output, CaptureNests) {
  fprintRTF("a");
  PushOutputCapture();
  fprintRTF("b");
  PushOutputCapture();
  fprintRTF("c");
  EXPECT_EQ(PopOutputCapture(), "c");
  EXPECT_EQ(PopOutputCapture(), "b");
  EXPECT_EQ(this->ModuleTest::Output(), "a");
}

TEST_F(Output, DiagnosticsPrefixes) {
  // The first message starts the stream, each later one a line of its own.
  diagnostics(1, "careful %d", 7);
  EXPECT_EQ(Messages(), "Warning line=1 careful 7");
  diagnostics(2, "hidden");  // above the default level
  EXPECT_EQ(Messages(), "Warning line=1 careful 7");
  diagnostics(1, "again");
  EXPECT_EQ(Messages(), "Warning line=1 careful 7\nWarning line=1 again");
  EndMessageLine();
  EndMessageLine();  // a line already ended is not ended twice
  EXPECT_EQ(Messages(), "Warning line=1 careful 7\nWarning line=1 again\n");
  Flags().verbosity_level = 2;
  diagnostics(2, "trace");
  EXPECT_NE(Messages().find("rec="), std::string::npos);
}

// The error travels with its message and line; the driver's handler, not the
// place that met it, writes the message and closes the RTF.
TEST_F(Output, FatalThrowsItsMessage) {
  Flags().verbosity_level = -1;  // a fatal error is shown at every level
  EXPECT_TRUE(EndsInFatal([&] { diagnostics(0, "broken %s", "here"); }));
  EXPECT_NE(Messages().find("Error! line=1 broken here\n"), std::string::npos);
  EXPECT_EQ(this->ModuleTest::Output(), "");
}

// The progress line returns to the margin, so the next message writes over
// it; a message left open gets its line end before the line is drawn, and
// the end of the run clears the line.
TEST_F(Output, ProgressLineStaysOutOfTheMessages) {
  ShowProgress(0.5);  // not switched on: nothing
  EXPECT_EQ(Messages(), "");
  EnableProgress(true, std::chrono::milliseconds(0));
  diagnostics(1, "careful");
  ShowProgress(0.5);
  EXPECT_EQ(Messages(), "Warning line=1 careful\nread  50%\r");
  EndProgress();
  EXPECT_EQ(Messages(), "Warning line=1 careful\nread  50%\r         \r");
}

TEST(StringHelpers, BookmarkNames) {
  EXPECT_EQ(strdup_noblanks("  \n a b\nc "), "abc");
  EXPECT_EQ(strdup_nobadchars(" sec:one-two \xe9"), "sec_one_two_");
  EXPECT_EQ(strdup_together("ab", "cd"), "abcd");
}

TEST(StringHelpers, ExtractLabelTag) {
  Converter converter;
  ConverterScope scope(converter);
  EXPECT_EQ(ExtractLabelTag("\\section{Intro\\label{s:in}}").value_or("none"), "s_in");
  EXPECT_EQ(ExtractLabelTag("\\section{x} \\label lab").value_or("none"), "l");
  EXPECT_FALSE(ExtractLabelTag("\\section{x}").has_value());
}

}  // namespace

namespace {

class Tracking : public ModuleTest {};

TEST_F(Tracking, EscapedBracesAreNotGroups) {
  int depth = RtfGroupDepth();
  fprintRTF("\\{a\\}\\\\");
  fprintRTF("{b}");
  fprintRTF("\\");  // an escape may straddle two calls
  fprintRTF("{");
  EXPECT_EQ(RtfGroupDepth(), depth);
  fprintRTF("{\\b x");
  EXPECT_EQ(RtfGroupDepth(), depth + 1);
  fprintRTF("}");
  EXPECT_EQ(RtfGroupDepth(), depth);
  EXPECT_EQ(this->ModuleTest::Output(), "\\{a\\}\\\\{b}\\{{\\b x}");
}

// A text written a byte at a time is tracked as when it is written whole:
// escapes, groups and the closing brace left out where no group is open.
TEST_F(Tracking, TextWrittenByteByByteIsTrackedAsAWhole) {
  for (const bool in_group : {false, true}) {
    for (int k = 2; k < 2 * 0x80; ++k) {
      // each byte alone, and after a backslash
      const char c = static_cast<char>(k / 2);
      const std::string text = std::string(k % 2 ? "a\\" : "a") + c + "a";
      std::string outputs[2];
      int depths[2];
      for (int split = 0; split < 2; ++split) {
        ResetRtfGroupDepth();
        if (in_group) writeRTF("{");
        this->ModuleTest::Output();
        if (split)
          for (char b : text) writeRTF(std::string(1, b));
        else
          writeRTF(text);
        outputs[split] = this->ModuleTest::Output();
        depths[split] = RtfGroupDepth();
        while (RtfGroupDepth() > 0) writeRTF("}");
      }
      EXPECT_EQ(outputs[1], outputs[0]) << text << " in a group: " << in_group;
      EXPECT_EQ(depths[1], depths[0]) << text << " in a group: " << in_group;
    }
  }
}

// The bytes the writer acts on are found wherever they stand in a text, the
// last of its eight-byte pieces included, among bytes that are close to
// them ("|" "~" DEL "[" "]") and acted on by none.
TEST_F(Tracking, SpecialBytesAreFoundAtEveryPlace) {
  const std::string lookalikes = "a~\x7f|[]z ";
  for (size_t length = 1; length <= 20; ++length) {
    std::string filler;
    for (size_t k = 0; k < length; ++k) filler += lookalikes[k % lookalikes.size()];
    for (size_t at = 0; at < length; ++at) {
      const std::string where = "length " + std::to_string(length) + " at " + std::to_string(at);
      const int depth = RtfGroupDepth();
      std::string text = filler;
      text[at] = '{';
      writeRTF(text);
      EXPECT_EQ(RtfGroupDepth(), depth + 1) << where;
      writeRTF("}");
      EXPECT_EQ(this->ModuleTest::Output(), text + "}") << where;

      text = filler.substr(0, at) + "{\\b " + filler.substr(at) + "\\{";
      writeRTF(text);
      EXPECT_EQ(RtfGroupDepth(), depth + 1) << where;
      EXPECT_EQ(CurrentFontSeries(), kSeriesBold) << where;
      writeRTF("}");
      EXPECT_EQ(CurrentFontSeries(), kSeriesMedium) << where;
      EXPECT_EQ(this->ModuleTest::Output(), text + "}") << where;

      // with no group open a closing brace is left out
      ResetRtfGroupDepth();
      text = filler;
      text[at] = '}';
      writeRTF(text);
      EXPECT_EQ(this->ModuleTest::Output(), filler.substr(0, at) + filler.substr(at + 1)) << where;
    }
  }
}

// A format that tracking writes as it stands is written at once, but not
// after a backslash, which escapes its first byte and so changes what the
// rest of it holds.
TEST_F(Tracking, FormatsAfterABackslashAreTracked) {
  fprintRTF("{");
  fprintRTF("\\\\b x");  // an escaped backslash, then text
  EXPECT_EQ(CurrentFontSeries(), kSeriesMedium);
  fprintRTF("\\");
  fprintRTF("\\\\b x");  // the first backslash escaped, then \b
  EXPECT_EQ(CurrentFontSeries(), kSeriesBold);
  fprintRTF("}");
  EXPECT_EQ(this->ModuleTest::Output(), "{\\\\b x\\\\\\b x}");
}

// What tracked texts leave: the RTF, and after each text the groups open,
// the font and whether it inked the output.
struct Tracked {
  std::string rtf;
  std::vector<std::string> states;
};

// Writes `texts` one after another in a conversion of its own, into a
// capture or through the writer's buffer to a file.
Tracked TrackTexts(const std::vector<std::string>& texts, bool captured) {
  Converter converter;
  ConverterScope scope(converter);
  ReadCfg();
  InitializeDocumentFont(TexFontNumber("Roman"), 20, 13, 1);
  PushFontSettings();
  FILE* file = tmpfile();
  SetRtfStream(file);
  if (captured) PushOutputCapture();
  Tracked tracked;
  for (const std::string& text : texts) {
    const unsigned long long ink = RtfInkCount();
    writeRTF(text);
    tracked.states.push_back(std::to_string(RtfGroupDepth()) + " " +
                             std::to_string(CurrentFontSeries()) + " " +
                             std::to_string(CurrentFontShape()) + " " +
                             std::to_string(CurrentFontSize()) + " " +
                             std::to_string(CurrentFontFamily()) + " " +
                             std::to_string(RtfInkCount() - ink));
  }
  if (captured) tracked.rtf = PopOutputCapture();
  SetRtfStream(nullptr);  // what the buffer holds goes to the file
  rewind(file);
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) tracked.rtf.append(buffer, n);
  fclose(file);
  return tracked;
}

// Text that goes into the writer's buffer is tracked a block of bytes at a
// time, captured text a piece at a time: both alike, with the bytes that
// matter at every place of a block and across the end of one.
TEST_F(Tracking, BufferedAndCapturedTextsAreTrackedAlike) {
  const std::vector<std::string> marks = {
      "{", "}", "{}", "\\{", "\\}", "\\\\{", "\\\\\\}", "\\b ", "\\b0 ", "\\i\\scaps ", "\\fs30 ",
      "\\f2 ", "\\plain ", "\\par ", "\xe9", "\\\xe9", "  ", "\n", "\\",
  };
  std::vector<std::string> texts;
  for (const std::string& mark : marks) {
    for (size_t at = 0; at <= 34; ++at) {
      std::string text = std::string(at, 'a') + mark + std::string(at % 7, ' ');
      texts.push_back(text);
      if (at % 5 == 0) texts.push_back("{");
      if (at % 3 == 0) texts.push_back("}x");
    }
    texts.push_back(mark);
  }
  texts.push_back("");
  texts.push_back("\\");
  texts.push_back("");
  texts.push_back("{\\i x}");
  // a control word of every first letter, in the forms that change the font
  for (char letter = 'a'; letter <= 'z'; ++letter)
    for (const char* rest : {" ", "0 ", "12 ", "s12 ", "caps ", "caps0", "lain "})
      texts.push_back(std::string("x\\") + letter + rest);
  const Tracked buffered = TrackTexts(texts, false);
  const Tracked captured = TrackTexts(texts, true);
  EXPECT_EQ(buffered.rtf, captured.rtf);
  ASSERT_EQ(buffered.states.size(), captured.states.size());
  for (size_t k = 0; k < texts.size(); ++k)
    EXPECT_EQ(buffered.states[k], captured.states[k]) << "after text " << k << ": " << texts[k];
}

}  // namespace

namespace {

TEST(Messages, TracesReachTheStreamWholeAndInOrder) {
  // Kept in a buffer at the trace levels, they still all arrive: before a
  // fatal error's message, and at the end of a run that ends well, also
  // after lines of words that fill the buffer many times.
  struct Case {
    const char* name;
    int words;
    const char* body;
    int status;
    const char* last;
  } cases[] = {
      {"fatal", 0, "x {\\em y \\begin{unterminated\n", 1, "Error! line="},
      {"success", 0, "x {\\em y}\n\\end{document}\n", 0, "Closed RTF file"},
      {"fatal after many lines", 4000, "x {\\em y \\begin{unterminated\n", 1, "Error! line="},
      {"success after many lines", 4000, "x {\\em y}\n\\end{document}\n", 0, "Closed RTF file"},
  };
  for (const Case& c : cases) {
    std::string text = "\\documentclass{article}\n\\begin{document}\n";
    for (int i = 0; i < c.words; ++i) text += "word\n";
    RunResult r = ConvertTex(text + c.body, {"-d6"});
    EXPECT_EQ(r.status, c.status) << c.name;
    const size_t trace = r.messages.rfind("Current character is 'y'");
    const size_t last = r.messages.rfind(c.last);
    ASSERT_NE(trace, std::string::npos) << c.name;
    ASSERT_NE(last, std::string::npos) << c.name;
    EXPECT_LT(trace, last) << c.name;
    // after it only the closing of the RTF is traced, no more reading
    EXPECT_EQ(r.messages.find("getTexChar", last), std::string::npos) << c.name;
    // every trace line is whole: its file, line number and depth, then the text
    std::istringstream in(r.messages);
    size_t lines = 0;
    std::set<int> word_lines;  // the lines where a word's first letter was read
    const std::string first_letter = "after getTexChar=<w> backslashes=0 line=";
    for (std::string line; std::getline(in, line);)
      if (line.rfind("doc.tex ", 0) == 0) {
        ++lines;
        EXPECT_NE(line.find(" rec="), std::string::npos) << c.name << ": " << line;
        const size_t at = line.find(first_letter);
        if (at != std::string::npos) word_lines.insert(std::stoi(line.substr(at + first_letter.size())));
      }
    EXPECT_GT(lines, 20u) << c.name;
    EXPECT_EQ(word_lines.size(), static_cast<size_t>(c.words)) << c.name;
  }
}

}  // namespace

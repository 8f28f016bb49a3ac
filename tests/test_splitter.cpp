// The section splitter: chunks, raw copies, file splicing, labels, growth.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "driver.h"
#include "harness.h"
#include "parser.h"
#include "util.h"

namespace {

namespace fs = std::filesystem;

// Runs getSection() over strings and small files and checks how the text is cut. Each chunk holds
// the text up to the next sectioning command, that command as its head, and a label found in the
// text. A label therefore names the heading that ended the chunk before, not the head stored
// beside it. A source has to be pushed before splitting and popped after it, which the string
// helper does itself and the file tests do by hand. The last test converts a whole document and
// looks for its sections in the RTF.
struct Chunk {
  std::string body;
  std::optional<std::string> head;
  std::optional<std::string> label;
  int line;
};

// The splitter reads from whatever source is on top of the stack, so both helpers share the stack
// with the test that calls them.
class Splitter : public ModuleTest {
 protected:
  // Splits the top source into all of its chunks.
  std::vector<Chunk> SplitAll() {
    std::vector<Chunk> chunks;
    // The bound turns a splitter that never reports its last chunk into a failed size check
    // instead of an endless loop.
    for (int guard = 0; guard < 1000; ++guard) {
      SectionChunk c = getSection();
      chunks.push_back({c.body, c.head, c.label, c.line});
      // A missing head alone does not mean the end: a chunk also stops where an included file
      // begins or ends, and then continues is set. In the \input test "Main " has no head, yet
      // five more chunks follow it.
      if (!c.head && !c.continues) break;
    }
    return chunks;
  }

  std::vector<Chunk> SplitString(const std::string& text) {
    PushString(text);
    std::vector<Chunk> chunks = SplitAll();
    // Splitting reads the string to its end but leaves it on the stack, so it is popped here to
    // restore the depth the caller had.
    PopSource();
    return chunks;
  }
};

// Runs a test inside a directory, so that \input finds its files by name.
class InDirectory {
 public:
  // The old directory is saved before the change. Declare this object after its TempDir:
  // destructors run in reverse order, so the working directory is restored before the TempDir
  // goes.
  explicit InDirectory(const TempDir& dir) : old_(fs::current_path()) {
    fs::current_path(dir.path());
  }
  ~InDirectory() { fs::current_path(old_); }

 private:
  fs::path old_;
};

TEST_F(Splitter, TextWithoutSectioningIsOneBody) {
  std::vector<Chunk> chunks = SplitString("Just text\nand more.\n");
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].body, "Just text\nand more.\n");
  EXPECT_FALSE(chunks[0].head);
  EXPECT_FALSE(chunks[0].label);
}

TEST_F(Splitter, SectioningCommandsEndChunksAndLabelsAreNoted) {
  // Two headings give three chunks. The labels after \section{A} land in the second chunk, whose
  // head is already \section*{B}.
  std::vector<Chunk> chunks =
      SplitString("Text \\section{A} x \\label{s:a} y \\label{second} \\section*{B} z");
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].body, "Text ");
  EXPECT_EQ(chunks[0].head.value_or("none"), "\\section{A}");
  EXPECT_FALSE(chunks[0].label);
  EXPECT_EQ(chunks[1].body, " x \\label{s:a} y \\label{second} ");
  EXPECT_EQ(chunks[1].head.value_or("none"), "\\section*{B}");
  EXPECT_EQ(chunks[1].label.value_or("none"), "s_a");  // the first one, made safe
  EXPECT_EQ(chunks[2].body, " z");
  EXPECT_FALSE(chunks[2].head);
  EXPECT_FALSE(chunks[2].label);
}

TEST_F(Splitter, LabelsInsideEnvironmentsAreNotTheHeadings) {
  // The text opens with a heading, so chunk 0 is the empty text before it and section A's text is
  // chunk 1. There the label t inside thm is passed over and s is taken; chunk 2 has only a label
  // inside itemize, so it gets none.
  std::vector<Chunk> chunks = SplitString(
      "\\section{A}\\begin{thm}\\label{t}x\\end{thm} y \\label{s} \\section{B}"
      "\\begin{itemize}\\item\\label{i}z\\end{itemize}\\section{C}");
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[1].label.value_or("none"), "s");
  EXPECT_FALSE(chunks[2].label);
}

TEST_F(Splitter, EveryLevelSplits) {
  const char* heads[] = {"\\part{P}",          "\\chapter{C}",        "\\section{S}",
                         "\\subsection{SS}",   "\\subsubsection{SSS}", "\\section*{S}",
                         "\\subsection*{SS}",  "\\subsubsection*{X}", "\\section {Blank}"};
  for (const char* head : heads) {
    std::vector<Chunk> chunks = SplitString(std::string("a ") + head + " b");
    ASSERT_EQ(chunks.size(), 2u) << head;
    EXPECT_EQ(chunks[0].body, "a ") << head;
    std::string expected = head;
    // A blank between the command and its brace is accepted but dropped from the head, which is
    // rebuilt as \section{Blank}.
    if (expected == "\\section {Blank}") expected = "\\section{Blank}";
    EXPECT_EQ(chunks[0].head.value_or("none"), expected);
    EXPECT_EQ(chunks[1].body, " b") << head;
  }
}

// Nothing inside these is taken for a sectioning command, and the text comes
// back unchanged.
TEST_F(Splitter, ProtectedTextDoesNotSplit) {
  const char* texts[] = {
      "\\begin{verbatim}\n\\section{V}\n\\end{verbatim}\nafter",
      "\\begin{figure}\\section{F}\\label{inside}\\end{figure}",
      "\\begin{equation}\\section{E}\\end{equation}",
      "\\begin{eqnarray}\\section{E}\\end{eqnarray}",
      "\\begin{table}\\section{T}\\end{table}",
      "\\begin{description}\\item \\section{D}\\end{description}",
      "\\begin{lstlisting}[style=x]\n\\section{L}\n\\end{document}\n\\end{lstlisting}\nafter",
      "\\begin{Verbatim}\n\\chapter{V}\n\\end{Verbatim}",
      "\\begin{comment}\n\\section{C}\n\\end{comment}",
      "\\verb|\\section{x}| after",
      "\\verb*|\\section{x}| after",
      "\\url{\\section{x}} after",
      "\\url|\\section{x}| after",
      "% \\section{commented}\nnext line",
      "a \\\\section{not a command}",
      "\\section\n{title on next line}",
      "\\section[Short]{Long}",
      "\\partial \\labelitemi \\inputencoding{latin1} \\sectionmark",
      "50\\% of \\% \\section[x]",
      "last line is a comment % without a line feed",
  };
  for (const char* text : texts) {
    std::vector<Chunk> chunks = SplitString(text);
    ASSERT_EQ(chunks.size(), 1u) << text;
    EXPECT_EQ(chunks[0].body, text);
    EXPECT_FALSE(chunks[0].head) << text;
    EXPECT_FALSE(chunks[0].label) << text;
  }
}

TEST_F(Splitter, SplittingResumesAfterProtectedText) {
  std::vector<Chunk> chunks =
      SplitString("\\verb*+\\section{no}+ % \\section{no}\n\\url{a%b} \\section{Yes}");
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].body, "\\verb*+\\section{no}+ % \\section{no}\n\\url{a%b} ");
  EXPECT_EQ(chunks[0].head.value_or("none"), "\\section{Yes}");
}

TEST_F(Splitter, InputAndIncludeSpliceFiles) {
  TempDir dir;
  // One name comes without its extension and one with it; both have to find their file.
  dir.Write("doc.tex", "Main \\input{chap1} back \\include{part.tex} end\n");
  dir.Write("chap1.tex", "one \\chapter{In File} two\n");
  dir.Write("part.tex", "three \\label{p:1}");
  InDirectory here(dir);
  ASSERT_TRUE(PushSource("doc.tex"));
  std::vector<Chunk> chunks = SplitAll();
  EXPECT_EQ(SourceDepth(), 1);  // the included files have been popped
  PopSource();
  // each file's text is a chunk of its own, so its lines are its own
  const Chunk expected[] = {
      {"Main ", std::nullopt, std::nullopt, 1},
      {"one ", "\\chapter{In File}", std::nullopt, 1},
      {" two\n", std::nullopt, std::nullopt, 1},
      {" back ", std::nullopt, std::nullopt, 1},
      {"three \\label{p:1}", std::nullopt, "p_1", 1},
      {" end\n", std::nullopt, std::nullopt, 1},
  };
  // The count is asserted first because the loop indexes expected by the position in chunks.
  ASSERT_EQ(chunks.size(), std::size(expected));
  for (size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i].body, expected[i].body) << i;
    EXPECT_EQ(chunks[i].head, expected[i].head) << i;
    EXPECT_EQ(chunks[i].label, expected[i].label) << i;
  }
}

TEST_F(Splitter, CopiedEnvironmentMayEndAcrossTheEndOfAnIncludedFile) {
  // The look-ahead for the end text cannot go back into a file that has
  // ended: the text is kept whole and reading goes on in the main file.
  // The chunks end where the files do.
  struct Case {
    // The included file breaks off inside the end text, and main_rest follows \input{inc}
    // directly, so the halves meet: "\end{fig" and "ure}" make a real end. In the second case
    // "\end{fi" and "g?" do not, and copying runs on to the next \end{figure}.
    const char* included;
    const char* main_rest;
    const char* body;
  } cases[] = {
      {"\\begin{figure}in \\end{fig", "ure} B", "A \\begin{figure}in \\end{figure} B "},
      {"\\begin{figure}in \\end{fi", "g? \\end{figure} B",
       "A \\begin{figure}in \\end{fig? \\end{figure} B "},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("inc.tex", c.included);
    dir.Write("doc.tex", std::string("A \\input{inc}") + c.main_rest + " \\section{S} C");
    InDirectory here(dir);
    ASSERT_TRUE(PushSource("doc.tex"));
    std::vector<Chunk> chunks = SplitAll();
    PopSource();
    // The number of pieces is left open, but the checks below read the last chunk and the one
    // before it, so two are needed.
    ASSERT_GE(chunks.size(), 2u) << c.included;
    std::string body;
    // All chunks but the last are joined, so the comparison does not depend on where the file ends
    // cut the text.
    for (size_t i = 0; i + 1 < chunks.size(); ++i) body += chunks[i].body;
    EXPECT_EQ(body, c.body);
    EXPECT_EQ(chunks[chunks.size() - 2].head.value_or("none"), "\\section{S}");
    EXPECT_EQ(chunks.back().body, " C");
  }
}

TEST_F(Splitter, InputOfLanguageFilesMissingAndEmptyNames) {
  TempDir dir;
  InDirectory here(dir);
  // Taken before the split, because each of the two language files is expected to add one
  // environment.
  int environments = CurrentEnvironmentCount();
  std::vector<Chunk> chunks =
      SplitString("a\\input{german.sty}b\\input{french.sty}c\\input{missing}d\\include{}e");
  // None of these four commands cuts the text, unlike the \input of an ordinary file that can be
  // opened.
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].body, "abcde");
  EXPECT_EQ(Flags().german_mode, 1);
  EXPECT_EQ(Flags().french_mode, 1);
  EXPECT_EQ(CurrentEnvironmentCount(), environments + 2);
  std::string messages = Messages();
  EXPECT_NE(messages.find("Cannot open <missing.tex>"), std::string::npos) << messages;
  EXPECT_NE(messages.find("Empty or invalid filename in \\include{}"), std::string::npos);
}

TEST_F(Splitter, ChunksKnowTheirLines) {
  TempDir dir;
  dir.Write("doc.tex", "a\n\\begin{figure}\nx\n\\end{figure}\nb\n\\section{S}\nc\n");
  ASSERT_TRUE(PushSource(dir.File("doc.tex")));
  SectionChunk first = getSection();
  EXPECT_EQ(first.line, 1);
  EXPECT_EQ(first.head_line, 6);
  EXPECT_EQ(getSection().line, 6);
  PopSource();
}

TEST_F(Splitter, LargeBodyGrowsTheBufferWithoutLoss) {
  Flags().verbosity_level = 4;
  std::string text;
  // Stops at the first size of 20000 or more, which is past 16384 and below 32768, so a buffer
  // that doubles reports each of the four sizes checked at the end.
  for (int i = 0; text.size() < 20000; ++i)
    text += "Line " + std::to_string(i) + " with \\label{l" + std::to_string(i) + "} text.\n";
  std::vector<Chunk> chunks = SplitString(text + "\\section{End}tail");
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].body, text);
  EXPECT_EQ(chunks[0].label.value_or("none"), "l0");
  EXPECT_EQ(chunks[1].body, "tail");
  std::string messages = Messages();
  for (const char* size : {"4096", "8192", "16384", "32768"})
    EXPECT_NE(messages.find(std::string("Expanded buffer size is now ") + size),
              std::string::npos)
        << size;
}

// The whole road: a generated document far larger than the first buffer,
// with sections in included files, comes out with every section and every
// paragraph in order.
TEST(SplitterRun, LargeGeneratedDocumentKeepsEverySection) {
  std::string tex = "\\documentclass{article}\n\\begin{document}\n";
  std::map<std::string, std::string> files;
  const int kSections = 60;
  for (int s = 0; s < kSections; ++s) {
    std::string part = "\\section{Heading" + std::to_string(s) + "}\n";
    for (int p = 0; p < 10; ++p)
      part += "Para" + std::to_string(s) + "x" + std::to_string(p) +
              " some words to make the body longer than the buffer.\n\n";
    // Sections 5, 15, 25, 35, 45 and 55 go into files of their own, so reading switches between
    // the main text and an included file throughout the document.
    if (s % 10 == 5) {
      std::string name = "inc" + std::to_string(s);
      files[name + ".tex"] = part;
      tex += "\\input{" + name + "}\n";
    } else {
      tex += part;
    }
  }
  tex += "\\end{document}\n";
  RunResult r = ConvertTex(tex, {}, files);
  ASSERT_EQ(r.status, 0) << r.messages;
  // The position only moves forward, so a heading or paragraph that comes out too early is not
  // found and fails the test, just like a lost one.
  size_t at = 0;
  for (int s = 0; s < kSections; ++s) {
    // The \par behind the number keeps Heading1 from matching Heading10.
    std::string heading = "Heading" + std::to_string(s) + "\\par";
    at = r.rtf.find(heading, at);
    ASSERT_NE(at, std::string::npos) << heading;
    for (int p = 0; p < 10; ++p) {
      std::string para = "Para" + std::to_string(s) + "x" + std::to_string(p) + " ";
      at = r.rtf.find(para, at);
      ASSERT_NE(at, std::string::npos) << para;
    }
  }
  EXPECT_TRUE(BracesBalanced(r.rtf));
}

}  // namespace

#include "headings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cfg.h"
#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "counters.h"
#include "definitions.h"
#include "driver.h"
#include "equation.h"
#include "fieldsep.h"
#include "files.h"
#include "fonts.h"
#include "graphics.h"
#include "lengths.h"
#include "listoptions.h"
#include "pagestyle.h"
#include "paragraphs.h"
#include "parser.h"
#include "platform.h"
#include "preamble.h"
#include "rtfpieces.h"
#include "styles.h"
#include "tables.h"
#include "theorems.h"
#include "runreport.h"
#include "toc.h"
#include "util.h"

// This module's part of a converter: what one conversion changes here.
struct HeadingState {
  bool g_unnumbered_chapters = false;  // \frontmatter and \backmatter
  bool appendix = false;               // after \appendix
  char oldalignment = 'j';  // alignment before the abstract
  std::string g_figure_label;
  std::string g_table_label;
  RtfPieces heading;  // a heading's RTF around its number, in one write
};

HeadingState* NewState(HeadingState*) { return new HeadingState(); }
void DeleteState(HeadingState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
HeadingState& S() { return *ActiveConverter().headings; }


// Adds the heading number to `out`, wrapped in its bookmarks when the
// heading has a label. The hidden form hides the page bookmark's group; the
// number stays visible text, since a label must not make a heading lose its
// number.
void AddSectionNumber(RtfPieces& out, const std::string& number, bool hidden) {
  if (Flags().section_label.empty()) {
    out.Add(number);
    out.EndPiece();
    return;
  }
  const std::string& label = Flags().section_label;
  const auto AddBookmark = [&out, &label](const char* open, const char* close) {
    out.Add(open);
    out.Add(label);
    out.Add(close);
    out.EndPiece();
  };
  AddBookmark("{{\\*\\bkmkstart LBL_", "}");
  out.Add(number);
  out.EndPiece();
  AddBookmark("{\\*\\bkmkend LBL_", "}}");
  AddBookmark(hidden ? "{\\v{\\*\\bkmkstart PR_" : "{{\\*\\bkmkstart PR_", "}");
  AddBookmark("{\\*\\bkmkend PR_", "}}");
}

// Adds `rtf` to `out` as a piece of its own.
void AddPiece(RtfPieces& out, std::string_view rtf) {
  out.Add(rtf);
  out.EndPiece();
}

// Adds the place a contents entry links to, at the start of the heading's
// title: after the paragraph's style, which a reader takes from where the
// paragraph's first content stands.
void AddContentsBookmark(RtfPieces& out, const std::string& bookmark) {
  out.Add("{\\*\\bkmkstart ");
  out.Add(bookmark);
  out.Add("}{\\*\\bkmkend ");
  out.Add(bookmark);
  AddPiece(out, "}");
}

// Converts a heading's or a caption's text, written at once when it is
// plain text.
void ConvertTitle(const std::string& title) {
  if (!WritePlainText({}, title, '\0')) ConvertString(title);
}

}  // namespace

void CmdStartSection(int) {
  // \@startsection{name}{level}{indent}{before}{after}{style}: a class's or
  // the document's own sectioning command, read as LaTeX's of that name (the
  // spacing and style are the class's look, which ours stands for)
  const std::string name = TrimBlanks(getBraceParam());
  for (int i = 0; i < 5; ++i) getBraceParam();
  static const char* const kNames[] = {"part",          "chapter",   "section", "subsection",
                                       "subsubsection", "paragraph", "subparagraph"};
  int level = 0;
  for (int i = 0; i < 7; ++i)
    if (name == kNames[i]) level = i + 1;
  if (level == 0) level = 3;  // a level of its own: a section's look
  const char next = getNonSpace();
  if (next == '*')
    level += 10;
  else
    ungetTexChar(next);
  CmdSection(level);
}

void CmdSection(int code) {
  const int level = code > 10 ? code - 10 : code;
  const bool starred = code > 10;
  std::optional<std::string> short_title = getBracketParam();  // the running heads'
  std::string title = getBraceParam();
  // a label in the title is the heading's, before one in the text after it
  std::optional<std::string> label = ExtractLabelTag(title);
  if (!label) label = HeadingLabelAhead();
  if (label) Flags().section_label = *label;

  // where there are chapters, parts and chapters begin sections of their own
  // pages and heads
  const bool new_section = level <= 2 && (DocumentType() == 2 || DocumentType() == 3);
  if (new_section)
    StartChapterSection(level == 2 ? short_title.value_or(title) : std::optional<std::string>());
  CmdEndParagraph(0);
  CmdIndent(1);
  CmdStartParagraph(0);

  // LaTeX's depths: part -1 (always numbered), chapter 0, section 1, and so on
  bool numbered = !starred && (level == 1 || getCounter("secnumdepth") >= level - 2) &&
                  !(level == 2 && S().g_unnumbered_chapters);
  static const char* const kCounters[] = {"part",          "chapter",   "section",
                                          "subsection",    "subsubsection",
                                          "paragraph",     "subparagraph"};
  std::string number;
  std::string counter_text;  // \the<counter>, which the contents bookmark shows too
  if (numbered) {
    // also zeroes what is numbered within it: in book and report the
    // chapter's equations, figures and tables
    StepCounter(kCounters[level - 1]);
    // chapters zero everything below section down; parts touch nothing
    if (level >= 2)
      for (int lower = level + 1; lower <= 7; ++lower)
        if (lower >= 3) setCounter(kCounters[lower - 1], 0);
    // \thepart, \thechapter, \thesection ...: the document may have redefined them
    counter_text = CounterText(kCounters[level - 1]);
    number = counter_text;
    if (level == 3 && DocumentType() == 1) number += '.';
  }
  const std::string bookmark =
      NextContentsBookmark(kCounters[level - 1], level > 1 ? counter_text : "", title);

  // The heading's own RTF between what other modules write (its style, its
  // babel name) goes out in one write: its number with the bookmarks of its
  // label, the blanks after it, the contents bookmark the title follows.
  RtfPieces& out = S().heading;
  // the title, ending the heading's paragraph
  const auto WriteTitleParagraph = [&](const char* close) {
    PushParagraphStyle(ParagraphStyle::kNormal);  // the heading's style holds, not a quote's
    ConvertTitle(title);
    CmdEndParagraph(0);
    PopParagraphStyle();
    fprintRTF("%s", close);
  };
  switch (level) {
    case 1:
      if (!new_section) fprintRTF("\\page");
      fprintRTF("{\\qc\\b\\fs40 ");
      // LaTeX's \part* and \chapter* show their title alone
      if (numbered) {
        ConvertBabelName("PARTNAME");
        fprintRTF("%s\\par ", number.c_str());
      }
      WriteHeadingStyle(HeadingOutlineLevel(level));
      AddContentsBookmark(out, bookmark);
      out.Write();
      WriteTitleParagraph("}\n");
      // the part's page is its own
      if (new_section)
        WritePageBreak();
      else
        fprintRTF("\\page");
      break;
    case 2:
      if (!new_section) fprintRTF("\\page");
      fprintRTF("{\\plain\\b\\fs40\\kerning28 ");
      // LaTeX's \chapter* and the front matter's chapters show their title
      // alone, where a numbered one has its chapter word
      if (numbered) {
        ConvertBabelName(S().appendix ? "APPENDIXNAME" : "CHAPTERNAME");
        AddPiece(out, " ");
        AddSectionNumber(out, number, true);
      }
      AddPiece(out, "\\par\\par}");
      // the title paragraph is the heading: the navigator lists titles
      AddPiece(out, "{\\fi0");
      out.Write();
      WriteHeadingStyle(HeadingOutlineLevel(level));
      AddPiece(out, "\\plain\\b\\fs40\\kerning28 ");
      AddContentsBookmark(out, bookmark);
      out.Write();
      WriteTitleParagraph("}");
      break;
    case 3:
      CmdVspace(3);
      fprintRTF("{");
      WriteHeadingStyle(HeadingOutlineLevel(level));
      AddPiece(out, "\\plain\\b ");
      if (numbered) {
        AddPiece(out, "\\fs32 ");
        AddSectionNumber(out, number, true);
        AddPiece(out, "  ");
      }
      AddContentsBookmark(out, bookmark);
      out.Write();
      WriteTitleParagraph("}");
      CmdVspace(1);
      break;
    case 4:
    case 5:
      CmdVspace(2);
      fprintRTF("{");
      WriteHeadingStyle(HeadingOutlineLevel(level));
      AddPiece(out, "\\plain\\b\\fs24 ");
      if (numbered) {
        AddSectionNumber(out, number, level == 4);
        AddPiece(out, "  ");
      }
      AddContentsBookmark(out, bookmark);
      out.Write();
      WriteTitleParagraph("}");
      CmdVspace(1);
      break;
    default:  // run-in headings: the text goes on in the same paragraph
      CmdVspace(2);
      AddPiece(out, "{\\plain\\b ");
      if (numbered) {
        AddSectionNumber(out, number, false);
        AddPiece(out, "  ");
      }
      AddContentsBookmark(out, bookmark);
      out.Write();
      ConvertTitle(title);
      fprintRTF("}  ");
      break;
  }
  Flags().section_label.clear();
  CmdIndent(1);
}

void CmdAppendix(int) {
  // LaTeX's \appendix: the chapters (sections in an article) count again
  // from A, and a chapter's heading word becomes the appendix's
  S().appendix = true;
  const char* counter = DocumentType() == 2 || DocumentType() == 3 ? "chapter" : "section";
  setCounter(counter, 0);
  const std::string name = std::string("the") + counter;
  const std::string format = std::string("\\Alph{") + counter + "}";
  // as LaTeX's \appendix, over a document's own \the<counter> too
  if (existsDefinition(name) >= 0)
    renewDefinition(name, format, 0);
  else
    newDefinition(name, format, 0);
}

void CmdMatter(int code) {
  // \mainmatter (2) numbers chapters again; \frontmatter (1) and \backmatter (3)
  // leave them unnumbered, and uncounted
  S().g_unnumbered_chapters = code != 2;
  // each clears the page; the front matter's pages are numbered in roman,
  // the main matter's again from 1
  if (code != 3) SetPageNumbering(code == 1 ? "roman" : "arabic");
  WritePageBreak();
}

namespace {

// A caption's number as a SEQ field, so that a word processor lists the
// caption in its list of figures or tables. The field counts from the
// value LaTeX's counter has (its \r switch), which shows after what LaTeX
// puts before it ("1." of "1.1") as text; a number the counter's value does
// not end (roman, letters) stays text.
void WriteCaptionNumber(const char* sequence, const std::string& number, int value) {
  const std::string own = std::to_string(value);
  const size_t prefix = number.size() - std::min(number.size(), own.size());
  const bool counted = value > 0 && number.compare(prefix, std::string::npos, own) == 0 &&
                       (prefix == 0 || !std::isdigit(static_cast<unsigned char>(number[prefix - 1])));
  if (!counted || Flags().processing_fields) {
    fprintRTF("%s", number.c_str());
    return;
  }
  fprintRTF("%s", number.substr(0, prefix).c_str());
  fprintRTF("{\\field{\\*\\fldinst{SEQ %s \\\\r %d \\\\* ARABIC}}{\\fldrslt{%d}}}", sequence, value,
            value);
}

}  // namespace

void CmdCaption(int) {
  const char saved_alignment = Alignment();
  SetAlignment('c');
  getBracketParam();  // the short caption is not used

  CmdEndParagraph(0);
  CmdIndent(1);
  CmdStartParagraph(0);
  fprintRTF("{");
  WriteParagraphStyle(ParagraphStyle::kCaption);

  // a caption outside any float counts as a table's
  const char* counter = Flags().processing_figure ? "figure" : "table";
  const std::string* label = nullptr;
  StepCounter(counter);
  const std::string number = CounterText(counter);
  std::string text = getBraceParam();
  const std::string bookmark = NextContentsBookmark(counter, number, text);
  AddContentsBookmark(S().heading, bookmark);
  S().heading.Write();
  if (Flags().processing_figure) {
    ConvertBabelName("FIGURENAME");
    if (!S().g_figure_label.empty()) label = &S().g_figure_label;
  } else {
    ConvertBabelName("TABLENAME");
    if (Flags().processing_table && !S().g_table_label.empty()) label = &S().g_table_label;
  }
  fprintRTF(" ");
  if (label) fprintRTF("{\\*\\bkmkstart LBL_%s}", label->c_str());
  WriteCaptionNumber(Flags().processing_figure ? "Figure" : "Table", number, getCounter(counter));
  if (label) fprintRTF("{\\*\\bkmkend LBL_%s}", label->c_str());
  fprintRTF(":  ");

  ConvertTitle(text);
  // the paragraph ends in the group, so that the style ends with it
  CmdEndParagraph(0);
  fprintRTF("}");
  SetAlignment(saved_alignment);
}

void CmdFigure(int code) {
  if (code & ON) {
    getBracketParam();  // placement
    // A float stands apart from the text around it, as its picture does.
    CmdEndParagraph(0);
    Flags().processing_figure = 1;
    const int line = CurrentLineNumber();
    std::string text = getEnvironmentText("figure");
    S().g_figure_label = ExtractLabelTag(text).value_or(std::string());
    const char saved_alignment = Alignment();  // \centering holds to the end of the float
    ConvertString(text, line);
    SetAlignment(saved_alignment);
  } else {
    S().g_figure_label.clear();
    Flags().processing_figure = 0;
    CmdEndParagraph(0);
  }
}

void CmdTable(int code) {
  if (code & ON) {
    getBracketParam();  // placement
    CmdEndParagraph(0);
    CmdIndent(1);
    Flags().processing_table = 1;
    const int line = CurrentLineNumber();
    std::string text = getEnvironmentText("table");
    S().g_table_label = ExtractLabelTag(text).value_or(std::string());
    const char saved_alignment = Alignment();
    ConvertString(text, line);
    SetAlignment(saved_alignment);
  } else {
    Flags().processing_table = 0;
    CmdEndParagraph(0);
    S().g_table_label.clear();
  }
}

void CmdCentering(int) {
  // A float is the one group whose end restores the alignment; anywhere
  // else \centering would never end, so it is left out there.
  if (!Flags().processing_figure && !Flags().processing_table) return;
  SetAlignment('c');
  if (GetTexMode() == MODE_HORIZONTAL) fprintRTF("\\qc ");
}

void CmdAbstract(int code) {
  CmdEndParagraph(0);
  if (code & ON) {
    // report sets it on a page of its own, as its title
    if (DocumentType() == 2) WritePageBreak();
    PushParagraphStyle(ParagraphStyle::kAbstract);
    CmdStartParagraph(0);
    fprintRTF("\\qc{\\b ");
    ConvertBabelName("ABSTRACTNAME");
    fprintRTF("}");
    CmdEndParagraph(0);
    MoveLeftIndent(1024);
    MoveRightIndent(1024);
    S().oldalignment = Alignment();
    SetAlignment('j');
  } else {
    CmdEndParagraph(0);
    PopParagraphStyle();
    MoveLeftIndent(-1024);
    MoveRightIndent(-1024);
    SetAlignment(S().oldalignment);
    CmdVspace(2);
  }
}

void CmdTitlepage(int code) {
  CmdEndParagraph(0);
  // a page of its own: none is broken where the body begins with it
  if (code == ON)
    WritePageBreak();
  else if (code == 0)
    EndTitlePage(true);
}

void CmdMinipage(int code) {
  // a minipage's paragraphs have no \parskip between them
  SuspendParagraphSkip((code & ON) != 0);
  if (code & ON) {
    for (int i = 0; i < 3; ++i) getBracketParam();  // position, height, inner position
    getBraceParam();                                 // width
  }
}


#include "paragraphs.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cfg.h"
#include "commands.h"
#include "conditionals.h"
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
#include "parser.h"
#include "platform.h"
#include "preamble.h"
#include "rtfpieces.h"
#include "styles.h"
#include "tables.h"
#include "theorems.h"
#include "runreport.h"
#include "util.h"
#include "verbatim.h"
#include "writer.h"

namespace {

// What the RTF of a paragraph start is made of.
struct ParagraphStart {
  char alignment;
  int indent;
  int indent_right;  // none written when 0
  int first_line;
  int space_before;  // none written when negative
  bool operator==(const ParagraphStart& other) const {
    return alignment == other.alignment && indent == other.indent &&
           indent_right == other.indent_right && first_line == other.first_line &&
           space_before == other.space_before;
  }
};

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct ParagraphState {
  char alignment = 'j';  // see Alignment()
  int indent = 0;        // left indent of every paragraph started, twips
  int indent_right = 0;  // right indent (only the abstract sets it)
  int g_paragraph_no_indent = 0;
  int g_paragraph_inhibit_indent = 0;
  int twocolumn = 0;
  // One slot per kind: a nested environment of the same kind overwrites it.
  char old_alignment_before_center = 'j';
  char old_alignment_before_right = 'j';
  char old_alignment_before_left = 'j';
  char old_alignment_before_centerline = 'j';
  // Set while CmdStartParagraph switches the mode, so SetTexMode's own
  // paragraph start does not write a second one.
  bool g_starting_paragraph = false;
  // The styles pushed for the paragraphs started from now on, innermost last.
  std::vector<ParagraphStyle> styles;
  // Places where \parskip puts no space between paragraphs (footnotes,
  // boxes, the index) that are open.
  int skipless = 0;
  // Whether a paragraph got space before it: from then on each one says its
  // own, as the space would otherwise carry over to the next.
  bool skip_written = false;
  // A vertical space, written in one piece.
  RtfPieces space;
  // The settings of the last paragraph start and its RTF, a piece for each
  // setting, which a start of the same settings writes again.
  std::optional<ParagraphStart> start;
  char start_rtf[80] = {};  // "\\q", a letter and four settings of at most 15
  size_t start_piece_ends[4] = {};
  int start_pieces = 0;
  // Where the lengths that every paragraph start reads, and those of
  // \smallskip, \medskip and \bigskip, were found.
  int parindent_place = -1;
  int parskip_place = -1;
  int skip_places[3] = {-1, -1, -1};
};

ParagraphState* NewState(ParagraphState*) { return new ParagraphState(); }
void DeleteState(ParagraphState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
ParagraphState& S() { return *ActiveConverter().paragraphs; }

bool IsMathMode(int mode) { return mode == MODE_MATH || mode == MODE_DISPLAYMATH; }

// Makes the RTF of a paragraph start, "\\qj\\li0 \\fi300 ", its pieces ending
// after each setting.
void MakeStartRtf(ParagraphState& s, const ParagraphStart& start) {
  char* at = s.start_rtf;
  *at++ = '\\';
  *at++ = 'q';
  *at++ = start.alignment;
  s.start_pieces = 0;
  const auto AddSetting = [&s, &at](char first, char second, int value) {
    *at++ = '\\';
    *at++ = first;
    *at++ = second;
    at = std::to_chars(at, at + 11, value).ptr;
    *at++ = ' ';
    s.start_piece_ends[s.start_pieces++] = static_cast<size_t>(at - s.start_rtf);
  };
  AddSetting('l', 'i', start.indent);
  if (start.indent_right != 0) AddSetting('r', 'i', start.indent_right);
  AddSetting('f', 'i', start.first_line);
  if (start.space_before >= 0) AddSetting('s', 'b', start.space_before);
}

}  // namespace

void PushParagraphStyle(ParagraphStyle style) { S().styles.push_back(style); }

void PopParagraphStyle() {
  if (!S().styles.empty()) S().styles.pop_back();
}

void SuspendParagraphSkip(bool suspend) {
  S().skipless += suspend ? 1 : (S().skipless > 0 ? -1 : 0);
}

char Alignment() { return S().alignment; }
void SetAlignment(char letter) { S().alignment = letter; }
int LeftIndent() { return S().indent; }
void SetLeftIndent(int twips) { S().indent = twips; }
void MoveLeftIndent(int twips) { S().indent += twips; }
void MoveRightIndent(int twips) { S().indent_right += twips; }

void CmdStartParagraph(int) {
  if (S().g_starting_paragraph) return;
  // every environment with a style is a group, whose end returns to Normal
  if (!S().styles.empty() && S().styles.back() != ParagraphStyle::kNormal)
    WriteParagraphStyle(S().styles.back());
  ParagraphState& s = S();
  const int first_line = (s.g_paragraph_no_indent || s.g_paragraph_inhibit_indent)
                             ? 0
                             : getLengthAt(s.parindent_place, "parindent");
  // \parskip at its natural size, as space before: LaTeX puts it above each
  // paragraph, and the class's 0pt plus 1pt writes nothing
  const bool skipless = s.skipless > 0 || Flags().processing_tabular;
  const int skip = skipless ? 0 : getLengthAt(s.parskip_place, "parskip");
  int space_before = -1;
  if (skip > 0 || s.skip_written) {
    space_before = skip > 0 ? skip : 0;
    s.skip_written = true;
  }
  const ParagraphStart start{s.alignment, s.indent, s.indent_right, first_line, space_before};
  if (!s.start || !(*s.start == start)) {
    MakeStartRtf(s, start);
    s.start = start;
  }
  const size_t length = s.start_piece_ends[s.start_pieces - 1];
  if (TraceShown(6)) {
    // traced, the font monitor quotes each write: a setting at a time
    size_t from = 0;
    for (int k = 0; k < s.start_pieces; ++k) {
      writeRTF(std::string(s.start_rtf + from, s.start_piece_ends[k] - from));
      from = s.start_piece_ends[k];
    }
  } else {
    // no brace, no font word: nothing for the tracking to do
    WriteRtfInert(s.start_rtf, length);
  }
  S().g_starting_paragraph = true;
  SetTexMode(MODE_HORIZONTAL);
  S().g_starting_paragraph = false;
  S().g_paragraph_no_indent = 0;
  S().g_paragraph_inhibit_indent = 0;
}

void CmdEndParagraph(int) {
  if (GetTexMode() != MODE_VERTICAL) {
    fprintRTF("\\par\n");
    SetTexMode(MODE_VERTICAL);
  }
  S().g_paragraph_inhibit_indent = 0;
}

void CmdIndent(int code) {
  switch (code) {
    case 1: S().g_paragraph_no_indent = 1; break;
    case 2: S().g_paragraph_inhibit_indent = 1; break;
    case 3:
      S().g_paragraph_no_indent = 0;
      S().g_paragraph_inhibit_indent = 0;
      break;
    default: break;
  }
}

void CmdVspace(int code) {
  const int mode = GetTexMode();
  int amount = 0;
  switch (code) {
    case -1: amount = ReadTexDimension(true).value_or(0); break;
    case 0: {
      char c;
      do {
        c = getTexChar();
      } while (c != '\0' && c != '{');
      amount = getDimension();
      // at the end of the input there is no group left to skip
      if (c == '{') parseBrace();
      break;
    }
    case 1: amount = getLengthAt(S().skip_places[0], "smallskipamount"); break;
    case 2: amount = getLengthAt(S().skip_places[1], "medskipamount"); break;
    case 3: amount = getLengthAt(S().skip_places[2], "bigskipamount"); break;
    default: break;
  }
  if (amount < 0) amount = 0;
  RtfPieces& out = S().space;
  out.Add("\\sa");
  out.AddNumber(amount);
  out.AddChar(' ');
  out.EndPiece();
  if (mode == MODE_VERTICAL) {
    out.Add("\\par ");  // an empty paragraph carries the space
    out.EndPiece();
  } else {
    out.WriteInert();
    CmdEndParagraph(0);
    CmdIndent(2);
  }
  out.Add("\\sa0");
  out.EndPiece();
  out.WriteInert();
}

void CmdSlashSlash(int) {
  if (Flags().processing_arrays) {
    ungetTexChar(getNonBlank());
    fprintRTF("%c", kFieldSeparator);
    return;
  }

  char c = getTexChar();
  if (c != '*') ungetTexChar(c);
  getBracketParam();  // [dimen] is read and dropped

  if (Flags().processing_eqnarray) {
    EqnarrayRowEnd();
    return;
  }

  if (Flags().processing_tabular) {
    if (IsMathMode(GetTexMode()))
      fprintRTF("\\par\n\\tab ");
    else
      TabularRowEnd();
    return;
  }

  if (IsMathMode(GetTexMode())) {
    // a formula has no line to end outside an alignment
    WarnFormulaProblem("\\\\ in a formula outside an alignment");
    fprintRTF(" ");
    return;
  }
  CmdEndParagraph(0);
  CmdIndent(2);
  SetTabCounter(0);
  TabbingNewLine();  // a following \kill removes the output from here
}

void CmdAlign(int code) {
  if (code != 5) CmdEndParagraph(0);
  switch (code) {
    case 1 | ON:
      CmdIndent(1);
      S().old_alignment_before_center = S().alignment;
      S().alignment = 'c';
      break;
    case 1:
      S().alignment = S().old_alignment_before_center;
      CmdEndParagraph(0);
      CmdIndent(2);
      break;
    case 2 | ON:
      S().old_alignment_before_right = S().alignment;
      S().alignment = 'r';
      CmdIndent(1);
      break;
    case 2:
      S().alignment = S().old_alignment_before_right;
      CmdIndent(2);
      break;
    case 3 | ON:
      S().old_alignment_before_left = S().alignment;
      S().alignment = 'l';
      CmdIndent(1);
      break;
    case 3:
      S().alignment = S().old_alignment_before_left;
      CmdIndent(2);
      break;
    case 4:
      S().old_alignment_before_centerline = S().alignment;
      S().alignment = 'c';
      fprintRTF("{");
      Convert();  // returns when the argument's group closes
      S().alignment = S().old_alignment_before_centerline;
      CmdEndParagraph(0);
      fprintRTF("}");
      break;
    case 5:
      getBraceParam();
      break;
    default: break;
  }
}

void CmdNewPage(int code) {
  CmdEndParagraph(0);
  if (code == 2 && S().twocolumn)
    fprintRTF("\\column ");
  else
    WritePageBreak();
}

void CmdColumn(int code) {
  if (code == 1) {
    fprintRTF("\\page \\colsx709\\endnhere ");
    S().twocolumn = 0;
  } else if (code == 2) {
    fprintRTF("\\page \\cols2\\colsx709\\endnhere ");
    S().twocolumn = 1;
  }
}

void CmdHspace(int) {
  getBraceParam();
  // the space between two words stays a space
  if (GetTexMode() == MODE_HORIZONTAL || GetTexMode() == MODE_RESTRICTED_HORIZONTAL)
    fprintRTF(" ");
}

void CmdQuad(int code) {
  fprintRTF("{\\emspace ");
  for (int i = 0; i < code; ++i) fprintRTF(" ");
  fprintRTF("}");
}

void CmdSpace(float kk) {
  int size = static_cast<int>(static_cast<float>(CurrentFontSize()) * kk);
  fprintRTF("{\\fs%d  }", size);
}

void Cmd_OptParam_Without_braces(int) {
  char previous = '\0';
  for (;;) {
    char c = getTexChar();
    bool digit_before = previous >= '0' && previous <= '9';
    bool stop = c == '\0' || c == ' ' || c == '\n' || c == ',' || c == '\\' || c == '{' ||
                c == '}' || c == '"' || c == '$' || c == '[' || (c == '.' && !digit_before);
    if (stop) {
      ungetTexChar(c);
      return;
    }
    previous = c;
  }
}

void CmdBottom(int) {}

namespace {

// Below these depths the loop and the source that text is converted in
// cannot reach the limits at which they end the conversion.
constexpr int kPlainLoopDepth = 100;
constexpr int kPlainSourceDepth = 30;
// The longest text written so, and the longest text that opens it.
constexpr size_t kMostPlainText = 256;
constexpr size_t kMostPlainAround = 32;

// How the character loop writes a byte of plain text.
enum class PlainKind : unsigned char { kNone, kAsItStands, kBlank, kColon, kPeriod };
constexpr struct PlainKinds {
  PlainKind of[256] = {};
  constexpr PlainKinds() {
    for (int c = 'a'; c <= 'z'; ++c) of[c] = PlainKind::kAsItStands;
    for (int c = 'A'; c <= 'Z'; ++c) of[c] = PlainKind::kAsItStands;
    for (int c = '0'; c <= '9'; ++c) of[c] = PlainKind::kAsItStands;
    of[static_cast<unsigned char>(' ')] = PlainKind::kBlank;
    of[static_cast<unsigned char>(':')] = PlainKind::kColon;
    of[static_cast<unsigned char>('.')] = PlainKind::kPeriod;
  }
} kPlainKinds;

}  // namespace

std::optional<size_t> WritePlainText(std::string_view open, std::string_view text, char end) {
  const int mode = GetTexMode();
  const bool starts = mode == MODE_VERTICAL;
  if (!starts && mode != MODE_HORIZONTAL && mode != MODE_RESTRICTED_HORIZONTAL) return std::nullopt;
  if (TraceShown(3) || AnyShortVerb() || ConditionalSkipPending() ||
      LoopDepth() >= kPlainLoopDepth || SourceDepth() >= kPlainSourceDepth)
    return std::nullopt;
  if (open.size() > kMostPlainAround) return std::nullopt;
  const size_t most = std::min(text.size(), kMostPlainText);
  const bool blank_as_it_stands = mode != MODE_RESTRICTED_HORIZONTAL;
  char rtf[kMostPlainAround + 2 * kMostPlainText + 2];
  // an empty view may have no bytes at all, which memcpy may not be given
  if (!open.empty()) memcpy(rtf, open.data(), open.size());
  char* at = rtf + open.size();
  char previous = '\0';
  size_t i = 0;
  for (; i < most; ++i) {
    const char c = text[i];
    const PlainKind kind = kPlainKinds.of[static_cast<unsigned char>(c)];
    if (kind == PlainKind::kAsItStands) {
      *at++ = c;
    } else if (c == end) {
      break;
    } else if (kind == PlainKind::kBlank) {
      // a blank where a paragraph starts is dropped, and counts nothing
      if (!blank_as_it_stands || (starts && i == 0)) return std::nullopt;
      if (previous != ' ') *at++ = ' ';
    } else if (kind == PlainKind::kColon) {
      *at++ = ':';
      *at++ = ' ';
    } else if (kind == PlainKind::kPeriod) {
      *at++ = '.';
      if (i + 1 < text.size() && text[i + 1] == ' ' && previous >= 'a' && previous <= 'z')
        *at++ = ' ';
    } else {
      return std::nullopt;
    }
    previous = c;
  }
  if (i == most && (end != '\0' || most < text.size())) return std::nullopt;
  if (end != '\0') *at++ = end;
  *at = '\0';
  // the loop counts each character it reads, a blank it drops as well
  CountTabCharacters(static_cast<int>(i));
  const char* from = rtf;
  if (starts && i > 0) {
    // the paragraph starts at the first character, after what opens it
    if (!open.empty()) {
      const char first = rtf[open.size()];
      rtf[open.size()] = '\0';
      fprintRTF("%s", rtf);
      rtf[open.size()] = first;
      from += open.size();
    }
    SetTexMode(MODE_HORIZONTAL);
  }
  fprintRTF("%s", from);
  return i;
}

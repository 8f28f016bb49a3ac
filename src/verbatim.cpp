#include "verbatim.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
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
#include "paragraphs.h"
#include "parser.h"
#include "platform.h"
#include "preamble.h"
#include "styles.h"
#include "tables.h"
#include "theorems.h"
#include "runreport.h"
#include "util.h"
#include "writer.h"

// This module's part of a converter: what one conversion changes here.
struct VerbatimState {
  // The characters that \MakeShortVerb made delimit verbatim text: asked
  // of every character converted.
  ShortVerbChars short_verbs;
};

VerbatimState* NewState(VerbatimState*) { return new VerbatimState(); }
void DeleteState(VerbatimState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
VerbatimState& S() { return *ActiveConverter().verbatim; }

bool IsMathMode(int mode) { return mode == MODE_MATH || mode == MODE_DISPLAYMATH; }


// The value of `key` in a key=value list: the text up to the next comma
// outside braces, its outer braces removed.
std::optional<std::string> OptionValue(const std::string& options, const std::string& key) {
  size_t at = 0;
  while (at < options.size()) {
    size_t start = options.find_first_not_of(" \n", at);
    if (start == std::string::npos) break;
    size_t end = start;
    int depth = 0;
    while (end < options.size() && !(options[end] == ',' && depth == 0)) {
      if (options[end] == '{') ++depth;
      if (options[end] == '}') --depth;
      ++end;
    }
    std::string item = options.substr(start, end - start);
    size_t equals = item.find('=');
    if (equals != std::string::npos) {
      std::string name = item.substr(0, equals);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (name == key) {
        std::string value = item.substr(equals + 1);
        size_t first = value.find_first_not_of(' ');
        value = first == std::string::npos ? "" : value.substr(first);
        while (!value.empty() && value.back() == ' ') value.pop_back();
        if (value.size() >= 2 && value.front() == '{' && value.back() == '}')
          value = value.substr(1, value.size() - 2);
        return value;
      }
    }
    at = end + 1;
  }
  return std::nullopt;
}

// "Listing 3.1: text", centred, in a paragraph of its own above the code.
void WriteListingCaption(const std::string& caption, const std::string& label) {
  StepCounter("lstlisting");
  const char saved_alignment = Alignment();
  SetAlignment('c');
  CmdIndent(1);
  CmdStartParagraph(0);
  fprintRTF("{");
  ConvertBabelName("LISTINGNAME");
  fprintRTF(" ");
  if (!label.empty()) fprintRTF("{\\*\\bkmkstart LBL_%s}", label.c_str());
  fprintRTF("%s", CounterText("lstlisting").c_str());
  if (!label.empty()) fprintRTF("{\\*\\bkmkend LBL_%s}", label.c_str());
  fprintRTF(": ");
  ConvertString(caption);
  fprintRTF("}");
  CmdEndParagraph(0);
  SetAlignment(saved_alignment);
}

// The bytes that putRtfSourceChar writes as more than the byte itself.
constexpr struct EscapedBytes {
  bool is[256] = {};
  constexpr EscapedBytes() {
    for (const char c : std::string_view("\\{}\n")) is[static_cast<unsigned char>(c)] = true;
    for (int c = 0x80; c < 256; ++c) is[c] = true;
  }
} kEscaped;

// Writes source text as putRtfSourceChar writes it a character at a time: a
// run of bytes with nothing to escape or translate goes out in one piece.
void WriteSourceText(const char* text, size_t length) {
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    if (!kEscaped.is[static_cast<unsigned char>(text[i])]) continue;
    if (i > start) WriteRtfRaw(text + start, i - start);
    putRtfSourceChar(text[i]);
    start = i + 1;
  }
  if (length > start) WriteRtfRaw(text + start, length - start);
}

}  // namespace

void CmdVerbatim(int code) {
  if (!(code & ON)) {
    CmdEndParagraph(0);
    return;
  }
  const int kind = code & ~ON;
  // fancyvrb's and listings' options in brackets are settings, not text;
  // a listing's caption is written above it, numbered as LaTeX numbers it
  std::optional<std::string> options;
  if (kind == 2 || kind == 4) {
    char c = getTexChar();
    ungetTexChar(c);
    if (c == '[') options = getBracketParam();
  }
  CmdEndParagraph(0);
  if (std::optional<std::string> caption =
          kind == 4 && options ? OptionValue(*options, "caption") : std::nullopt) {
    std::optional<std::string> label = OptionValue(*options, "label");
    WriteListingCaption(*caption, label ? strdup_nobadchars(*label) : std::string());
  }
  CmdIndent(1);
  CmdStartParagraph(0);
  // no group of its own: the environment's group ends the font change
  fprintRTF("\\pard");
  WriteParagraphStyle(ParagraphStyle::kVerbatim);
  fprintRTF("\\ql\\b0\\i0\\scaps0\\f%d ", TexFontNumber("Typewriter"));
  static const char* const kMarkers[] = {"\\end{verbatim}", "\\end{verbatim}", "\\end{Verbatim}",
                                         "\\end{alltt}", "\\end{lstlisting}"};
  std::string text = getTexUntil(kMarkers[kind], true);
  if (kind == 3) {
    ConvertAllttString(text);
  } else {
    WriteSourceText(text.data(), text.size());
  }
}

namespace {

// Copies raw text up to `delimiter` and closes the group of its font.
void WriteVerbUpTo(char delimiter) {
  if (delimiter != '\0') {
    // read a character at a time, as the text may go on past an \input
    // file's end; written in runs
    char run[256];
    size_t n = 0;
    for (;;) {
      char c = getRawTexChar();
      if (c == '\0' || c == delimiter) break;
      run[n++] = c;
      if (n == sizeof run) {
        WriteSourceText(run, n);
        n = 0;
      }
    }
    WriteSourceText(run, n);
  }
  fprintRTF("}");
}

}  // namespace

void CmdVerb(int code) {
  if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
  fprintRTF("{\\b0\\i0\\scaps0\\f%d ", TexFontNumber("Typewriter"));
  char delimiter;
  if (code == 4) {
    // \lstinline[options]|code| or {code}
    delimiter = getRawTexChar();
    if (delimiter == '[') {
      ungetTexChar(delimiter);
      getBracketParam();
      delimiter = getRawTexChar();
    }
    if (delimiter == '{') delimiter = '}';
  } else {
    do {
      delimiter = getRawTexChar();
    } while (delimiter == ' ' || delimiter == '*' || (delimiter >= 'a' && delimiter <= 'z') ||
             (delimiter >= 'A' && delimiter <= 'Z'));
  }
  WriteVerbUpTo(delimiter);
}

void CmdShortVerb(int code) {
  std::string name = getBraceParam();
  if (name.size() == 2 && name[0] == '\\') SetShortVerb(name[1], code == 1);
}

void SetShortVerb(char c, bool on) {
  ShortVerbChars& verbs = S().short_verbs;
  bool& is = verbs.is[static_cast<unsigned char>(c)];
  if (is != on) verbs.count += on ? 1 : -1;
  is = on;
}

bool IsShortVerb(char c) { return S().short_verbs.is[static_cast<unsigned char>(c)]; }

bool AnyShortVerb() { return S().short_verbs.count > 0; }

const ShortVerbChars& ShortVerbs() { return S().short_verbs; }

void ConvertShortVerb(char delimiter) {
  if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
  fprintRTF("{\\b0\\i0\\scaps0\\f%d ", TexFontNumber("Typewriter"));
  WriteVerbUpTo(delimiter);
}

void CmdBox(int) {
  const int mode = GetTexMode();
  const bool math = IsMathMode(mode);
  if (math) fprintRTF("{\\i0 ");  // upright text inside a formula
  SetTexMode(MODE_RESTRICTED_HORIZONTAL);
  Convert();
  if (math) fprintRTF("}");
  SetTexMode(mode);
}

void CmdBoxArguments(int code) {
  switch (code) {
    case 2: {  // \makebox, \framebox: (w,h) in a picture, or [width][position]
      char c = getNonBlank();
      if (c == '(') {
        while (c != ')' && c != '\0') c = getTexChar();
      } else {
        ungetTexChar(c);
      }
      getBracketParam();
      getBracketParam();
      break;
    }
    case 3: {  // \parbox[position][height][inner position]{width}{text}
      for (int i = 0; i < 3; ++i) getBracketParam();
      getBraceParam();
      // a paragraph of its own width: its text flows as in the paragraph around it
      if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
      std::string text = getBraceParam();
      fprintRTF("{");
      ConvertString(text);
      fprintRTF("}");
      return;
    }
    case 4:  // \raisebox{lift}[height][depth]
      getBraceParam();
      getBracketParam();
      getBracketParam();
      break;
    default: break;  // \fbox: the text follows at once
  }
  // the text itself, in a box of its own as \mbox writes it
  char c = getNonBlank();
  ungetTexChar(c);
  if (c == '{') {
    if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
    CmdBox(0);
  }
}


// The font state: font numbers, the font stack and the font commands.
//
// The stack follows the RTF as it is written: fprintRTF pushes a level at
// every "{", pops one at every "}" and shows every control word to
// MonitorFontChanges, so the current level always describes the text being
// written, whichever module wrote it.
#pragma once
#include <string>

// The codes of the font commands' table entries. A font comes in four
// forms, in this order: the switch (\itshape), the old command that
// resets the other properties (\it), the command of one argument
// (\textit), and the switch's environment form.
namespace font_family {
enum Code : int {
  kRomanSwitch = 1, kRomanOld, kRomanArgument, kRomanEnvironment,
  kSansSerifSwitch, kSansSerifOld, kSansSerifArgument, kSansSerifEnvironment,
  kTypewriterSwitch, kTypewriterOld, kTypewriterArgument, kTypewriterEnvironment,
  kCalligraphicSwitch, kCalligraphicOld, kCalligraphicArgument, kCalligraphicEnvironment,
  // the old commands' environment forms
  kSansSerifOldEnvironment, kTypewriterOldEnvironment, kRomanOldEnvironment,
};
}  // namespace font_family
namespace font_shape {
enum Code : int {
  kSlantedSwitch = 1, kSlantedOld, kSlantedArgument, kSlantedEnvironment,
  kItalicSwitch, kItalicOld, kItalicArgument, kItalicEnvironment,
  kSmallCapsSwitch, kSmallCapsOld, kSmallCapsArgument, kSmallCapsEnvironment,
  kUprightSwitch, kUprightOld, kUprightArgument, kUprightEnvironment,
  kSlantedOldEnvironment, kItalicOldEnvironment, kSmallCapsOldEnvironment,
};
}  // namespace font_shape
namespace font_series {
enum Code : int {
  kMediumSwitch = 1, kMediumOld, kMediumArgument, kMediumEnvironment,
  kBoldSwitch, kBoldOld, kBoldArgument, kBoldEnvironment,
  kBoldOldEnvironment,
};
}  // namespace font_series
namespace nfss {
enum Code : int { kSize = 1, kFamily, kSeries, kShape, kEncoding, kUse };
}  // namespace nfss
namespace emphasis {
enum Code : int { kSwitch = 2, kArgument = 3, kEnvironment = 4 };
}  // namespace emphasis

// Shapes and series as the font state holds them: the codes of the switches.
inline constexpr int kShapeUpright = font_shape::kUprightSwitch;
inline constexpr int kShapeItalic = font_shape::kItalicSwitch;
inline constexpr int kShapeSmallCaps = font_shape::kSmallCapsSwitch;
inline constexpr int kSeriesMedium = font_series::kMediumSwitch;
inline constexpr int kSeriesBold = font_series::kBoldSwitch;

// The RTF font number of the fonts.cfg entry whose key is `name` (3 for the
// first entry, and for a name that is no key).
int TexFontNumber(const std::string& name);
// The RTF font number of the first fonts.cfg entry whose value is `name`;
// the number of "Roman" when none is.
int RtfFontNumber(const std::string& name);

// Sets the document defaults (level 0); a negative value keeps the field.
void InitializeDocumentFont(int family, int size, int shape, int series);
// Called by fprintRTF only: "{" pushes, "}" pops; fatal at the limits.
void PushFontSettings();
void PopFontSettings();
// `text` starts at a backslash of RTF just written and runs to the end of
// what that one fprintRTF call wrote.
void MonitorFontChanges(const char* text);

namespace font_monitor_internal {
// Whether `c` after a switch's name turns it on (a blank or the next control
// word) or off ("0").
inline bool EndsSwitch(char c) { return c == ' ' || c == '\\' || c == '0'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace font_monitor_internal

// Whether MonitorFontChanges changes the font for the control word at
// `text` (a backslash, the text NUL-terminated): \b, \i, \scaps with their
// "0", \f and \fs with a number, \plain. The writer asks at every
// backslash, so this is read in place.
inline bool ChangesFont(const char* text) {
  using namespace font_monitor_internal;
  switch (text[1]) {
    case 'b':
    case 'i': return EndsSwitch(text[2]);
    case 's':
      return text[2] == 'c' && text[3] == 'a' && text[4] == 'p' && text[5] == 's' &&
             EndsSwitch(text[6]);
    case 'f': return text[2] == 's' ? IsDigit(text[3]) : IsDigit(text[2]);
    case 'p': return text[2] == 'l' && text[3] == 'a' && text[4] == 'i' && text[5] == 'n';
    default: return false;
  }
}

// The font of the text being written (the innermost group's), and the
// document's defaults: the family as a number of the RTF font table, shape
// and series as the k* constants above.
int CurrentFontFamily();
int CurrentFontShape();
int CurrentFontSeries();
int CurrentFontSize();  // half-points
int DefaultFontFamily();
int DefaultFontShape();
int DefaultFontSeries();
int DefaultFontSize();  // half-points

// Font commands; the code is the table parameter, with the on flag at the
// \begin of an environment form.
void CmdFontFamily(int code);
void CmdFontShape(int code);
void CmdFontSeries(int code);
void CmdFontSize(int code);
// The font selection of LaTeX's kernel, by nfss::Code: \fontsize{size}{skip},
// \fontfamily{ppl}, \fontseries{b}, \fontshape{it}, \fontencoding{T1} and
// \usefont{T1}{ppl}{b}{it}, applied at once (\selectfont does nothing).
void CmdSelectFont(int code);
void CmdEmphasize(int code);
void CmdUnderline(int code);
void CmdTextNormal(int code);

#include "fonts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "cfg.h"
#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "paragraphs.h"
#include "parser.h"
#include "util.h"

namespace {

struct RtfFontInfoType {
  int family;
  int shape;
  int series;
  int size;
};

constexpr int kMaxFontDepth = 100;
}  // namespace

// This module's part of a converter: what one conversion changes here.
struct FontsState {
  RtfFontInfoType RtfFontInfo[kMaxFontDepth + 1];
  int FontInfoDepth = 0;
};

FontsState* NewState(FontsState*) { return new FontsState(); }
void DeleteState(FontsState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
FontsState& S() { return *ActiveConverter().fonts; }

// Font numbers 0 to 2 are never declared; fonts.cfg entries start at 3.
constexpr int kFirstFontNumber = 3;

// The number that the digits at `digits` spell, if one stands there; those
// past a million are read and not counted.
std::optional<int> DigitsAt(const char* digits) {
  using font_monitor_internal::IsDigit;
  if (!IsDigit(*digits)) return std::nullopt;
  long value = 0;
  for (; IsDigit(*digits); ++digits)
    if (value < 1000000) value = value * 10 + (*digits - '0');
  return static_cast<int>(value);
}

// What a switch control word (\b, \i, \scaps) whose name ends at `end`
// does: 1 turns it on (a blank or the next control word follows), 0 off
// (a "0" follows), -1 neither.
int SwitchAt(const char* end) {
  if (*end == '0') return 0;
  return *end == ' ' || *end == '\\' ? 1 : -1;
}

void TraceState(const char* name, const char* when) {
  const RtfFontInfoType& f = S().RtfFontInfo[S().FontInfoDepth];
  diagnostics(4, "%s (%s) depth=%d, family=%d, size=%d, shape=%d, series=%d", name, when,
              S().FontInfoDepth, f.family, f.size, f.shape, f.series);
}

// The longest argument looked at for plain text.
constexpr size_t kMostPlainArgument = 256;

// Writes `open`, the braced argument that stands next in the source and
// "}" as converting the argument would, when the argument is plain text
// (see WritePlainText); false, with nothing read or written, otherwise.
bool WritePlainArgumentIn(const char* open) {
  const std::string_view ahead = PeekSourceText().substr(0, kMostPlainArgument);
  if (ahead.empty() || ahead[0] != '{') return false;
  const std::optional<size_t> written = WritePlainText(open, ahead.substr(1), '}');
  if (!written) return false;
  // plain text holds no line end
  SkipCountedSourceText(*written + 2, 0);
  return true;
}

// Writes `open`, the converted brace argument and "}".
void ConvertArgumentIn(const char* open) {
  if (WritePlainArgumentIn(open)) return;
  std::string text = getBraceParam();
  fprintRTF("%s", open);
  ConvertString(text);
  fprintRTF("}");
}

struct FontForm {
  int kind;  // 0 nothing, 1 switch, 2 old form resetting the others, 3 argument
  bool environment;
};

// The family codes come in groups of four forms per font, then the old
// commands' environment forms.
FontForm FamilyForm(int code) {
  using namespace font_family;
  if (code >= kSansSerifOldEnvironment && code <= kRomanOldEnvironment) return {2, true};
  if (code < kRomanSwitch || code > kCalligraphicEnvironment) return {0, false};
  // the form, as the code of the Roman font's command of that form
  switch (kRomanSwitch + (code - kRomanSwitch) % 4) {
    case kRomanSwitch: return {1, false};
    case kRomanOld: return {2, false};
    case kRomanArgument: return {3, false};
    default: return {1, true};
  }
}

const char* FamilyKey(int code) {
  using namespace font_family;
  switch (code) {
    case kSansSerifOldEnvironment: return "Sans Serif";
    case kTypewriterOldEnvironment: return "Typewriter";
    case kRomanOldEnvironment: return "Roman";
    default: break;
  }
  static const char* const keys[] = {"Roman", "Sans Serif", "Typewriter", "Calligraphic"};
  return keys[(code - kRomanSwitch) / 4];
}

struct TextForm {
  const char* text;  // null: nothing is written
  bool argument;     // the text opens a group around the argument
  bool environment;
};

TextForm ShapeForm(int code) {
  using namespace font_shape;
  switch (code) {
    case kSlantedSwitch: return {"\\scaps0\\i ", false, false};
    case kSlantedOld: return {"\\scaps0\\b0\\i ", false, false};
    case kSlantedArgument: return {"{\\i ", true, false};
    case kSlantedEnvironment: return {"\\scaps0\\i ", false, true};
    case kItalicSwitch: return {"\\scaps0\\i ", false, false};
    case kItalicOld: return {"\\scaps0\\b0\\i ", false, false};
    case kItalicArgument: return {"{\\i ", true, false};
    case kItalicEnvironment: return {"\\scaps0\\i ", false, true};
    case kSmallCapsSwitch: return {"\\scaps ", false, false};
    case kSmallCapsOld: return {"\\i0\\b0\\scaps ", false, false};
    case kSmallCapsArgument: return {"{\\scaps ", true, false};
    case kSmallCapsEnvironment: return {"\\scaps ", false, true};
    case kUprightSwitch: return {"\\i0\\scaps0 ", false, false};
    case kUprightOld: return {"\\i0\\scaps0\\b0 ", false, false};
    case kUprightArgument: return {"{\\i0\\b0\\scaps0 ", true, false};
    case kUprightEnvironment: return {"\\i0\\scaps0 ", false, true};
    case kSlantedOldEnvironment: return {"\\scaps0\\b0\\i ", false, true};
    case kItalicOldEnvironment: return {"\\scaps0\\b0\\i ", false, true};
    case kSmallCapsOldEnvironment: return {"\\i0\\b0\\scaps ", false, true};
    default: return {nullptr, false, false};
  }
}

TextForm SeriesForm(int code) {
  using namespace font_series;
  switch (code) {
    case kMediumSwitch: return {"\\b0 ", false, false};
    case kMediumOld: return {"\\i0\\scaps0\\b0 ", false, false};
    case kMediumArgument: return {"{\\b0 ", true, false};
    case kMediumEnvironment: return {"\\b0 ", false, true};
    case kBoldSwitch: return {"\\b ", false, false};
    case kBoldOld: return {"\\i0\\scaps0\\b ", false, false};
    case kBoldArgument: return {"{\\b ", true, false};
    case kBoldEnvironment: return {"\\b ", false, true};
    case kBoldOldEnvironment: return {"\\i0\\scaps0\\b ", false, true};
    default: return {nullptr, false, false};
  }
}

// Writes a shape or series form. An environment form writes at \begin only:
// the group that dispatch closes at \end ends its effect.
void WriteTextForm(const TextForm& form, bool on) {
  if (!form.text || (form.environment && !on)) return;
  if (form.argument)
    ConvertArgumentIn(form.text);
  else
    fprintRTF("%s", form.text);
}

}  // namespace

int TexFontNumber(const std::string& name) {
  int number = SearchRtfIndex(name, CFG_FONTS) + kFirstFontNumber;
  diagnostics(4, "TexFontNumber %s is %d", name.c_str(), number);
  return number;
}

int RtfFontNumber(const std::string& name) {
  int number = kFirstFontNumber;
  for (int p = CfgNext(CFG_FONTS, CfgStartIterate(CFG_FONTS)); p >= 0;
       p = CfgNext(CFG_FONTS, p), ++number) {
    const ConfigEntryT* entry = CfgEntry(CFG_FONTS, p);
    if (!entry) break;
    diagnostics(4, "font name =%s", entry->RtfCommand.c_str());
    if (entry->RtfCommand == name) return number;
  }
  return TexFontNumber("Roman");
}

void InitializeDocumentFont(int family, int size, int shape, int series) {
  RtfFontInfoType& f = S().RtfFontInfo[0];
  if (family >= 0) f.family = family;
  if (size >= 0) f.size = size;
  if (shape >= 0) f.shape = shape;
  if (series >= 0) f.series = series;
  diagnostics(4, "InitializeDocumentFont family=%d, size=%d, shape=%d, series=%d", f.family,
              f.size, f.shape, f.series);
}

namespace {

// The font stack's faults (fatal errors: nothing follows them) and traces,
// out of the way of the writer's path, which pushes and pops at every brace.
__attribute__((noinline, cold)) void FontStackTooDeep() {
  diagnostics(0, "FontInfoDepth too large, cannot PushFontSettings()!");
}
__attribute__((noinline, cold)) void FontStackEmpty() {
  diagnostics(0, "FontInfoDepth = 0, cannot PopFontSettings()!");
}
__attribute__((noinline, cold)) void TraceFontDepth(bool pushed, int depth) {
  if (pushed)
    Trace(6, "PushFontSettings depth=", depth);
  else
    Trace(6, "PopFontSettings depth=", depth);
}

}  // namespace

void PushFontSettings() {
  FontsState& s = S();
  if (s.FontInfoDepth >= kMaxFontDepth) return FontStackTooDeep();
  s.RtfFontInfo[s.FontInfoDepth + 1] = s.RtfFontInfo[s.FontInfoDepth];
  ++s.FontInfoDepth;
  if (TraceShown(6)) TraceFontDepth(true, s.FontInfoDepth);
}

void PopFontSettings() {
  FontsState& s = S();
  if (s.FontInfoDepth <= 0) return FontStackEmpty();
  --s.FontInfoDepth;
  if (TraceShown(6)) TraceFontDepth(false, s.FontInfoDepth);
}

namespace {

__attribute__((noinline, cold)) void TraceMonitoredWord(const char* text) {
  Trace(6, "MonitorFontChanges <", TraceText{text, 20}, ">");
}

}  // namespace

void MonitorFontChanges(const char* text) {
  FontsState& s = S();
  RtfFontInfoType& f = s.RtfFontInfo[s.FontInfoDepth];
  // The control word is told by its first letter: this runs at every one
  // written.
  switch (text[1]) {
    case 'b':
      if (const int on = SwitchAt(text + 2); on >= 0) f.series = on ? kSeriesBold : kSeriesMedium;
      break;
    case 'i':
      if (const int on = SwitchAt(text + 2); on >= 0) f.shape = on ? kShapeItalic : kShapeUpright;
      break;
    case 's':
      if (text[2] == 'c' && text[3] == 'a' && text[4] == 'p' && text[5] == 's')
        if (const int on = SwitchAt(text + 6); on >= 0) f.shape = on ? kShapeSmallCaps : kShapeUpright;
      break;
    case 'f':
      if (text[2] == 's') {
        if (std::optional<int> size = DigitsAt(text + 3)) f.size = *size;
      } else if (std::optional<int> family = DigitsAt(text + 2)) {
        f.family = *family;
      }
      break;
    case 'p':
      if (text[2] == 'l' && text[3] == 'a' && text[4] == 'i' && text[5] == 'n') f = s.RtfFontInfo[0];
      break;
    default: break;
  }
  if (TraceShown(6)) TraceMonitoredWord(text);
}

int CurrentFontFamily() {
  diagnostics(4, "CurrentFontFamily %d", S().RtfFontInfo[S().FontInfoDepth].family);
  return S().RtfFontInfo[S().FontInfoDepth].family;
}
int CurrentFontShape() {
  diagnostics(4, "CurrentFontShape %d", S().RtfFontInfo[S().FontInfoDepth].shape);
  return S().RtfFontInfo[S().FontInfoDepth].shape;
}
int CurrentFontSeries() {
  diagnostics(4, "CurrentFontSeries %d", S().RtfFontInfo[S().FontInfoDepth].series);
  return S().RtfFontInfo[S().FontInfoDepth].series;
}
int CurrentFontSize() {
  diagnostics(4, "CurrentFontSize %d", S().RtfFontInfo[S().FontInfoDepth].size);
  return S().RtfFontInfo[S().FontInfoDepth].size;
}
int DefaultFontFamily() {
  diagnostics(4, "DefaultFontFamily %d", S().RtfFontInfo[0].family);
  return S().RtfFontInfo[0].family;
}
int DefaultFontShape() {
  diagnostics(4, "DefaultFontShape %d", S().RtfFontInfo[0].shape);
  return S().RtfFontInfo[0].shape;
}
int DefaultFontSeries() {
  diagnostics(4, "DefaultFontSeries %d", S().RtfFontInfo[0].series);
  return S().RtfFontInfo[0].series;
}
int DefaultFontSize() {
  diagnostics(4, "DefaultFontSize %d", S().RtfFontInfo[0].size);
  return S().RtfFontInfo[0].size;
}

void CmdFontFamily(int code) {
  bool on = (code & ON) != 0;
  code &= ~ON;
  TraceState("CmdFontFamily", "before");
  FontForm form = FamilyForm(code);
  if (form.kind != 0 && (!form.environment || on)) {
    int number = TexFontNumber(FamilyKey(code));
    switch (form.kind) {
      case 1: fprintRTF("\\f%d ", number); break;
      case 2: fprintRTF("\\i0\\scaps0\\b0\\f%d ", number); break;
      default: {
        char open[16];
        snprintf(open, sizeof open, "{\\f%d ", number);
        ConvertArgumentIn(open);
        break;
      }
    }
  }
  TraceState("CmdFontFamily", "after");
}

void CmdFontShape(int code) {
  bool on = (code & ON) != 0;
  code &= ~ON;
  TraceState("CmdFontShape", "before");
  WriteTextForm(ShapeForm(code), on);
  TraceState("CmdFontShape", "after");
}

void CmdFontSeries(int code) {
  bool on = (code & ON) != 0;
  code &= ~ON;
  TraceState("CmdFontSeries", "before");
  WriteTextForm(SeriesForm(code), on);
  TraceState("CmdFontSeries", "after");
}

void CmdFontSize(int code) {
  code &= ~ON;
  TraceState("CmdFontSize", "before");
  // Scaled from the 10pt size of the command, rounded half up.
  int size = (2 * DefaultFontSize() * code + 20) / 40;
  fprintRTF("\\fs%d ", size);
  TraceState("CmdFontSize", "after");
}

namespace {

// A family of the font selection: the Computer Modern and Latin Modern names
// and the PostScript fonts' three letters, by kind; 0 for one we do not know.
int FamilySwitch(const std::string& family) {
  static constexpr struct {
    const char* prefix;
    int code;
  } kFamilies[] = {
      {"cmss", font_family::kSansSerifSwitch}, {"lmss", font_family::kSansSerifSwitch},
      {"phv", font_family::kSansSerifSwitch},  {"pag", font_family::kSansSerifSwitch},
      {"cmtt", font_family::kTypewriterSwitch}, {"lmtt", font_family::kTypewriterSwitch},
      {"pcr", font_family::kTypewriterSwitch}, {"txtt", font_family::kTypewriterSwitch},
      {"cmr", font_family::kRomanSwitch},      {"lmr", font_family::kRomanSwitch},
      {"ppl", font_family::kRomanSwitch},      {"ptm", font_family::kRomanSwitch},
      {"pnc", font_family::kRomanSwitch},      {"pbk", font_family::kRomanSwitch},
      {"put", font_family::kRomanSwitch},      {"bch", font_family::kRomanSwitch},
  };
  for (const auto& f : kFamilies)
    if (family.compare(0, strlen(f.prefix), f.prefix) == 0) return f.code;
  return 0;
}

void SelectSeries(const std::string& series) {
  if (series == "b" || series == "bx" || series == "sb" || series == "eb" || series == "ub")
    CmdFontSeries(font_series::kBoldSwitch);
  else if (series == "m" || series == "l" || series == "mc")
    CmdFontSeries(font_series::kMediumSwitch);
}

void SelectShape(const std::string& shape) {
  if (shape == "it")
    CmdFontShape(font_shape::kItalicSwitch);
  else if (shape == "sl")
    CmdFontShape(font_shape::kSlantedSwitch);
  else if (shape == "sc")
    CmdFontShape(font_shape::kSmallCapsSwitch);
  else if (shape == "n" || shape == "up")
    CmdFontShape(font_shape::kUprightSwitch);
}

void SelectFamily(const std::string& family) {
  if (int code = FamilySwitch(family)) CmdFontFamily(code);
}

}  // namespace

void CmdSelectFont(int code) {
  switch (code) {
    case nfss::kSize: {
      const std::string size = TrimBlanks(getBraceParam());
      getBraceParam();  // the baseline skip
      // a size in points, the unit optional; half-points in the RTF
      char* end = nullptr;
      const double points = strtod(size.c_str(), &end);
      if (end != size.c_str() && points > 0 && points < 1000)
        fprintRTF("\\fs%d ", static_cast<int>(points * 2 + 0.5));
      break;
    }
    case nfss::kFamily: SelectFamily(TrimBlanks(getBraceParam())); break;
    case nfss::kSeries: SelectSeries(TrimBlanks(getBraceParam())); break;
    case nfss::kShape: SelectShape(TrimBlanks(getBraceParam())); break;
    case nfss::kEncoding: getBraceParam(); break;
    case nfss::kUse: {
      getBraceParam();  // the encoding
      const std::string family = TrimBlanks(getBraceParam());
      const std::string series = TrimBlanks(getBraceParam());
      const std::string shape = TrimBlanks(getBraceParam());
      SelectFamily(family);
      SelectSeries(series);
      SelectShape(shape);
      break;
    }
    default: break;
  }
}

void CmdEmphasize(int code) {
  bool on = (code & ON) != 0;
  code &= ~ON;
  TraceState("CmdEmphasize", "before");
  bool upright = CurrentFontShape() == kShapeUpright;
  switch (code) {
    case emphasis::kSwitch: fprintRTF(upright ? "\\i " : "\\i0 "); break;
    case emphasis::kArgument:
      CmdFontShape(upright ? font_shape::kItalicArgument : font_shape::kUprightArgument);
      break;
    case emphasis::kEnvironment:
      if (on) fprintRTF(upright ? "\\i " : "\\i0 ");
      break;
    default: break;
  }
  TraceState("CmdEmphasize", "after");
}

void CmdUnderline(int) {
  TraceState("CmdUnderline", "before");
  ConvertArgumentIn("{\\ul ");
  TraceState("CmdUnderline", "after");
}

namespace {

// Writes the default shape, series, size and family where the current ones
// differ.
void RestoreDefaultFont() {
  const RtfFontInfoType& d = S().RtfFontInfo[0];
  if (CurrentFontShape() != d.shape) CmdFontShape(d.shape);
  if (CurrentFontSeries() != d.series) CmdFontSeries(d.series);
  if (CurrentFontSize() != d.size) fprintRTF("\\fs%d ", d.size);
  if (CurrentFontFamily() != d.family) fprintRTF("\\f%d ", d.family);
}

// Whether a braced argument follows, as getBraceParam would find it: after
// blanks and at most one line end. Only the blanks are consumed.
bool BraceFollows() {
  char c = getNonSpace();
  if (c != '\n') {
    ungetTexChar(c);
    return c == '{';
  }
  char next = getNonSpace();
  ungetTexChar(next);
  ungetTexChar(c);
  return next == '{';
}

}  // namespace

void CmdTextNormal(int code) {
  code &= ~ON;
  TraceState("CmdTextNormal", "before");
  if (code == 3 && !BraceFollows()) {
    // \normalfont is mostly used as a declaration, {\normalfont text}: taking
    // the next letter as its argument would leave the rest in the old font.
    // The group it stands in ends its effect.
    RestoreDefaultFont();
  } else if (code == 3) {
    std::string text = getBraceParam();
    fprintRTF("{");
    RestoreDefaultFont();
    ConvertString(text);
    fprintRTF("}");
  }
  TraceState("CmdTextNormal", "after");
}

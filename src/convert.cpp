#include "convert.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "body.h"
#include "commands.h"
#include "conditionals.h"
#include "converter.h"
#include "driver.h"
#include "encode.h"
#include "equation.h"
#include "fieldsep.h"
#include "paragraphs.h"
#include "parser.h"
#include "tables.h"
#include "runreport.h"
#include "util.h"
#include "verbatim.h"
#include "writer.h"

namespace {

// One running character loop.
struct Loop {
  // A close that leaves this many groups open, or fewer, ends the loop; -1
  // for a loop no command started, which only its source ends.
  int floor;
  // The groups open when this loop last read a command or opened or closed
  // a group: the floor of a loop that a handler starts from here.
  int floor_below;
  bool ended = false;
};

// Deeper than this, a document nests arguments that no TeX run would take;
// each loop costs a frame of the machine's stack.
constexpr size_t kMaxLoops = 150;

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct ConvertState {
  int g_TeX_mode = MODE_VERTICAL;
  std::map<char32_t, std::string> declared_characters;  // \DeclareUnicodeCharacter
  std::vector<OpenGroupT> open_groups;  // innermost last
  std::vector<Loop*> loops;             // the running loops, innermost last
  // The RTF of a run of plain text: room for the most one can write, made
  // at the first run and kept.
  std::unique_ptr<char[]> run_rtf;
};

ConvertState* NewState(ConvertState*) { return new ConvertState(); }
void DeleteState(ConvertState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
ConvertState& S() { return *ActiveConverter().convert; }

constexpr char kModeNames[6][25] = {"vertical",   "internal vertical",     "horizontal",
                                    "restricted horizontal", "math", "displaymath"};

bool IsMath(int mode) { return mode == MODE_MATH || mode == MODE_DISPLAYMATH; }

void ToHorizontal() {
  if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
}

// A character loop for the length of its scope.
class LoopScope {
 public:
  LoopScope() {
    std::vector<Loop*>& loops = S().loops;
    if (loops.size() >= kMaxLoops)
      Fatal("Nesting too deep: more than %d arguments and groups inside one another",
            static_cast<int>(kMaxLoops));
    const int open = OpenGroupCount();
    loop_ = {loops.empty() ? -1 : loops.back()->floor_below, open};
    loops.push_back(&loop_);
  }
  ~LoopScope() { S().loops.pop_back(); }
  LoopScope(const LoopScope&) = delete;
  LoopScope& operator=(const LoopScope&) = delete;

  Loop& loop() { return loop_; }

 private:
  Loop loop_;
};

void SetFloorBelow(int open) {
  if (!S().loops.empty()) S().loops.back()->floor_below = open;
}

// Counts a run of `c` (the first already read) for dashes and quotes.
int CountRun(char c) { return 1 + getSameChar(c); }

// `lead` began a UTF-8 character: reads the rest of it and converts the text
// declared for it, or writes its bytes for the writer to assemble. False,
// with nothing read, when no character is declared at all.
bool ConvertDeclaredCharacter(char lead) {
  if (S().declared_characters.empty() || !ReadingUtf8()) return false;
  std::string bytes(1, lead);
  Utf8Decoder decoder;
  char32_t out[2];
  int n = decoder.Feed(static_cast<unsigned char>(lead), out);
  while (n == 0) {
    const char c = getTexChar();
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ungetTexChar(c);
      break;
    }
    bytes += c;
    n = decoder.Feed(static_cast<unsigned char>(c), out);
  }
  auto found = n == 1 ? S().declared_characters.find(out[0]) : S().declared_characters.end();
  if (found == S().declared_characters.end()) {
    writeRTF(bytes);
    return true;
  }
  ConvertString(found->second);
  return true;
}

// The bytes below 0x80 for which the switch of the character loop has no
// case: outside a formula each is written as it stands.
constexpr struct PlainBytes {
  bool is[256] = {};
  constexpr PlainBytes() {
    for (int c = 0x21; c < 0x7F; ++c) is[c] = true;
    for (const char c : "\\{}$~^_&-'`\"<>!?:.%") is[static_cast<unsigned char>(c)] = false;
    is[static_cast<unsigned char>(kFieldSeparator)] = false;
  }
} kPlain;

// The bytes a run writes as they stand, whatever comes before them: the
// plain ones, and the field separator outside fields ([0]) or not ([1]).
struct AsItStandsBytes {
  bool is[256] = {};
  constexpr explicit AsItStandsBytes(bool fields) {
    for (int c = 0; c < 256; ++c) is[c] = kPlain.is[c];
    if (!fields) is[static_cast<unsigned char>(kFieldSeparator)] = true;
  }
};
constexpr AsItStandsBytes kAsItStands[2] = {AsItStandsBytes(false), AsItStandsBytes(true)};

// Whether getTexChar reads `c` as it stands, so that reading it ahead and
// putting it back changes nothing: comments, ^^ notation, tabs, carriage
// returns and line ends are read otherwise.
bool ReadAsItStands(char c) {
  return c != '%' && c != '^' && c != '\t' && c != '\r' && c != '\n' && c != '\0';
}

// How many of the 16 bytes at `at` are, from the first on, ASCII letters
// and blanks that follow no blank (the byte before `at` counted): prose,
// which a run passes sixteen bytes at a time. 0 without SSE2, which leaves
// each byte to the run's own look.
inline unsigned ProseBytesAt(const char* at) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  // a letter in either case is from 'a' to 'z' with the case bit set; a byte
  // of 0x80 and above is past them
  const __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
  const __m128i past_a = _mm_sub_epi8(lower, _mm_set1_epi8('a'));
  const __m128i letters =
      _mm_cmpeq_epi8(_mm_subs_epu8(past_a, _mm_set1_epi8(25)), _mm_setzero_si128());
  const __m128i blanks = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
  // a bit for each byte, the first byte's the lowest
  const unsigned letter_bits = static_cast<unsigned>(_mm_movemask_epi8(letters));
  const unsigned blank_bits = static_cast<unsigned>(_mm_movemask_epi8(blanks));
  const unsigned after_blank = (blank_bits << 1) | (at[-1] == ' ' ? 1u : 0u);
  const unsigned good = (letter_bits | blank_bits) & ~(blank_bits & after_blank);
  return static_cast<unsigned>(__builtin_ctz(~good));
#else
  (void)at;
  return 0;
#endif
}

// A run is converted in pieces of at most this many characters, so that its
// RTF takes little memory however long a paragraph is.
constexpr size_t kMaxRun = 1 << 14;
// The most RTF a run writes: eight bytes for a character (a "\\rquote "),
// and the NUL after it.
constexpr size_t kRunRoom = 8 * kMaxRun + 1;

// Where a run puts its RTF, which has room for it (kRunRoom).
struct RunRtf {
  char* at;
  void Add(const char* text, size_t n) {
    std::memcpy(at, text, n);
    at += n;
  }
  template <size_t N>
  void Add(const char (&text)[N]) {
    Add(text, N - 1);
  }
  void Add(char c) { *at++ = c; }
};

// Whether a run of text may begin with `c` outside a formula (a blank or a
// line end only outside vertical mode): the characters ConvertTextRun takes
// as the loop would.
constexpr struct RunStarts {
  bool is[256] = {};
  constexpr RunStarts() {
    for (int c = 0; c < 256; ++c) is[c] = kPlain.is[c];
    for (const char c : " \n.:!?-'`") is[static_cast<unsigned char>(c)] = true;
  }
} kRunStart;

// `first` has just been read outside a formula, in the loop whose last
// character was `previous`, in a mode where a blank is written as it stands
// or not (restricted horizontal mode): it and the text that follows it in
// the source, up to the next character that asks for more than writing, are
// converted in one step, with the RTF and the characters counted on the
// line that the loop would have had for them one character at a time.
// False, with nothing done, when the loop is to convert `first` itself;
// else `previous` is the last character converted.
bool ConvertTextRun(ConvertState& s, const ShortVerbChars& verbs, char first, char& previous,
                    bool blank_as_it_stands) {
  const std::string_view ahead = PeekSourceTextFrom(first).substr(0, kMaxRun);
  if (ahead.empty()) return false;
  const bool* const as_it_stands = kAsItStands[Flags().processing_fields ? 1 : 0].is;
  const bool short_verbs = verbs.count > 0;
  const char* const end = ahead.data() + ahead.size();
  if (!s.run_rtf) s.run_rtf.reset(new char[kRunRoom]);
  char* const rtf_begin = s.run_rtf.get();
  RunRtf rtf{rtf_begin};
  char before = previous;
  size_t i = 0;
  // The loop's steps since the last line end: a run of dashes or quotes is
  // one step.
  int steps = 0;
  int line_ends = 0;
  while (i < ahead.size()) {
    const char c = ahead[i];
    if (short_verbs && verbs.is[static_cast<unsigned char>(c)]) break;
    size_t n = 1;  // the characters this step reads
    // Characters written as they stand: taken at once, when none may start
    // verbatim text. A blank is one unless it follows a blank or line end.
    if (as_it_stands[static_cast<unsigned char>(c)] ||
        (c == ' ' && blank_as_it_stands && before != ' ' && before != '\n')) {
      if (!short_verbs) {
        const char* at = ahead.data() + i + 1;
        while (at < end) {
          if (blank_as_it_stands && end - at >= 16) {
            const unsigned prose = ProseBytesAt(at);
            at += prose;
            if (prose == 16) continue;
          }
          // up to sixteen bytes one at a time, then prose again
          const char* const stop = end - at > 16 ? at + 16 : end;
          while (at < stop && (as_it_stands[static_cast<unsigned char>(*at)] ||
                               (*at == ' ' && blank_as_it_stands && at[-1] != ' ')))
            ++at;
          if (at < stop) break;
        }
        n = static_cast<size_t>(at - (ahead.data() + i));
      }
      rtf.Add(ahead.data() + i, n);
      steps += static_cast<int>(n);
      before = ahead[i + n - 1];
      i += n;
      continue;
    } else if (c == ' ') {
      if (before != ' ' && before != '\n') {
        if (blank_as_it_stands)
          rtf.Add(' ');
        else
          rtf.Add("\\~");
      }
    } else if (c == ':') {
      rtf.Add(": ");
    } else if (c == '~') {
      rtf.Add("\\~");
    } else if (c == '\n') {
      // The line end of a paragraph that goes on: the blanks that begin the
      // next line, or a second line end, are left to the loop.
      if (i + 1 == ahead.size() || ahead[i + 1] == ' ' || !ReadAsItStands(ahead[i + 1])) break;
      if (before != ' ') rtf.Add(' ');
      ++line_ends;
      steps = 0;
    } else {
      // The loop reads the character after these to see what they are, and
      // puts it back: a line end too, unless reading it shows progress.
      if (c == '-' || c == '\'' || c == '`')
        while (i + n < ahead.size() && ahead[i + n] == c) ++n;
      if (i + n == ahead.size()) break;
      const char next = ahead[i + n];
      if (!ReadAsItStands(next) &&
          (next != '\n' ||
           ((CurrentLineNumber() + line_ends - (first == '\n' ? 1 : 0) + 1) & 63) == 0))
        break;
      if (c == '.') {
        rtf.Add('.');
        if (next == ' ' && before >= 'a' && before <= 'z') rtf.Add(' ');
      } else if (c == '!' || c == '?') {
        if (next == '`') break;
        rtf.Add(c);
        rtf.Add(' ');
      } else if (c == '-') {
        if (n == 2)
          rtf.Add("\\endash ");
        else if (n == 3)
          rtf.Add("\\emdash ");
        else
          for (size_t k = 0; k < n; ++k) rtf.Add('-');
      } else if (c == '\'') {
        if (n == 2)
          rtf.Add("\\rdblquote ");
        else
          for (size_t k = 0; k < n; ++k) rtf.Add("\\rquote ");
      } else if (c == '`') {
        if (n == 2)
          rtf.Add("\\ldblquote ");
        else
          for (size_t k = 0; k < n; ++k) rtf.Add("\\lquote ");
      } else {
        break;
      }
    }
    ++steps;
    before = c;
    i += n;
  }
  if (i == 0) return false;
  // `first` was read already
  if (i > 1) SkipCountedSourceText(i - 1, first == '\n' ? line_ends - 1 : line_ends);
  if (line_ends > 0)
    SetTabCounter(steps);
  else
    CountTabCharacters(steps);
  if (rtf.at != rtf_begin) {
    *rtf.at = '\0';
    WriteRtfText(rtf_begin, static_cast<size_t>(rtf.at - rtf_begin));
  }
  previous = before;
  return true;
}

}  // namespace

int GetTexMode() { return S().g_TeX_mode; }

void SetTexMode(int mode) {
  if (mode < MODE_VERTICAL || mode > MODE_DISPLAYMATH) return;
  if (mode != S().g_TeX_mode) diagnostics(4, "TeX mode now %s", kModeNames[mode]);
  if (S().g_TeX_mode == MODE_VERTICAL && mode == MODE_HORIZONTAL) {
    S().g_TeX_mode = MODE_HORIZONTAL;
    CmdStartParagraph(0);
  }
  S().g_TeX_mode = mode;
}

bool LoopEnded() { return !S().loops.empty() && S().loops.back()->ended; }

int LoopDepth() { return static_cast<int>(S().loops.size()); }

TraceNesting CurrentTraceNesting() {
  const ConvertState& s = S();
  return {s.loops.size(), s.open_groups.size()};
}

void OpenGroup(GroupKind kind, const std::string& environment) {
  SetFloorBelow(OpenGroupCount());
  S().open_groups.push_back({kind, environment, CurrentLineNumber(), RtfGroupDepth()});
}

void CloseGroup() {
  if (S().open_groups.empty()) return;
  S().open_groups.pop_back();
  const int open = OpenGroupCount();
  // Floors grow inwards: the loops that end are the innermost ones.
  for (auto loop = S().loops.rbegin(); loop != S().loops.rend() && (*loop)->floor >= open; ++loop)
    (*loop)->ended = true;
  SetFloorBelow(open);
}

bool CloseRtfInsideInnermost() {
  if (S().open_groups.empty()) return true;
  const int depth = S().open_groups.back().rtf_depth;
  while (RtfGroupDepth() > depth) fprintRTF("}");
  return RtfGroupDepth() == depth;
}

void CloseInnermostGroup() {
  const bool own_open = CloseRtfInsideInnermost();
  CloseGroup();
  if (own_open) fprintRTF("}");
}

const OpenGroupT* InnermostGroup() { return S().open_groups.empty() ? nullptr : &S().open_groups.back(); }

int OpenGroupCount() { return static_cast<int>(S().open_groups.size()); }

const OpenGroupT& OpenGroupAt(int index) { return S().open_groups[static_cast<size_t>(index)]; }

void ForgetOpenGroups() { S().open_groups.clear(); }

bool CloseBraceGroup() {
  const OpenGroupT* group = InnermostGroup();
  if (!group || group->kind != GroupKind::kBrace) {
    // TeX's "Extra }": the brace has no opener of its own.
    diagnostics(1, "Unmatched '}' skipped");
    return false;
  }
  CloseInnermostGroup();
  return true;
}

void CloseMathGroup() {
  int at = OpenGroupCount() - 1;
  while (at >= 0 && OpenGroupAt(at).kind != GroupKind::kMath) --at;
  // \begin{math} has no group of its own for a '$' to end
  if (at < 0) return;
  // groups left open in the formula end with it
  while (OpenGroupCount() - 1 > at) {
    CloseGroup();
    fprintRTF("}");
  }
  CloseGroup();
}

void Convert() {
  LoopScope scope;
  Loop& loop = scope.loop();
  Trace(3, "Entering Convert, floor ", loop.floor);
  char previous = '\0';
  // asked at every character, and the same for the whole conversion
  ConvertState& s = S();
  const ShortVerbChars& short_verbs = ShortVerbs();
  const bool& skip_pending = ConditionalSkipPendingFlag();

  for (;;) {
    char c = getTexChar();
    if (c == '\0') {
      Trace(5, "Exiting Convert at the end of its source");
      return;
    }
    if (skip_pending) {
      // a false branch begun in the text before this one
      ungetTexChar(c);
      ResumeConditionalSkip();
      continue;
    }
    if (TraceShown(5)) {
      if (c == '\n')
        Trace(5, "Current character is '\\n' mode = ", GetTexMode());
      else
        Trace(5, "Current character is '", c, "' mode = ", GetTexMode());
    }

    if (short_verbs.is[static_cast<unsigned char>(c)]) {
      ConvertShortVerb(c);
      previous = c;
      continue;
    }
    const int mode = s.g_TeX_mode;
    const bool math = IsMath(mode);
    // Text is converted a run at a time, unless each character is traced.
    const bool blank = c == ' ' || c == '\n';
    if (!math && kRunStart.is[static_cast<unsigned char>(c)] && (!blank || mode != MODE_VERTICAL) &&
        !TraceShown(5)) {
      if (!blank) ToHorizontal();
      if (ConvertTextRun(s, short_verbs, c, previous, mode != MODE_RESTRICTED_HORIZONTAL)) {
        if (loop.ended) {
          diagnostics(5, "Exiting Convert: its group has closed");
          return;
        }
        continue;
      }
    }

    switch (c) {
      case '\\':
        loop.floor_below = OpenGroupCount();
        TranslateCommand();
        break;

      case '{':
        fprintRTF("{");
        OpenGroup(GroupKind::kBrace);
        break;

      case '}':
        CloseBraceGroup();
        break;

      case '$': {
        char next = getTexChar();
        diagnostics(5, "Processing $, next char <%c>", next);
        if (next == '$' && GetTexMode() != MODE_MATH) {
          CmdDisplayMath(14);
        } else {
          ungetTexChar(next);
          CmdMath(2);
        }
        if (IsMath(GetTexMode())) {
          OpenGroup(GroupKind::kMath);
        } else {
          CloseMathGroup();
        }
        break;
      }

      case '\n':
        SetTabCounter(0);
        if (math) {
          ungetTexChar(getNonBlank());
        } else {
          char next = getNonSpace();
          if (next == '\n') {
            CmdEndParagraph(0);
            ungetTexChar(getNonBlank());
          } else {
            ungetTexChar(next);
            if (mode != MODE_VERTICAL && previous != ' ') fprintRTF(" ");
          }
        }
        break;

      case ' ':
        if (mode == MODE_VERTICAL || math) continue;  // does not become the previous char
        if (previous != ' ' && previous != '\n')
          fprintRTF(GetTexMode() == MODE_RESTRICTED_HORIZONTAL ? "\\~" : " ");
        break;

      case '~':
        fprintRTF("\\~");
        break;

      case '^':
        CmdSuperscript(0);
        break;

      case '_':
        CmdSubscript(0);
        break;

      case '&':
        if (Flags().processing_arrays) {
          fprintRTF("%c", kFieldSeparator);
        } else if (IsMath(GetTexMode())) {
          if (!Flags().processing_eqnarray && !Flags().processing_tabular)
            WarnFormulaProblem("stray & in a formula");
          fprintRTF("\\tab ");
          ++Flags().equation_column;
        } else if (Flags().processing_tabular) {
          fprintRTF(" \\cell \\pard \\intbl ");
          SetActiveColumn(ActiveColumn() + 1);
          fprintRTF("\\q%c ", ColumnAlignment(ActiveColumn()));
        } else {
          fprintRTF("&");
        }
        break;

      case '-':
        if (math) {
          fprintRTF("-");
        } else {
          ToHorizontal();
          int n = CountRun('-');
          if (n == 1)
            fprintRTF("-");
          else if (n == 2)
            fprintRTF("\\endash ");
          else if (n == 3)
            fprintRTF("\\emdash ");
          else
            for (int i = 0; i < n; ++i) fprintRTF("-");
        }
        break;

      case '\'':
        if (math) {
          fprintRTF("'");
        } else {
          ToHorizontal();
          int n = CountRun('\'');
          if (n == 2)
            fprintRTF("\\rdblquote ");
          else
            for (int i = 0; i < n; ++i) fprintRTF("\\rquote ");
        }
        break;

      case '`': {
        ToHorizontal();
        int n = CountRun('`');
        if (n == 2)
          fprintRTF("\\ldblquote ");
        else
          for (int i = 0; i < n; ++i) fprintRTF("\\lquote ");
        break;
      }

      case '"':
        ToHorizontal();
        if (Flags().german_mode)
          TranslateGerman();
        else
          fprintRTF("\"");
        break;

      case '<':
      case '>':
        if (mode == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
        if (GetTexMode() == MODE_HORIZONTAL && Flags().french_mode) {
          char next = getTexChar();
          if (next == c) {
            fprintRTF(c == '<' ? "\\'ab" : "\\'bb");
          } else {
            ungetTexChar(next);
            fprintRTF("%c", c);
          }
        } else {
          fprintRTF("%c", c);
        }
        break;

      case '!':
        if (math) {
          fprintRTF("!");
        } else {
          ToHorizontal();
          char next = getTexChar();
          if (next == '`') {
            fprintRTF("\\'a1 ");
          } else {
            fprintRTF("! ");
            ungetTexChar(next);
          }
        }
        break;

      case '?': {
        ToHorizontal();
        char next = getTexChar();
        if (next == '`') {
          fprintRTF("\\'bf ");
        } else {
          fprintRTF("? ");
          ungetTexChar(next);
        }
        break;
      }

      case ':':
        if (math) {
          fprintRTF(":");
        } else {
          ToHorizontal();
          fprintRTF(": ");
        }
        break;

      case '.':
        if (math) {
          fprintRTF(".");
        } else {
          ToHorizontal();
          fprintRTF(".");
          char next = getTexChar();
          if (next == ' ' && previous >= 'a' && previous <= 'z') fprintRTF(" ");
          ungetTexChar(next);
        }
        break;

      case kFieldSeparator:
        if (Flags().processing_fields)
          fprintRTF("\\\\%c", kFieldSeparator);
        else
          fprintRTF("%c", kFieldSeparator);
        break;

      case '\t':
        diagnostics(1, "This should not happen, ignoring \\t");
        c = ' ';
        break;
      case '\r':
        diagnostics(1, "This should not happen, ignoring \\r");
        c = ' ';
        break;
      case '%':
        diagnostics(1, "This should not happen, ignoring %%");
        c = ' ';
        break;

      default:
        if (!math) ToHorizontal();
        if (static_cast<unsigned char>(c) >= 0xC0 && ConvertDeclaredCharacter(c)) break;
        if (math && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
          writeRTF(std::string{'{', '\\', 'i', ' ', c, '}'});  // fprintRTF("{\\i %c}") unformatted
        else
          WriteRtfChar(c);
        break;
    }

    CountTabCharacters(1);
    previous = c;

    if (loop.ended) {
      diagnostics(5, "Exiting Convert: its group has closed");
      return;
    }
  }
}

void ConvertString(const std::string& text, int first_line) {
  if (TraceShown(5))
    Trace(5, "Entering Convert() from StringConvert() <", TraceText{text.c_str(), 50}, ">");
  PushString(text, first_line);
  while (StillSource()) Convert();
  PopSource();
  Trace(5, "Exiting Convert() from StringConvert()");
}

void ConvertAllttString(const std::string& text) {
  diagnostics(4, "Entering Convert() from StringAllttConvert()");
  PushString(text);
  // a loop of its own for the handlers it runs, which the closes in the
  // text do not end: the text is converted to its end
  LoopScope scope;
  while (StillSource()) {
    char c = getRawTexChar();
    if (c == '\0') break;
    if (c == '\\') {
      scope.loop().floor_below = OpenGroupCount();
      TranslateCommand();
    } else if (c == '{') {
      fprintRTF("{");
      OpenGroup(GroupKind::kBrace);
    } else if (c == '}') {
      CloseBraceGroup();
    } else {
      putRtfSourceChar(c);
    }
  }
  PopSource();
  diagnostics(4, "Exiting Convert() from StringAllttConvert()");
}

void DeclareCharacter(char32_t c, const std::string& text) { S().declared_characters[c] = text; }

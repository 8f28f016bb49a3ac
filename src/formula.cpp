#include "formula.h"

#include <unordered_map>
#include <utility>

#include "convert.h"
#include "converter.h"
#include "definitions.h"
#include "driver.h"
#include "mathtext.h"
#include "omml.h"
#include "parser.h"
#include "runreport.h"
#include "util.h"

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The length of the command name at `i` (just after a backslash).
size_t NameLength(std::string_view text, size_t i) {
  if (i >= text.size()) return 0;
  if (!IsLetter(text[i])) return 1;
  size_t n = 0;
  while (i + n < text.size() && IsLetter(text[i + n])) ++n;
  return n;
}

// The length of the delimiter at `i` after \right: one character, a
// command name with its backslash, or a UTF-8 character.
size_t DelimiterLength(std::string_view text, size_t start) {
  size_t i = start;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
  if (i >= text.size()) return i - start;
  if (text[i] == '\\') return i - start + 1 + NameLength(text, i + 1);
  size_t n = 1;
  while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
  return i - start + n;
}

// Calls `visit(start, name, end)` for each command of `text` outside
// comments, in order, until it gives a position, which is returned.
template <typename Visit>
std::optional<size_t> ScanCommands(std::string_view text, Visit visit) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    if (text[i] != '\\') continue;
    const size_t n = NameLength(text, i + 1);
    const size_t end = i + 1 + n;
    if (std::optional<size_t> found = visit(i, text.substr(i + 1, n), end)) return found;
    i = end - 1;
  }
  return std::nullopt;
}

// Scans commands, counting `open` up and `close` down, for the end of the
// one that closes depth 1; `after` gives the length of what follows it.
template <typename After>
std::optional<size_t> MatchingEnd(std::string_view text, std::string_view open,
                                  std::string_view close, After after) {
  int depth = 1;
  return ScanCommands(text, [&](size_t, std::string_view name, size_t end) -> std::optional<size_t> {
    if (name == open && after(end, false)) {
      ++depth;
    } else if (name == close && after(end, false)) {
      if (--depth == 0) return end + after(end, true);
    }
    return std::nullopt;
  });
}

// The bytes that getTexChar reads otherwise than as they stand (comments,
// ^^ notation, a backslash, tabs and carriage returns) and the end of the
// text.
constexpr struct FormulaStops {
  bool is[256] = {};
  constexpr FormulaStops() {
    for (const char c : "%^\\\t\r") is[static_cast<unsigned char>(c)] = true;
  }
} kFormulaStops;

}  // namespace

FormulaSource ReadFormulaSource(const std::string& closer, bool stop_at_blank_line) {
  FormulaSource source;
  std::string& text = source.text;
  int depth = 0;
  int backslashes = 0;  // the run of backslashes just read
  // Unless each character read is traced, the text up to the next one that
  // the reader or the search cares about is taken at once.
  const bool runs = !TraceShown(6);
  const char last = closer.back();
  for (;;) {
    if (runs && backslashes == 0) {
      const std::string_view ahead = PeekSourceText();
      size_t n = 0;
      for (; n < ahead.size(); ++n) {
        const char c = ahead[n];
        if (kFormulaStops.is[static_cast<unsigned char>(c)] || c == last ||
            (c == '\n' && stop_at_blank_line))
          break;
        if (c == '{') ++depth;
        if (c == '}' && depth > 0) --depth;
      }
      if (n > 0) {
        text.append(ahead.data(), n);
        SkipSourceText(n);
        continue;
      }
    }
    char c = getTexChar();
    if (c == '\0') return source;
    text += c;
    const bool escaped = backslashes % 2 == 1;
    backslashes = c == '\\' ? backslashes + 1 : 0;
    if (c == '{' && !escaped) ++depth;
    if (c == '}' && !escaped && depth > 0) --depth;
    if (stop_at_blank_line && c == '\n' && text.size() >= 2) {
      size_t k = text.size() - 1;
      while (k > 0 && text[k - 1] == ' ') --k;
      if (k > 0 && text[k - 1] == '\n') {
        // the blank line is the paragraph's, after the formula
        for (size_t i = text.size(); i-- > k - 1;) ungetTexChar(text[i]);
        text.resize(k - 1);
        return source;
      }
    }
    if (depth > 0 || text.size() < closer.size() || c != closer.back()) continue;
    if (text.compare(text.size() - closer.size(), closer.size(), closer) != 0) continue;
    // the closer must not be the tail of an escape such as \$
    const size_t start = text.size() - closer.size();
    size_t before = 0;
    while (before < start && text[start - 1 - before] == '\\') ++before;
    if (before % 2 == 1) continue;
    if (closer[0] == '\\' && IsLetter(closer[1]) && IsLetter(closer.back())) {
      char next = getTexChar();
      ungetTexChar(next);
      if (IsLetter(next)) continue;  // \endgroup is no \end
    }
    text.resize(start);
    for (size_t i = closer.size(); i-- > 0;) ungetTexChar(closer[i]);
    source.closed = true;
    return source;
  }
}

std::optional<size_t> OuterBoundary(std::string_view text) {
  int depth = 0;
  return ScanCommands(text, [&](size_t at, std::string_view name, size_t) -> std::optional<size_t> {
    if (name == "begin") ++depth;
    if ((name == "end" && depth-- == 0) || name == "]") return at;
    return std::nullopt;
  });
}

std::optional<size_t> MatchingRightEnd(std::string_view text) {
  return MatchingEnd(text, "left", "right", [&](size_t at, bool take) -> size_t {
    return take ? DelimiterLength(text, at) : 1;
  });
}

std::optional<size_t> MatchingEndArray(std::string_view text) {
  constexpr std::string_view kArray = "{array}";
  return MatchingEnd(text, "begin", "end", [&](size_t at, bool take) -> size_t {
    if (take) return kArray.size();
    return text.substr(at, kArray.size()) == kArray ? 1 : 0;
  });
}

bool HoldsMath(std::string_view text) {
  constexpr std::string_view kOpeners[] = {"$",
                                           "\\(",
                                           "\\[",
                                           "\\ensuremath",
                                           "\\begin{math}",
                                           "\\begin{displaymath}",
                                           "\\begin{equation",
                                           "\\begin{eqnarray"};
  for (std::string_view opener : kOpeners)
    if (text.find(opener) != std::string_view::npos) return true;
  return false;
}

int MathOutputByName(const std::string& name) {
  if (name == "field") return MATH_FIELD;
  if (name == "omml") return MATH_OMML;
  if (name == "eq") return MATH_EQ;
  return -1;
}

namespace {

std::optional<math::Macro> UserMacro(const std::string& name) {
  math::Macro macro;
  if (!DefinitionOf(name, macro.body, macro.params, macro.first_default)) return std::nullopt;
  return macro;
}

void Report(const math::Parsed& parsed) {
  for (const std::string& warning : parsed.warnings) WarnFormulaProblem(warning);
}

// LibreOffice moves every formula object of a table row to the start of
// its first cell: in a cell the formula is written as text.
bool InTableCell() { return Flags().processing_tabular && !Flags().processing_eqnarray; }

}  // namespace

math::Parsed ParseFormula(const std::string& latex, bool display, bool report) {
  math::Parsed parsed = math::ParseMath(latex, display, UserMacro);
  if (report) Report(parsed);
  return parsed;
}

math::Parsed ParseFormulaLines(const std::string& latex, bool report) {
  math::Parsed parsed = math::ParseDisplay(latex, UserMacro);
  if (report) Report(parsed);
  return parsed;
}

std::string FormulaRtf(const math::Node& root, bool display) {
  if (!InTableCell()) return math::OfficeMath(root, display);
  std::string text;
  math::AppendRtfText(text, math::LinearText(root));
  return text;
}

namespace {

// A formula's object made once, with the faults its parse found.
struct KeptObject {
  FormulaObject object;
  std::vector<std::string> warnings;
  // The user commands the parse looked up, each with the definition it had
  // then (none: it had none): the parse would go the same way while each
  // has it still.
  std::vector<std::pair<std::string, std::optional<math::Macro>>> lookups;
  size_t size = 0;  // the bytes it holds
};

bool SameMacro(const std::optional<math::Macro>& a, const std::optional<math::Macro>& b) {
  if (!a || !b) return !a && !b;
  return a->body == b->body && a->params == b->params && a->first_default == b->first_default;
}

bool LookupsHold(const KeptObject& kept) {
  for (const auto& [name, macro] : kept.lookups)
    if (!SameMacro(UserMacro(name), macro)) return false;
  return true;
}

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct FormulaState {
  // A document repeats its formulas. The object for a text depends only on
  // the text, on where it stands (limits as in a display, a table cell, a
  // display zone) and on the user commands it looked up, so it is made once;
  // the key is a character for the place, then the text. `kept` counts the
  // bytes held, which stop growing at kMaxKept.
  std::unordered_map<std::string, KeptObject> objects;
  size_t kept = 0;
  // The object last made that was not kept.
  FormulaObject made;
  std::string key;  // the key looked up last, kept for its room
  // The result of a field that has none.
  const std::string no_result;
};

FormulaState* NewState(FormulaState*) { return new FormulaState(); }
void DeleteState(FormulaState* state) { delete state; }

namespace {

constexpr size_t kMaxKept = 1 << 20;

FormulaState& S() { return *ActiveConverter().formula; }

}  // namespace

const FormulaObject& MadeFormulaObject(const std::string& latex, bool display, bool zone,
                                       bool report) {
  const bool in_cell = InTableCell();
  FormulaState& s = S();
  std::string& key = s.key;
  key.assign(1, static_cast<char>('0' + (zone ? 4 : 0) + (display ? 2 : 0) + (in_cell ? 1 : 0)));
  key += latex;
  // Checking a command's definition again traces the search at the most
  // detailed level: there an object is kept only when the parse looked up
  // none.
  const bool recheck = !TraceShown(6);
  auto found = s.objects.find(key);
  if (found != s.objects.end()) {
    if (found->second.lookups.empty() || (recheck && LookupsHold(found->second))) {
      if (report)
        for (const std::string& warning : found->second.warnings) WarnFormulaProblem(warning);
      return found->second.object;
    }
    s.kept -= found->second.size;
    s.objects.erase(found);
  }
  KeptObject made;
  math::Parsed parsed = math::ParseMath(latex, display, [&made](const std::string& name) {
    std::optional<math::Macro> macro = UserMacro(name);
    made.lookups.emplace_back(name, macro);
    return macro;
  });
  if (report) Report(parsed);
  FormulaObject& object = made.object;
  object.rtf = FormulaRtf(parsed.root, zone);
  object.label = std::move(parsed.label);
  object.no_number = parsed.no_number;
  object.tag = std::move(parsed.tag);
  object.tag_starred = parsed.tag_starred;
  made.warnings = std::move(parsed.warnings);
  size_t size = key.size() + object.rtf.size() + object.label.size() +
                (object.tag ? object.tag->size() : 0);
  for (const std::string& warning : made.warnings) size += warning.size();
  for (const auto& [name, macro] : made.lookups)
    size += name.size() + (macro ? macro->body.size() : 0);
  made.size = size;
  if ((made.lookups.empty() || recheck) && s.kept + size <= kMaxKept) {
    s.kept += size;
    return s.objects.emplace(key, std::move(made)).first->second.object;
  }
  s.made = std::move(made.object);
  return s.made;
}

std::string InlineFormulaRtf(const std::string& latex, bool display, bool report) {
  return MadeFormulaObject(latex, display, false, report).rtf;
}

const std::string& FieldResult(const std::string& latex) {
  // A field inside another's instruction has no result of its own: the
  // outer result holds the whole formula, and a reader would show both.
  if (Flags().math_output == MATH_EQ || Flags().processing_fields > 1) return S().no_result;
  // the field's own conversion gives the warnings
  return MadeFormulaObject(latex, GetTexMode() == MODE_DISPLAYMATH, false, false).rtf;
}

namespace {

// The commands a display's own numbering reads, with the argument each takes.
constexpr const char* kNumberingCommands[] = {"label", "tag", "intertext", "shortintertext"};
constexpr const char* kNumberingSwitches[] = {"notag", "nonumber"};

// The length of the braced group at `i` (blanks before it included), 0 when
// there is none.
size_t GroupLength(std::string_view text, size_t i) {
  size_t j = i;
  while (j < text.size() && (text[j] == ' ' || text[j] == '\n')) ++j;
  if (j >= text.size() || text[j] != '{') return 0;
  int depth = 0;
  for (; j < text.size(); ++j) {
    if (text[j] == '\\') {
      ++j;
      continue;
    }
    if (text[j] == '{') ++depth;
    if (text[j] == '}' && --depth == 0) return j + 1 - i;
  }
  return text.size() - i;
}

}  // namespace

std::vector<std::vector<std::string>> SplitAlignment(std::string_view body) {
  std::vector<std::vector<std::string>> lines(1, std::vector<std::string>(1));
  int braces = 0, environments = 0;
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    std::string& cell = lines.back().back();
    if (c == '%') {
      while (i < body.size() && body[i] != '\n') ++i;
      continue;
    }
    if (c == '{') ++braces;
    if (c == '}') --braces;
    if (c == '&' && braces == 0 && environments == 0) {
      lines.back().emplace_back();
      continue;
    }
    if (c != '\\') {
      cell += c;
      continue;
    }
    const size_t n = NameLength(body, i + 1);
    const std::string name(body.substr(i + 1, n));
    if (name == "\\" && braces == 0 && environments == 0) {
      i += n;
      size_t j = i + 1;
      while (j < body.size() && body[j] == ' ') ++j;
      if (j < body.size() && body[j] == '[') {
        const size_t close = body.find(']', j);
        if (close != std::string_view::npos) i = close;
      }
      lines.emplace_back(1);
      continue;
    }
    if (name == "begin") ++environments;
    if (name == "end") --environments;
    bool dropped = false;
    for (const char* command : kNumberingCommands) {
      if (name == command || (name == "tag" && i + 1 + n < body.size() && body[i + 1 + n] == '*')) {
        size_t after = i + 1 + n;
        if (after < body.size() && body[after] == '*') ++after;
        i = after + GroupLength(body, after) - 1;
        dropped = true;
        break;
      }
    }
    for (const char* command : kNumberingSwitches) {
      if (!dropped && name == command) {
        i += n;
        dropped = true;
      }
    }
    if (dropped) continue;
    cell.append(body.substr(i, 1 + n));
    i += n;
  }
  const std::vector<std::string>& last = lines.back();
  bool empty = last.size() == 1 && last[0].find_first_not_of(" \n") == std::string::npos;
  if (empty && lines.size() > 1) lines.pop_back();
  return lines;
}

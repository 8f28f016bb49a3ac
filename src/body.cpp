#include "body.h"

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
struct BodyState {
  // The target of the last \link: kept, never written.
  std::optional<std::string> hyperref;
};

BodyState* NewState(BodyState*) { return new BodyState(); }
void DeleteState(BodyState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
BodyState& S() { return *ActiveConverter().body; }

// Compared with every environment's name at its begin and end: a view that
// knows its length tells most names apart by theirs.
constexpr std::string_view kDocument = "document";


// The index of the innermost open environment `name`, or -1.
int FindOpenEnvironment(const std::string& name) {
  for (int i = OpenGroupCount() - 1; i >= 0; --i) {
    const OpenGroupT& group = OpenGroupAt(i);
    if (group.kind == GroupKind::kEnvironment && group.environment == name) return i;
  }
  return -1;
}

void RunEnvironmentCode(const std::string& name, bool begin) {
  int index = existsEnvironment(name);
  if (index >= 0) {
    expandEnvironment(index, begin ? 1 : 2);
  } else if (TheoremEnvironment(name, begin)) {
    if (!begin) CmdIndent(2);
  } else if (begin) {
    CallParamFunc(name, ON);
  } else {
    CallParamFunc(name, 0);
    CmdIndent(2);  // text right after an environment starts flush left
  }
}

// Closes the groups opened inside environment `name` and still open, as
// TeX does after it has reported them: an environment's own end runs first.
// Returns the index of the environment's group then, or -1.
int CloseGroupsInside(const std::string& name) {
  for (;;) {
    int at = FindOpenEnvironment(name);
    if (at < 0 || at == OpenGroupCount() - 1) return at;
    const OpenGroupT inner = *InnermostGroup();
    const int before = OpenGroupCount();
    if (inner.kind == GroupKind::kEnvironment) {
      diagnostics(1, "\\begin{%s} on line %d ended by \\end{%s}", inner.environment.c_str(),
                  inner.line, name.c_str());
      RunEnvironmentCode(inner.environment, false);
    } else if (inner.kind == GroupKind::kMath) {
      SetTexMode(MODE_HORIZONTAL);
    }
    if (OpenGroupCount() == before) CloseInnermostGroup();
  }
}

void EndEnvironment(const std::string& name) {
  if (FindOpenEnvironment(name) < 0) {
    diagnostics(1, "\\end{%s} without \\begin{%s} skipped", name.c_str(), name.c_str());
  } else {
    // A user environment's end code closes what its begin code opened.
    const bool defined = existsEnvironment(name) >= 0;
    if (defined) RunEnvironmentCode(name, false);
    if (CloseGroupsInside(name) >= 0) {
      if (!defined) RunEnvironmentCode(name, false);
      CloseInnermostGroup();
    }
  }
  // Whatever follows \end{document} is not the document's.
  if (name == kDocument) DrainSources();
}

}  // namespace

void BeginEnvironment(const std::string& name) {
  // The body may have been started early, before a \begin{X} of the preamble.
  if (name == kDocument && FindOpenEnvironment(name) >= 0) {
    diagnostics(3, "\\begin{document} in the body skipped");
    return;
  }
  WriteRtfChar('{');
  OpenGroup(GroupKind::kEnvironment, name);
  RunEnvironmentCode(name, true);
  if (name == kDocument) NoteBodyStart();
}

bool TryEnvironmentCommand(const std::string& name) {
  const bool end = name.size() > 3 && name.compare(0, 3, "end") == 0;
  const std::string environment = end ? name.substr(3) : name;
  // verbatim text is found by its \end{..}, which these forms do not write
  for (const char* other : {"document", "verbatim", "Verbatim", "lstlisting", "alltt", "comment"})
    if (environment == other) return false;
  if (!IsKnownEnvironment(environment)) return false;
  if (end)
    EndEnvironment(environment);
  else
    BeginEnvironment(environment);
  return true;
}

namespace {

// The argument of \begin and \end, read as getBraceParam reads it; a name
// of letters in braces, as nearly every one is, is taken from the source
// at once (unless the reader's steps are traced).
std::string ReadEnvironmentName() {
  auto in_name = [](char c) {
    const char lower = static_cast<char>(c | 0x20);
    return (lower >= 'a' && lower <= 'z') || c == '*';
  };
  if (!TraceShown(5)) {
    const std::string_view ahead = PeekSourceText();
    if (!ahead.empty() && ahead[0] == '{') {
      size_t end = 1;
      while (end < ahead.size() && in_name(ahead[end])) ++end;
      if (end > 1 && end < ahead.size() && ahead[end] == '}') {
        std::string name(ahead.substr(1, end - 1));
        SkipCountedSourceText(end + 1, 0);
        return name;
      }
    }
  }
  return getBraceParam();
}

}  // namespace

void CmdBeginEnd(int code) {
  std::string name = ReadEnvironmentName();
  // \let\X\document makes \begin{X} begin the document
  if (existsEnvironment(name) < 0)
    if (const std::string* meaning = LetAlias(name)) name = *meaning;
  if (code == 1)
    BeginEnvironment(name);
  else
    EndEnvironment(name);
}

void Environment(int code) {
  if (code & ON) {
    PushEnvironment(code & ~ON);
  } else {
    CmdEndParagraph(0);
    PopEnvironment();
  }
}

struct tm DateOfRun() {
  time_t now = time(nullptr);
  struct tm date {};
  const char* epoch = getenv("SOURCE_DATE_EPOCH");
  char* end = nullptr;
  long long seconds = epoch ? strtoll(epoch, &end, 10) : 0;
  if (epoch && *epoch && end && *end == '\0') {
    now = static_cast<time_t>(seconds);
    gmtime_r(&now, &date);
  } else {
    localtime_r(&now, &date);
  }
  return date;
}

namespace {

// The language file's word `key`, or `fallback` when it has none.
std::string LanguageWord(const char* key, const char* fallback) {
  const char* value = SearchRtfCmd(key, CFG_LANGUAGE);
  return value ? value : fallback;
}

void Substitute(std::string& text, const std::string& token, const std::string& value) {
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
}

}  // namespace

std::string TodayText() {
  const struct tm date = DateOfRun();
  // MONTHNAMES holds the twelve names, blank-separated; TODAY the order of
  // DAY, MONTH and YEAR (FIRSTDAY, if given, is the form of the first day)
  std::string names = LanguageWord("MONTHNAMES", "January February March April May June July "
                                                 "August September October November December");
  std::string month;
  size_t from = 0;
  for (int i = 0; i <= date.tm_mon && from != std::string::npos; ++i) {
    size_t start = names.find_first_not_of(' ', from);
    if (start == std::string::npos) break;
    size_t end = names.find(' ', start);
    month = names.substr(start, end == std::string::npos ? end : end - start);
    from = end;
  }
  std::string day = std::to_string(date.tm_mday);
  if (date.tm_mday == 1) day = LanguageWord("FIRSTDAY", "1");
  std::string text = LanguageWord("TODAY", "MONTH DAY, YEAR");
  Substitute(text, "MONTH", month);
  Substitute(text, "YEAR", std::to_string(date.tm_year + 1900));
  Substitute(text, "DAY", day);
  return text;
}

void CmdToday(int) {
  if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
  ConvertString(TodayText());
}

void CmdLdots(int) { fprintRTF("\\'85"); }

void CmdIgnore(int) {}

// ---- other body commands: German mode, links, graphics, verbosity ----

namespace {

// Big-endian signed 16-bit integers, the byte order of PICT files.
bool ReadBigEndian16(FILE* file, int* value) {
  unsigned char bytes[2];
  if (fread(bytes, 1, 2, file) != 2) return false;
  *value = static_cast<int16_t>(static_cast<uint16_t>((bytes[0] << 8) | bytes[1]));
  return true;
}

}  // namespace

void TranslateGerman() {
  char c = getTexChar();
  switch (c) {
    case 'a': fprintRTF("\\'e4"); break;
    case 'o': fprintRTF("\\'f6"); break;
    case 'u': fprintRTF("\\'fc"); break;
    case 's': fprintRTF("\\'df"); break;
    case 'A': fprintRTF("\\'c4"); break;
    case 'O': fprintRTF("\\'d6"); break;
    case 'U': fprintRTF("\\'dc"); break;
    case '`': fprintRTF("{\\'84}"); break;
    case '\'': fprintRTF("\\ldblquote "); break;
    // "< and "> are the guillemets of german.sty and babel; dropping them would
    // lose the marks. The others are break hints that print nothing.
    case '<': fprintRTF("\\'ab"); break;
    case '>': fprintRTF("\\'bb"); break;
    // "~ is a hyphen where the line must not break, "= one where it may.
    case '~': fprintRTF("\\_"); break;
    case '=': fprintRTF("-"); break;
    case '"': case '-': case '|': break;
    // A command or group right after the quote is still the document's: written
    // as a bare character it would break the RTF, so the loop reads it again.
    // So are the loop's other special characters: a line end (the blank between
    // words), math shifts and scripts, the tabular cell separator.
    case '\\': case '{': case '}':
    case '\n': case '$': case '^': case '_': case '&': ungetTexChar(c); break;
    case '\0': break;  // the quote ended the text
    default: fprintRTF("%c", c); break;
  }
}

void GermanPrint(int code) {
  switch (code) {
    case 1: fprintRTF("ck"); break;
    case 2: fprintRTF("{\\'84}"); break;
    case 3: fprintRTF(","); break;
    case 4: fprintRTF("\\lquote "); break;
    case 5: fprintRTF("\\ldblquote "); break;
    default: break;
  }
}

void CmdLink(int) {
  Convert();  // the visible text, up to the end of its group
  getBracketParam();
  S().hyperref = getBraceParam();
}

void EmbedPictFile(const std::string& name) {
  diagnostics(1, "processing picture %s\n", name.c_str());
  FileHandle file(fopen(HostPath(name).c_str(), "rb"));
  if (!file) return;

  // Past the 512-byte header and the 2-byte picture size lies the frame.
  int top, left, bottom, right;
  FILE* f = file.get();
  bool ok = fseek(f, 514, SEEK_SET) == 0 && ReadBigEndian16(f, &top) &&
            ReadBigEndian16(f, &left) && ReadBigEndian16(f, &bottom) &&
            ReadBigEndian16(f, &right) && fseek(f, -10, SEEK_CUR) == 0;
  if (!ok) return;
  fprintRTF("\n{\\pict\\macpict\\picw%d\\pich%d\n", right - left, bottom - top);
  WriteHexLines(f, 127);  // the picture data from offset 512 on
  fprintRTF("}\n");
}

void CmdVerbosityLevel(int) {
  std::string text = getBraceParam();
  errno = 0;
  long value = strtol(text.c_str(), nullptr, 10);
  if (errno == ERANGE || value > INT_MAX || value < INT_MIN) value = value < 0 ? INT_MIN : INT_MAX;
  Flags().verbosity_level = static_cast<int>(value);
}

void CmdIgnoreEnviron(int code) {
  if (!(code & ON)) return;
  const char* marker = nullptr;
  switch (code & ~ON) {
    case 1: marker = "\\end{htmlonly}"; break;
    case 2: marker = "\\end{picture}"; break;
    case 3: marker = "\\end{minipage}"; break;
    case 4: marker = "\\end{rawhtml}"; break;
    case 5: marker = "\\end{tikzpicture}"; break;
    case 6: marker = "\\end{pspicture}"; break;
    case 7: marker = "\\end{comment}"; break;
    default: return;  // theindex: its contents are converted as usual
  }
  // drawings and comments hold no text to convert, but say what was left out
  if ((code & ~ON) >= 5) {
    std::string name(marker + 5);  // past "\\end{"
    name.pop_back();
    CountSkippedEnvironment();
    diagnostics(1, "Environment <%s> holds no text: skipped", name.c_str());
  }
  // Raw, so that a per cent sign in HTML does not hide the end marker.
  getTexUntil(marker, true);
}
// ---- end of other body commands ----

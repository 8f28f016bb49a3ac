#include "parser.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "converter.h"
#include "commands.h"
#include "counters.h"
#include "driver.h"
#include "encode.h"
#include "fonts.h"
#include "lengths.h"
#include "bounds.h"
#include "platform.h"
#include "runreport.h"
#include "util.h"
#include "verbatim.h"

namespace {

constexpr int kMaxSources = 40;

// How far the look-ahead readers go before giving up. Figures, tables and
// verbatim blocks of real documents run far past a few kilobytes, so the
// limits only stop a runaway, never an ordinary document.

// A source is held in memory whether it came from a file or a string: the
// position is an index, a push-back steps it back and stores the character,
// and a seek just sets it.
struct InputStackType {
  std::string text;
  size_t pos = 0;
  bool is_file = false;
  bool at_end = false;  // a file read has met its end
  std::string pushback; // characters pushed back onto a file, last on top
  std::string file_name;
  // The name of a string that was read in a source below, which outlives
  // it: that source's name, not a copy (null: `file_name` is the name).
  const std::string* shared_name = nullptr;
  const std::string& Name() const { return shared_name ? *shared_name : file_name; }
  unsigned long serial = 0;  // tells the sources apart for the saved position
  bool whole_file = false;   // a file read by its name, not text pushed in its place
  // The line being read: a file counts from 1, a string from the line of
  // the text it was taken from, so that messages point into the file.
  int line = 1;
};

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct ParserState {
  ParserState() { g_parser_stack.reserve(kMaxSources + 1); }
  // The sources, innermost last. Only the first `depth` are open: a popped
  // one stays as a slot whose strings keep their room, since an argument
  // converted as a string is pushed and popped for every \emph or \item.
  // The room for them all (and the one refused) is taken at once, so `top`
  // never moves.
  std::vector<InputStackType> g_parser_stack;
  size_t depth = 0;
  InputStackType* top = nullptr;  // the innermost open source, null when none
  // The line of a command name that ended a line, for the messages about the
  // command: kept until the next character is read (0 when none).
  int g_parser_pinned_line = 0;
  unsigned long g_parser_pinned_source = 0;
  // The file popped last, for a message pinned to its last line.
  unsigned long g_parser_popped_serial = 0;
  std::string g_parser_popped_name;
  bool g_parser_at_letter = false;
  int g_parser_include_level = 0;
  int g_parser_backslashes = 0;
  size_t g_parser_saved_pos = 0;
  int g_parser_saved_line = 1;
  // The source that the saved position belongs to: an included file may end,
  // and be popped, while a look-ahead is still going on.
  unsigned long g_parser_saved_serial = 0;
  unsigned long g_parser_next_serial = 0;
  // What DocumentText gives when no source is open.
  const std::string no_text;
};

ParserState* NewState(ParserState*) { return new ParserState(); }
void DeleteState(ParserState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
ParserState& S() { return *ActiveConverter().parser; }

InputStackType* Top() { return S().top; }

// The slot of the next source: a fresh one, or one popped before.
InputStackType& NextSlot() {
  ParserState& s = S();
  if (s.depth == s.g_parser_stack.size()) s.g_parser_stack.emplace_back();
  InputStackType& slot = s.g_parser_stack[s.depth];
  slot.pos = 0;
  slot.is_file = false;
  slot.at_end = false;
  slot.pushback.clear();
  slot.whole_file = false;
  slot.line = 1;
  slot.shared_name = nullptr;
  return slot;
}

// Opens the source NextSlot() gave.
void OpenNextSlot() {
  ParserState& s = S();
  if (static_cast<int>(s.depth) + 1 > kMaxSources) diagnostics(0, "To many BeginSource() calls");
  s.top = &s.g_parser_stack[s.depth++];
  s.top->serial = ++s.g_parser_next_serial;
}

bool SavedPositionOnTop() {
  const InputStackType* top = Top();
  return top && top->serial == S().g_parser_saved_serial;
}

// At most n characters of `text` from `from` on: only those are copied, since
// a trace of a string source runs at every push and pop of it.
std::string First(const std::string& text, size_t from, size_t n) {
  return from < text.size() ? text.substr(from, n) : std::string();
}

// A NUL byte inside a source would read as its end.
void DropNulBytes(std::string& text) {
  if (text.find('\0') == std::string::npos) return;
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (c != '\0') clean += c;
  text.swap(clean);
}

// Whether getTexChar takes `c` as it stands (see SkipSourceText).
constexpr bool IsOrdinaryText(char c) {
  return c != '%' && c != '^' && c != '\\' && c != '\t' && c != '\r' && c != '\0';
}

// The bytes that end a run of getDelimitedText between `left` and `right`:
// those not ordinary text, the delimiters, and the line end, which is
// counted.
struct DelimitedStops {
  bool is[256] = {};
  constexpr DelimitedStops(char left, char right) {
    for (int c = 0; c < 256; ++c) {
      const char d = static_cast<char>(c);
      is[c] = !IsOrdinaryText(d) || d == left || d == right || d == '\n';
    }
  }
  bool operator()(char c) const { return is[static_cast<unsigned char>(c)]; }
};
constexpr DelimitedStops kBraceStops('{', '}');
constexpr DelimitedStops kBracketStops('[', ']');

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A '^' has been read: TeX's ^^xx (a character by its two hex digits) and
// ^^^^xxxx (by four) stand for that character, which comes next from the
// reader; any other '^' is itself. Above 0x7F the character is written in
// UTF-8 when UTF-8 is read, else as the byte of the code page.
char ReadCaretNotation() {
  // A '^' before a character read as it stands is itself, seen without a
  // read and a put-back (which a trace of each character shows).
  if (const InputStackType* top = S().top; top && top->pushback.empty() &&
                                           top->pos < top->text.size() && !TraceShown(6)) {
    const char next = top->text[top->pos];
    if (IsOrdinaryText(next) && next != '\n') return '^';
  }
  std::string read;  // after the first '^'; given back when it is no notation
  auto give_back = [&read]() {
    for (size_t i = read.size(); i-- > 0;) ungetTexChar(read[i]);
    return '^';
  };
  read += getRawTexChar();
  if (read[0] != '^') return give_back();
  size_t carets = 2;
  read += getRawTexChar();
  if (read[1] == '^') {
    read += getRawTexChar();
    if (read[2] == '^') carets = 4;
  }
  const size_t first_digit = carets - 1;
  while (read.size() < first_digit + carets) read += getRawTexChar();
  long code = 0;
  for (size_t i = first_digit; i < read.size(); ++i) {
    const int digit = HexValue(read[i]);
    if (digit < 0) return give_back();
    code = code * 16 + digit;
  }
  if (code == 0) return give_back();  // a NUL byte would end the source
  const std::string bytes = code < 0x80 || !ReadingUtf8() ? std::string(1, static_cast<char>(code))
                                                          : EncodeUtf8(static_cast<char32_t>(code));
  for (size_t i = bytes.size(); i-- > 1;) ungetTexChar(bytes[i]);
  return bytes[0];
}

}  // namespace

namespace {

// The slot of a string to be pushed, with its file name and line. They are
// read before the slot is filled: they come from the source on top now.
InputStackType& NextStringSlot(int first_line) {
  const int line = first_line > 0 ? first_line : CurrentLineNumber();
  const std::string_view name = CurrentFileNameView();
  const InputStackType* below = Top();
  InputStackType& entry = NextSlot();
  if (below && name.data() == below->Name().data())
    entry.shared_name = &below->Name();
  else
    entry.file_name.assign(name.data(), name.size());
  entry.line = line;
  return entry;
}

// Opens the string source NextStringSlot gave, its text in place.
void OpenString() {
  OpenNextSlot();
  Trace(5, "Opening Source string <", TraceText{Top()->text.c_str(), 25}, ">");
}

}  // namespace

int PushString(const std::string& text, int first_line) {
  InputStackType& entry = NextStringSlot(first_line);
  // the text as its C string reads it: up to a NUL in it
  const size_t length = strlen(text.c_str());
  if (length == text.size())
    entry.text = text;
  else
    entry.text.assign(text.data(), length);
  OpenString();
  return 1;
}

int PushSource(const char* file_name, const char* string, int first_line, std::string* contents,
               bool named_by_document) {
  if (!file_name) {
    InputStackType& entry = NextStringSlot(first_line);
    if (string)
      entry.text.assign(string);
    else
      entry.text.clear();
    OpenString();
    return 1;
  }
  InputStackType& entry = NextSlot();
  if (contents) {
    entry.text = std::move(*contents);
  } else {
    entry.text.clear();
    switch (ReadInputFile(file_name, named_by_document, entry.text)) {
      case InputRead::kRead: break;
      case InputRead::kMissing: {
        // The reason is the file system's, unless a library caller's
        // resolver answered. Without the document's own file there is
        // nothing to convert.
        const int error = errno;
        const std::string reason = HasFileResolver() ? "" : std::string(": ") + strerror(error);
        diagnostics(ReadingDocumentFile() ? 0 : 1, "Cannot open <%s>%s\n", file_name,
                    reason.c_str());
        return 0;
      }
      case InputRead::kSkipped: return 0;
    }
  }
  DropNulBytes(entry.text);
  entry.text = PrepareFileText(std::move(entry.text), FileEncodingToRead());
  entry.is_file = true;
  entry.whole_file = true;
  entry.file_name = file_name;
  OpenNextSlot();
  ++S().g_parser_include_level;
  diagnostics(5, "Opening Source File %s", Top()->file_name.c_str());
  return 1;
}

void PopSource() {
  InputStackType* top = Top();
  if (!top) diagnostics(0, "EndSource() calls exceed BeginSource() calls");
  if (TraceShown(5)) {
    if (top->is_file)
      diagnostics(5, "Closing Source File %s", top->file_name.c_str());
    else
      Trace(5, "Closing Source string <", TraceString(First(top->text, top->pos, 25)), ">");
  }
  if (top->is_file) {
    --S().g_parser_include_level;
    S().g_parser_popped_serial = top->serial;
    S().g_parser_popped_name = std::move(top->file_name);
  }
  ParserState& s = S();
  --s.depth;
  s.top = s.depth == 0 ? nullptr : &s.g_parser_stack[s.depth - 1];
  top = s.top;
  if (top && TraceShown(5)) {
    if (top->is_file)
      Trace(5, "Resuming Source File ", TraceString(top->file_name));
    else
      Trace(5, "Resuming Source string <", TraceString(First(top->text, top->pos, 25)), ">");
  }
}

void PushFileText(const std::string& file_name, std::string text) {
  PushSource(file_name.c_str(), nullptr, 0, &text);
}

void PushSourceText(const std::string& text, int first_line) {
  const std::string_view name = CurrentFileNameView();
  InputStackType& entry = NextSlot();
  entry.file_name.assign(name.data(), name.size());
  entry.text = text;
  entry.is_file = true;
  entry.line = first_line;
  OpenNextSlot();
  ++S().g_parser_include_level;
}

std::string TakeRestOfSource() {
  InputStackType* top = Top();
  if (!top) return std::string();
  std::string rest(top->pushback.rbegin(), top->pushback.rend());
  if (top->pos < top->text.size()) rest.append(top->text, top->pos, std::string::npos);
  top->pushback.clear();
  top->pos = top->text.size();
  return rest;
}

std::string UnreadSourceText() {
  std::string rest;
  const ParserState& s = S();
  for (auto source = s.g_parser_stack.rend() - static_cast<long>(s.depth); source != s.g_parser_stack.rend();
       ++source) {
    rest.append(source->pushback.rbegin(), source->pushback.rend());
    if (source->pos < source->text.size()) rest.append(source->text, source->pos, std::string::npos);
  }
  return rest;
}

void DrainSources() {
  ParserState& s = S();
  for (size_t i = 0; i < s.depth; ++i) {
    s.g_parser_stack[i].pushback.clear();
    s.g_parser_stack[i].pos = s.g_parser_stack[i].text.size();
  }
}

bool SourceHasDocumentClass() {
  const InputStackType* top = Top();
  if (!top) return false;
  const std::string& text = top->text;
  bool comment = false;
  for (size_t i = top->pos; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') {
      comment = false;
    } else if (comment) {
      continue;
    } else if (c == '%') {
      comment = true;
    } else if (c == '\\') {
      if (text.compare(i, 14, "\\documentclass") == 0 || text.compare(i, 14, "\\documentstyle") == 0)
        return true;
      ++i;  // the character after a backslash: "\\%" starts no comment
    }
  }
  return false;
}

int StillSource() {
  InputStackType* top = Top();
  if (!top) return 0;
  if (top->is_file) return top->at_end && top->pushback.empty() ? 0 : 1;
  return top->pos < top->text.size() ? 1 : 0;
}

namespace {

int LineNumber(const ParserState& s) {
  if (s.g_parser_pinned_line > 0) return s.g_parser_pinned_line;
  return s.top ? s.top->line : 1;
}

// Whether the name of the file read is that of the file popped last: a
// command name that ended its last line is reported there.
bool NamesPoppedFile(const ParserState& s) {
  return s.g_parser_pinned_line > 0 && s.g_parser_pinned_source != 0 &&
         s.g_parser_pinned_source == s.g_parser_popped_serial &&
         (s.top ? s.top->serial : 0) != s.g_parser_popped_serial;
}

// A source's name stays as it is while the source is open, and the name of
// the file popped last goes with its serial: a serial tells the name.
TracePlace PlaceOf(const ParserState& s) {
  const unsigned long file = NamesPoppedFile(s) ? 2 * s.g_parser_popped_serial + 1
                             : s.top            ? 2 * s.top->serial
                                                : 0;
  return {file, LineNumber(s)};
}

}  // namespace

int CurrentLineNumber() { return LineNumber(S()); }

void PinLineNumber(int line, unsigned long source) {
  S().g_parser_pinned_line = line;
  S().g_parser_pinned_source = source;
}

unsigned long SourceSerial() {
  const InputStackType* top = Top();
  return top ? top->serial : 0;
}

std::string CurrentFileName() { return std::string(CurrentFileNameView()); }

std::string_view CurrentFileNameView() {
  const ParserState& s = S();
  if (NamesPoppedFile(s)) return s.g_parser_popped_name;
  // never a null view: callers copy and compare it as text
  return s.top ? std::string_view(s.top->Name()) : std::string_view("", 0);
}

TracePlace CurrentTracePlace() { return PlaceOf(S()); }

int SourceDepth() { return static_cast<int>(S().depth); }

double DocumentFractionRead() {
  const ParserState& s = S();
  if (s.depth == 0 || s.g_parser_stack.front().text.empty()) return 0;
  const auto& stack = s.g_parser_stack;
  return static_cast<double>(stack.front().pos) / static_cast<double>(stack.front().text.size());
}

const std::string& DocumentText() {
  const ParserState& s = S();
  return s.depth == 0 ? s.no_text : s.g_parser_stack.front().text;
}

namespace {

// getRawTexChar past the simple case: a character put back, the end of a
// source, a line end, or a carriage return or tab of a file.
__attribute__((noinline)) char ReadRawSlow(ParserState& s) {
  InputStackType* top = s.top;
  if (!top) return '\0';
  char c;
  if (top->is_file && !top->pushback.empty()) {
    c = top->pushback.back();
    top->pushback.pop_back();
  } else if (top->is_file) {
    if (top->pos >= top->text.size()) {
      top->at_end = true;
      if (s.g_parser_include_level > 1) {
        PopSource();
        return getRawTexChar();
      }
      return '\0';
    }
    c = top->text[top->pos++];
    if (c == '\r') {
      if (top->pos < top->text.size() && top->text[top->pos] == '\n') ++top->pos;
      c = '\n';
    } else if (c == '\t') {
      c = ' ';
    }
  } else {
    if (top->pos >= top->text.size()) return '\0';
    c = top->text[top->pos++];
  }
  if (c == '\n' && (++top->line & 63) == 0 && top->is_file) ShowProgress(DocumentFractionRead());
  return c;
}

// The reader's step for every character: the next one of the text as it
// stands, unless ReadRawSlow has more to do. A string source has nothing
// put back (a character put back goes into its text).
inline char ReadRaw(ParserState& s) {
  s.g_parser_pinned_line = 0;
  InputStackType* top = s.top;
  if (top && top->pushback.empty() && top->pos < top->text.size()) {
    const char c = top->text[top->pos];
    if (c != '\n' && c != '\r' && c != '\t') {
      ++top->pos;
      return c;
    }
    if (c == '\n' && (top->line & 63) != 63) {
      // a line end that shows no progress
      ++top->pos;
      ++top->line;
      return c;
    }
  }
  return ReadRawSlow(s);
}

// PeekSourceText of the state at hand, for the readers here.
inline std::string_view PeekTop(const ParserState& s) {
  const InputStackType* top = s.top;
  if (!top || !top->pushback.empty() || top->pos >= top->text.size()) return std::string_view();
  return std::string_view(top->text).substr(top->pos);
}

// The count of backslashes after `c`, and the trace of each character.
inline char CountAndTrace(ParserState& s, char c) {
  if (c == '\\')
    ++s.g_parser_backslashes;
  else
    s.g_parser_backslashes = 0;
  if (TraceShown(6)) {
    const TracePlace place = PlaceOf(s);
    TraceCharRead(c, s.g_parser_backslashes, place.file, place.line);
  }
  return c;
}

// getTexChar of an ordinary character when every character is traced.
__attribute__((noinline)) char ReadTracedChar(ParserState& s, char c) {
  return CountAndTrace(s, c);
}

// getTexChar past a comment or a '^'.
__attribute__((noinline)) char ReadTexSlow(ParserState& s, char c) {
  while (c == '%' && !(s.g_parser_backslashes & 1)) {
    skipToEOL();
    c = ReadRaw(s);
  }
  if (c == '^' && !(s.g_parser_backslashes & 1)) c = ReadCaretNotation();
  return CountAndTrace(s, c);
}

}  // namespace

char getRawTexChar() { return ReadRaw(S()); }

namespace {

// The bytes that getTexChar takes as they stand and that end nothing: no
// line end, carriage return, tab, comment, ^^ notation or backslash.
constexpr struct QuickBytes {
  bool is[256] = {};
  constexpr QuickBytes() {
    for (int c = 1; c < 256; ++c) is[c] = true;
    for (const char c : "\n\r\t%^\\") is[static_cast<unsigned char>(c)] = false;
  }
} kQuick;

}  // namespace

namespace {

// getTexChar when the next character is none that it takes at once: a
// character put back, the end of a file, a comment, ^^ notation, or a
// character to be traced.
__attribute__((noinline)) char ReadTexCharSlow(ParserState& s) {
  const char c = ReadRaw(s);
  if (c == '%' || c == '^') return ReadTexSlow(s, c);
  if (TraceShown(6)) return ReadTracedChar(s, c);
  if (c == '\\')
    ++s.g_parser_backslashes;
  else
    s.g_parser_backslashes = 0;
  return c;
}

// ungetTexChar when the character put back is not the one just read from
// the text, or is to be traced.
__attribute__((noinline)) void PutBackSlow(InputStackType* top, char c);

}  // namespace

// Its quick case makes no call, so that it needs no registers saved.
char getTexChar() {
  ParserState& s = S();
  if (InputStackType* top = s.top; top && top->pushback.empty() && !TraceShown(6)) {
    if (top->pos >= top->text.size()) {
      if (top->is_file) return ReadTexCharSlow(s);
      // the end of a string: a file's end may go on in the file below
      s.g_parser_pinned_line = 0;
      s.g_parser_backslashes = 0;
      return '\0';
    }
    const char c = top->text[top->pos];
    if (kQuick.is[static_cast<unsigned char>(c)]) {
      ++top->pos;
      s.g_parser_pinned_line = 0;
      s.g_parser_backslashes = 0;
      return c;
    }
    if (c == '\\') {
      ++top->pos;
      s.g_parser_pinned_line = 0;
      ++s.g_parser_backslashes;
      return c;
    }
    if (c == '\n' && (top->line & 63) != 63) {
      // a line end that shows no progress
      ++top->pos;
      ++top->line;
      s.g_parser_pinned_line = 0;
      s.g_parser_backslashes = 0;
      return c;
    }
  }
  return ReadTexCharSlow(s);
}

void ungetTexChar(char c) {
  if (c == '\0') return;
  ParserState& s = S();
  InputStackType* top = s.top;
  if (!top) return;
  // the character just read, as it stands in the text: a step back
  if (top->pushback.empty() && top->pos > 0 && top->text[top->pos - 1] == c && !TraceShown(6)) {
    --top->pos;
    if (c == '\n') --top->line;
    top->at_end = false;
    s.g_parser_backslashes = 0;
    return;
  }
  PutBackSlow(top, c);
}

namespace {

void PutBackSlow(InputStackType* top, char c) {
  if (top->is_file) {
    // The file's text stays as read, so a later seek finds it unchanged.
    if (top->pushback.empty() && top->pos > 0 && top->text[top->pos - 1] == c)
      --top->pos;
    else
      top->pushback.push_back(c);
    top->at_end = false;
  } else if (top->pos > 0) {
    --top->pos;
    top->text[top->pos] = c;
  } else {
    top->text.insert(top->text.begin(), c);
  }
  if (c == '\n') --top->line;
  S().g_parser_backslashes = 0;
  Trace(6, "after ungetTexChar=<", c, "> backslashes=", S().g_parser_backslashes, " line=",
        top->line);
}

}  // namespace

void skipToEOL() {
  char c;
  do {
    c = getRawTexChar();
  } while (c != '\n' && c != '\0');
}

char getNonBlank() {
  char c;
  do {
    c = getTexChar();
  } while (c == ' ' || c == '\n');
  return c;
}

char getNonSpace() {
  char c;
  do {
    c = getTexChar();
  } while (c == ' ');
  return c;
}

void skipSpaces() {
  char c;
  do {
    c = getTexChar();
  } while (c == ' ');
  ungetTexChar(c);
}

int getSameChar(char c) {
  int count = 0;
  char d;
  while ((d = getTexChar()) == c && d != '\0') ++count;
  ungetTexChar(d);
  return count;
}

void SaveFilePosition() {
  InputStackType* top = Top();
  if (!top) return;
  size_t pending = top->is_file ? top->pushback.size() : 0;
  S().g_parser_saved_pos = top->pos > pending ? top->pos - pending : 0;
  S().g_parser_saved_serial = top->serial;
  S().g_parser_saved_line = top->line;
  if (top->is_file)
    diagnostics(3, "Saving current file pos %ld", static_cast<long>(top->pos));
  else
    diagnostics(3, "Saving current string pos %ld char='%c'", static_cast<long>(top->pos),
                top->pos < top->text.size() ? top->text[top->pos] : '0');
}

void RestoreFilePosition(int offset) {
  InputStackType* top = Top();
  // The source the position was saved in has ended: an offset into it means
  // nothing in the source below.
  if (!top || top->serial != S().g_parser_saved_serial) return;
  long target = static_cast<long>(S().g_parser_saved_pos) + offset;
  if (target < 0) target = 0;
  if (target > static_cast<long>(top->text.size())) target = static_cast<long>(top->text.size());
  auto current = [top]() { return top->pos < top->text.size() ? top->text[top->pos] : '0'; };
  // The line at the target: the saved one, moved by the line ends between.
  const size_t saved = S().g_parser_saved_pos, to = static_cast<size_t>(target);
  const auto begin = top->text.begin();
  top->line = S().g_parser_saved_line;
  if (to >= saved)
    top->line += static_cast<int>(std::count(begin + saved, begin + to, '\n'));
  else
    top->line -= static_cast<int>(std::count(begin + to, begin + saved, '\n'));
  if (top->is_file) {
    diagnostics(3, "Restoring before pos %ld", static_cast<long>(top->pos));
    top->pos = static_cast<size_t>(target);
    top->pushback.clear();
    top->at_end = false;
    diagnostics(3, "Restoring after  pos %ld", static_cast<long>(top->pos));
  } else {
    diagnostics(3, "Restoring before pos %ld char='%c'", static_cast<long>(top->pos), current());
    top->pos = static_cast<size_t>(target);
    diagnostics(3, "Restoring after  pos %ld char='%c'", static_cast<long>(top->pos), current());
  }
}

void OpenInputFile(std::string name) {
  if (name.find("german.sty") != std::string::npos) {
    Flags().german_mode = 1;
    PushEnvironment(GERMAN_MODE);
  } else if (name.find("french.sty") != std::string::npos) {
    Flags().french_mode = 1;
    PushEnvironment(FRENCH_MODE);
  } else if (name.empty()) {
    diagnostics(1, "Empty or invalid filename in \\include{}");
  } else {
    if (name.find(".tex") == std::string::npos) name += ".tex";
    PushSource(name.c_str(), nullptr, 0, nullptr, true);  // warns and goes on when it cannot be read
  }
}

bool AtLetter() { return S().g_parser_at_letter; }

void SetAtLetter(bool on) { S().g_parser_at_letter = on; }

// --- argument readers ----------------------------------------------------

namespace {

// Truncates toward zero. An eighteen-digit number overflows an int: it is
// held at the largest length of its sign rather than wrapping to the other.
int TruncateToTwips(double twips) {
  if (twips >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (twips <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(twips);
}

}  // namespace

namespace {

// getDelimitedText over the text of the top source as it stands, for as far
// as getTexChar would read each character unchanged: the nesting, the
// backslashes before a delimiter and those that make a '%' or '^' a
// character, and the line ends are followed here as the reader follows them
// one at a time. What is passed is appended to `result`; true when the
// closing delimiter was read too. A comment, ^^ notation, tab, carriage
// return, and a line end that shows progress are left to the reader.
__attribute__((always_inline)) inline bool TakeDelimitedRun(ParserState& s, const DelimitedStops& stops,
                                                             char left, char right, int& depth,
                                                             char& previous, std::string& result) {
  InputStackType* top = s.top;
  if (!top || !top->pushback.empty() || top->pos >= top->text.size()) return false;
  const char* const begin = top->text.data() + top->pos;
  const char* const end = top->text.data() + top->text.size();
  int backslashes = s.g_parser_backslashes;
  int line = top->line;
  int open = depth;
  char before = previous;
  const char* at = begin;
  bool closed = false;
  while (at < end) {
    if (!stops(*at)) {
      // ordinary characters, the last of which is all that counts
      do
        ++at;
      while (at < end && !stops(*at));
      before = at[-1];
      backslashes = 0;
      continue;
    }
    const char c = *at;
    if (c == '\\') {
      before = before == '\\' ? ' ' : c;
      ++backslashes;
      ++at;
      continue;
    }
    if (c == right && before != '\\') {
      if (--open == 0) {
        closed = true;
        break;
      }
    } else if (c == left && before != '\\') {
      ++open;
    } else if (c == '\n') {
      if (((line + 1) & 63) == 0 && top->is_file) break;
      ++line;
    } else if (c != left && c != right && !((c == '%' || c == '^') && (backslashes & 1))) {
      break;
    }
    before = c;
    backslashes = 0;
    ++at;
  }
  const size_t n = static_cast<size_t>(at - begin);
  depth = open;
  previous = before;
  if (n == 0 && !closed) return false;
  result.append(begin, n);
  top->pos += closed ? n + 1 : n;
  top->line = line;
  s.g_parser_pinned_line = 0;
  s.g_parser_backslashes = closed ? 0 : backslashes;
  return closed;
}

}  // namespace

std::string getDelimitedText(char left, char right, bool raw) {
  std::string result;
  int depth = 1;
  char previous = ' ';
  // Unless each character read is traced, the text up to the next character
  // that the reader takes otherwise is passed at once.
  const DelimitedStops* stops = nullptr;
  if (!raw && !TraceShown(6)) {
    if (left == '{' && right == '}')
      stops = &kBraceStops;
    else if (left == '[' && right == ']')
      stops = &kBracketStops;
  }
  ParserState& s = S();
  // As long as memory lasts: only the end of the source stops the search.
  for (;;) {
    if (stops && TakeDelimitedRun(s, *stops, left, right, depth, previous, result)) return result;
    char c = raw ? getRawTexChar() : getTexChar();
    if (c == '\0') diagnostics(0, "Misplaced '%c' (Not found within 5000 chars)", right);
    if (c == right && previous != '\\') {
      if (--depth == 0) return result;
    } else if (c == left && previous != '\\') {
      ++depth;
    }
    result += c;
    previous = (c == '\\' && previous == '\\') ? ' ' : c;
  }
}

void parseBrace() { getDelimitedText('{', '}', false); }
void parseBracket() { getDelimitedText('[', ']', false); }

std::optional<std::string> getBracketParam() {
  // No blank and no bracket next: the character is read and put back, as
  // if it were, without the trip (unless each is traced).
  ParserState& s = S();
  if (const std::string_view ahead = PeekTop(s); !ahead.empty() && !TraceShown(6)) {
    const char next = ahead[0];
    if (next != '[' && next != ' ' && next != '\n' && (kQuick.is[static_cast<unsigned char>(next)] || next == '\\')) {
      s.g_parser_pinned_line = 0;
      s.g_parser_backslashes = 0;
      diagnostics(5, "getBracketParam []");
      return std::nullopt;
    }
  }
  char c = getNonBlank();
  if (c == '[') {
    std::string text = getDelimitedText('[', ']', false);
    diagnostics(5, "getBracketParam [%s]", text.c_str());
    return text;
  }
  ungetTexChar(c);
  diagnostics(5, "getBracketParam []");
  return std::nullopt;
}

namespace {

// getBraceParam's argument when it is no braced text: a command's name, or
// the one character `c` (none at the end of the text).
std::string UnbracedParam(char c) {
  std::string result;
  if (c == '\\') {
    ungetTexChar(c);
    result = getSimpleCommand().value_or(std::string());
    // Blanks after a command name belong to the name, as everywhere in TeX:
    // ma\^\i tre is one word.
    if (result.size() > 1) skipSpaces();
  } else if (c != '\0') {
    result = std::string(1, c);
  }
  return result;
}

}  // namespace

std::string getBraceParam() {
  char c;
  ParserState& s = S();
  if (const std::string_view ahead = PeekTop(s); !ahead.empty() && ahead[0] == '{' && !TraceShown(6)) {
    // the brace read as getTexChar reads it, without the trip through it
    ++s.top->pos;
    s.g_parser_pinned_line = 0;
    s.g_parser_backslashes = 0;
    c = '{';
  } else {
    c = getNonSpace();
    if (c == '\n') c = getNonSpace();
  }
  std::string result = c == '{' ? getDelimitedText('{', '}', false) : UnbracedParam(c);
  Trace(5, "Leaving getBraceParam {", TraceString(result), "}");
  return result;
}

std::optional<std::string> getSimpleCommand() {
  char c = getTexChar();
  if (c != '\\') return std::nullopt;
  std::string result = "\\";
  int letters = 0;
  for (;;) {
    c = getRawTexChar();
    if (!IsNameLetter(c)) break;
    result += c;
    if (++letters >= 126) {
      diagnostics(1, "Misplaced brace.");
      diagnostics(0, "Cannot find close brace in 127 characters");
    }
  }
  ungetTexChar(c);
  Trace(5, "getSimpleCommand result <", TraceString(result), ">");
  return result;
}

std::string ReadToken() {
  char c = getTexChar();
  if (c == '\0') return std::string();
  if (c != '\\') return std::string(1, c);
  char d = getRawTexChar();
  if (!IsNameLetter(d)) return d == '\0' ? std::string("\\") : std::string("\\") + d;
  std::string name = "\\";
  while (IsNameLetter(d)) {
    name += d;
    d = getRawTexChar();
  }
  ungetTexChar(d);
  skipSpaces();
  return name;
}

namespace {

// The environments whose text is not TeX: an \end in it ends nothing.
bool IsVerbatimEnvironment(const std::string& name) {
  return name == "verbatim" || name == "verbatim*" || name == "Verbatim" ||
         name == "lstlisting" || name == "comment";
}

// Copies raw characters into `text` until it ends with `marker` or the
// source ends; true when the marker was found.
bool CopyRawUntil(std::string& text, const std::string& marker) {
  for (;;) {
    char c = getRawTexChar();
    if (c == '\0') return false;
    text += c;
    if (text.size() >= marker.size() &&
        text.compare(text.size() - marker.size(), marker.size(), marker) == 0)
      return true;
  }
}

}  // namespace

std::string getEnvironmentText(const std::string& name) {
  const std::string end = "\\end{" + name + "}";
  std::string text;
  auto found = [&]() {
    text.resize(text.size() - end.size());
    for (auto it = end.rbegin(); it != end.rend(); ++it) ungetTexChar(*it);
    return text;
  };
  if (IsVerbatimEnvironment(name)) return CopyRawUntil(text, end) ? found() : text;
  int depth = 0;
  for (;;) {
    char c = getRawTexChar();
    if (c == '\0') return text;  // the source ends first: its text is all there is
    text += c;
    if (c == '%') {
      CopyRawUntil(text, "\n");
      continue;
    }
    if (IsShortVerb(c)) {
      CopyRawUntil(text, std::string(1, c));
      continue;
    }
    if (c != '\\') continue;
    std::string word;
    char d = getRawTexChar();
    while ((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z')) {
      word += d;
      d = getRawTexChar();
    }
    text += word;
    if (word.empty()) {
      if (d != '\0') text += d;  // "\\", "\%": one character
      continue;
    }
    if (word == "verb" || word == "lstinline") {
      if (d == '*') {
        text += d;
        d = getRawTexChar();
      }
      if (d == '\0') return text;
      text += d;
      if (d != ' ' && d != '\n') CopyRawUntil(text, std::string(1, d == '{' ? '}' : d));
      continue;
    }
    ungetTexChar(d);
    if ((word != "begin" && word != "end") || d != '{') continue;
    getRawTexChar();
    std::string env;
    for (char e = getRawTexChar(); e != '}' && e != '\0' && env.size() < 100; e = getRawTexChar())
      env += e;
    text += "{" + env + "}";
    if (word == "begin" && env == name) {
      ++depth;
    } else if (word == "begin" && IsVerbatimEnvironment(env)) {
      CopyRawUntil(text, "\\end{" + env + "}");
    } else if (word == "end" && env == name && depth-- == 0) {
      return found();
    }
  }
}

namespace {

// getTexUntil's raw search when the target stands in the text of the top
// source, read as getRawTexChar reads it (a file's carriage returns and tabs
// are read otherwise): the text before it, taken at once, and the reading
// place and the saved position left as the search one character at a time
// leaves them. Nothing, with nothing read, otherwise.
std::optional<std::string> TakeRawUntil(ParserState& s, const std::string& target) {
  InputStackType* top = s.top;
  if (!top || !top->pushback.empty() || top->pos > top->text.size()) return std::nullopt;
  const std::string_view rest = std::string_view(top->text).substr(top->pos);
  const size_t found = rest.find(target);
  if (found == std::string_view::npos) return std::nullopt;
  if (top->is_file && rest.substr(0, found + target.size()).find_first_of("\r\t") != std::string_view::npos)
    return std::nullopt;
  std::string text(rest.substr(0, found));
  const int backslashes = s.g_parser_backslashes;  // a raw read leaves them
  SkipSourceText(found);
  s.g_parser_backslashes = backslashes;
  s.g_parser_pinned_line = 0;
  // the place after the target's first character, where the search saved it
  s.g_parser_saved_pos = top->pos + 1;
  s.g_parser_saved_serial = top->serial;
  s.g_parser_saved_line = top->line + (target[0] == '\n' ? 1 : 0);
  return text;
}

}  // namespace

std::string getTexUntil(const std::string& target, bool raw) {
  diagnostics(3, "getTexUntil target = <%s> raw_search = %d ", target.c_str(), raw ? 1 : 0);
  // unless the search's steps are traced
  if (raw && !target.empty() && !TraceShown(3))
    if (std::optional<std::string> text = TakeRawUntil(S(), target)) return std::move(*text);
  std::string buffer;
  size_t matched = 0;
  // The backslash count just after the first matched character: the text
  // read again after a failed match must see "\%" as the character again.
  int saved_backslashes = 0;
  bool found = target.empty();
  while (!found) {
    char c = getRawTexChar();
    if (c == '\0') break;
    // Comments are kept, unexamined: the text is converted again, and its
    // line ends are the file's.
    const bool comment = !raw && c == '%' && !(S().g_parser_backslashes & 1);
    if (!raw) S().g_parser_backslashes = c == '\\' ? S().g_parser_backslashes + 1 : 0;
    if (matched > 0 && c != target[matched]) {
      if (SavedPositionOnTop()) {
        // back to just after the first character of the failed match
        RestoreFilePosition(0);
        S().g_parser_backslashes = saved_backslashes;
        buffer.resize(buffer.size() - matched + 1);
        matched = 0;
        continue;
      }
      // The failed match began in an included file that has ended: what was
      // read stays, and this character may begin the target.
      matched = 0;
    }
    buffer += c;
    if (comment) {
      char d;
      while ((d = getRawTexChar()) != '\0') {
        buffer += d;
        if (d == '\n') break;
      }
      S().g_parser_backslashes = 0;
      continue;
    }
    if (c == target[matched]) {
      if (matched == 0) {
        SaveFilePosition();
        saved_backslashes = S().g_parser_backslashes;
      }
      if (++matched == target.size()) found = true;
    }
  }
  if (found && !target.empty()) {
    buffer.resize(buffer.size() - target.size());
    if (SavedPositionOnTop()) {
      RestoreFilePosition(-1);
    } else {
      // The target began in an included file that has ended since: it is
      // put back in front of what follows, to be read next all the same.
      for (auto it = target.rbegin(); it != target.rend(); ++it) ungetTexChar(*it);
    }
  }
  diagnostics(6, "strdup result = %s", buffer.c_str());
  return buffer;
}

int getDimension() {
  skipSpaces();
  char c = getTexChar();
  std::string number;
  if (c == '-' || c == '+') {
    number += c;
    skipSpaces();
    c = getTexChar();
  }
  while ((c >= '0' && c <= '9') || c == '.' || c == ',') {
    if (number.size() < 19) number += (c == ',') ? '.' : c;
    c = getTexChar();
  }
  ungetTexChar(c);
  diagnostics(4, "getDimension() number is <%s>", number.c_str());

  float num = 0.0f;
  bool ok = number.size() < 19;
  if (ok) {
    char* end = nullptr;
    num = strtof(number.c_str(), &end);
    ok = end != number.c_str() && *end == '\0';
  }
  if (!ok) {
    diagnostics(1, "Screwy number in TeX dimension");
    return 0;
  }

  skipSpaces();
  char u1 = static_cast<char>(tolower(static_cast<unsigned char>(getTexChar())));
  if (u1 == '\\') {
    ungetTexChar(u1);
    std::string name = getSimpleCommand().value_or("\\");
    diagnostics(4, "getDimension() dimension is <%s>", name.c_str());
    float product = num * static_cast<float>(getLength(name.substr(1)));
    return TruncateToTwips(product);
  }
  char u2 = static_cast<char>(tolower(static_cast<unsigned char>(getTexChar())));
  char unit[3] = {u1, u2, '\0'};
  diagnostics(4, "getDimension() dimension is <%s>", unit);
  std::optional<double> twips = UnitTwips(u1, u2, num);
  if (!twips) {
    ungetTexChar(u2);
    ungetTexChar(u1);
    twips = num;
  }
  return TruncateToTwips(*twips);
}

namespace {

// Reads `word` (any case) when it stands next; otherwise leaves the input
// as it was.
bool ReadKeyword(const char* word) {
  std::string read;
  for (const char* w = word; *w; ++w) {
    char c = getTexChar();
    read += c;
    if (tolower(static_cast<unsigned char>(c)) != *w) {
      for (auto it = read.rbegin(); it != read.rend(); ++it) ungetTexChar(*it);
      return false;
    }
  }
  return true;
}

// The one blank that ends a number or a unit; a line end is one too,
// unless a blank line (a paragraph end) follows.
void SkipOneBlank() {
  char c = getTexChar();
  if (c == '\n') {
    char next = getTexChar();
    ungetTexChar(next);
    if (next == '\n') ungetTexChar(c);
  } else if (c != ' ') {
    ungetTexChar(c);
  }
}

// Signs and the blanks among them; true for an odd number of minus signs.
bool ReadSigns() {
  bool negative = false;
  for (;;) {
    char c = getTexChar();
    if (c == '-') {
      negative = !negative;
    } else if (c != '+' && c != ' ' && c != '\n') {
      ungetTexChar(c);
      return negative;
    }
  }
}

// A length register (\textwidth, \fboxsep): its length in twips, 0 when
// unknown; a command that is not a length is left unread.
std::optional<double> ReadLengthCommand() {
  char c = getTexChar();
  ungetTexChar(c);
  if (c != '\\') return std::nullopt;
  std::string name = getSimpleCommand().value_or("\\").substr(1);
  skipSpaces();
  return static_cast<double>(getLength(name));
}

// The stretch or shrink of glue: a dimension or a fil, fill or filll.
void ReadGlueComponent() {
  ReadSigns();
  std::string number;
  char c = getTexChar();
  while ((c >= '0' && c <= '9') || c == '.' || c == ',') {
    number += c;
    c = getTexChar();
  }
  ungetTexChar(c);
  skipSpaces();
  if (!number.empty() && ReadKeyword("fil")) {
    while (ReadKeyword("l")) {
    }
    skipSpaces();
    return;
  }
  for (const char* n = number.c_str() + number.size(); n != number.c_str();) ungetTexChar(*--n);
  ReadTexDimension(false);
}

}  // namespace

std::optional<double> UnitTwips(char u1, char u2, double n) {
  if (u1 == 'p' && u2 == 't') return n * 20;
  if (u1 == 'p' && u2 == 'c') return n * 12 * 20;
  if (u1 == 'i' && u2 == 'n') return n * 72.27 * 20;
  if (u1 == 'b' && u2 == 'p') return n * 72.27 / 72 * 20;
  if (u1 == 'c' && u2 == 'm') return n * 72.27 / 2.54 * 20;
  if (u1 == 'm' && u2 == 'm') return n * 72.27 / 25.4 * 20;
  if (u1 == 'd' && u2 == 'd') return n * 1238 / 1157 * 20;
  if (u1 == 'c' && u2 == 'c') return n * 1238 / 1157 * 12 * 20;
  if (u1 == 's' && u2 == 'p') return n / 65536 * 20;
  // the font size is in half points, ten twips each
  if (u1 == 'e' && u2 == 'x') return CurrentFontSize() * 10 * n * 0.5;
  if (u1 == 'e' && u2 == 'm') return CurrentFontSize() * 10 * n;
  if (u1 == 'm' && u2 == 'u') return CurrentFontSize() * 10 * n / 18;  // math units
  return std::nullopt;
}

std::optional<int> ReadTexDimension(bool glue) {
  const bool negative = ReadSigns();
  std::string number;
  char c = getTexChar();
  while ((c >= '0' && c <= '9') || c == '.' || c == ',') {
    if (number.size() < 19) number += (c == ',') ? '.' : c;
    c = getTexChar();
  }
  ungetTexChar(c);
  std::optional<double> twips;
  if (number.empty() || number == ".") {
    twips = ReadLengthCommand();  // a register alone: \kern\fboxsep
    if (!twips) return std::nullopt;
  } else {
    const double value = strtod(number.c_str(), nullptr);
    skipSpaces();
    ReadKeyword("true");
    if (std::optional<double> length = ReadLengthCommand()) {
      twips = value * *length;
    } else {
      char u1 = static_cast<char>(tolower(static_cast<unsigned char>(getTexChar())));
      char u2 = static_cast<char>(tolower(static_cast<unsigned char>(getTexChar())));
      twips = UnitTwips(u1, u2, value);
      if (twips) {
        SkipOneBlank();  // one blank after a unit belongs to it
      } else {
        ungetTexChar(u2);
        ungetTexChar(u1);
        twips = value * 20;  // TeX wants a unit here; points are its guess
      }
    }
  }
  if (glue) {
    skipSpaces();
    if (ReadKeyword("plus")) ReadGlueComponent();
    skipSpaces();
    if (ReadKeyword("minus")) ReadGlueComponent();
  }
  return TruncateToTwips(negative ? -*twips : *twips);
}

std::optional<long> ReadTexNumber() {
  const bool negative = ReadSigns();
  char c = getTexChar();
  long value = 0;
  if (c >= '0' && c <= '9') {
    while (c >= '0' && c <= '9') {
      if (value < 100000000) value = value * 10 + (c - '0');
      c = getTexChar();
    }
    ungetTexChar(c);
    SkipOneBlank();
  } else if (c == '`') {
    c = getRawTexChar();
    if (c == '\\') c = getRawTexChar();
    value = static_cast<unsigned char>(c);
    skipSpaces();
  } else if (c == '\\') {
    ungetTexChar(c);
    std::string name = getSimpleCommand().value_or("\\").substr(1);
    skipSpaces();
    if (name == "value") return (negative ? -1 : 1) * static_cast<long>(getCounter(getBraceParam()));
    if (name.rfind("c@", 0) == 0) return (negative ? -1 : 1) * static_cast<long>(getCounter(name.substr(2)));
    return std::nullopt;  // a register whose value is not known here
  } else {
    ungetTexChar(c);
    return std::nullopt;
  }
  return negative ? -value : value;
}

void CmdIgnoreParameter(int code) {
  int optional = code / 10;
  int required = code % 10;
  diagnostics(4, "CmdIgnoreParameter [%d] {%d}", optional, required);
  int found = 0;
  while (found < required) {
    char c = getNonBlank();
    if (c == '[') {
      parseBracket();
      --optional;
    } else if (c == '{') {
      parseBrace();
      ++found;
    } else {
      diagnostics(1, "Ignored command missing {} expected %d - found %d", required, found);
      ungetTexChar(c);
      return;
    }
  }
  if (optional > 0) {
    char c = getNonSpace();
    if (c == '[')
      parseBracket();
    else
      ungetTexChar(c);
  }
}

// --- the label of a heading ----------------------------------------------

namespace {

// Environments whose text is passed over whole: a heading or a label in
// them is code, a float's or a formula's.
constexpr const char* kPassedOver[] = {"verbatim", "figure",     "equation", "eqnarray", "table",
                                       "description", "lstlisting", "Verbatim", "comment"};
constexpr const char* kHeadings[] = {"part",          "chapter",   "section",  "subsection",
                                     "subsubsection", "paragraph", "subparagraph"};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Looks for the label in the text ahead of one source, carrying on from
// where the text of the source above ended.
class LabelSearch {
 public:
  enum Result { kFound, kStopped, kRunOut };

  Result In(std::string_view text) {
    text_ = text;
    for (at_ = 0; at_ < text_.size();) {
      const char c = text_[at_++];
      if (c == '%') {
        SkipThrough('\n');
      } else if (IsShortVerb(c)) {
        SkipThrough(c);
      } else if (c == '{') {
        ++braces_;
      } else if (c == '}') {
        if (braces_ > 0) --braces_;
      } else if (c == '\\') {
        if (Result r = Command(); r != kRunOut) return r;
      }
    }
    return kRunOut;
  }

  const std::string& label() const { return label_; }

 private:
  char Next() { return at_ < text_.size() ? text_[at_++] : '\0'; }
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

  void SkipThrough(char end) {
    const size_t found = text_.find(end, at_);
    at_ = found == std::string_view::npos ? text_.size() : found + 1;
  }

  // "{name}" at the reading place, which is passed; empty when none.
  std::string_view EnvironmentName() {
    if (Peek() != '{') return std::string_view();
    const size_t close = text_.find('}', at_);
    if (close == std::string_view::npos) return std::string_view();
    std::string_view name = text_.substr(at_ + 1, close - at_ - 1);
    at_ = close + 1;
    return name;
  }

  // A braced argument as getBraceParam reads it (blanks and one line end
  // before it); nothing when no closed group stands there.
  std::optional<std::string> Argument() {
    while (Peek() == ' ') ++at_;
    if (Peek() == '\n') ++at_;
    while (Peek() == ' ') ++at_;
    if (Next() != '{') return std::nullopt;
    std::string result;
    int depth = 1;
    char previous = ' ';
    for (char c = Next(); c != '\0'; c = Next()) {
      if (c == '}' && previous != '\\' && --depth == 0) return result;
      if (c == '{' && previous != '\\') ++depth;
      result += c;
      previous = c == '\\' && previous == '\\' ? ' ' : c;
    }
    return std::nullopt;
  }

  // After a backslash: a command that ends the search, or one whose text
  // is passed over.
  Result Command() {
    std::string name;
    while (IsLetter(Peek())) name += Next();
    if (name.empty()) {
      Next();  // "\\", "\%", "\{": one character
      return kRunOut;
    }
    for (const char* heading : kHeadings)
      if (name == heading) return kStopped;
    if (name == "label") {
      // A label inside an environment (a theorem, an item list) is that
      // environment's, not the heading's.
      std::optional<std::string> text = Argument();
      if (!text || text->empty() || open_environments_ > 0) return kRunOut;
      label_ = strdup_nobadchars(*text);
      return kFound;
    }
    if (name == "input" || name == "include") {
      if (braces_ > 0) return kRunOut;  // an argument's: the command reads it
      // The search does not follow the reader into a file.
      std::optional<std::string> file = Argument();
      if (file && (file->empty() || file->find("german.sty") != std::string::npos ||
                   file->find("french.sty") != std::string::npos))
        return kRunOut;
      return kStopped;
    }
    if (name == "verb" || name == "url") {
      char delimiter = Next();
      if (name == "verb" && delimiter == '*') delimiter = Next();
      if (delimiter == '\0') return kRunOut;
      SkipThrough(name == "url" && delimiter == '{' ? '}' : delimiter);
      return kRunOut;
    }
    if (name == "begin") {
      std::string_view environment = EnvironmentName();
      for (const char* passed : kPassedOver) {
        if (environment != passed) continue;
        const std::string end = "\\end{" + std::string(environment) + "}";
        const size_t found = text_.find(end, at_);
        at_ = found == std::string_view::npos ? text_.size() : found + end.size();
        return kRunOut;
      }
      if (!environment.empty()) ++open_environments_;
    } else if (name == "end") {
      if (!EnvironmentName().empty() && open_environments_ > 0) --open_environments_;
    }
    return kRunOut;
  }

  std::string_view text_;
  size_t at_ = 0;
  int braces_ = 0;  // groups begun in the text: an \input in one is an argument's
  int open_environments_ = 0;
  std::string label_;
};

}  // namespace

std::optional<std::string> HeadingLabelAhead() {
  LabelSearch search;
  const ParserState& s = S();
  for (auto source = s.g_parser_stack.rend() - static_cast<long>(s.depth); source != s.g_parser_stack.rend();
       ++source) {
    const std::string pushed(source->pushback.rbegin(), source->pushback.rend());
    LabelSearch::Result result = search.In(pushed);
    if (result == LabelSearch::kRunOut && source->pos < source->text.size())
      result = search.In(std::string_view(source->text).substr(source->pos));
    if (result == LabelSearch::kFound) return search.label();
    // a file's end ends the search; the text of a macro or a branch goes
    // on in the source below it
    if (result == LabelSearch::kStopped || source->whole_file) return std::nullopt;
  }
  return std::nullopt;
}

void SkipSourceText(size_t n) {
  ParserState& s = S();
  InputStackType* top = Top();
  if (!top || n == 0) return;
  s.g_parser_pinned_line = 0;
  s.g_parser_backslashes = 0;
  const size_t end = std::min(top->pos + n, top->text.size());
  // the line ends among them count as getRawTexChar counts them
  const char* text = top->text.data();
  while (const void* line_end = memchr(text + top->pos, '\n', end - top->pos)) {
    top->pos = static_cast<size_t>(static_cast<const char*>(line_end) - text) + 1;
    if ((++top->line & 63) == 0 && top->is_file) ShowProgress(DocumentFractionRead());
  }
  top->pos = end;
}

void SkipCountedSourceText(size_t n, int line_ends) {
  ParserState& s = S();
  InputStackType* top = s.top;
  // no line among them shows progress: the line moves at once
  if (top && n > 0 && (top->line & 63) + line_ends < 64 && n <= top->text.size() - top->pos) {
    s.g_parser_pinned_line = 0;
    s.g_parser_backslashes = 0;
    top->pos += n;
    top->line += line_ends;
    return;
  }
  SkipSourceText(n);
}

std::string_view PeekSourceText() { return PeekTop(S()); }

std::string_view PeekSourceTextFrom(char c) {
  const InputStackType* top = S().top;
  if (!top || !top->pushback.empty() || top->pos == 0 || top->text[top->pos - 1] != c)
    return std::string_view();
  return std::string_view(top->text.data() + top->pos - 1, top->text.size() - top->pos + 1);
}

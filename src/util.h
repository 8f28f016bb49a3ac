// Diagnostics and string helpers shared by every module; the RTF writer's
// functions come with them (writer.h).
#pragma once
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "converter.h"
#include "lorvane.h"
#include "writer.h"

// A fatal error on its way to the driver's one handler, which writes the
// message (at every verbosity), closes the RTF and ends with `status`.
struct FatalError {
  int status = 1;
  std::string message;
  std::string file;  // where the source was being read when the run stopped
  int line = 0;
};

// `format` filled in from `args`, whole however long.
std::string FormatV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Ends the conversion: throws FatalError with the formatted message and the
// place in the source being read.
[[noreturn]] void Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the message of `error` to the message sink, or to the message
// stream as "Error! line=N text".
void ReportFatal(const FatalError& error);

// Ends the last line on the message stream when a message left it open:
// each message begins its own line, and the stream ends with a line end.
// Writes the lines kept so far.
void EndMessageLine();

// Where messages go (standard error by default; tests point it elsewhere),
// with the lines kept so far written to it.
FILE* MessageStream();
// Makes `stream` the message stream (null: standard error), after writing
// the lines kept so far to the one before.
void SetMessageStream(FILE* stream);
// Hands every message to `receiver` instead of writing it to the stream.
void SetMessageSink(lorvane::MessageSink receiver);
// How many warnings (level 1) this conversion gave, whether shown or not.
int WarningCount();
// The text of the fatal error that ended this conversion; empty when none.
const std::string& FatalErrorText();

// Reports a message at `level` when the verbosity shows it (a warning is
// counted also when not); level 0 is Fatal. Lines at the trace levels are
// kept and written in large pieces.
void ReportMessage(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Reports a message at `level` when the verbosity shows it; level 0 is Fatal.
// A trace's level is tested inline, before any argument is formatted: traces
// are asked for on every character read.
#if defined(__clang__)
void diagnostics(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
#else
__attribute__((always_inline, format(printf, 2, 3))) inline void diagnostics(int level,
                                                                             const char* format,
                                                                             ...) {
  if (level > 1 && level > Flags().verbosity_level) return;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"  // checked at the call of diagnostics
  ReportMessage(level, format, __builtin_va_arg_pack());
#pragma GCC diagnostic pop
}
#endif

// Writes the message lines kept so far to the message stream.
void FlushMessages();
// Whether a trace at `level` (1 and up) would be shown: the per-character
// traces ask first, so that an unshown one costs no call.
inline bool TraceShown(int level) { return level <= Flags().verbosity_level; }

// At most `most` characters of `text`, as a piece of Trace (%.Ns).
struct TraceText {
  const char* text;
  size_t most;
};

// The whole of `text`, up to a NUL in it, as a piece of Trace (%s of its
// c_str()).
inline TraceText TraceString(const std::string& text) { return {text.c_str(), text.size()}; }

// Starts a trace at `level` (2 and up, shown): returns where its text goes,
// with room for `room` bytes and 16 more (PutNumber may write a block).
char* BeginTraceText(int level, size_t room);
// Ends the trace begun by BeginTraceText: its text ends at `end`, and its
// C string at `nul` when a NUL character stands in it (null: none).
void EndTraceText(const char* end, const char* nul);

// Where Trace writes the text, and the first NUL character in it.
struct TraceCursor {
  char* at;
  const char* nul = nullptr;
};

// The pieces of Trace: how many bytes each may take, and each written at
// the cursor.
namespace trace_piece {
// A literal takes its length.
template <size_t N>
constexpr size_t Room(const char (&)[N]) {
  return N - 1;
}
// A character takes one byte.
constexpr size_t Room(char) { return 1; }
// A number takes at most a sign and ten digits.
constexpr size_t Room(int) { return 11; }
// A TraceText takes at most its `most`.
constexpr size_t Room(TraceText piece) { return piece.most; }
// Writes a literal as it stands.
template <size_t N>
inline void Put(TraceCursor& cursor, const char (&text)[N]) {
  __builtin_memcpy(cursor.at, text, N - 1);
  cursor.at += N - 1;
}
// Writes a character, noting the first NUL.
inline void Put(TraceCursor& cursor, char c) {
  if (c == '\0' && !cursor.nul) cursor.nul = cursor.at;
  *cursor.at++ = c;
}
// Writes `value` in decimal at `at`, where 16 bytes may be written;
// returns its length.
size_t PutNumber(char* at, int value);
// Writes a number in decimal, one of one digit without a call.
inline void Put(TraceCursor& cursor, int value) {
  if (value >= 0 && value < 10)
    *cursor.at++ = static_cast<char>('0' + value);
  else
    cursor.at += PutNumber(cursor.at, value);
}
// Writes at most piece.most characters of piece.text, up to its end.
void Put(TraceCursor& cursor, TraceText piece);
}  // namespace trace_piece

// Reports a trace at `level` (2 and up) made of literal text, characters
// (as %c), numbers (as %d) and TraceText (as %.Ns), as diagnostics would
// report the format of the same pieces: for the traces of every character
// read, which then read no format.
template <typename... Pieces>
inline void Trace(int level, const Pieces&... pieces) {
  if (!TraceShown(level)) return;
  TraceCursor cursor{BeginTraceText(level, (trace_piece::Room(pieces) + ... + 0))};
  (trace_piece::Put(cursor, pieces), ...);
  EndTraceText(cursor.at, cursor.nul);
}

// The trace of the character getTexChar read, as Trace(6, "after
// getTexChar=<", c, "> backslashes=", backslashes, " line=", line) reports
// it, in one call: the caller asks TraceShown(6) first, and gives `file`
// and `line` as CurrentTracePlace() (parser.h) does, having them at hand.
void TraceCharRead(char c, int backslashes, unsigned long file, int line);

// `text` without the blanks, tabs and line ends at either end.
std::string TrimBlanks(const std::string& text);
// `text` trimmed, without the one pair of braces around all of it that is
// keyval's quoting.
std::string Unbrace(const std::string& text);
// The parts of `text` between the `separators` that stand outside braces.
std::vector<std::string> SplitOutsideBraces(const std::string& text, const char* separators);

// `a` followed by `b`.
std::string strdup_together(const std::string& a, const std::string& b);
// `text` without any blank or line end.
std::string strdup_noblanks(const std::string& text);
// `text` without blanks and line ends, every other character that is not an
// ASCII letter or digit made '_': a name safe for a bookmark.
std::string strdup_nobadchars(const std::string& text);

// The label named by \label{...} inside `text`, made safe for a bookmark.
std::optional<std::string> ExtractLabelTag(const std::string& text);

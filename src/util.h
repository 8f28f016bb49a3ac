// RTF output, diagnostics and string helpers shared by every module.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>

#include "converter.h"
#include "lorvane.h"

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

// The RTF output stream; standard output until a file is opened, standard
// error while the preamble is converted, null after CloseRtf.
FILE* RtfStream();
void SetRtfStream(FILE* stream);

// Where messages go (standard error by default; tests point it elsewhere).
FILE* MessageStream();
void SetMessageStream(FILE* stream);
// Hands every message to `receiver` instead of writing it to the stream.
void SetMessageSink(lorvane::MessageSink receiver);

// Formatted RTF text: braces push/pop the font state, control words are shown
// to the font monitor, bytes >= 0x80 are translated for the input code page.
void fprintRTF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same for a text that is already RTF (no formatting step).
void writeRTF(const std::string& text);

// One character of document text, escaped for RTF, untranslated.
void putRtfChar(char c);
// One character of source text copied as it stands (verbatim, \verb, alltt):
// escaped like putRtfChar, and a byte of 0x80 and above written for the
// input code page, since the RTF reads 8-bit bytes as Windows 1252.
void putRtfSourceChar(char c);

// Writes bytes to fRtf (or the innermost capture) with no tracking at all.
// Text captured earlier was tracked when it was written, so it goes back out
// through this door.
void WriteRtfRaw(const char* text, size_t length);

// How many bytes other than blanks and line feeds have been written so far:
// equal counts mean nothing visible came in between.
unsigned long long RtfInkCount();

// RTF groups opened and not yet closed through fprintRTF/writeRTF.
int RtfGroupDepth();
void ResetRtfGroupDepth();

// Output capture: while active, everything written to the RTF goes into a
// buffer instead of fRtf. Captures nest; Pop returns what was captured.
void PushOutputCapture();
std::string PopOutputCapture();
bool OutputCaptureActive();

// Holding back: from HoldBackRtf on, what would reach fRtf is kept in a
// temporary file, until ReleaseHeldBackRtf writes `first` and then all that
// was held back. The header can so hold a table that the body fills in.
// HoldBackRtf returns false (and holds nothing) when no temporary file can
// be made; ReleaseHeldBackRtf returns false when the held-back text could
// not be kept whole (a full disk), true otherwise, also when none was held.
bool HoldBackRtf();
bool ReleaseHeldBackRtf(const std::string& first);

// Reports a message at `level` when the verbosity shows it; level 0 is Fatal.
void diagnostics(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Whether a trace at `level` (1 and up) would be shown: the per-character
// traces ask first, so that an unshown one costs no call.
inline bool TraceShown(int level) { return level <= Flags().verbosity_level; }

// `text` without the blanks, tabs and line ends at either end.
std::string TrimBlanks(const std::string& text);

std::string strdup_together(const std::string& a, const std::string& b);
std::string strdup_noblanks(const std::string& text);
std::string strdup_nobadchars(const std::string& text);

// The label named by \label{...} inside `text`, made safe for a bookmark.
std::optional<std::string> ExtractLabelTag(const std::string& text);

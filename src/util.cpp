#include "util.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "bounds.h"
#include "convert.h"
#include "converter.h"
#include "driver.h"
#include "encode.h"
#include "fonts.h"
#include "lorvane.h"
#include "parser.h"
#include "stack.h"
#include "unicode.h"

namespace {}  // namespace

// This module's part of a converter: what one conversion changes here.
struct UtilState {
  FILE* fRtf = stdout;  // see RtfStream()
  FILE* g_message_stream = nullptr;
  unsigned long long g_ink = 0;
  std::vector<std::string> g_captures;
  int g_group_depth = 0;
  // The last byte written was a backslash that starts an escape or a control
  // word; it may end one call and the escaped brace begin the next.
  bool g_after_backslash = false;
  // The RTF written while the output is held back (see HoldBackRtf).
  FILE* g_held_back = nullptr;
  // The bytes of a UTF-8 character arrive one at a time; the decoder holds
  // those of the character begun.
  Utf8Decoder utf8;
  // The library caller's receiver of messages; none: the message stream.
  lorvane::MessageSink sink;

  ~UtilState() {
    if (g_held_back) fclose(g_held_back);
  }
};

UtilState* NewState(UtilState*) { return new UtilState(); }
void DeleteState(UtilState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
UtilState& S() { return *ActiveConverter().util; }

}  // namespace

FILE* RtfStream() { return S().fRtf; }
void SetRtfStream(FILE* stream) { S().fRtf = stream; }

// A long formatted text is written whole rather than cut.
std::string FormatV(const char* format, va_list args) {
  char small[1024];
  va_list copy;
  va_copy(copy, args);
  int n = vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  vsnprintf(&big[0], big.size(), format, args);
  big.resize(static_cast<size_t>(n));
  return big;
}

namespace {

// Writes bytes with no tracking and no check for a pending character.
void Emit(const char* text, size_t length) {
  UtilState& s = S();
  // Captured text counts as well: it takes memory until it is written.
  CountOutputBytes(length);
  unsigned long long ink = 0;
  for (size_t i = 0; i < length; ++i)
    if (text[i] != ' ' && text[i] != '\n') ++ink;
  s.g_ink += ink;
  if (!s.g_captures.empty()) {
    s.g_captures.back().append(text, length);
    return;
  }
  FILE* out = s.fRtf;
  if (out == stderr) {
    out = MessageStream();
  } else if (out) {
    WatchOutput(text, length);
    if (s.g_held_back) {
      fwrite(text, 1, length, s.g_held_back);
      return;
    }
  }
  if (out) fwrite(text, 1, length, out);
}

void EmitCharacter(char32_t c) {
  const std::string rtf = RtfForCharacter(c);
  Emit(rtf.data(), rtf.size());
}

// A character begun and not finished when other text comes is one U+FFFD.
void FlushPendingCharacter() {
  char32_t c;
  if (S().utf8.Finish(&c)) EmitCharacter(c);
}

// One byte of 0x80 and above: part of a UTF-8 character, or a byte of the
// selected code page.
void WriteHighByte(char byte) {
  if (!ReadingUtf8()) {
    WriteEightBitChar(byte);
    return;
  }
  char32_t out[2];
  const int n = S().utf8.Feed(static_cast<unsigned char>(byte), out);
  for (int k = 0; k < n; ++k) EmitCharacter(out[k]);
}

void WriteTracked(const char* text, size_t length) {
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool escaped = S().g_after_backslash;
    S().g_after_backslash = false;
    if (c < 0x80 && c != '{' && c != '}' && c != '\\') continue;
    if (c < 0x80 && escaped) continue;  // \{ \} \\ are characters, not groups
    if (i > start) WriteRtfRaw(text + start, i - start);
    start = i + 1;
    // A closing brace with no group open would end the document before its
    // text and unbalance the file: it is never written.
    if (c == '}' && S().g_group_depth <= 0) continue;
    if (c >= 0x80) {
      WriteHighByte(static_cast<char>(c));
      continue;
    }
    WriteRtfRaw(text + i, 1);
    if (c == '{') {
      ++S().g_group_depth;
      PushFontSettings();
    } else if (c == '}') {
      --S().g_group_depth;
      PopFontSettings();
    } else {
      S().g_after_backslash = true;
      MonitorFontChanges(text + i);
    }
  }
  if (length > start) WriteRtfRaw(text + start, length - start);
}

}  // namespace

FILE* MessageStream() { return S().g_message_stream ? S().g_message_stream : stderr; }
void SetMessageStream(FILE* stream) { S().g_message_stream = stream; }

void WriteRtfRaw(const char* text, size_t length) {
  if (S().utf8.Pending()) FlushPendingCharacter();
  Emit(text, length);
}

bool HoldBackRtf() {
  if (!S().g_held_back) S().g_held_back = tmpfile();
  return S().g_held_back != nullptr;
}

bool ReleaseHeldBackRtf(const std::string& first) {
  FILE* held = S().g_held_back;
  if (!held) return true;
  S().g_held_back = nullptr;
  WriteRtfRaw(first.data(), first.size());
  bool complete = fflush(held) == 0 && !ferror(held);
  rewind(held);
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, held)) > 0)
    if (S().fRtf && S().fRtf != stderr) fwrite(buffer, 1, n, S().fRtf);
  complete = complete && !ferror(held);
  fclose(held);
  return complete;
}

void PushOutputCapture() { S().g_captures.emplace_back(); }

std::string PopOutputCapture() {
  if (S().g_captures.empty()) return std::string();
  std::string text = std::move(S().g_captures.back());
  S().g_captures.pop_back();
  return text;
}

bool OutputCaptureActive() { return !S().g_captures.empty(); }

void fprintRTF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  WriteTracked(text.data(), text.size());
}

void writeRTF(const std::string& text) { WriteTracked(text.data(), text.size()); }

void putRtfChar(char c) {
  switch (c) {
    case '\\': WriteRtfRaw("\\\\", 2); break;
    case '{': WriteRtfRaw("\\{", 2); break;
    case '}': WriteRtfRaw("\\}", 2); break;
    case '\n': WriteRtfRaw("\n\\par ", 6); break;
    default: WriteRtfRaw(&c, 1); break;
  }
}

void putRtfSourceChar(char c) {
  if (static_cast<unsigned char>(c) >= 0x80)
    WriteHighByte(c);
  else
    putRtfChar(c);
}

void SetMessageSink(lorvane::MessageSink receiver) { S().sink = std::move(receiver); }

namespace {

[[noreturn]] void ThrowFatal(std::string message) {
  throw FatalError{1, std::move(message), CurrentFileName(), CurrentLineNumber()};
}

}  // namespace

void Fatal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = FormatV(format, args);
  va_end(args);
  ThrowFatal(std::move(message));
}

void ReportFatal(const FatalError& error) {
  if (S().sink) {
    S().sink({0, error.file, error.line, error.message});
    return;
  }
  FILE* err = MessageStream();
  fprintf(err, "\nError! line=%d ", error.line);
  fputs(error.message.c_str(), err);
  fputc('\n', err);
  fflush(err);
}

void diagnostics(int level, const char* format, ...) {
  if (level == 0) {
    va_list args;
    va_start(args, format);
    std::string message = FormatV(format, args);
    va_end(args);
    ThrowFatal(std::move(message));
  }
  // Traces are asked for on every character read; unshown ones cost nothing.
  if (level > Flags().verbosity_level) return;
  FILE* err = MessageStream();
  va_list args;
  va_start(args, format);
  std::string message = FormatV(format, args);
  va_end(args);
  if (level == 1 && Flags().rtf_warnings && (S().fRtf || OutputCaptureActive())) {
    fprintRTF("{\\plain\\cf2 [lorvane:");
    for (char c : message) putRtfChar(c);
    fprintRTF("]}");
  }
  if (S().sink) {
    S().sink({level, CurrentFileName(), CurrentLineNumber(), message});
    return;
  }

  switch (level) {
    case 1: fprintf(err, "\nWarning line=%d ", CurrentLineNumber()); break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
      fprintf(err, "\n%s %4d rec=%d ", CurrentFileName().c_str(), CurrentLineNumber(),
              RecursionLevel());
      for (int i = 0; i < BraceLevel(); ++i) fputc('{', err);
      for (int i = BraceLevel(); i < 8; ++i) fputc(' ', err);
      for (int i = 0; i < RecursionLevel(); ++i) fputs("  ", err);
      break;
    }
    default: fprintf(err, "\nline=%d ", CurrentLineNumber()); break;
  }
  fputs(message.c_str(), err);
}

std::string TrimBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\n\r");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\n\r") - first + 1);
}

std::string strdup_together(const std::string& a, const std::string& b) { return a + b; }

std::string strdup_noblanks(const std::string& text) {
  std::string result;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
  for (; i < text.size(); ++i)
    if (text[i] != ' ' && text[i] != '\n') result += text[i];
  return result;
}

std::string strdup_nobadchars(const std::string& text) {
  std::string result = strdup_noblanks(text);
  for (char& c : result) {
    unsigned char u = static_cast<unsigned char>(c);
    bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
    if (!ok) c = '_';
  }
  return result;
}

std::optional<std::string> ExtractLabelTag(const std::string& text) {
  size_t at = text.find("\\label{");
  if (at == std::string::npos) at = text.find("\\label ");
  if (at == std::string::npos) return std::nullopt;
  PushString(text.substr(at + 6));
  std::string label = getBraceParam();
  PopSource();
  std::string tag = strdup_nobadchars(label);
  diagnostics(4, "LabelTag = <%s>", tag.c_str());
  return tag;
}

unsigned long long RtfInkCount() { return S().g_ink; }

int RtfGroupDepth() { return S().g_group_depth; }
void ResetRtfGroupDepth() { S().g_group_depth = 0; }

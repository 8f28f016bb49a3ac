#include "writer.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "bounds.h"
#include "converter.h"
#include "encode.h"
#include "fonts.h"
#include "format.h"
#include "unicode.h"
#include "util.h"

// This module's part of a converter: what one conversion changes here.
struct WriterState {
  FILE* stream = stdout;  // see RtfStream()
  // Written for the stream (or the held-back file) and not yet handed to it.
  char pending[1 << 16];
  size_t pending_size = 0;
  // Bytes written and not yet counted against the output bound, and how
  // many it allowed when they were last counted.
  uint64_t uncounted = 0;
  uint64_t allowed = 0;
  bool discarding = false;  // see DiscardRtfOutput
  unsigned long long ink = 0;
  std::vector<std::string> captures;
  int group_depth = 0;
  // The last byte written was a backslash that starts an escape or a control
  // word; it may end one call and the escaped brace begin the next.
  bool after_backslash = false;
  // The RTF written while the output is held back (see HoldBackRtf).
  FILE* held_back = nullptr;
  // The bytes of a UTF-8 character arrive one at a time; the decoder holds
  // those of the character begun.
  Utf8Decoder utf8;

  ~WriterState() {
    if (held_back) fclose(held_back);
  }
};

WriterState* NewState(WriterState*) { return new WriterState(); }
void DeleteState(WriterState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
WriterState& S() { return *ActiveConverter().writer; }

// The bytes that tracked text must look at: braces, the backslash, and the
// bytes of 0x80 and above; every other byte is written as it stands.
constexpr struct SpecialBytes {
  bool is[256] = {};
  constexpr SpecialBytes() {
    is[static_cast<unsigned char>('{')] = true;
    is[static_cast<unsigned char>('}')] = true;
    is[static_cast<unsigned char>('\\')] = true;
    for (int c = 0x80; c < 256; ++c) is[c] = true;
  }
} kSpecial;

void FlushPending(WriterState& s) {
  if (s.pending_size == 0) return;
  FILE* out = s.held_back ? s.held_back : s.stream;
  if (out) fwrite(s.pending, 1, s.pending_size, out);
  s.pending_size = 0;
}

// Counts bytes against the output bound, in one call for many writes.
void CountBytes(WriterState& s, size_t length) {
  s.uncounted += length;
  if (s.uncounted <= s.allowed) return;
  const uint64_t n = s.uncounted;
  s.uncounted = 0;
  CountOutputBytes(n);
  s.allowed = OutputBytesLeft();
}

// Writes bytes with no tracking and no check for a pending character.
inline void Emit(WriterState& s, const char* text, size_t length) {
  // Captured text counts as well: it takes memory until it is written.
  CountBytes(s, length);
  for (size_t i = 0; i < length; ++i)
    if (text[i] != ' ' && text[i] != '\n') {
      ++s.ink;
      break;
    }
  if (!s.captures.empty()) {
    s.captures.back().append(text, length);
    return;
  }
  if (s.discarding || !s.stream) return;
  WatchOutput(text, length);
  if (s.pending_size + length > sizeof s.pending) {
    FlushPending(s);
    if (length > sizeof s.pending) {
      fwrite(text, 1, length, s.held_back ? s.held_back : s.stream);
      return;
    }
  }
  if (length == 1)
    s.pending[s.pending_size] = *text;
  else
    memcpy(s.pending + s.pending_size, text, length);
  s.pending_size += length;
}

void EmitCharacter(char32_t c) {
  const std::string rtf = RtfForCharacter(c);
  Emit(S(), rtf.data(), rtf.size());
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

// `text` must be followed by a NUL: the font monitor reads a control word
// to its end.
void WriteTracked(const char* text, size_t length) {
  WriterState& s = S();
  size_t start = 0;
  size_t i = 0;
  if (s.after_backslash && length > 0) {
    s.after_backslash = false;
    // \{ \} \\ are characters, not groups
    if (static_cast<unsigned char>(text[0]) < 0x80) i = 1;
  }
  // The text is written in as few pieces as it can be: a piece ends before
  // a byte that is not written as it stands, and after a brace, whose font
  // state may end the conversion.
  for (; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!kSpecial.is[c]) continue;
    // A closing brace with no group open would end the document before its
    // text and unbalance the file: it is never written.
    if (c >= 0x80 || (c == '}' && s.group_depth <= 0)) {
      if (i > start) WriteRtfRaw(text + start, i - start);
      start = i + 1;
      if (c >= 0x80) WriteHighByte(static_cast<char>(c));
      continue;
    }
    if (c == '{' || c == '}') {
      WriteRtfRaw(text + start, i + 1 - start);
      start = i + 1;
      if (c == '{') {
        ++s.group_depth;
        PushFontSettings();
      } else {
        --s.group_depth;
        PopFontSettings();
      }
    } else {
      // The font monitor acts on \\b, \\i, \\scaps, \\f, \\fs and \\plain only.
      const char next = text[i + 1];
      if (next == 'b' || next == 'i' || next == 's' || next == 'f' || next == 'p' ||
          TraceShown(6))
        MonitorFontChanges(text + i);
      // The byte after a backslash is the escaped character or the control
      // word's first letter, written as it stands.
      if (i + 1 == length)
        s.after_backslash = true;
      else if (static_cast<unsigned char>(text[i + 1]) < 0x80)
        ++i;
    }
  }
  if (length > start) WriteRtfRaw(text + start, length - start);
}

}  // namespace

FILE* RtfStream() {
  FlushPending(S());
  return S().stream;
}

void SetRtfStream(FILE* stream) {
  FlushPending(S());
  S().stream = stream;
}

void DiscardRtfOutput(bool discard) { S().discarding = discard; }

void WriteRtfRaw(const char* text, size_t length) {
  WriterState& s = S();
  if (s.utf8.Pending()) FlushPendingCharacter();
  Emit(s, text, length);
}

void WriteRtfChar(char c) {
  WriterState& s = S();
  if (kSpecial.is[static_cast<unsigned char>(c)] || s.utf8.Pending()) {
    const char text[2] = {c, '\0'};
    WriteTracked(text, 1);
    return;
  }
  s.after_backslash = false;
  Emit(s, &c, 1);
}

bool HoldBackRtf() {
  WriterState& s = S();
  if (s.held_back) return true;
  FlushPending(s);
  s.held_back = tmpfile();
  return s.held_back != nullptr;
}

bool ReleaseHeldBackRtf(const std::string& first) {
  WriterState& s = S();
  FILE* held = s.held_back;
  if (!held) return true;
  FlushPending(s);
  s.held_back = nullptr;
  WriteRtfRaw(first.data(), first.size());
  FlushPending(s);
  bool complete = fflush(held) == 0 && !ferror(held);
  rewind(held);
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, held)) > 0)
    if (s.stream) fwrite(buffer, 1, n, s.stream);
  complete = complete && !ferror(held);
  fclose(held);
  return complete;
}

void PushOutputCapture() { S().captures.emplace_back(); }

std::string PopOutputCapture() {
  WriterState& s = S();
  if (s.captures.empty()) return std::string();
  std::string text = std::move(s.captures.back());
  s.captures.pop_back();
  return text;
}

bool OutputCaptureActive() { return !S().captures.empty(); }

void fprintRTF(const char* format, ...) {
  // A text with no conversion is its own output, and a lone %s or %c is
  // its argument: neither needs the formatting step.
  const char* percent = strchr(format, '%');
  if (!percent) {
    WriteTracked(format, strlen(format));
    return;
  }
  va_list args;
  va_start(args, format);
  if (percent == format && format[2] == '\0' && (format[1] == 's' || format[1] == 'c')) {
    if (format[1] == 's') {
      const char* text = va_arg(args, const char*);
      if (!text) text = "(null)";  // as the C library writes it
      WriteTracked(text, strlen(text));
    } else {
      const char text[2] = {static_cast<char>(va_arg(args, int)), '\0'};
      WriteTracked(text, 1);
    }
  } else {
    char text[1024];
    va_list copy;
    va_copy(copy, args);
    const size_t n = FormatPlain(format, copy, text, sizeof text);
    va_end(copy);
    if (n != kNotPlain) {
      WriteTracked(text, n);
    } else {
      const std::string formatted = FormatV(format, args);
      WriteTracked(formatted.data(), formatted.size());
    }
  }
  va_end(args);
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

unsigned long long RtfInkCount() { return S().ink; }

int RtfGroupDepth() { return S().group_depth; }
void ResetRtfGroupDepth() { S().group_depth = 0; }
void DiscardPendingCharacter() { S().utf8.Reset(); }

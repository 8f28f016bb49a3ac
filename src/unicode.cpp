/*
 * Converts text among UTF-8, code page 1252 and RTF escapes, and settles how a file's bytes are to
 * be read. The decoder is a small state machine fed one byte at a time; decoding and validation
 * both drive it, and each must check at the end for a sequence left unfinished. Characters that
 * code page 1252 lacks pass through as UTF-8 or become RTF Unicode escapes. File preparation tests
 * validity first and looks for an encoding line in the text only when that test fails.
 */
#include "unicode.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Code page 1252 bytes 0x80..0x9F; 0 where the byte is unassigned.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98
};

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// Runs only between sequences. A lead byte stores its payload bits and returns 0 with `out`
// untouched; any other byte yields one character at once.
int Utf8Decoder::Start(unsigned char byte, char32_t* out) {
  if (byte < 0x80) {
    *out = byte;
    return 1;
  }
  // C0, C1 and F5..F7 are taken as the leads they look like, so that their
  // whole overlong or out-of-range sequence is one bad character.
  if (byte >= 0xC0 && byte < 0xE0) {
    value_ = byte & 0x1F, need_ = 1, min_ = 0x80;
  } else if (byte >= 0xE0 && byte < 0xF0) {
    value_ = byte & 0x0F, need_ = 2, min_ = 0x800;
  } else if (byte >= 0xF0 && byte < 0xF8) {
    value_ = byte & 0x07, need_ = 3, min_ = 0x10000;
  } else {
    ++bad_;
    *out = kReplacementCharacter;  // a stray continuation byte, or F8..FF
    return 1;
  }
  return 0;
}

// With E2 82 41, E2 sets need_ to 2, 82 lowers it to 1, and 41 cuts the sequence short: U+FFFD and
// 'A' come out and the result is 2.
int Utf8Decoder::Feed(unsigned char byte, char32_t out[2]) {
  if (need_ == 0) return Start(byte, out);
  if (!IsContinuation(byte)) {
    // Cleared before Start, which leaves need_ alone for ASCII and stray bytes; otherwise the
    // decoder would still count as pending.
    need_ = 0;
    ++bad_;
    out[0] = kReplacementCharacter;
    return 1 + Start(byte, out + 1);
  }
  // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
  value_ = (value_ << 6) | (byte & 0x3F);
  if (--need_ > 0) return 0;
  // Judged only once the sequence is complete, so ED A0 80 (U+D800) gives one U+FFFD, not three.
  const bool bad = value_ < min_ || value_ > 0x10FFFF || (value_ >= 0xD800 && value_ < 0xE000);
  if (bad) ++bad_;
  out[0] = bad ? kReplacementCharacter : value_;
  return 1;
}

bool Utf8Decoder::Finish(char32_t* out) {
  if (need_ == 0) return false;
  need_ = 0;
  ++bad_;
  *out = kReplacementCharacter;
  return true;
}

std::u32string DecodeUtf8(const std::string& text) {
  std::u32string result;
  // Enough for the whole result: no character, U+FFFD included, comes from less than one byte.
  result.reserve(text.size());
  Utf8Decoder decoder;
  char32_t out[2];
  for (char c : text) {
    int n = decoder.Feed(static_cast<unsigned char>(c), out);
    result.append(out, static_cast<size_t>(n));
  }
  if (decoder.Finish(out)) result += out[0];
  return result;
}

bool IsValidUtf8(const std::string& text) {
  Utf8Decoder decoder;
  char32_t out[2];
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    // ASCII may be skipped only between characters; inside a sequence it is an error that the
    // decoder has to see.
    if (!decoder.Pending()) {
      // the common case, quickly: 64 ASCII bytes at a time (32 without
      // SSE2), then eight
      constexpr uint64_t kHigh = 0x8080808080808080u;
#if defined(__SSE2__)
      const auto load = [](const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
      // The mask gathers the top bit of each byte, so zero after the ORs means that all 64 bytes
      // are ASCII.
      while (end - at >= 64 &&
             _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(load(at), load(at + 16)),
                                            _mm_or_si128(load(at + 32), load(at + 48)))) == 0)
        at += 64;
#else
      uint64_t words[4];
      while (end - at >= 32 &&
             (memcpy(words, at, 32), ((words[0] | words[1] | words[2] | words[3]) & kHigh) == 0))
        at += 32;
#endif
      uint64_t word;
      while (end - at >= 8 && (memcpy(&word, at, 8), (word & kHigh) == 0)) at += 8;
      if (at == end) break;
      if (static_cast<unsigned char>(*at) < 0x80) {
        ++at;
        continue;
      }
    }
    decoder.Feed(static_cast<unsigned char>(*at++), out);
    if (decoder.BadSequences() > 0) return false;
  }
  // A sequence cut off by the end of the text never reaches BadSequences, so it is caught here.
  return !decoder.Pending();
}

std::string EncodeUtf8(char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = kReplacementCharacter;
  std::string bytes;
  if (c < 0x80) {
    bytes += static_cast<char>(c);
  } else if (c < 0x800) {
    bytes += static_cast<char>(0xC0 | (c >> 6));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    bytes += static_cast<char>(0xE0 | (c >> 12));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (c >> 18));
    bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  }
  return bytes;
}

// The code page 1252 byte of `c` (0x80..0xFF), or 0 when it has none.
static unsigned char Cp1252Byte(char32_t c) {
  if (c >= 0xA0 && c <= 0xFF) return static_cast<unsigned char>(c);
  // Also keeps U+0000 away from the table, where it would match the 0 of an unassigned byte.
  if (c < 0x100) return 0;
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == c) return static_cast<unsigned char>(0x80 + i);
  return 0;
}

char32_t Cp1252Character(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  char32_t c = kCp1252High[byte - 0x80];
  return c ? c : byte;
}

std::string Cp1252ToUtf8(const std::string& text) {
  std::string result;
  result.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80)
      result += c;
    else
      result += EncodeUtf8(Cp1252Character(byte));
  }
  return result;
}

std::string Utf8ToCp1252(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (char32_t c : DecodeUtf8(text)) {
    // Characters below 0xA0 go back as their own value, so U+0081, which Cp1252Character gives for
    // the unassigned byte 81, becomes 81 again.
    const unsigned char byte = c < 0xA0 ? static_cast<unsigned char>(c) : Cp1252Byte(c);
    // A zero byte means "no such character" unless the character is itself NUL.
    if (byte || c == 0)
      result += static_cast<char>(byte);
    else
      result += EncodeUtf8(c);
  }
  return result;
}

std::string RtfForCharacter(char32_t c) {
  char buffer[32];
  if (c < 0x80) {
    const char ch = static_cast<char>(c);
    if (ch == '\\' || ch == '{' || ch == '}') return std::string("\\") + ch;
    return std::string(1, ch);
  }
  if (c < 0xA0 || c == kByteOrderMark) return std::string();
  if (unsigned char byte = Cp1252Byte(c)) {
    snprintf(buffer, sizeof buffer, "\\'%02X", byte);
    return buffer;
  }
  if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = kReplacementCharacter;
  if (c < 0x10000) {
    snprintf(buffer, sizeof buffer, "\\u%d?", static_cast<int>(static_cast<int16_t>(c)));
    return buffer;
  }
  const char32_t offset = c - 0x10000;
  const int high = static_cast<int16_t>(0xD800 + (offset >> 10));
  const int low = static_cast<int16_t>(0xDC00 + (offset & 0x3FF));
  snprintf(buffer, sizeof buffer, "\\u%d?\\u%d?", high, low);
  return buffer;
}

namespace {

// The encoding that the preamble of `text` (all of it when it has none)
// selects with \usepackage[...]{inputenc} or isolatin1, which the conversion
// follows once it reads that line; kDetect for none. The body may only show
// such a line.
FileEncoding SelectedInText(const std::string& whole) {
  // Without the marker, find returns npos and substr keeps the whole text.
  const std::string text = whole.substr(0, whole.find("\\begin{document}"));
  if (text.find("isolatin1") != std::string::npos) return FileEncoding::kCodePage;
  for (size_t at = text.find("{inputenc}"); at != std::string::npos;
       at = text.find("{inputenc}", at + 1)) {
    size_t close = text.rfind(']', at);
    size_t open = text.rfind('[', at);
    if (close == std::string::npos || open == std::string::npos || open > close) continue;
    // Only blanks may stand between the bracket and {inputenc}; otherwise the option found belongs
    // to an earlier package.
    if (text.find_first_not_of(" \t\r\n", close + 1) != at) continue;
    const std::string option = text.substr(open + 1, close - open - 1);
    return option.find("utf8") == std::string::npos ? FileEncoding::kCodePage : FileEncoding::kUtf8;
  }
  return FileEncoding::kDetect;
}

}  // namespace

std::string PrepareFileText(std::string text, FileEncoding encoding) {
  if (encoding == FileEncoding::kDetect)
    encoding = IsValidUtf8(text) ? FileEncoding::kUtf8 : SelectedInText(text);
  // Returned byte for byte, even when it starts with EF BB BF.
  if (encoding == FileEncoding::kCodePage) return text;
  // Must come before the code page rewriting, which would turn the mark into three ordinary
  // characters.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  // Two returns, not a conditional: `text ? :` would copy the text.
  if (encoding == FileEncoding::kDetect) return Cp1252ToUtf8(text);
  return text;
}

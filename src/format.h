// printf-style formatting for the conversions the converter writes most,
// without the C library's formatting machinery.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What FormatPlain returns for a format it does not take.
constexpr size_t kNotPlain = static_cast<size_t>(-1);

// Formats `format` into `out` (NUL-terminated, at most `size` bytes) as
// vsnprintf would when every conversion is %%, %c, %s with an optional
// precision (%.20s), or %d, %i, %u with an optional width and l or ll.
// Returns the length, or kNotPlain for any other format or a text that does
// not fit, leaving `args` partly read: the caller formats from a copy.
size_t FormatPlain(const char* format, va_list args, char* out, size_t size);

// Writes `value` in decimal, right-aligned in `width` columns (up to 64),
// at `out` (room for 88 bytes); returns the length written, with no NUL.
size_t FormatNumber(long long value, int width, char* out);

// Text runs are copied this many bytes at a time (CopyInBlocks).
constexpr size_t kCopyBlock = 16;

// Copies `length` bytes from `from` to `to` a block at a time: both must
// have room for `length` rounded up to a whole block.
inline void CopyInBlocks(char* to, const char* from, size_t length) {
  for (size_t k = 0; k < length; k += kCopyBlock) __builtin_memcpy(to + k, from + k, kCopyBlock);
}

// Where a table of power-of-two slots (`mask` is their number less one)
// keyed by a format's address starts its search for `format`. Formats are
// string literals, so the address alone tells one from another.
inline size_t FormatSlot(const char* format, size_t mask) {
  const auto place = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(format));
  return static_cast<size_t>((place * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
}

// A format that FormatPlain takes, read once into its literal runs and its
// conversions: a text formatted many times alike (a trace) is then filled
// in without reading the format again.
class PreparedFormat {
 public:
  // Reads `format`, which is kept as a pointer and as text.
  explicit PreparedFormat(const char* format);
  // Whether FormatPlain takes the format: Fill works only then.
  bool Usable() const { return usable_; }
  // Whether this was read from `format`: the same place and the same text.
  bool Of(const char* format) const;
  // Writes the format filled in from `args` at `out`, as FormatPlain would,
  // up to the first NUL a %c puts in it; returns that length, or kNotPlain
  // when more than `size` bytes might be needed. Bytes after the text, up
  // to `size`, may be written too; no NUL ends it.
  size_t Fill(va_list args, char* out, size_t size) const;
  // The same, the text whole as FormatPlain writes it: a NUL from a %c is
  // one byte of it.
  size_t FillWhole(va_list args, char* out, size_t size) const;

 private:
  template <bool kWhole>
  size_t FillText(va_list args, char* out, size_t size) const;
  // The literal text before a conversion, at `offset` in literals_, then
  // the conversion: 'c', 's', 'd' or 'u' ('i' is read as 'd'), or none at
  // the end.
  struct Piece {
    uint32_t offset = 0;
    uint32_t length = 0;
    char conversion = '\0';
    int longs = 0;
    int width = 0;
    int precision = -1;
  };
  const char* source_;
  std::string text_;
  std::string literals_;  // padded, so that its runs are copied in blocks
  std::vector<Piece> pieces_;
  size_t fixed_room_ = 0;  // the most all but the %s texts can take
  bool usable_ = false;
};

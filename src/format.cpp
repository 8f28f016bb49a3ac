#include "format.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads a decimal number at `*f`, leaving `*f` after it.
int ReadNumber(const char** f) {
  int n = 0;
  while (**f >= '0' && **f <= '9' && n < 100000) n = n * 10 + (*(*f)++ - '0');
  return n;
}

// The widest number taken, in columns.
constexpr int kWidestNumber = 64;

// A conversion of a format: its width, precision (-1: none), count of l
// and letter.
struct Conversion {
  int width = 0;
  int precision = -1;
  int longs = 0;
  char letter = '\0';
};

// Reads the conversion after a '%' at `*f`, leaving `*f` at its letter;
// false for one FormatPlain does not take.
bool ReadConversion(const char** f, Conversion* conversion) {
  if (**f == '0') return false;  // zero padding
  conversion->width = ReadNumber(f);
  if (conversion->width > kWidestNumber) return false;
  if (**f == '.') {
    ++*f;
    conversion->precision = ReadNumber(f);
  }
  while (**f == 'l') ++conversion->longs, ++*f;
  const char letter = **f;
  conversion->letter = letter;
  const bool number = letter == 'd' || letter == 'i' || letter == 'u';
  if (conversion->longs > 2) return false;
  if ((conversion->longs && !number) || (conversion->width && !number) ||
      (conversion->precision >= 0 && letter != 's'))
    return false;
  return number || letter == '%' || letter == 'c' || letter == 's';
}

// The two digits of each number below 100.
constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

// The digits of `magnitude`, written from the last at `end` back; returns
// where the first stands. A number below 2^32, such as every line number, is
// divided in 32 bits, the cheaper.
template <typename Unsigned>
char* PutDigitsBefore(char* end, Unsigned magnitude) {
  char* at = end;
  for (; magnitude >= 100; magnitude /= 100) {
    at -= 2;
    memcpy(at, kDigitPairs + 2 * (magnitude % 100), 2);
  }
  if (magnitude >= 10) {
    at -= 2;
    memcpy(at, kDigitPairs + 2 * magnitude, 2);
  } else {
    *--at = static_cast<char>('0' + magnitude);
  }
  return at;
}

// How many digits `value` has, counted without dividing.
inline int DigitsOf(uint32_t value) {
  if (value < 100000)
    return value < 10 ? 1 : value < 100 ? 2 : value < 1000 ? 3 : value < 10000 ? 4 : 5;
  return value < 1000000 ? 6 : value < 10000000 ? 7 : value < 100000000 ? 8 : value < 1000000000 ? 9 : 10;
}

// Writes `value` in decimal at `out`; returns where it ends.
inline char* PutUnsigned(char* out, uint32_t value) {
  char* const end = out + DigitsOf(value);
  PutDigitsBefore(end, value);
  return end;
}

// Writes `magnitude` (with a minus sign when `negative`) right-aligned in
// `width` columns at `out`, which has room for it and for 16 bytes.
char* PutDecimal(char* out, unsigned long long magnitude, bool negative, int width) {
  if (magnitude < 10 && !negative && width <= 1) {  // the most common, in traces
    *out = static_cast<char>('0' + magnitude);
    return out + 1;
  }
  // line numbers and the like have few digits: counted without dividing
  int digits = magnitude < 100 ? 2 : magnitude < 1000 ? 3 : magnitude < 10000 ? 4 : 5;
  if (magnitude < 10) digits = 1;
  for (unsigned long long rest = magnitude / 100000; rest != 0; rest /= 10) ++digits;
  const int pad = width - digits - (negative ? 1 : 0);
  if (pad > 16) {
    memset(out, ' ', static_cast<size_t>(pad));
    out += pad;
  } else if (pad > 0) {
    // a few blanks, written as sixteen: the digits are written over the rest
    memcpy(out, "                ", 16);
    out += pad;
  }
  if (negative) *out++ = '-';
  char* const end = out + digits;
  if (magnitude <= UINT32_MAX)
    PutDigitsBefore(end, static_cast<uint32_t>(magnitude));
  else
    PutDigitsBefore(end, magnitude);
  return end;
}

// Writes `value`, above -10000 and below 10000, at `out`: the numbers of RTF
// are mostly these, written at once.
inline char* PutShortNumber(char* out, int value) {
  if (value < 0) {
    *out++ = '-';
    value = -value;
  }
  if (value < 10) {
    *out = static_cast<char>('0' + value);
    return out + 1;
  }
  if (value < 100) {
    memcpy(out, kDigitPairs + 2 * value, 2);
    return out + 2;
  }
  if (value < 1000) {
    *out = static_cast<char>('0' + value / 100);
    memcpy(out + 1, kDigitPairs + 2 * (value % 100), 2);
    return out + 3;
  }
  memcpy(out, kDigitPairs + 2 * (value / 100), 2);
  memcpy(out + 2, kDigitPairs + 2 * (value % 100), 2);
  return out + 4;
}

}  // namespace

size_t FormatPlain(const char* format, va_list args, char* out, size_t size) {
  constexpr size_t kNumberRoom = kWidestNumber + 24;  // a number, its padding and the NUL
  if (size <= kNumberRoom) return kNotPlain;
  char* at = out;
  char* const end = out + size - kNumberRoom;
  for (const char* f = format; *f; ++f) {
    if (at >= end) return kNotPlain;
    if (*f != '%') {
      *at++ = *f;
      continue;
    }
    ++f;
    Conversion conversion;
    if (!ReadConversion(&f, &conversion)) return kNotPlain;
    const int width = conversion.width;
    const int precision = conversion.precision;
    const int longs = conversion.longs;
    switch (*f) {
      case '%': *at++ = '%'; break;
      case 'c': *at++ = static_cast<char>(va_arg(args, int)); break;
      case 's': {
        const char* text = va_arg(args, const char*);
        if (!text) text = "(null)";  // as the C library writes it
        const size_t n = precision >= 0 ? strnlen(text, static_cast<size_t>(precision))
                                        : strlen(text);
        if (n > static_cast<size_t>(end - at)) return kNotPlain;
        memcpy(at, text, n);
        at += n;
        break;
      }
      case 'd':
      case 'i': {
        const long long v = longs == 2 ? va_arg(args, long long)
                            : longs    ? va_arg(args, long)
                                       : va_arg(args, int);
        at += FormatNumber(v, width, at);
        break;
      }
      case 'u': {
        const unsigned long long v = longs == 2 ? va_arg(args, unsigned long long)
                                     : longs    ? va_arg(args, unsigned long)
                                                : va_arg(args, unsigned);
        at = PutDecimal(at, v, false, width);
        break;
      }
      default: return kNotPlain;
    }
  }
  *at = '\0';
  return static_cast<size_t>(at - out);
}

size_t FormatNumber(long long value, int width, char* out) {
  const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
  return static_cast<size_t>(PutDecimal(out, magnitude, value < 0, width > 64 ? 64 : width) - out);
}

namespace {

size_t Blocks(size_t length) { return (length + kCopyBlock - 1) / kCopyBlock * kCopyBlock; }

}  // namespace

// Takes what FormatPlain takes, and nothing else.
PreparedFormat::PreparedFormat(const char* format) : source_(format), text_(format) {
  Piece piece;
  auto end_run = [&] {
    piece.length = static_cast<uint32_t>(literals_.size() - piece.offset);
    // a number takes its width or at most a sign and 20 digits
    const bool number = piece.conversion == 'd' || piece.conversion == 'u';
    fixed_room_ += Blocks(piece.length) + (piece.conversion == 'c' ? 1 : 0) +
                   (number ? static_cast<size_t>(std::max(piece.width, 21)) : 0);
    pieces_.push_back(piece);
    piece = Piece();
    piece.offset = static_cast<uint32_t>(literals_.size());
  };
  for (const char* f = format; *f; ++f) {
    if (*f != '%') {
      literals_ += *f;
      continue;
    }
    ++f;
    Conversion conversion;
    if (!ReadConversion(&f, &conversion)) return;
    if (*f == '%') {
      literals_ += '%';
      continue;
    }
    piece.conversion = *f == 'i' ? 'd' : *f;
    piece.longs = conversion.longs;
    piece.width = conversion.width;
    piece.precision = conversion.precision;
    end_run();
  }
  end_run();
  literals_.append(kCopyBlock, '\0');
  usable_ = true;
}

bool PreparedFormat::Of(const char* format) const {
  return format == source_ && strcmp(text_.c_str(), format) == 0;
}

size_t PreparedFormat::Fill(va_list args, char* out, size_t size) const {
  return FillText<false>(args, out, size);
}

size_t PreparedFormat::FillWhole(va_list args, char* out, size_t size) const {
  return FillText<true>(args, out, size);
}

template <bool kWhole>
size_t PreparedFormat::FillText(va_list args, char* out, size_t size) const {
  if (!usable_ || size < fixed_room_) return kNotPlain;
  size_t spare = size - fixed_room_;  // for the %s texts
  char* at = out;
  const char* const literals = literals_.data();
  for (const Piece& piece : pieces_) {
    CopyInBlocks(at, literals + piece.offset, piece.length);
    at += piece.length;
    switch (piece.conversion) {
      case 'c': {
        const char c = static_cast<char>(va_arg(args, int));
        if (!kWhole && c == '\0') return static_cast<size_t>(at - out);
        *at++ = c;
        break;
      }
      case 's': {
        const char* text = va_arg(args, const char*);
        if (!text) text = "(null)";  // as the C library writes it
        const size_t n = piece.precision >= 0
                             ? strnlen(text, static_cast<size_t>(piece.precision))
                             : strlen(text);
        if (n > spare) return kNotPlain;
        spare -= n;
        memcpy(at, text, n);
        at += n;
        break;
      }
      case 'd': {
        const long long v = piece.longs == 2 ? va_arg(args, long long)
                            : piece.longs    ? va_arg(args, long)
                                             : va_arg(args, int);
        if (piece.width == 0 && v > -10000 && v < 10000)
          at = PutShortNumber(at, static_cast<int>(v));
        else if (piece.width == 0 && v >= 0 && v <= UINT32_MAX)  // a line number
          at = PutUnsigned(at, static_cast<uint32_t>(v));
        else
          at += FormatNumber(v, piece.width, at);
        break;
      }
      case 'u': {
        const unsigned long long v = piece.longs == 2 ? va_arg(args, unsigned long long)
                                     : piece.longs    ? va_arg(args, unsigned long)
                                                      : va_arg(args, unsigned);
        at = PutDecimal(at, v, false, piece.width);
        break;
      }
      default: break;
    }
  }
  return static_cast<size_t>(at - out);
}

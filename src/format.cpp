#include "format.h"

#include <cstring>

namespace {

// Reads a decimal number at `*f`, leaving `*f` after it.
int ReadNumber(const char** f) {
  int n = 0;
  while (**f >= '0' && **f <= '9' && n < 100000) n = n * 10 + (*(*f)++ - '0');
  return n;
}

// Writes `magnitude` (with a minus sign when `negative`) right-aligned in
// `width` columns at `out`, which has room for it.
char* PutDecimal(char* out, unsigned long long magnitude, bool negative, int width) {
  char digits[24];
  int n = 0;
  do digits[n++] = static_cast<char>('0' + magnitude % 10);
  while ((magnitude /= 10) != 0);
  if (negative) digits[n++] = '-';
  for (int pad = width - n; pad > 0; --pad) *out++ = ' ';
  while (n > 0) *out++ = digits[--n];
  return out;
}

}  // namespace

size_t FormatPlain(const char* format, va_list args, char* out, size_t size) {
  constexpr int kWidestNumber = 64;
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
    if (*f == '0') return kNotPlain;  // zero padding
    const int width = ReadNumber(&f);
    if (width > kWidestNumber) return kNotPlain;
    int precision = -1;
    if (*f == '.') {
      ++f;
      precision = ReadNumber(&f);
    }
    int longs = 0;
    while (*f == 'l') ++longs, ++f;
    if (longs > 2) return kNotPlain;
    const bool number = *f == 'd' || *f == 'i' || *f == 'u';
    if ((longs && !number) || (width && !number) || (precision >= 0 && *f != 's'))
      return kNotPlain;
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

// printf-style formatting for the conversions the converter writes most,
// without the C library's formatting machinery.
#pragma once
#include <cstdarg>
#include <cstddef>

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

// The formatter that spares the C library's for the plain conversions must
// write what vsnprintf writes, and refuse every format it does not take.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "format.h"

namespace {

const std::string kRefused = "<refused>";

std::string Plain(const char* format, ...) {
  char out[256];
  va_list args;
  va_start(args, format);
  const size_t n = FormatPlain(format, args, out, sizeof out);
  va_end(args);
  return n == kNotPlain ? kRefused : std::string(out, n);
}

// PreparedFormat's text: what FormatPlain writes, up to a NUL.
std::string Prepared(const char* format, ...) {
  char out[256];
  va_list args;
  va_start(args, format);
  const size_t n = PreparedFormat(format).Fill(args, out, sizeof out);
  va_end(args);
  return n == kNotPlain ? kRefused : std::string(out, n);
}

// The whole text, NUL characters included: what fprintRTF writes.
std::string PreparedWhole(const char* format, ...) {
  char out[256];
  va_list args;
  va_start(args, format);
  const size_t n = PreparedFormat(format).FillWhole(args, out, sizeof out);
  va_end(args);
  return n == kNotPlain ? kRefused : std::string(out, n);
}

__attribute__((format(printf, 1, 2))) std::string Library(const char* format, ...) {
  char out[256];
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(out, sizeof out, format, args);
  va_end(args);
  return std::string(out, static_cast<size_t>(n));
}

#define SAME(...)                                             \
  EXPECT_EQ(Plain(__VA_ARGS__), Library(__VA_ARGS__));        \
  EXPECT_EQ(Prepared(__VA_ARGS__), Library(__VA_ARGS__).c_str()); \
  EXPECT_EQ(PreparedWhole(__VA_ARGS__), Library(__VA_ARGS__))

TEST(FormatPlain, WritesWhatTheCLibraryWrites) {
  SAME("no conversion at all");
  SAME("100%% {\\b %s} %c.", "bold", 'x');
  SAME("%c", '\0');
  SAME("\\f%d\\fs%d %s", 3, -24, "");
  SAME("%d %d %i", INT_MIN, INT_MAX, 0);
  SAME("%u %lu %llu", UINT_MAX, ULONG_MAX, ULLONG_MAX);
  SAME("%ld %lld", LONG_MIN, LLONG_MIN);
  SAME("%4d|%4d|%2d|%1d", 7, -7, 12345, -3);
  SAME("%d %d %d %d", 0, 9, 10, 99);
  SAME("%d %d %d %d", 100, 999, 1000, 9999);
  SAME("%d %d %d %d", -1, -10, -100, -9999);
  SAME("%d %d %d", -10000, 10000, 123456);
  SAME("<%.5s> <%.20s> <%.0s>", "abcdefgh", "short", "gone");
  SAME("after a NUL <%c> nothing: %d %s", '\0', 5, "more");
  SAME("a run longer than one block of copying, then %c and %d", '!', 42);
}

// Numbers of every length, both sides of each power of ten, in columns
// narrower and wider than they are.
TEST(FormatPlain, WritesNumbersOfEveryLengthAsTheCLibraryDoes) {
  for (long long power = 1; power <= LLONG_MAX / 10; power *= 10) {
    for (const long long n : {power - 1, power, -power, 1 - power}) {
      const int i = static_cast<int>(n);
      const auto u = static_cast<unsigned long long>(n);
      SAME("%lld|%3lld|%12lld|%25lld", n, n, n, n);
      SAME("%d|%7d|%19d|%u", i, i, i, static_cast<unsigned>(i));
      SAME("%llu|%18llu|%30llu", u, u, u);
    }
  }
}

TEST(FormatPlain, RefusesWhatItDoesNotTake) {
  for (const char* format : {"%02x", "%x", "%-4d", "%+d", "%5s", "%.3d", "%*d", "%f", "%lc",
                             "%lls", "%llld", "%p", "%100d"}) {
    EXPECT_EQ(Plain(format, 1), kRefused) << format;
    EXPECT_EQ(Prepared(format, 1), kRefused) << format;
    EXPECT_EQ(PreparedWhole(format, 1), kRefused) << format;
  }
}

TEST(FormatPlain, RefusesATextThatDoesNotFit) {
  const std::string longer(300, 'x');
  EXPECT_EQ(Plain("%s", longer.c_str()), kRefused);
  EXPECT_EQ(Plain(longer.c_str()), kRefused);
  EXPECT_EQ(Prepared("%s", longer.c_str()), kRefused);
  EXPECT_EQ(Prepared(longer.c_str()), kRefused);
}

// A prepared format stands for the text it was read from at that place.
TEST(PreparedFormat, KnowsTheFormatItWasReadFrom) {
  char format[] = "value %d";
  const PreparedFormat prepared(format);
  EXPECT_TRUE(prepared.Of(format));
  const std::string copy = format;
  EXPECT_FALSE(prepared.Of(copy.c_str()));  // the same text elsewhere
  format[6] = 's';
  EXPECT_FALSE(prepared.Of(format));  // other text in the same place
}

#undef SAME

}  // namespace

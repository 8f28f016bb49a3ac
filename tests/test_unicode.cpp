// Reading UTF-8 and writing Unicode characters as RTF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unicode.h"

namespace {

// Checks the character helpers directly, without converting a document: UTF-8 bytes to characters
// and back, code page 1252 to UTF-8 and back, one character to its RTF spelling, and the treatment
// of a whole file's bytes. Most tests walk a table that pairs an input with the exact result and
// print the case when it fails. The tests share no changing state, so they can run in any order.
constexpr char32_t kBad = kReplacementCharacter;

struct DecodeCase {
  const char* what;
  // In these literals a \x escape takes every hex digit that follows, so the character after a bad
  // sequence is one such as x, z or a brace, never a to f or a digit.
  std::string bytes;
  std::u32string chars;
};

TEST(Utf8Decoding, EveryBadSequenceIsOneReplacementAndKeepsTheNextCharacter) {
  const std::vector<DecodeCase> cases = {
      {"ascii", "ab", U"ab"},
      {"two to four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E9\u20AC\U0001F600"},
      {"the largest character", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"overlong slash in two bytes", "\xC0\xAFx", {kBad, 'x'}},
      {"overlong in three bytes", "\xE0\x80\xAFx", {kBad, 'x'}},
      {"overlong in four bytes", "\xF0\x82\x82\xACx", {kBad, 'x'}},
      {"surrogate", "\xED\xA0\x80x", {kBad, 'x'}},
      {"above U+10FFFF", "\xF4\x90\x80\x80x", {kBad, 'x'}},
      {"lead byte cut short by a letter", "\xC3x", {kBad, 'x'}},
      {"three-byte lead cut short by a brace", "\xE2\x82{", {kBad, '{'}},
      {"lead byte cut short by another lead", "\xC3\xC3\xA9", {kBad, U'\u00E9'}},
      {"lone continuation byte", "a\x80z", {'a', kBad, 'z'}},
      {"two lone continuation bytes", "\x80\xBF", {kBad, kBad}},
      {"bytes that start nothing", "\xF8\xFF", {kBad, kBad}},
      {"lone continuation byte at the end", "abc\x80", {'a', 'b', 'c', kBad}},
      {"truncated at the end", "ab\xE2\x82", {'a', 'b', kBad}},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(DecodeUtf8(c.bytes), c.chars) << c.what;
    // Validity is derived from the expected characters, so a case that spells out U+FFFD in good
    // UTF-8 cannot stand in this table and is checked after the loop.
    const bool valid = c.chars.find(kBad) == std::u32string::npos;
    EXPECT_EQ(IsValidUtf8(c.bytes), valid) << c.what;
    // amid ASCII text, which is checked 64 (or 32) and eight bytes at a
    // time, wherever the bytes fall in a group of either
    for (size_t pad = 1; pad <= 72; ++pad) {
      // Padding of 1 to 72 bytes moves the sequence across every offset of a 64-byte group and
      // past its end. With 63 bytes, C3 of a two-byte character is the last byte of one group and
      // A9 the first of the next.
      const std::string ascii(pad, 'x');
      EXPECT_EQ(IsValidUtf8(ascii + c.bytes + ascii + "0123456789"), valid) << c.what << pad;
    }
  }
  // U+FFFD spelt out is a character like any other.
  EXPECT_TRUE(IsValidUtf8("\xEF\xBF\xBD"));
}

TEST(Utf8Decoding, EncodingGivesBackTheBytes) {
  // These take one, two, two, three, three and four bytes in UTF-8, so each length is covered.
  for (char32_t c : {U'A', U'\u00E9', U'\u0151', U'\u20AC', U'\uFFFD', U'\U0001D11E'})
    EXPECT_EQ(DecodeUtf8(EncodeUtf8(c)), std::u32string(1, c));
  // A lone surrogate has no UTF-8 form, so it is encoded as the replacement character.
  EXPECT_EQ(EncodeUtf8(0xD800), EncodeUtf8(kBad));
}

TEST(Cp1252, RewritingAsUtf8IsUndoneForEveryByte) {
  std::string all;
  // NUL is left out. The bytes that 1252 leaves unassigned, such as 81, are in, so they too must
  // survive the way there and back.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Utf8ToCp1252(utf8), all);
  EXPECT_EQ(Cp1252ToUtf8("\x80\xE9\x9E"), "\xE2\x82\xAC\xC3\xA9\xC5\xBE");
  // A character that 1252 lacks stays in UTF-8.
  EXPECT_EQ(Utf8ToCp1252("\xC5\x91\xC3\xA9"), "\xC5\x91\xE9");
}

TEST(RtfCharacter, Cp1252EscapeElseUnicodeEscapeWithFallback) {
  const std::vector<std::pair<char32_t, std::string>> cases = {
      {U'a', "a"},
      {U'{', "\\{"},
      {U'\\', "\\\\"},
      {U'\u00E9', "\\'E9"},
      {U'\u00A0', "\\'A0"},
      {U'\u20AC', "\\'80"},
      {U'\u201C', "\\'93"},
      {U'\u017E', "\\'9E"},
      {U'\u0151', "\\u337?"},
      {U'\u03B1', "\\u945?"},
      {U'\u2264', "\\u8804?"},
      {U'\u8000', "\\u-32768?"},  // the first that needs a negative number
      {U'\uFFFD', "\\u-3?"},
      {U'\U0001D11E', "\\u-10188?\\u-8930?"},  // surrogate pair D834 DD1E
      {U'\U0001F600', "\\u-10179?\\u-8704?"},
      {0x81, ""},  // an unassigned byte of 1252 read as a C1 control
      {kByteOrderMark, ""},
      {0xD800, "\\u-3?"},
  };
  for (const auto& [c, rtf] : cases) EXPECT_EQ(RtfForCharacter(c), rtf) << std::hex << c;
}

}  // namespace

namespace {

TEST(FileText, DetectedUnlessSelected) {
  struct Case {
    const char* what;
    std::string text;
    // Only kDetect looks at the bytes and the preamble. The other two settle the matter
    // beforehand, and differ in that kUtf8 drops a byte order mark while kCodePage keeps it as
    // text.
    FileEncoding encoding;
    std::string read;
  } cases[] = {
      {"UTF-8 stays", "caf\xC3\xA9", FileEncoding::kDetect, "caf\xC3\xA9"},
      {"code page 1252 becomes UTF-8", "caf\xE9 \x80", FileEncoding::kDetect,
       "caf\xC3\xA9 \xE2\x82\xAC"},
      {"a file that selects its code page stays", "\\usepackage[latin1]{inputenc}\ncaf\xE9",
       FileEncoding::kDetect, "\\usepackage[latin1]{inputenc}\ncaf\xE9"},
      {"a code page shown in the body selects nothing",
       "\\begin{document}\\verb|\\usepackage[latin1]{inputenc}| caf\xE9", FileEncoding::kDetect,
       "\\begin{document}\\verb|\\usepackage[latin1]{inputenc}| caf\xC3\xA9"},
      {"isolatin1 selects too", "\\usepackage{isolatin1} caf\xE9", FileEncoding::kDetect,
       "\\usepackage{isolatin1} caf\xE9"},
      {"a utf8 inputenc line keeps bad bytes for the reader of UTF-8",
       "\\usepackage[utf8]{inputenc} caf\xE9", FileEncoding::kDetect,
       "\\usepackage[utf8]{inputenc} caf\xE9"},
      {"byte order mark dropped", "\xEF\xBB\xBFx\xC3\xA9", FileEncoding::kDetect, "x\xC3\xA9"},
      {"and with UTF-8 selected", "\xEF\xBB\xBFx\xE9", FileEncoding::kUtf8, "x\xE9"},
      {"but not with a code page", "\xEF\xBB\xBFx", FileEncoding::kCodePage, "\xEF\xBB\xBFx"},
      {"a selected code page stays", "caf\xE9", FileEncoding::kCodePage, "caf\xE9"},
      {"UTF-8 selected is never rewritten", "caf\xE9", FileEncoding::kUtf8, "caf\xE9"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrepareFileText(c.text, c.encoding), c.read) << c.what;
}

}  // namespace

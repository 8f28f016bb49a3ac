/*
 * Turns bytes of 0x80 and above into RTF through two parallel tables per code page, one of ANSI
 * escapes and one of Unicode characters. The writer and both table accessors find their page by
 * name through the same lookup, and index its tables by the byte less 0x80. The last two functions
 * derive from the same encoding flag whether input is UTF-8, to be detected, or in a code page.
 */
#include "encode.h"

#include "driver.h"
#include "unicode.h"
#include "util.h"

namespace {

#include "encode_tables.inc"

using Table = const char (*)[3];

struct CodePage {
  const char* name;
  // Each entry is two hex digits and a NUL; a first digit of '0' marks it empty, which sends the
  // writer to `unicode` at the same index.
  Table ansi;
  const char32_t* unicode;
};

// Looked up in this order; the first name that matches wins.
constexpr CodePage kCodePages[] = {
    {"applemac", applemac_2_ansi, applemac_2_unicode},
    {"cp437", cp437_2_ansi, cp437_2_unicode},
    {"cp437de", cp437de_2_ansi, cp437de_2_unicode},
    {"cp850", cp850_2_ansi, cp850_2_unicode},
    {"cp852", cp852_2_ansi, cp852_2_unicode},
    {"cp865", cp865_2_ansi, cp865_2_unicode},
    {"decmulti", decmulti_2_ansi, decmulti_2_unicode},
    {"cp1250", cp1250_2_ansi, cp1250_2_unicode},
    {"cp1252", cp1252_2_ansi, cp1252_2_unicode},
    {"latin1", latin1_2_ansi, latin1_2_unicode},
    {"latin2", latin2_2_ansi, latin2_2_unicode},
    {"latin3", latin3_2_ansi, latin3_2_unicode},
    {"latin4", latin4_2_ansi, latin4_2_unicode},
    {"latin5", latin5_2_ansi, latin5_2_unicode},
    {"latin9", latin9_2_ansi, latin9_2_unicode},
    {"next", next_2_ansi, next_2_unicode},
};

const CodePage* FindCodePage(const std::string& encoding) {
  // The match is exact and case-sensitive, so "CP1252" finds nothing, nor do "utf8" and the empty
  // name.
  for (const CodePage& page : kCodePages)
    if (encoding == page.name) return &page;
  return nullptr;
}

}  // namespace

void WriteEightBitChar(char c) {
  // The cast to unsigned matters where char is signed: 0xE9 must give 233 - 128 = 105, not -23 -
  // 128 = -151, which would be dropped as ASCII.
  const int index = static_cast<unsigned char>(c) - 0x80;
  diagnostics(5, "WriteEightBitChar char=%d index=%d encoding=%s",
              static_cast<int>(static_cast<signed char>(c)), index, Flags().encoding.c_str());
  if (index < 0) return;  // ASCII is never handed here
  const CodePage* page = FindCodePage(Flags().encoding);
  if (!page) return;
  // The ANSI escape where code page 1252 has the character, else its
  // Unicode escape: every letter of every code page shows.
  if (page->ansi[index][0] != '0')
    fprintRTF("\\'%s", page->ansi[index]);
  else if (page->unicode[index])
    writeRTF(RtfForCharacter(page->unicode[index]));
}

const char* EncodingTableEntry(const std::string& encoding, int index) {
  const CodePage* page = FindCodePage(encoding);
  return page && index >= 0 && index < 128 ? page->ansi[index] : nullptr;
}

char32_t EncodingCharacter(const std::string& encoding, int index) {
  const CodePage* page = FindCodePage(encoding);
  return page && index >= 0 && index < 128 ? page->unicode[index] : 0;
}

bool ReadingUtf8() { return Flags().encoding.empty() || Flags().encoding == "utf8"; }

FileEncoding FileEncodingToRead() {
  if (Flags().encoding.empty()) return FileEncoding::kDetect;
  // A name missing from kCodePages still gives kCodePage here, though WriteEightBitChar then
  // writes nothing for its bytes.
  return Flags().encoding == "utf8" ? FileEncoding::kUtf8 : FileEncoding::kCodePage;
}

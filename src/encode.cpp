#include "encode.h"

#include "driver.h"
#include "fieldsep.h"
#include "fonts.h"
#include "util.h"

namespace {

#include "encode_tables.inc"

using Table = const char (*)[3];

// What a byte without an ANSI or Symbol entry writes.
enum SpecialKind {
  kText,       // `arg` as it is
  kAcute,      // an accent over the letter in `arg`
  kCedilla,
  kRing,
  kMacron,
  kTilde,
  kDot,
  kBreve,
  kBreveSign,  // the breve alone
  kEnd,
};

struct SpecialChar {
  unsigned char byte;
  SpecialKind kind;
  const char* arg;
};

constexpr SpecialChar kNoSpecials[] = {{0, kEnd, nullptr}};

constexpr SpecialChar kApplemacSpecials[] = {{0xDE, kText, "fi"}, {0, kEnd, nullptr}};

constexpr SpecialChar kPcSpecials[] = {{0xFC, kText, "{\\up6 n}"}, {0, kEnd, nullptr}};

constexpr SpecialChar kCp850Specials[] = {
    {0xD5, kText, "i"}, {0xFA, kDot, " "}, {0, kEnd, nullptr}};

constexpr SpecialChar kCp852Specials[] = {
    {0x85, kRing, "u"},    {0x86, kAcute, "c"},   {0x8D, kAcute, "Z"},   {0x8F, kAcute, "C"},
    {0x91, kAcute, "L"},   {0x92, kAcute, "l"},   {0x97, kAcute, "S"},   {0x98, kAcute, "s"},
    {0xAB, kAcute, "z"},   {0xAD, kCedilla, "s"}, {0xB8, kCedilla, "S"}, {0xBD, kDot, "Z"},
    {0xBE, kDot, "z"},     {0xC6, kBreve, "A"},   {0xC7, kBreve, "a"},   {0xDD, kCedilla, "T"},
    {0xDE, kRing, "U"},    {0xE3, kAcute, "N"},   {0xE4, kAcute, "n"},   {0xE8, kAcute, "R"},
    {0xEA, kAcute, "r"},   {0xEE, kCedilla, "t"}, {0xF4, kBreveSign, ""}, {0xFA, kDot, " "},
    {0, kEnd, nullptr}};

constexpr SpecialChar kCp1250Specials[] = {
    {0x8C, kAcute, "S"},   {0x8F, kAcute, "Z"},   {0x9C, kAcute, "s"},   {0x9F, kAcute, "z"},
    {0xA2, kBreveSign, ""}, {0xAA, kCedilla, "S"}, {0xAF, kDot, "Z"},    {0xBA, kCedilla, "s"},
    {0xBF, kDot, "z"},     {0xC0, kAcute, "R"},   {0xC3, kBreve, "A"},   {0xC5, kAcute, "L"},
    {0xC6, kAcute, "C"},   {0xD1, kAcute, "N"},   {0xD9, kRing, "U"},    {0xDE, kCedilla, "T"},
    {0xE0, kAcute, "r"},   {0xE3, kBreve, "a"},   {0xE5, kAcute, "l"},   {0xE6, kAcute, "c"},
    {0xF1, kAcute, "n"},   {0xF9, kRing, "u"},    {0xFE, kCedilla, "t"}, {0xFF, kDot, " "},
    {0, kEnd, nullptr}};

constexpr SpecialChar kLatin2Specials[] = {
    {0xA2, kBreveSign, ""}, {0xA6, kAcute, "S"},   {0xAA, kCedilla, "S"}, {0xAC, kAcute, "Z"},
    {0xAF, kDot, "Z"},     {0xB6, kAcute, "s"},   {0xBA, kCedilla, "s"}, {0xBC, kAcute, "z"},
    {0xBF, kDot, "z"},     {0xC0, kAcute, "R"},   {0xC3, kBreve, "A"},   {0xC5, kAcute, "L"},
    {0xC6, kAcute, "C"},   {0xD1, kAcute, "N"},   {0xD9, kRing, "U"},    {0xDE, kCedilla, "T"},
    {0xE0, kAcute, "r"},   {0xE3, kBreve, "a"},   {0xE5, kAcute, "l"},   {0xE6, kAcute, "c"},
    {0xF1, kAcute, "n"},   {0xF9, kRing, "u"},    {0xFE, kCedilla, "t"}, {0xFF, kDot, " "},
    {0, kEnd, nullptr}};

constexpr SpecialChar kLatin3Specials[] = {
    {0xA2, kBreveSign, ""}, {0xA9, kDot, "I"},    {0xAA, kCedilla, "S"}, {0xAB, kBreve, "G"},
    {0xAF, kDot, "Z"},     {0xB9, kText, "i"},    {0xBA, kCedilla, "s"}, {0xBB, kBreve, "g"},
    {0xBF, kDot, "z"},     {0xC5, kDot, "C"},     {0xD5, kDot, "G"},     {0xDD, kBreve, "U"},
    {0xE5, kDot, "c"},     {0xF5, kDot, "g"},     {0xFD, kBreve, "u"},   {0xFF, kDot, " "},
    {0, kEnd, nullptr}};

constexpr SpecialChar kLatin4Specials[] = {
    {0xA3, kCedilla, "R"}, {0xA5, kTilde, "I"},   {0xA6, kCedilla, "L"}, {0xAA, kMacron, "E"},
    {0xAB, kCedilla, "G"}, {0xB3, kCedilla, "r"}, {0xB5, kTilde, "i"},   {0xB6, kCedilla, "l"},
    {0xBA, kMacron, "e"},  {0xBB, kCedilla, "g"}, {0xC0, kMacron, "A"},  {0xCC, kDot, "E"},
    {0xCF, kMacron, "I"},  {0xD1, kCedilla, "N"}, {0xD2, kMacron, "O"},  {0xD3, kCedilla, "K"},
    {0xDD, kTilde, "U"},   {0xDE, kMacron, "U"},  {0xE0, kMacron, "a"},  {0xEC, kDot, "e"},
    {0xEF, kMacron, "i"},  {0xF1, kCedilla, "n"}, {0xF2, kMacron, "o"},  {0xF3, kCedilla, "k"},
    {0xFD, kTilde, "u"},   {0xFE, kMacron, "u"},  {0xFF, kDot, " "},     {0, kEnd, nullptr}};

constexpr SpecialChar kLatin5Specials[] = {
    {0xD0, kBreve, "G"},   {0xDD, kDot, "I"},     {0xDE, kCedilla, "S"}, {0xF0, kBreve, "g"},
    {0xFD, kText, "i"},    {0xFE, kCedilla, "s"}, {0, kEnd, nullptr}};

constexpr SpecialChar kNextSpecials[] = {
    {0xAE, kText, "fi"}, {0xAF, kText, "fl"}, {0xC6, kBreveSign, ""}, {0xC7, kDot, " "},
    {0xCA, kRing, " "},  {0xF5, kText, "i"},  {0, kEnd, nullptr}};

void WriteSpecial(const SpecialChar& special) {
  char base = special.arg[0];
  switch (special.kind) {
    case kText: fprintRTF("%s", special.arg); break;
    case kAcute: put_acute_char(base); break;
    case kCedilla: put_cedilla_char(base); break;
    case kRing: put_ring_char(base); break;
    case kMacron: put_macron_char(base); break;
    case kTilde: put_tilde_char(base); break;
    case kDot: put_dot_char(base); break;
    case kBreve: put_breve_char(base); break;
    case kBreveSign: fprintRTF("{\\f%d\\'28}", RtfFontNumber("MT Extra")); break;
    case kEnd: break;
  }
}

// ANSI entry, else Symbol entry, else the special list, else nothing.
void Translate(Table ansi, Table sym, const SpecialChar* specials, int index) {
  if (ansi[index][0] != '0') {
    fprintRTF("\\'%s", ansi[index]);
    return;
  }
  if (sym[index][0] != '0') {
    fprintRTF("{\\f%d\\'%s}", RtfFontNumber("Symbol"), sym[index]);
    return;
  }
  const int byte = 0x80 + index;
  for (const SpecialChar* s = specials; s->kind != kEnd; ++s) {
    if (s->byte == byte) {
      WriteSpecial(*s);
      return;
    }
  }
}

void applemac_enc(int i) { Translate(applemac_2_ansi, applemac_2_sym, kApplemacSpecials, i); }
void cp437_enc(int i) { Translate(cp437_2_ansi, cp437_2_sym, kPcSpecials, i); }
void cp850_enc(int i) { Translate(cp850_2_ansi, cp850_2_sym, kCp850Specials, i); }
void cp852_enc(int i) { Translate(cp852_2_ansi, cp852_2_sym, kCp852Specials, i); }
void cp865_enc(int i) { Translate(cp865_2_ansi, cp865_2_sym, kPcSpecials, i); }
void decmulti_enc(int i) { Translate(decmulti_2_ansi, decmulti_2_sym, kNoSpecials, i); }
void cp1250_enc(int i) { Translate(cp1250_2_ansi, cp1250_2_sym, kCp1250Specials, i); }
void cp1252_enc(int i) { Translate(cp1252_2_ansi, cp1252_2_sym, kNoSpecials, i); }
void latin1_enc(int i) { Translate(latin1_2_ansi, latin1_2_sym, kNoSpecials, i); }
void latin2_enc(int i) { Translate(latin2_2_ansi, latin2_2_sym, kLatin2Specials, i); }
void latin3_enc(int i) { Translate(latin3_2_ansi, latin3_2_sym, kLatin3Specials, i); }
void latin4_enc(int i) { Translate(latin4_2_ansi, latin4_2_sym, kLatin4Specials, i); }
void latin5_enc(int i) { Translate(latin5_2_ansi, latin5_2_sym, kLatin5Specials, i); }
void latin9_enc(int i) { Translate(latin9_2_ansi, latin9_2_sym, kNoSpecials, i); }
void next_enc(int i) { Translate(next_2_ansi, next_2_sym, kNextSpecials, i); }

struct CodePage {
  const char* name;
  void (*translate)(int index);
  Table ansi;
  Table sym;
};

// Looked up in this order; the first name that matches wins.
constexpr CodePage kCodePages[] = {
    {"applemac", applemac_enc, applemac_2_ansi, applemac_2_sym},
    {"cp437", cp437_enc, cp437_2_ansi, cp437_2_sym},
    {"cp850", cp850_enc, cp850_2_ansi, cp850_2_sym},
    {"cp852", cp852_enc, cp852_2_ansi, cp852_2_sym},
    {"cp865", cp865_enc, cp865_2_ansi, cp865_2_sym},
    {"decmulti", decmulti_enc, decmulti_2_ansi, decmulti_2_sym},
    {"cp1250", cp1250_enc, cp1250_2_ansi, cp1250_2_sym},
    {"cp1252", cp1252_enc, cp1252_2_ansi, cp1252_2_sym},
    {"latin1", latin1_enc, latin1_2_ansi, latin1_2_sym},
    {"latin2", latin2_enc, latin2_2_ansi, latin2_2_sym},
    {"latin3", latin3_enc, latin3_2_ansi, latin3_2_sym},
    {"latin4", latin4_enc, latin4_2_ansi, latin4_2_sym},
    {"latin5", latin5_enc, latin5_2_ansi, latin5_2_sym},
    {"latin9", latin9_enc, latin9_2_ansi, latin9_2_sym},
    {"next", next_enc, next_2_ansi, next_2_sym},
};

// The first and last of the three parts of an overstrike field; the accent
// part between them starts with the field separator.
void OpenOverstrike(char base) { fprintRTF("{\\field{\\*\\fldinst  EQ \\\\O(%c", base); }
void CloseOverstrike() { fprintRTF("{\\fldrslt }}"); }

}  // namespace

void put_acute_char(char base) {
  OpenOverstrike(base);
  fprintRTF("%c\\\\S(\\'b4))}", kFieldSeparator);
  CloseOverstrike();
}

void put_cedilla_char(char base) {
  OpenOverstrike(base);
  fprintRTF("%c\\\\S(\\dn%d\\'b8))}", kFieldSeparator, CurrentFontSize() / 4);
  CloseOverstrike();
}

void put_ring_char(char base) {
  OpenOverstrike(base);
  fprintRTF("%c\\\\S(\\'b0))}", kFieldSeparator);
  CloseOverstrike();
}

void put_macron_char(char base) {
  OpenOverstrike(base);
  fprintRTF("%c\\\\S(\\'af))}", kFieldSeparator);
  CloseOverstrike();
}

void put_tilde_char(char base) {
  OpenOverstrike(base);
  fprintRTF("%c\\\\S(\\f%d\\'25))}", kFieldSeparator, RtfFontNumber("MT Extra"));
  CloseOverstrike();
}

void put_dot_char(char base) {
  OpenOverstrike(base);
  fprintRTF("%c\\\\S(\\f%d\\'26))}", kFieldSeparator, RtfFontNumber("MT Extra"));
  CloseOverstrike();
}

void put_breve_char(char base) {
  OpenOverstrike(base);
  fprintRTF("%c\\\\S(\\up%d\\f%d \\\\())}", kFieldSeparator, CurrentFontSize() / 2,
            RtfFontNumber("MT Extra"));
  CloseOverstrike();
}

void WriteEightBitChar(char c) {
  const int index = static_cast<unsigned char>(c) - 0x80;
  diagnostics(5, "WriteEightBitChar char=%d index=%d encoding=%s", static_cast<int>(static_cast<signed char>(c)), index,
              g_encoding.c_str());
  if (index < 0) return;  // ASCII is never handed here
  for (const CodePage& page : kCodePages) {
    if (g_encoding == page.name) {
      page.translate(index);
      return;
    }
  }
}

const char* EncodingTableEntry(const std::string& encoding, bool symbol, int index) {
  if (index < 0 || index >= 128) return nullptr;
  for (const CodePage& page : kCodePages)
    if (encoding == page.name) return symbol ? page.sym[index] : page.ansi[index];
  return nullptr;
}

void ResetEncode() {}

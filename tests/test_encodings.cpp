// 8-bit characters of the input code pages.
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "driver.h"
#include "encode.h"
#include "fonts.h"
#include "harness.h"
#include "util.h"

namespace {

// "$M" and "$Y" stand for the font numbers of MT Extra and Symbol, "$SEP"
// for the build's field separator.
std::string Expand(const std::string& pattern) { return ExpandFonts(pattern); }

std::string Overstrike(char base, const std::string& accent) {
  return Expand(std::string("{\\field{\\*\\fldinst  EQ \\\\O(") + base + "$SEP\\\\S(" + accent +
                "))}{\\fldrslt }}");
}
std::string Acute(char base) { return Overstrike(base, "\\'b4"); }
std::string Cedilla(char base) { return Overstrike(base, "\\dn5\\'b8"); }  // at 10pt
std::string Ring(char base) { return Overstrike(base, "\\'b0"); }
std::string Macron(char base) { return Overstrike(base, "\\'af"); }
std::string Tilde(char base) { return Overstrike(base, "\\f$M\\'25"); }
std::string Dot(char base) { return Overstrike(base, "\\f$M\\'26"); }
std::string Breve(char base) { return Overstrike(base, "\\up10\\f$M \\\\("); }  // at 10pt
std::string BreveSign() { return Expand("{\\f$M\\'28}"); }
std::string Sym(const std::string& code) { return Expand("{\\f$Y\\'" + code + "}"); }

class EncodingTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    InitializeDocumentFont(-1, 20, -1, -1);
  }
  // What one byte writes in `encoding`, passed through fprintRTF.
  std::string Write(const std::string& encoding, unsigned char byte) {
    g_encoding = encoding;
    fprintRTF("%c", static_cast<char>(byte));
    return Output();
  }
};

struct Case {
  const char* encoding;
  unsigned char byte;
  std::string rtf;
};

// Each code page on its characteristic bytes: ANSI escapes, Symbol-font
// characters, overstrike fields, plain-text stand-ins, and nothing.
TEST_F(EncodingTest, CharacteristicBytesOfEveryCodePage) {
  ASSERT_EQ(CurrentFontSize(), 20);
  const std::vector<Case> cases = {
      {"applemac", 0x8E, "\\'E9"},       {"applemac", 0xDB, "\\'A4"},  // the earlier form
      {"applemac", 0xB9, Sym("70")},     {"applemac", 0xC6, Sym("44")},
      {"applemac", 0xDA, Sym("A4")},     {"applemac", 0xDE, "fi"},
      {"applemac", 0xDF, ""},            {"applemac", 0xF5, ""},

      {"cp437", 0x82, "\\'E9"},          {"cp437", 0xE3, Sym("70")},
      {"cp437", 0xE1, Sym("62")},        {"cp437", 0xE6, Sym("6D")},
      {"cp437", 0xED, Sym("C6")},        {"cp437", 0xF9, "\\'B7"},
      {"cp437", 0xFC, "{\\up6 n}"},      {"cp437", 0x9F, ""},
      {"cp437", 0xF8, ""},               {"cp437", 0xFA, ""},
      {"cp437", 0xB3, ""},

      {"cp850", 0xE7, "\\'FE"},          {"cp850", 0xE8, "\\'DE"},
      {"cp850", 0xEE, "\\'97"},          {"cp850", 0xE6, Sym("6D")},
      {"cp850", 0xF2, Sym("DB")},        {"cp850", 0xD5, "i"},
      {"cp850", 0xFA, Dot(' ')},         {"cp850", 0x9F, ""},
      {"cp850", 0xF7, ""},

      {"cp852", 0xD7, "\\'CE"},          {"cp852", 0xF2, "\\'B8"},
      {"cp852", 0x85, Ring('u')},        {"cp852", 0x86, Acute('c')},
      {"cp852", 0xAD, Cedilla('s')},     {"cp852", 0xC6, Breve('A')},
      {"cp852", 0xBD, Dot('Z')},         {"cp852", 0xF4, BreveSign()},
      {"cp852", 0xFA, Dot(' ')},         {"cp852", 0xAA, ""},
      {"cp852", 0xF7, ""},               {"cp852", 0xA6, ""},

      {"cp865", 0xAF, "\\'A4"},          {"cp865", 0x9B, "\\'F8"},
      {"cp865", 0xE3, Sym("70")},        {"cp865", 0xFC, "{\\up6 n}"},
      {"cp865", 0x9F, ""},

      {"decmulti", 0xE9, "\\'E9"},       {"decmulti", 0xA8, "\\'A4"},
      {"decmulti", 0xD7, "\\'8C"},       {"decmulti", 0xFD, "\\'FF"},
      {"decmulti", 0xA0, ""},            {"decmulti", 0x85, ""},

      {"cp1250", 0xE9, "\\'E9"},         {"cp1250", 0x8A, "\\'8A"},
      {"cp1250", 0x9C, Acute('s')},      {"cp1250", 0xFE, Cedilla('t')},
      {"cp1250", 0xC3, Breve('A')},      {"cp1250", 0xA2, BreveSign()},
      {"cp1250", 0xFF, Dot(' ')},        {"cp1250", 0xAC, ""},
      {"cp1250", 0x8E, ""},

      {"cp1252", 0xE9, "\\'E9"},         {"cp1252", 0x9C, "\\'9C"},
      {"cp1252", 0x80, ""},              {"cp1252", 0x8E, ""},
      {"cp1252", 0x81, ""},

      {"latin1", 0xE9, "\\'E9"},         {"latin1", 0xA4, "\\'A4"},
      {"latin1", 0x85, ""},

      {"latin2", 0xE9, "\\'E9"},         {"latin2", 0xB6, Acute('s')},
      {"latin2", 0xF9, Ring('u')},       {"latin2", 0xAA, Cedilla('S')},
      {"latin2", 0xA2, BreveSign()},     {"latin2", 0xFF, Dot(' ')},
      {"latin2", 0xAE, ""},

      {"latin3", 0xE9, "\\'E9"},         {"latin3", 0xA9, Dot('I')},
      {"latin3", 0xAB, Breve('G')},      {"latin3", 0xB9, "i"},
      {"latin3", 0xA5, ""},

      {"latin4", 0xE9, "\\'E9"},         {"latin4", 0xA5, Tilde('I')},
      {"latin4", 0xAA, Macron('E')},     {"latin4", 0xA3, Cedilla('R')},
      {"latin4", 0xCC, Dot('E')},        {"latin4", 0xBD, ""},

      {"latin5", 0xEA, "\\'EA"},         {"latin5", 0xEC, "\\'EC"},
      {"latin5", 0xEF, "\\'EF"},         {"latin5", 0xD0, Breve('G')},
      {"latin5", 0xDD, Dot('I')},        {"latin5", 0xFD, "i"},

      {"latin9", 0xA6, "\\'8A"},         {"latin9", 0xBD, "\\'9C"},
      {"latin9", 0xA4, ""},              {"latin9", 0xB4, ""},

      {"next", 0xDD, "\\'E9"},           {"next", 0xA9, "\\'92"},
      {"next", 0xA4, Sym("A4")},         {"next", 0xAE, "fi"},
      {"next", 0xAF, "fl"},              {"next", 0xC6, BreveSign()},
      {"next", 0xCA, Ring(' ')},         {"next", 0xC7, Dot(' ')},
      {"next", 0xF5, "i"},               {"next", 0xC1, ""},
      {"next", 0xFE, ""},

      {"cp437de", 0x82, ""},             {"", 0xE9, ""},
  };
  for (const auto& c : cases) {
    std::string rtf = Write(c.encoding, c.byte);
    char byte[8];
    snprintf(byte, sizeof byte, "%02X", c.byte);
    EXPECT_EQ(rtf, c.rtf) << c.encoding << " " << byte;
    EXPECT_TRUE(BracesBalanced(rtf)) << c.encoding << " " << byte;
  }
}

TEST_F(EncodingTest, SizedAccentsFollowTheFontSize) {
  StartAtFontSize(24);
  ASSERT_EQ(CurrentFontSize(), 24);
  EXPECT_EQ(Write("latin2", 0xBA), Overstrike('s', "\\dn6\\'b8"));
  EXPECT_EQ(Write("latin2", 0xE3), Overstrike('a', "\\up12\\f$M \\\\("));
}

TEST_F(EncodingTest, DocumentsStartInWindows1252) {
  EXPECT_EQ(g_encoding, "cp1252");
  fprintRTF("%s", "\x93ok\x94");  // curly quotes, which ISO 8859-1 lacks
  EXPECT_EQ(Output(), "\\'93ok\\'94");
}

TEST_F(EncodingTest, OnlyFprintRtfTranslates) {
  g_encoding = "latin1";
  fprintRTF("caf%s!", "\xE9");
  EXPECT_EQ(Output(), "caf\\'E9!");
  putRtfChar('\xE9');
  EXPECT_EQ(Output(), "\xE9");
}

// Text copied as it stands is in the input code page too: in cp850 the
// byte 0x94 is o with diaeresis, which Windows 1252 would show as a quote.
TEST(EncodingRun, VerbatimTextIsWrittenForTheInputCodePage) {
  RunResult r = ConvertBody(
      "\\begin{verbatim}\nGr\x94\xE1" "e\n\\end{verbatim}\n\\verb|\x94| \\url{\x94}\n"
      "\\begin{alltt}\n\x94\n\\end{alltt}\n",
      "\\usepackage[cp850]{inputenc}");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.rtf.find("Gr\\'F6\\'DFe"), std::string::npos) << r.rtf;
  size_t count = 0;
  for (size_t at = r.rtf.find("\\'F6"); at != std::string::npos; at = r.rtf.find("\\'F6", at + 1))
    ++count;
  EXPECT_EQ(count, 4u) << r.rtf;
  for (char c : r.rtf) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << r.rtf;
}

TEST_F(EncodingTest, TracesEveryByte) {
  g_verbosity_level = 5;
  Write("latin1", 0xE9);
  EXPECT_NE(Messages().find("WriteEightBitChar char=-23 index=105 encoding=latin1"),
            std::string::npos);
}

// Every entry of the compiled tables against the generator's rule, for each
// code page whose characters iconv knows.
TEST(EncodingTables, MatchTheGeneratorForEveryCodePageIconvKnows) {
  std::string command = std::string("python3 ") + LORVANE_SOURCE_DIR +
                        "/tools/gen_encode_tables.py --expect 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  int status = pclose(pipe);
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 77) GTEST_SKIP() << "iconv is not available: " << text;
  if (code == 127) GTEST_SKIP() << "python3 is not available";
  ASSERT_EQ(code, 0) << text;

  std::istringstream lines(text);
  std::string page, kind, byte, entry;
  int checked = 0, wrong = 0;
  while (lines >> page >> kind >> byte >> entry) {
    int index = std::stoi(byte, nullptr, 16) - 0x80;
    const char* ours = EncodingTableEntry(page, kind == "sym", index);
    ++checked;
    if (!ours || entry != ours) {
      ++wrong;
      ADD_FAILURE() << page << " " << kind << " " << byte << ": table has "
                    << (ours ? ours : "(none)") << ", the rule gives " << entry;
    }
  }
  EXPECT_EQ(checked, 14 * 2 * 128);  // every page but NeXTSTEP, two tables each
  EXPECT_EQ(wrong, 0);
}

}  // namespace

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
#include "unicode.h"
#include "util.h"

namespace {

// The RTF of one Unicode character.
std::string U(char32_t c) { return RtfForCharacter(c); }

class EncodingTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    InitializeDocumentFont(-1, 20, -1, -1);
  }
  // What one byte writes in `encoding`, passed through fprintRTF.
  std::string Write(const std::string& encoding, unsigned char byte) {
    Flags().encoding = encoding;
    fprintRTF("%c", static_cast<char>(byte));
    return Output();
  }
};

struct Case {
  const char* encoding;
  unsigned char byte;
  std::string rtf;
};

// Each code page on its characteristic bytes: ANSI escapes where code page
// 1252 has the character, Unicode escapes for the rest (letters that 1252
// lacks, the Symbol-font characters of the PC and Macintosh sets, ligatures),
// and nothing for control and reserved positions.
TEST_F(EncodingTest, CharacteristicBytesOfEveryCodePage) {
  const std::vector<Case> cases = {
      {"applemac", 0x8E, "\\'E9"},       {"applemac", 0xDB, "\\'A4"},  // the earlier form
      {"applemac", 0xB9, U(0x03C0)},     {"applemac", 0xC6, U(0x2206)},  // pi, increment
      {"applemac", 0xDA, U(0x2044)},     {"applemac", 0xDE, U(0xFB01)},  // fraction slash, fi
      {"applemac", 0xDF, U(0xFB02)},     {"applemac", 0xF5, U(0x0131)},  // fl, dotless i

      {"cp437", 0x82, "\\'E9"},          {"cp437", 0xE3, U(0x03C0)},
      {"cp437", 0xE1, U(0x03B2)},        {"cp437", 0xE6, "\\'B5"},  // sharp s as beta; micro
      {"cp437", 0xED, U(0x2205)},        {"cp437", 0xF9, "\\'B7"},  // phi as empty set
      {"cp437", 0xFC, U(0x207F)},        {"cp437", 0x9F, "\\'83"},  // superscript n, f-hook
      {"cp437", 0xF8, "\\'B0"},          {"cp437", 0xFA, "\\'B7"},
      {"cp437", 0xB3, U(0x2502)},                                    // box drawing

      {"cp850", 0xE7, "\\'FE"},          {"cp850", 0xE8, "\\'DE"},
      {"cp850", 0xEE, "\\'97"},          {"cp850", 0xE6, "\\'B5"},
      {"cp850", 0xF2, U(0x21D4)},        {"cp850", 0xD5, U(0x0131)},  // double low line as arrow
      {"cp850", 0xFA, "\\'B7"},        {"cp850", 0x9F, "\\'83"},
      {"cp850", 0xF7, "\\'B8"},

      {"cp852", 0xD7, "\\'CE"},          {"cp852", 0xF2, "\\'B8"},
      {"cp852", 0x85, U(0x016F)},        {"cp852", 0x86, U(0x0107)},
      {"cp852", 0xAD, U(0x015F)},        {"cp852", 0xC6, U(0x0102)},
      {"cp852", 0xBD, U(0x017B)},        {"cp852", 0xF4, U(0x02D8)},
      {"cp852", 0xFA, U(0x02D9)},        {"cp852", 0xAA, "\\'AC"},
      {"cp852", 0xF7, "\\'B8"},        {"cp852", 0xA6, "\\'8E"},

      {"cp865", 0xAF, "\\'A4"},          {"cp865", 0x9B, "\\'F8"},
      {"cp865", 0xE3, U(0x03C0)},        {"cp865", 0xFC, U(0x207F)},
      {"cp865", 0x9F, "\\'83"},

      {"decmulti", 0xE9, "\\'E9"},       {"decmulti", 0xA8, "\\'A4"},
      {"decmulti", 0xD7, "\\'8C"},       {"decmulti", 0xFD, "\\'FF"},
      {"decmulti", 0xA0, ""},            {"decmulti", 0x85, ""},

      {"cp1250", 0xE9, "\\'E9"},         {"cp1250", 0x8A, "\\'8A"},
      {"cp1250", 0x9C, U(0x015B)},       {"cp1250", 0xFE, U(0x0163)},
      {"cp1250", 0xC3, U(0x0102)},       {"cp1250", 0xA2, U(0x02D8)},
      {"cp1250", 0xFF, U(0x02D9)},       {"cp1250", 0xAC, "\\'AC"},
      {"cp1250", 0x8E, "\\'8E"},

      {"cp1252", 0xE9, "\\'E9"},         {"cp1252", 0x9C, "\\'9C"},
      {"cp1252", 0x80, "\\'80"},         {"cp1252", 0x8E, "\\'8E"},
      {"cp1252", 0x81, ""},

      {"latin1", 0xE9, "\\'E9"},         {"latin1", 0xA4, "\\'A4"},
      {"latin1", 0x85, ""},

      {"latin2", 0xE9, "\\'E9"},         {"latin2", 0xB6, U(0x015B)},
      {"latin2", 0xF9, U(0x016F)},       {"latin2", 0xAA, U(0x015E)},
      {"latin2", 0xA2, U(0x02D8)},       {"latin2", 0xFF, U(0x02D9)},
      {"latin2", 0xAE, "\\'8E"},         {"latin2", 0xF5, U(0x0151)},
      {"latin2", 0xB3, U(0x0142)},

      {"latin3", 0xE9, "\\'E9"},         {"latin3", 0xA9, U(0x0130)},
      {"latin3", 0xAB, U(0x011E)},       {"latin3", 0xB9, U(0x0131)},
      {"latin3", 0xA5, ""},

      {"latin4", 0xE9, "\\'E9"},         {"latin4", 0xA5, U(0x0128)},
      {"latin4", 0xAA, U(0x0112)},       {"latin4", 0xA3, U(0x0156)},
      {"latin4", 0xCC, U(0x0116)},       {"latin4", 0xBD, U(0x014A)},

      {"latin5", 0xEA, "\\'EA"},         {"latin5", 0xEC, "\\'EC"},
      {"latin5", 0xEF, "\\'EF"},         {"latin5", 0xD0, U(0x011E)},
      {"latin5", 0xDD, U(0x0130)},       {"latin5", 0xFD, U(0x0131)},

      {"latin9", 0xA6, "\\'8A"},         {"latin9", 0xBD, "\\'9C"},
      {"latin9", 0xA4, "\\'80"},         {"latin9", 0xB4, "\\'8E"},

      {"next", 0xDD, "\\'E9"},           {"next", 0xA9, "\\'92"},
      {"next", 0xA4, U(0x2044)},         {"next", 0xAE, U(0xFB01)},
      {"next", 0xAF, U(0xFB02)},         {"next", 0xC6, U(0x02D8)},
      {"next", 0xCA, U(0x02DA)},         {"next", 0xC7, U(0x02D9)},
      {"next", 0xF5, U(0x0131)},         {"next", 0xC1, "`"},
      {"next", 0xFE, ""},

      // 437 as German documents have it: the sharp s is a letter, not beta.
      {"cp437de", 0x82, "\\'E9"},      {"cp437de", 0xE1, "\\'DF"},
      {"cp437de", 0xE3, U(0x03C0)},     {"cp437de", 0x9E, U(0x20A7)},
  };
  for (const auto& c : cases) {
    std::string rtf = Write(c.encoding, c.byte);
    char byte[8];
    snprintf(byte, sizeof byte, "%02X", c.byte);
    EXPECT_EQ(rtf, c.rtf) << c.encoding << " " << byte;
    EXPECT_TRUE(BracesBalanced(rtf)) << c.encoding << " " << byte;
  }
}

// With no encoding selected the writer reads UTF-8 (files that are not
// UTF-8 were rewritten when read), assembling a character whose bytes come
// one at a time, as the character loop writes them.
TEST_F(EncodingTest, DocumentsStartInUtf8) {
  EXPECT_EQ(Flags().encoding, "");
  fprintRTF("%s", "\xE2\x80\x9Cok\xE2\x80\x9D");
  EXPECT_EQ(Output(), "\\'93ok\\'94");
  for (char byte : std::string("\xC5\x91")) fprintRTF("%c", byte);
  EXPECT_EQ(Output(), "\\u337?");
  // A character cut short by other text, here a group and a control word.
  fprintRTF("%c", '\xC5');
  fprintRTF("{\\b x}");
  putRtfSourceChar('\xE2');
  putRtfSourceChar('\x82');
  putRtfChar('y');
  EXPECT_EQ(Output(), "\\u-3?{\\b x}\\u-3?y");
}

TEST_F(EncodingTest, OnlyFprintRtfTranslates) {
  Flags().encoding = "latin1";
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

// A document in code page 437 as German users wrote it reads as its
// letters: the umlauts and the sharp s of "Gr\x94\xE1e" are "Größe".
TEST(EncodingRun, GermanCodePage437ShowsEveryLetter) {
  RunResult r = ConvertBody("Gr\x94\xE1" "e \x84\x81\x8E\x9A\n", "\\usepackage[cp437de]{inputenc}");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(VisibleBody(r.rtf).find("Gr\xC3\xB6\xC3\x9F" "e \xC3\xA4\xC3\xBC\xC3\x84\xC3\x9C"),
            std::string::npos)
      << r.rtf;
}

// In code page 1252 the bytes 0x80, 0x8E and 0x9E are the euro sign, Z and z
// with caron: copied text keeps them.
TEST(EncodingRun, VerbatimKeepsTheEuroAndCaronsOfCodePage1252) {
  RunResult r = ConvertBody(
      "\\begin{verbatim}\nV\x80\x8E\x9E\n\\end{verbatim}\n\\verb|W\x80\x8E\x9E| "
      "\\url{U\x80\x8E\x9E}\n",
      "\\usepackage[cp1252]{inputenc}");
  ASSERT_EQ(r.status, 0) << r.messages;
  for (const char* text : {"V\\'80\\'8E\\'9E", "W\\'80\\'8E\\'9E", "U\\'80\\'8E\\'9E"})
    EXPECT_NE(r.rtf.find(text), std::string::npos) << text << "\n" << r.rtf;
}

TEST_F(EncodingTest, TracesEveryByte) {
  Flags().verbosity_level = 5;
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
    std::string ours;
    if (kind == "ansi") {
      const char* ansi = EncodingTableEntry(page, index);
      ours = ansi ? ansi : "(none)";
    } else {
      char hex[16];
      snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(EncodingCharacter(page, index)));
      ours = hex;
    }
    ++checked;
    if (entry != ours) {
      ++wrong;
      ADD_FAILURE() << page << " " << kind << " " << byte << ": table has " << ours
                    << ", the rule gives " << entry;
    }
  }
  EXPECT_EQ(checked, 15 * 2 * 128);  // every page but NeXTSTEP, two tables each
  EXPECT_EQ(wrong, 0);
}

}  // namespace

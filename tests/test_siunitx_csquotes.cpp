// siunitx's numbers, units and quantities, and csquotes' quotations, as the
// text a reader sees.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

std::string Shown(const std::string& body, const std::string& preamble) {
  RunResult r = ConvertBody(body, preamble);
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(BracesBalanced(r.rtf));
  return VisibleBody(r.rtf);
}

struct Case {
  const char* setup;
  const char* body;
  const char* shown;
};

TEST(Siunitx, NumbersUnitsAndQuantities) {
  // VisibleText drops the raising of a power: it shows as its digits
  const Case cases[] = {
      {"", "\\SI{1.5}{\\kilo\\gram}", "1.5 kg"},
      {"", "\\qty{9.81}{\\metre\\per\\second\\squared}", "9.81 m s\u22122"},
      {"\\sisetup{per-mode=symbol}", "\\si{\\metre\\per\\second}", "m/s"},
      {"", "\\unit{kg.m/s^2}", "kg m/s2"},
      {"", "\\num{3e8}", "3 \u00d7 108"},
      {"", "\\num{-1.5e-3}", "\u22121.5 \u00d7 10\u22123"},
      // grouped in threes from five digits on
      {"", "\\num{16000} \\num{1000} \\num{0.123456}", "16 000 1000 0.123 456"},
      {"\\sisetup{round-mode=places,round-precision=2}",
       "\\num{3.14159} \\SI[round-precision=0]{61.60}{\\percent} \\num{10}", "3.14 62 % 10.00"},
      {"", "\\num[round-mode=figures,round-precision=3]{123456}", "123 000"},
      {"", "\\SIrange{10}{20}{\\degreeCelsius}", "10 \u00b0C to 20 \u00b0C"},
      {"", "\\numlist{1;2;3} \\qtylist{4;5}{\\milli\\metre}", "1, 2 and 3 4 mm and 5 mm"},
      {"", "\\ang{12.5} \\ang{1;2;3}", "12.5\u00b0 1\u00b02'3\""},
      {"\\DeclareSIUnit\\parsec{pc}", "\\SI{4}{\\mega\\parsec}", "4 Mpc"},
      {"", "\\num{1.5 \\pm 0.2}", "1.5 \u00b1 0.2"},
      // no number: the text stays
      {"", "\\num{about}", "about"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Shown(c.body, "\\usepackage{siunitx}\n" + std::string(c.setup) + "\n"), c.shown)
        << c.body;
}

TEST(Csquotes, MarksFollowTheLanguageAndTheNesting) {
  const Case cases[] = {
      {"", "\\enquote{a \\enquote{b} c}", "``a `b' c''"},
      {"", "\\enquote*{a}", "`a'"},
      {"", "\\textquote[Cicero][.]{a}", "``a''"},
      // German closes with the marks English opens with
      {"\\usepackage[ngerman]{babel}\n", "\\enquote{a \\enquote{b}}", "\u201ea \u201ab```"},
  };
  for (const Case& c : cases) {
    RunResult r = ConvertBody(c.body, "\\usepackage{csquotes}\n" + std::string(c.setup));
    EXPECT_EQ(r.status, 0);
    // RTF's own quotation marks show in LaTeX's spelling
    EXPECT_EQ(VisibleBody(r.rtf), c.shown) << c.body;
  }
  RunResult r = ConvertBody("\\begin{displayquote}[Someone]Quoted.\\end{displayquote}",
                            "\\usepackage{csquotes}\n");
  EXPECT_EQ(VisibleBody(r.rtf), "Quoted.");
  EXPECT_NE(r.rtf.find("\\li"), std::string::npos);
}

}  // namespace

// Documents in UTF-8: detection for each file, characters assembled
// wherever text is written, bad sequences, and the header that names the
// code page and the language.
#include <string>
#include <vector>

#include "harness.h"

namespace {

// Converts small whole documents and looks in the RTF for the exact spelling of their characters.
// Doc wraps a body and preamble in an article, ConvertTex runs it with options and extra files
// given by name, and Has, HasUnicodeEscape and Count search the result. Files such as doc.aux or
// an \input file go in as raw bytes, so each can have an encoding of its own. The status is
// checked before the first search of a test, because a failed run would make the missing text
// misleading.
std::string Doc(const std::string& body, const std::string& preamble = "") {
  return "\\documentclass{article}\n" + preamble + "\\begin{document}\n" + body +
         "\n\\end{document}\n";
}

bool Has(const RunResult& r, const std::string& fragment) {
  return r.rtf.find(fragment) != std::string::npos;
}

bool HasUnicodeEscape(const std::string& rtf) {
  for (size_t at = rtf.find("\\u"); at != std::string::npos; at = rtf.find("\\u", at + 1))
    if (at + 2 < rtf.size() &&
        (isdigit(static_cast<unsigned char>(rtf[at + 2])) || rtf[at + 2] == '-'))
      return true;
  return false;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const char kNoel[] = "P\xC3\xA8re No\xC3\xABl";  // "Père Noël" in UTF-8
// C3 A8 is U+00E8, which 1252 has as byte E8, hence \'E8. The hex digits are compared as upper
// case.
const char kNoelRtf[] = "P\\'E8re No\\'EBl";

TEST(Utf8Input, ReadAsUtf8WithAndWithoutSelectingIt) {
  struct Case {
    const char* what;
    std::string preamble;
    std::vector<std::string> args;
  } cases[] = {
      {"no inputenc", "", {}},
      {"inputenc utf8", "\\usepackage[utf8]{inputenc}\n", {}},
      {"inputenc utf8x", "\\usepackage[utf8x]{inputenc}\n", {}},
      {"-C utf8", "", {"-C", "utf8"}},
  };
  for (const Case& c : cases) {
    RunResult r = ConvertTex(Doc(kNoel, c.preamble), c.args);
    ASSERT_EQ(r.status, 0) << c.what << r.messages;
    EXPECT_TRUE(Has(r, kNoelRtf)) << c.what << "\n" << AfterHeader(r.rtf);
    // \'C3 would mean that the lead byte was written as a character of its own.
    EXPECT_FALSE(Has(r, "\\'C3")) << c.what;
    EXPECT_EQ(r.messages.find("not supported"), std::string::npos) << c.what << r.messages;
  }
}

TEST(Utf8Input, CharactersOutsideCodePage1252AreUnicodeEscapes) {
  // Polish, Greek, Cyrillic, typographic quotes, the euro, and a character
  // outside the Basic Multilingual Plane as a surrogate pair.
  RunResult r =
      ConvertTex(Doc("\xC5\x82\xC3\xB3\xC5\xBA \xCE\xB1 \xD0\x96 \xE2\x80\x9Cq\xE2\x80\x9D "
                     "\xE2\x82\xAC \xF0\x9D\x84\x9E"));
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(Has(r, "\\u322?\\'F3\\u378? \\u945? \\u1046? \\'93q\\'94 \\'80 \\u-10188?\\u-8930?"))
      << AfterHeader(r.rtf);
  EXPECT_TRUE(Has(r, "\\uc1")) << r.rtf;
  // Without the cast, a byte above 7F would be negative where char is signed and would pass the
  // comparison.
  for (char c : r.rtf) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << r.rtf;
}

TEST(Utf8Input, Latin1WithoutInputencIsStillCodePage1252) {
  // E8 followed by a letter is not UTF-8, so the file is taken as 1252. Bytes 80, 93 and 94 are
  // the euro and curly quotes there but control codes in Latin-1 proper, which tells the two
  // apart.
  RunResult r = ConvertTex(Doc("P\xE8re No\xEBl \x80 \x93q\x94"));
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(Has(r, "P\\'E8re No\\'EBl \\'80 \\'93q\\'94")) << AfterHeader(r.rtf);
  EXPECT_FALSE(HasUnicodeEscape(r.rtf)) << AfterHeader(r.rtf);
}

TEST(Utf8Input, AsciiDocumentsAreWrittenAsInCodePage1252) {
  const std::string tex = Doc("Plain \\emph{text}, $x^2$ and \\verb|a{b}|.", "\\title{T}\n");
  RunResult detected = ConvertTex(tex);
  RunResult cp1252 = ConvertTex(tex, {"-C", "cp1252"});
  ASSERT_EQ(detected.status, 0) << detected.messages;
  // The whole output is compared, header included, so detection must leave no trace in a plain
  // ASCII document.
  EXPECT_EQ(detected.rtf, cp1252.rtf);
}

TEST(Utf8Input, EachFileIsDetectedOnItsOwn) {
  // A UTF-8 main file that inputs a Latin-1 file, and the other way round.
  RunResult r =
      ConvertTex(Doc(std::string(kNoel) + " \\input{latin}"), {}, {{"latin.tex", "caf\xE9\n"}});
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(Has(r, kNoelRtf)) << AfterHeader(r.rtf);
  EXPECT_TRUE(Has(r, "caf\\'E9")) << AfterHeader(r.rtf);

  // The second literal starts at d because d is a hex digit and would otherwise be read as part of
  // \xB3.
  r = ConvertTex(Doc("caf\xE9 \\input{unicode}"), {},
                 {{"unicode.tex",
                   "\xC5\x82\xC3\xB3"
                   "d\xC5\xBA\n"}});
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(Has(r, "caf\\'E9")) << AfterHeader(r.rtf);
  EXPECT_TRUE(Has(r, "\\u322?\\'F3d\\u378?")) << AfterHeader(r.rtf);
}

TEST(Utf8Input, AuxAndBblTextInUtf8) {
  // Three ways in for text from other files: \ref takes its text from \newlabel and \cite its
  // label from \bibcite, both in doc.aux, while the bibliography comes from doc.bbl.
  const std::string tex = Doc("see \\ref{sec} and \\cite{k}.\n\\bibliography{refs}");
  RunResult r = ConvertTex(tex, {},
                           {{"doc.aux",
                             "\\newlabel{sec}{{\xC3\x9C"
                             "ber}{1}}\n\\bibcite{k}{G\xC3\xB6}\n"},
                            {"doc.bbl",
                             "\\begin{thebibliography}{1}\n\\bibitem{k} Gr\xC3\xBC\xC3\x9F"
                             "e, \xC5\x81\xC3\xB3"
                             "d\xC5\xBA.\n\\end{thebibliography}\n"}});
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(Has(r, "\\'DCber")) << AfterHeader(r.rtf);
  EXPECT_TRUE(Has(r, "G\\'F6")) << AfterHeader(r.rtf);
  EXPECT_TRUE(Has(r, "Gr\\'FC\\'DFe, \\u321?\\'F3d\\u378?")) << AfterHeader(r.rtf);
  EXPECT_FALSE(Has(r, "\\'C3")) << AfterHeader(r.rtf);
}

TEST(Utf8Input, VerbatimTextIsAssembledToo) {
  RunResult r =
      ConvertTex(Doc("\\begin{verbatim}\n\xC3\xA9\xC5\x91\n\\end{verbatim}\n"
                     "\\verb|\xC5\x91| \\url{\xC3\xA9\xC5\x91}\n"
                     "\\begin{alltt}\n\xC5\x91\n\\end{alltt}\n"));
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(Has(r, "\\'E9\\u337?")) << AfterHeader(r.rtf);
  EXPECT_EQ(Count(r.rtf, "\\u337?"), 4) << AfterHeader(r.rtf);
  EXPECT_FALSE(Has(r, "\\'C5")) << AfterHeader(r.rtf);
}

// With UTF-8 selected, the bytes are read as UTF-8 even where they are not:
// each bad sequence is one U+FFFD, and the character after it is kept.
TEST(Utf8Input, BadSequencesAreOneReplacementEach) {
  struct Case {
    const char* what;
    std::string text;
    std::string rtf;
  } cases[] = {
      {"invalid lead byte", "a\xFFz", "a\\u-3?z"},
      {"overlong", "a\xC0\xAFz", "a\\u-3?z"},
      {"overlong in three bytes", "a\xE0\x80\xAFz", "a\\u-3?z"},
      {"surrogate", "a\xED\xA0\x80z", "a\\u-3?z"},
      {"truncated before a letter", "a\xE2\x82z", "a\\u-3?z"},
      {"truncated before a command", "a\xC3\\textbf{z}", "a\\u-3?{\\b z}"},
      {"lone continuation bytes", "a\x80\x80z", "a\\u-3?\\u-3?z"},
  };
  for (const Case& c : cases) {
    // UTF-8 has to be selected here, since under detection a bad sequence makes the file count as
    // code page 1252.
    RunResult r = ConvertTex(Doc(c.text), {"-C", "utf8"});
    ASSERT_EQ(r.status, 0) << c.what << r.messages;
    EXPECT_TRUE(Has(r, c.rtf)) << c.what << "\n" << AfterHeader(r.rtf);
    // The file's own inputenc line selects UTF-8 just as well.
    r = ConvertTex(Doc(c.text, "\\usepackage[utf8]{inputenc}\n"));
    EXPECT_TRUE(Has(r, c.rtf)) << c.what << " (inputenc)\n" << AfterHeader(r.rtf);
  }
}

TEST(Utf8Input, SequenceCutByTheEndOfAFile) {
  // A lone continuation byte, and a lead byte, as the last byte of a file.
  for (const char* last : {"\x80", "\xC3"}) {
    // The brackets put a character of the outer file right after the cut sequence, so a lead byte
    // left waiting at the end of tail.tex would meet it.
    RunResult r = ConvertTex(Doc("[\\input{tail}]", "\\usepackage[utf8]{inputenc}\n"), {},
                             {{"tail.tex", std::string("x") + last}});
    ASSERT_EQ(r.status, 0) << r.messages;
    EXPECT_TRUE(Has(r, "[x\\u-3?")) << AfterHeader(r.rtf);
    // Exactly one, so the cut sequence is not reported once at the end of the file and again at
    // the next character.
    EXPECT_EQ(Count(r.rtf, "\\u-3?"), 1) << AfterHeader(r.rtf);
  }
}

TEST(Utf8Input, ByteOrderMarkAtTheStartIsSkipped) {
  const std::string bom = "\xEF\xBB\xBF";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"-C", "utf8"}}) {
    // Both the main file and the \input file start with the mark, so it has to be dropped for each
    // file and not just once for a run.
    RunResult r = ConvertTex(bom + Doc(std::string(kNoel) + "\\input{part}"), args,
                             {{"part.tex", bom + "\xC3\xA9t\xC3\xA9\n"}});
    ASSERT_EQ(r.status, 0) << r.messages;
    EXPECT_TRUE(Has(r, kNoelRtf)) << AfterHeader(r.rtf);
    EXPECT_TRUE(Has(r, "\\'E9t\\'E9")) << AfterHeader(r.rtf);
    // FEFF is 65279, and 65279 - 65536 = -257. The check after this one looks for the mark's first
    // byte written as a 1252 character.
    EXPECT_FALSE(Has(r, "\\u-257?")) << AfterHeader(r.rtf);  // U+FEFF
    EXPECT_FALSE(Has(r, "\\'EF")) << AfterHeader(r.rtf);
  }
}

TEST(Utf8Input, DeclaredCharactersAndCaretNotation) {
  RunResult r = ConvertTex(Doc("a\xE2\x98\x83z ^^e9 ^^^^03b1 \\textbf{^^5a} $x\xE2\x86\x92y$",
                               "\\DeclareUnicodeCharacter{2603}{\\textbf{snow}}\n"
                               "\\DeclareUnicodeCharacter{2192}{\\Rightarrow}\n"));
  ASSERT_EQ(r.status, 0) << r.messages;
  // U+2192 is declared as \Rightarrow, so 8658 (U+21D2) appears and not 8594, the arrow typed. In
  // caret notation e9 gives U+00E9, 03b1 gives U+03B1, or 945, and 5a gives Z.
  EXPECT_TRUE(Has(r, "a{\\b snow}z \\'E9 \\u945? {\\b Z} {{\\i x}\\u8658?{\\i y}}"))
      << AfterHeader(r.rtf);
}

TEST(Utf8Input, HeaderNamesTheCodePageAndTheLanguage) {
  struct Case {
    std::string preamble;
    // 1024 is expected when babel names no language.
    const char* deflang;
  } cases[] = {
      {"", "\\deflang1024"},
      {"\\usepackage[ngerman]{babel}\n", "\\deflang1031"},
      {"\\usepackage[french]{babel}\n", "\\deflang1036"},
      {"\\usepackage[english]{babel}\n", "\\deflang1033"},
  };
  for (const Case& c : cases) {
    RunResult r = ConvertTex(Doc("x", c.preamble));
    ASSERT_EQ(r.status, 0) << r.messages;
    // rfind from position 0 can only match at the very start, so this checks how the file begins.
    EXPECT_EQ(r.rtf.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u) << r.rtf.substr(0, 80);
    EXPECT_TRUE(Has(r, c.deflang)) << c.preamble << r.rtf.substr(0, 120);
  }
}

TEST(Utf8Input, Latin2ShowsEveryLetter) {
  // In Latin-2, F5 is U+0151 (337), A3 is U+0141 (321) and BC is U+017A (378); 1252 has other
  // characters at these bytes. The d is written \x64 because a plain d would be taken into the
  // escape before it.
  RunResult r = ConvertTex(Doc("Gy\xF5r \xA3\xF3\x64\xBC", "\\usepackage[latin2]{inputenc}\n"));
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(Has(r, "Gy\\u337?r \\u321?\\'F3d\\u378?")) << AfterHeader(r.rtf);
}

}  // namespace

// The letter environment: addresses, date, salutation, closing with the
// signature, and the postscript, copy and enclosure lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cfg.h"
#include "commands.h"
#include "convert.h"
#include "harness.h"
#include "paragraphs.h"
#include "parser.h"
#include "util.h"

namespace {

class Letter : public ModuleTest {
 protected:
  // Tests compare whole output strings, so the setup fixes what would otherwise leak into them:
  // the environment, the mode and the alignment.
  void SetUp() override {
    ModuleTest::SetUp();
    PushEnvironment(DOCUMENT);
    // Inside a paragraph, so the converted texts come out bare.
    SetTexMode(MODE_HORIZONTAL);
    // The \\qj that ends the expected openings and closings comes from this value.
    SetAlignment('j');
    // Reading the output also empties it, so what the setup wrote does not appear in the first
    // expectation of a test.
    Output();
  }
};

// The opening writes a right-aligned block with sender and date, a left-aligned one with addressee
// and salutation, and then returns to the alignment in force before. Starting centred proves the
// return: a fixed \\qj would pass with the fixture's own 'j'.
TEST_F(Letter, OpeningSetsTheAddressesAndTheDate) {
  SetAlignment('c');
  ConvertString("\\begin{letter}{Jane Doe}\\address{Me}\\opening{Dear Jane,}");
  EXPECT_EQ(Output(),
            "{"
            "\n\\par\\pard\\qr Me\\par March 5, 2024"
            "\n\\par\\pard\\ql Jane Doe\\par Dear Jane,"
            "\n\\par\\pard\\qc ");
  // The stored alignment must agree with the \\qc just written, or later paragraphs would be set
  // differently from this one.
  EXPECT_EQ(Alignment(), 'c');
}

// The \\par before the date is written even with no sender, so the date stays on the second line.
// The date is a literal here, so these tests need a fixed date for the run.
TEST_F(Letter, OpeningWithoutSenderAddressHoldsOnlyTheDate) {
  ConvertString("\\begin{letter}{Jane}\\opening{Hi}");
  EXPECT_EQ(Output(), "{\n\\par\\pard\\qr \\par March 5, 2024\n\\par\\pard\\ql Jane\\par Hi\n\\par\\pard\\qj ");
}

TEST_F(Letter, AddressEndingInALineBreakGetsNoEmptyParagraph) {
  ConvertString("\\begin{letter}{Jane\\\\}\\opening{Hi}");
  const std::string rtf = Output();
  EXPECT_NE(rtf.find("\\ql Jane\\par\n"), std::string::npos) << rtf;
  EXPECT_EQ(rtf.find("\\par\n\\par "), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("Hi\n\\par\\pard\\qj "), std::string::npos) << rtf;
}

TEST_F(Letter, ClosingIsFollowedByTheSignature) {
  ConvertString("\\begin{letter}{Jane}\\signature{Me}\\closing{Yours,}");
  EXPECT_EQ(Output(), "{\n\\par\\pard\\qr Yours,\n\\par\\par\\par Me\n\\par\\pard\\qj ");
  EXPECT_EQ(Alignment(), 'j');

  // No \\signature is given in this letter, so "Me" has to outlive the \\end{letter} of the first.
  // The leading "}{" is the first letter's group closing and the second's opening.
  ConvertString("\\end{letter}\\begin{letter}{Bob}\\closing{Bye}");
  EXPECT_EQ(Output(), "}{\n\\par\\pard\\qr Bye\n\\par\\par\\par Me\n\\par\\pard\\qj ");
}

TEST_F(Letter, SecondLetterKeepsAddressAndSignatureUntilReplaced) {
  ConvertString("\\begin{letter}{A}\\address{Me}\\signature{S}\\end{letter}");
  // Drops the first letter's output, so the search below can only match text written by the
  // second.
  Output();
  ConvertString("\\begin{letter}{B}\\opening{Hi}");
  EXPECT_NE(Output().find("\\qr Me\\par March 5, 2024\n\\par\\pard\\ql B\\par Hi"), std::string::npos);
  // New values also count within a letter that has already written its opening: the next \\opening
  // and \\closing use them.
  ConvertString("\\address{New}\\signature{T}\\opening{Hi}\\closing{C}");
  std::string rtf = Output();
  EXPECT_NE(rtf.find("\\qr New\\par March 5, 2024"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\par\\par\\par T\n"), std::string::npos) << rtf;
}

// The brace is the group that \\begin{letter} opens. The text follows it with no paragraph break
// or label of its own.
TEST_F(Letter, PostscriptWritesItsTextOnly) {
  ConvertString("\\begin{letter}{A}\\ps{P.S. soon}");
  EXPECT_EQ(Output(), "{P.S. soon");
}

TEST_F(Letter, LetterCommandsExistOnlyInsideTheLetter) {
  // The count is compared with this start value, not with a number, because the fixture has pushed
  // an environment already.
  const int outside = CurrentEnvironmentCount();
  ConvertString("\\begin{letter}{A}");
  EXPECT_EQ(CurrentEnvironmentCount(), outside + 1);
  ConvertString("\\end{letter}");
  EXPECT_EQ(CurrentEnvironmentCount(), outside);
  Output();
  // Outside the letter the command is unknown and is dropped with a warning, while its argument
  // stays in the text as an ordinary group.
  ConvertString("\\opening{Hi}");
  EXPECT_EQ(Output(), "{Hi}");
  EXPECT_NE(Messages().find("Command \\opening not found - ignored"), std::string::npos);
}

// Points the configuration search at `dir` for the life of the object.
class ScopedRtfPath {
 public:
  // The last argument lets the new value replace one that is already set.
  explicit ScopedRtfPath(const std::string& dir) { setenv("RTFPATH", dir.c_str(), 1); }
  ~ScopedRtfPath() { unsetenv("RTFPATH"); }
  // A copy would unset the variable in its destructor while the first object still relies on it.
  ScopedRtfPath(const ScopedRtfPath&) = delete;
  ScopedRtfPath& operator=(const ScopedRtfPath&) = delete;
};

// \cc and \encl put the language file's word, converted, right before their
// text; \ps has none.
TEST_F(Letter, CopyAndEnclosureLinesStartWithTheLanguageWord) {
  TempDir dir;
  // Declared after the directory and so destroyed before it: the variable never names a directory
  // whose object is gone.
  ScopedRtfPath path(dir.path());
  // The closing period ends an entry and is not part of the word, but the space before it is:
  // "Copy to ." gives "Copy to Bob". In "Encl.-- ." the inner period stays and the dashes become
  // \\endash, followed by two spaces: one ends the control word, the other is the entry's own.
  dir.Write("withwords.cfg", "CCNAME,Copy to .\nENCLNAME,Encl.-- .\n");
  dir.Write("nowords.cfg", "# no letter words\nPARTNAME,Part.\n");
  ReadCfg();
  ReadLanguage("withwords");
  ConvertString("\\begin{letter}{A}");
  Output();
  struct Case {
    const char* tex;
    const char* rtf;
  } with_words[] = {
      {"\\cc{Bob}", "Copy to Bob"},
      {"\\encl{Two pictures}", "Encl.\\endash  Two pictures"},
      {"\\ps{P.S. x}", "P.S. x"},
  };
  for (const Case& c : with_words) {
    ConvertString(c.tex);
    EXPECT_EQ(Output(), c.rtf) << c.tex;
  }
  // The second file has neither word, so this also shows that words of the language read before do
  // not linger.
  ReadLanguage("nowords");
  ConvertString("\\cc{Bob}\\encl{E}");
  EXPECT_EQ(Output(), "BobE");
}

// Each fragment must follow the one before it.
void ExpectInOrder(const std::string& rtf, const std::vector<std::string>& fragments) {
  // Searching resumes behind the last match, so a fragment listed twice needs two occurrences, as
  // "Max Sender" does for address and signature.
  size_t at = 0;
  for (const std::string& f : fragments) {
    size_t found = rtf.find(f, at);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << f << "\n" << rtf;
    at = found + f.size();
  }
}

// The addressee comes first in the source but the sender comes first in the RTF, since \\address
// and \\signature only store what \\opening and \\closing write later.
constexpr char kLetterDocument[] = R"(\documentclass{letter}
\begin{document}
\begin{letter}{Jane Doe\\Main Street 5}
\address{Max Sender\\High Street 1}
\signature{Max Sender}
\opening{Dear Jane,}

thank you for your letter.

\closing{Yours sincerely,}
\ps{P.S. See you soon.}
\cc{Bob Builder}
\encl{Two pictures}
\end{letter}
\end{document}
)";

TEST(LetterDocument, ConvertsAddressesClosingAndSignatureInPlace) {
  RunResult r = ConvertTex(kLetterDocument);
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
  ExpectInOrder(r.rtf, {"\n\\par\\pard\\qr ", "Max Sender", "High Street 1", "\\par March 5, 2024",
                        "\n\\par\\pard\\ql ", "Jane Doe", "Main Street 5", "\\par Dear Jane,",
                        "\n\\par\\pard\\qj ", "thank you for your letter.",
                        "\n\\par\\pard\\qr ", "Yours sincerely,", "\n\\par\\par\\par ",
                        "Max Sender", "\n\\par\\pard\\qj ", "P.S. See you soon.",
                        // the copy and enclosure lines are paragraphs of their own
                        "\\par\n\\qj\\li0 \\fi0 cc:  Bob Builder",
                        "\\par\n\\qj\\li0 \\fi0 encl:  Two pictures"});
  EXPECT_EQ(r.messages.find("not found"), std::string::npos) << r.messages;
}

// What a language word of the installed language file converts to.
std::string InstalledWord(const std::string& language, const std::string& key) {
  ReadCfg();
  ReadLanguage(language);
  SetTexMode(MODE_HORIZONTAL);  // inside a paragraph, as in the letter
  // The capture takes the converted word, so it is returned to the caller instead of joining the
  // output.
  PushOutputCapture();
  ConvertBabelName(key);
  return PopOutputCapture();
}

class FrenchLetter : public ModuleTest {};

TEST_F(FrenchLetter, WritesFrenchWordsAndOrdinals) {
  const std::string cc = InstalledWord("french", "CCNAME");
  const std::string encl = InstalledWord("french", "ENCLNAME");
  // An empty word would let the search for cc + "Bob" succeed on "Bob" alone.
  ASSERT_FALSE(cc.empty());
  ASSERT_FALSE(encl.empty());
  // This call leaves English as the language read last, so the French words found below must come
  // from the document's babel option.
  EXPECT_NE(cc, InstalledWord("english", "CCNAME"));

  RunResult r = ConvertTex(
      "\\documentclass{letter}\n\\usepackage[french]{babel}\n\\begin{document}\n"
      "\\begin{letter}{A}\n\\opening{Madame,}\n"
      "le 1\\ier{} et le 2\\ieme{} jour, \\numero 5.\n"
      "\\closing{Salut}\n\\cc{Bob}\n\\encl{Photos}\n\\end{letter}\n\\end{document}\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  // At 10pt the suffixes are set at 15 half-points, raised by 4.
  ExpectInOrder(r.rtf, {"1{\\fs15\\up4 er}", "2{\\fs15\\up4 e}", "n{\\fs15\\up4 o}", cc + "Bob",
                        encl + "Photos"});
}

}  // namespace

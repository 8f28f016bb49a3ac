// The letter environment: addresses, date, salutation, closing with the
// signature, and the postscript, copy and enclosure lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands.h"
#include "convert.h"
#include "funct1.h"
#include "harness.h"
#include "parser.h"

namespace {

class Letter : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    PushEnvironment(DOCUMENT);
    // Inside a paragraph, so the converted texts come out bare.
    SetTexMode(MODE_HORIZONTAL);
    alignment = 'j';
    Output();
  }
};

TEST_F(Letter, OpeningSetsTheAddressesAndTheDate) {
  alignment = 'c';
  ConvertString("\\begin{letter}{Jane Doe}\\address{Me}\\opening{Dear Jane,}");
  EXPECT_EQ(Output(),
            "{"
            "\n\\par\\pard\\qr Me\\par\\chdate "
            "\n\\par\\pard\\ql Jane DoeDear Jane,"
            "\n\\par\\pard\\qc ");
  EXPECT_EQ(alignment, 'c');
}

TEST_F(Letter, OpeningWithoutSenderAddressHoldsOnlyTheDate) {
  ConvertString("\\begin{letter}{Jane}\\opening{Hi}");
  EXPECT_EQ(Output(), "{\n\\par\\pard\\qr \\par\\chdate \n\\par\\pard\\ql JaneHi\n\\par\\pard\\qj ");
}

TEST_F(Letter, ClosingIsFollowedByTheSignature) {
  ConvertString("\\begin{letter}{Jane}\\signature{Me}\\closing{Yours,}");
  EXPECT_EQ(Output(), "{\n\\par\\pard\\qr Yours,\n\\par\\par\\par Me\n\\par\\pard\\qj ");
  EXPECT_EQ(alignment, 'j');

  ConvertString("\\end{letter}\\begin{letter}{Bob}\\closing{Bye}");
  EXPECT_EQ(Output(), "}{\n\\par\\pard\\qr Bye\n\\par\\par\\par Me\n\\par\\pard\\qj ");
}

TEST_F(Letter, SecondLetterKeepsAddressAndSignatureUntilReplaced) {
  ConvertString("\\begin{letter}{A}\\address{Me}\\signature{S}\\end{letter}");
  Output();
  ConvertString("\\begin{letter}{B}\\opening{Hi}");
  EXPECT_NE(Output().find("\\qr Me\\par\\chdate \n\\par\\pard\\ql BHi"), std::string::npos);
  ConvertString("\\address{New}\\signature{T}\\opening{Hi}\\closing{C}");
  std::string rtf = Output();
  EXPECT_NE(rtf.find("\\qr New\\par\\chdate "), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\par\\par\\par T\n"), std::string::npos) << rtf;
}

TEST_F(Letter, PostscriptWritesItsTextOnly) {
  ConvertString("\\begin{letter}{A}\\ps{P.S. soon}");
  EXPECT_EQ(Output(), "{P.S. soon");
}

TEST_F(Letter, LetterCommandsExistOnlyInsideTheLetter) {
  const int outside = CurrentEnvironmentCount();
  ConvertString("\\begin{letter}{A}");
  EXPECT_EQ(CurrentEnvironmentCount(), outside + 1);
  ConvertString("\\end{letter}");
  EXPECT_EQ(CurrentEnvironmentCount(), outside);
  Output();
  ConvertString("\\opening{Hi}");
  EXPECT_EQ(Output(), "{Hi}");
  EXPECT_NE(Messages().find("Command \\opening not found - ignored"), std::string::npos);
}

}  // namespace

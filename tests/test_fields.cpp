// EQ fields (fractions, roots, operators, delimiters) and scripts, in both
// builds: Sep() puts this build's field separator into the expectations.
#include <gtest/gtest.h>

#include "commands.h"
#include "convert.h"
#include "driver.h"
#include "equation.h"
#include "formula.h"
#include "fonts.h"
#include "harness.h"
#include "util.h"

namespace {

// Converts short pieces of TeX directly, without a whole document, and compares the RTF they write
// character by character. Run sets the mode, empties the output, converts and returns the new
// text. The tests share the converter's global state, above all processing_fields, which has to be
// 0 again after a formula because separators are escaped inside a field and plain outside. The
// script tests depend on the current font size as well, so they set it before converting.
class Fields : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    PushEnvironment(DOCUMENT);
    Flags().math_output = MATH_EQ;  // the EQ fields alone, with their specified results
  }
  std::string Run(const std::string& text, int mode = MODE_MATH) {
    SetTexMode(mode);
    // Output() hands over what was written since its last call, so this call throws away anything
    // left by earlier steps or by the mode change.
    Output();
    ConvertString(text);
    return Output();
  }
};

// A separator that belongs to the text is escaped, one that divides arguments is not. In
// \frac{1$SEP2}{3} the one between 1 and 2 gets a backslash, which RTF writes doubled, and the one
// before 3 stays bare.
TEST_F(Fields, FieldForms) {
  // Limits may come in either order, but the lower one is written first: \int^{b}_{a} gives a,
  // then b. A missing limit leaves its place empty and keeps its separator, so \int x still has
  // both.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"\\frac{a}{b}", "{\\field{\\*\\fldinst  EQ \\\\F({\\i a}$SEP{\\i b})}{\\fldrslt }}"},
      {"\\frac {a} {b}", "{\\field{\\*\\fldinst  EQ \\\\F({\\i a}$SEP{\\i b})}{\\fldrslt }}"},
      {"\\frac{1$SEP2}{3}", "{\\field{\\*\\fldinst  EQ \\\\F(1\\\\$SEP2$SEP3)}{\\fldrslt }}"},
      {"\\sqrt{x}", "{\\field{\\*\\fldinst  EQ \\\\R($SEP{\\i x})}{\\fldrslt }}"},
      {"\\sqrt[3]{x}", "{\\field{\\*\\fldinst  EQ \\\\R(3$SEP{\\i x})}{\\fldrslt }}"},
      {"\\sqrt[]{x}", "{\\field{\\*\\fldinst  EQ \\\\R($SEP{\\i x})}{\\fldrslt }}"},
      {"\\sum_{i=1}^{n}",
       "{\\field{\\*\\fldinst  EQ \\\\I\\\\su({\\i i}=1$SEP{\\i n}$SEP )}{\\fldrslt }}"},
      {"\\int^{b}_{a}",
       "{\\field{\\*\\fldinst  EQ \\\\I\\\\in({\\i a}$SEP{\\i b}$SEP )}{\\fldrslt }}"},
      {"\\int x", "{\\field{\\*\\fldinst  EQ \\\\I\\\\in($SEP$SEP )}{\\fldrslt }}{\\i x}"},
      {"\\prod_{k}", "{\\field{\\*\\fldinst  EQ \\\\I\\\\pr({\\i k}$SEP$SEP )}{\\fldrslt }}"},
      // Only two limits are read: the third script is an ordinary subscript.
      {"\\int_a^b_c", "{\\field{\\*\\fldinst  EQ \\\\I\\\\in({\\i a}$SEP{\\i b}$SEP )}"
                      "{\\fldrslt }}{\\dn6\\fs16 {\\i c}}"},
      {"\\left( x \\right)", "{\\field{\\*\\fldinst{EQ \\\\b ({\\i x})}}{\\fldrslt{0}}}"},
      {"\\left[ x \\right]",
       "{\\field{\\*\\fldinst{EQ \\\\b \\\\bc\\\\[ ({\\i x})}}{\\fldrslt{0}}}"},
      {"\\left\\{ x \\right\\}",
       "{\\field{\\*\\fldinst{EQ \\\\b \\\\bc\\\\\\{ ({\\i x})}}{\\fldrslt{0}}}"},
      {"\\left| x \\right|",
       "{\\field{\\*\\fldinst{EQ \\\\b \\\\bc\\\\| ({\\i x})}}{\\fldrslt{0}}}"},
      // A closing brace as delimiter is escaped, or it would end a group.
      {"\\left\\} x \\right\\{",
       "{\\field{\\*\\fldinst{EQ \\\\b \\\\bc\\\\\\} ({\\i x})}}{\\fldrslt{0}}}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(Sep(c.in)), Sep(c.out)) << c.in;
    // A count left above 0 would make later plain text look like part of a field.
    EXPECT_EQ(Flags().processing_fields, 0) << c.in;
  }
}

TEST_F(Fields, FieldsNest) {
  // The 1$SEP2 lies two fields deep, in a root within a fraction, and still gets a single escape.
  // The separators of the root and of the fraction themselves stay bare.
  std::string out = Run(Sep("\\frac{\\sqrt[n]{1$SEP2}}{\\left(a$SEPb\\right)}"));
  EXPECT_EQ(out, Sep("{\\field{\\*\\fldinst  EQ \\\\F("
                     "{\\field{\\*\\fldinst  EQ \\\\R({\\i n}$SEP1\\\\$SEP2)}{\\fldrslt }}"
                     "$SEP"
                     "{\\field{\\*\\fldinst{EQ \\\\b ({\\i a}\\\\$SEP{\\i b})}}{\\fldrslt{0}}}"
                     ")}{\\fldrslt }}"));
  EXPECT_EQ(Flags().processing_fields, 0);
  // Outside every field the separator is plain text again.
  EXPECT_EQ(Run(Sep("1$SEP2"), MODE_HORIZONTAL), Sep("1$SEP2"));
}

TEST_F(Fields, UnsupportedDelimitersWarn) {
  // The field is still written, without a \bc switch, so it equals the one for \left( x \right)
  // and the loss shows just in the warnings.
  std::string out = Run("\\left. x \\right.");
  EXPECT_EQ(out, "{\\field{\\*\\fldinst{EQ \\\\b ({\\i x})}}{\\fldrslt{0}}}");
  std::string messages = Messages();
  EXPECT_NE(messages.find("\\left. not supported"), std::string::npos) << messages;
  EXPECT_NE(messages.find("\\right. not supported"), std::string::npos) << messages;
}

// A named delimiter is read whole: none of its name is left over as
// formula text. Known names draw their bracket, others their first letter.
TEST_F(Fields, NamedDelimitersAreReadWhole) {
  // The y after \rangle shows where reading stops: it has to come out behind the field as ordinary
  // formula text.
  EXPECT_EQ(Run("\\left\\langle x\\right\\rangle y"),
            "{\\field{\\*\\fldinst{EQ \\\\b \\\\bc\\\\< ({\\i x})}}{\\fldrslt{0}}}{\\i y}");
  EXPECT_EQ(Run("\\left\\lbrace x\\right\\rbrace"),
            "{\\field{\\*\\fldinst{EQ \\\\b \\\\bc\\\\\\{ ({\\i x})}}{\\fldrslt{0}}}");
  EXPECT_EQ(Run("\\left\\lVert x\\right\\rVert"),
            "{\\field{\\*\\fldinst{EQ \\\\b \\\\bc\\\\| ({\\i x})}}{\\fldrslt{0}}}");
  EXPECT_EQ(Run("\\left\\uparrow x\\right."),
            "{\\field{\\*\\fldinst{EQ \\\\b \\\\bc\\\\u ({\\i x})}}{\\fldrslt{0}}}");
}

TEST_F(Fields, UnbalancedRightDoesNotUnbalanceLaterFields) {
  // A \right without its \left writes nothing and must not push the count below 0. Otherwise the
  // next field could count as plain text, and the separator in 1$SEP2 would lose its escape.
  EXPECT_EQ(Run("\\right)"), "");
  EXPECT_EQ(Flags().processing_fields, 0);
  EXPECT_EQ(Run(Sep("\\left(1$SEP2\\right)")),
            Sep("{\\field{\\*\\fldinst{EQ \\\\b (1\\\\$SEP2)}}{\\fldrslt{0}}}"));
}

TEST_F(Fields, ScriptsAtTheDocumentSize) {
  InitializeDocumentFont(TexFontNumber("Roman"), 20, 13, 1);  // 10pt document
  ASSERT_EQ(CurrentFontSize(), 20);
  struct Case {
    const char* in;
    int mode;
    const char* out;
  } cases[] = {
      {"x^2", MODE_MATH, "{\\i x}{\\up6\\fs16 2}"},
      {"x_{i}", MODE_MATH, "{\\i x}{\\dn6\\fs16 {\\i i}}"},
      {"a^b", MODE_HORIZONTAL, "a{\\up6\\fs16 b}"},
      {"1\\textsuperscript{st}", MODE_HORIZONTAL, "1{\\up6\\fs16 st}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.in, c.mode), c.out) << c.in;
  EXPECT_EQ(Flags().processing_fields, 0);
}

TEST_F(Fields, ScriptsFollowTheCurrentSize) {
  // Scripts are 4 half points smaller than the text around them, and the shift grows with the
  // size: 20 gives 16 and 6, 22 gives 18 and 7, 24 gives 20 and 8.
  struct Case {
    int size;
    const char* in;
    const char* out;
  } cases[] = {
      {24, "x^2", "{\\i x}{\\up8\\fs20 2}"},
      {22, "x_{i}", "{\\i x}{\\dn7\\fs18 {\\i i}}"},
  };
  for (const Case& c : cases) {
    SetTexMode(MODE_MATH);
    // The size is changed by writing the RTF control word itself, as CurrentFontSize follows what
    // fprintRTF writes.
    fprintRTF("{\\fs%d ", c.size);
    ASSERT_EQ(CurrentFontSize(), c.size);
    // Drops the opening "{\fs" text, so that just the script is compared.
    Output();
    ConvertString(c.in);
    EXPECT_EQ(Output(), c.out) << c.size;
    // Closes the group, which ends this size before the next case. The brace is thrown away by the
    // next round's first Output().
    fprintRTF("}");
  }
}

}  // namespace

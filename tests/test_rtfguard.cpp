// The watch over the RTF for parts that fetch or run something.
#include <gtest/gtest.h>

#include "rtfguard.h"

TEST(RtfGuard, FindsFetchingFieldsAndObjectsHoweverTheTextArrives) {
  const struct {
    const char* rtf;
    const char* finding;  // "" for none
  } cases[] = {
      {"{\\field{\\*\\fldinst{INCLUDEPICTURE \"http://x/y.png\" \\\\d}}{\\fldrslt{x}}}",
       "an INCLUDEPICTURE field"},
      {"{\\field{\\*\\fldinst  includetext \"c:\\\\\\\\a.doc\"}{\\fldrslt }}", "an INCLUDETEXT field"},
      {"{\\field{\\*\\fldinst {\\lang1024 DDEAUTO excel \"s\"}}}", "a DDEAUTO field"},
      {"{\\field{\\*\\fldinst\n LINK Word.Document.8 x}}", "a LINK field"},
      // Letters spelt as escapes are letters to the reader.
      {"{\\field{\\*\\fldinst \\'49NCLUDEPICTURE x}}", "an INCLUDEPICTURE field"},
      {"{\\field{\\*\\fldinst \\u73 NCLUDE x}}", "an INCLUDE field"},
      // Nested in the instruction of a harmless field.
      {"{\\field{\\*\\fldinst EQ {\\field{\\*\\fldinst IMPORT x}}}}", "an IMPORT field"},
      {"{\\object\\objemb{\\*\\objdata 0105}}", "an object"},
      // What the converter writes itself.
      {"{\\field{\\*\\fldinst{\\lang1024 REF LBL_a}}{\\fldrslt{1}}}", ""},
      {"{\\field{\\*\\fldinst  EQ \\\\F(1,2)}{\\fldrslt }}", ""},
      {"{\\field{\\*\\fldinst{INDEX \\\\c 2}}{\\fldrslt{}}}", ""},
      {"{\\field{\\*\\fldinst{HYPERLINK \"http://x\"}}{\\fldrslt x}}", ""},
      // The words as text, outside an instruction or after its first word.
      {"\\pard INCLUDEPICTURE \\{\\\\fldinst INCLUDETEXT\\} {\\b LINK}\\par", ""},
      {"{\\field{\\*\\fldinst{REF INCLUDEPICTURE}}}", ""},
      {"{\\field{\\*\\fldinst{INCLUDEPICTUREX}}}", ""},
      {"{\\pict\\pngblip 89504e47}", ""},
  };
  for (const auto& c : cases) {
    const std::string rtf = c.rtf;
    // Whole, and cut at every place.
    for (size_t cut = 0; cut <= rtf.size(); ++cut) {
      RtfGuard guard;
      guard.Feed(rtf.data(), cut);
      guard.Feed(rtf.data() + cut, rtf.size() - cut);
      EXPECT_EQ(guard.Finding(), c.finding) << rtf << " cut at " << cut;
    }
  }
}

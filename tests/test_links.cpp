// hyperref's links: HYPERLINK fields to addresses and bookmarks, the
// address escaped for a field instruction, the shown text converted.
#include <gtest/gtest.h>

#include <string>

#include "fonts.h"
#include "harness.h"
#include "links.h"

namespace {

class Links : public BodyTest {};

// The instruction is passed with its own quotes or switch, and the shown text gets a group of its
// own inside \\fldrslt.
std::string Field(const std::string& instruction, const std::string& shown) {
  return "{\\field{\\*\\fldinst{HYPERLINK " + instruction + "}}{\\fldrslt{" + shown + "}}}";
}

// With tex_escapes set, a backslash before characters such as # or % is dropped, while the one in
// c:\\dir becomes %5C; without it, \\# gives %5C# instead. Spaces, quotes, tabs and non-ASCII
// bytes become per cent codes, byte by byte: the two bytes of é give %C3%A9. Braces are legal in
// the address but need a backslash in RTF.
TEST(FieldUrl, AddressesAreEscapedForTheFieldInstruction) {
  struct Case {
    const char* url;
    bool tex_escapes;
    const char* field;
  } cases[] = {
      {"https://example.org/a?b=1&c=2", true, "\"https://example.org/a?b=1&c=2\""},
      {"http://x.org/p\\#frag\\%20\\_\\~u\\&", true, "\"http://x.org/p#frag%20_~u&\""},
      {"http://x.org/p\\#frag", false, "\"http://x.org/p%5C#frag\""},
      {"say \"hi\"", true, "\"say%20%22hi%22\""},
      {"c:\\dir\\file", true, "\"c:%5Cdir%5Cfile\""},
      {"a{b}c", false, "\"a\\{b\\}c\""},
      {"caf\xC3\xA9\t", true, "\"caf%C3%A9%09\""},
      {"", true, "\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(FieldUrl(c.url, c.tex_escapes), c.field) << c.url;
}

TEST_F(Links, ExternalLinksShowTheirText) {
  // Opens a group that the rows close with their own "}". The font number is looked up, so the
  // test does not depend on the font table's order.
  const std::string tt = "{\\b0\\i0\\scaps0\\f" + std::to_string(TexFontNumber("Typewriter")) + " ";
  struct Case {
    const char* tex;
    std::string rtf;
  } cases[] = {
      {"\\href{https://a.org/x\\#y}{the site}", Field("\"https://a.org/x#y\"", "the site")},
      {"\\href{mailto:ann@example.org}{Ann}", Field("\"mailto:ann@example.org\"", "Ann")},
      // the address is read verbatim: a per cent sign is no comment
      {"\\href{http://a.org/100%}{x}", Field("\"http://a.org/100%\"", "x")},
      {"\\url{http://a.org/~u/%41}", Field("\"http://a.org/~u/%41\"", tt + "http://a.org/~u/%41}")},
      {"\\url|http://a.org/{}|", Field("\"http://a.org/\\{\\}\"", tt + "http://a.org/\\{\\}}")},
      {"\\nolinkurl{a/b}", tt + "a/b}"},
      {"\\hyperref{http://a.org/d.pdf}{page}{3}{page 3}",
       Field("\"http://a.org/d.pdf#page.3\"", "page 3")},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.tex), c.rtf) << c.tex;
  // The shown text is converted like any other.
  std::string rtf = Run("\\href{http://a.org}{an \\emph{important} \\%}");
  // A search backwards from position 0 can only match at the very start, so this checks the
  // prefix.
  EXPECT_EQ(rtf.rfind("{\\field{\\*\\fldinst{HYPERLINK \"http://a.org\"}}{\\fldrslt{an ", 0), 0u);
  EXPECT_NE(rtf.find("\\i "), std::string::npos) << rtf;
  // The \\% has become a plain per cent sign, and the three braces close the shown text, \\fldrslt
  // and the field.
  EXPECT_EQ(rtf.substr(rtf.size() - 4), "%}}}") << rtf;
}

// Characters such as the colon and hyphen become underscores, so sec:intro gives PR_sec_intro. A
// link and its target must map a name alike, or the field would point at no bookmark. The doubled
// backslash before l is RTF's escape for the one in the field switch.
TEST_F(Links, InternalLinksPointAtBookmarks) {
  struct Case {
    const char* tex;
    std::string rtf;
  } cases[] = {
      // \label writes the PR_ bookmark
      {"\\hyperref[sec:intro]{the start}", Field("\\\\l \"PR_sec_intro\"", "the start")},
      {"\\hyperlink{my-place}{go}", Field("\\\\l \"HT_my_place\"", "go")},
      {"\\hypertarget{my-place}{here}",
       "{\\*\\bkmkstart HT_my_place}here{\\*\\bkmkend HT_my_place}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.tex), c.rtf) << c.tex;
}

TEST(LinkDocuments, LinksStartParagraphsAndBalance) {
  RunResult r = ConvertBody("\\url{http://a.org}\n\n\\hyperref[x]{y} $\\href{http://b.org}{b}$",
                            "\\usepackage[colorlinks]{hyperref}\n\\hypersetup{urlcolor=blue}");
  ASSERT_EQ(r.status, 0) << r.messages;
  // The paragraph's start, with its indent, has to be written before the field opens, not inside
  // it.
  EXPECT_NE(r.rtf.find("\\fi300 {\\field{\\*\\fldinst{HYPERLINK \"http://a.org\"}}"),
            std::string::npos)
      << AfterHeader(r.rtf);
  // Covers the link inside a formula too, where the field's groups nest in those of the math.
  EXPECT_TRUE(BracesBalanced(r.rtf));
  EXPECT_EQ(r.messages.find("hypersetup"), std::string::npos) << r.messages;
}

}  // namespace

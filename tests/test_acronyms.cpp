// Acronyms (acronym, acro, glossaries) as the text a reader sees: the long
// form at the first use, the short form later, definitions that stand after
// their use, and the printed lists.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "harness.h"

namespace {

// The two checks use EXPECT, since ASSERT can't stand in a function that returns a value. A failed
// conversion is therefore recorded with its messages, and the caller still compares whatever text
// came out.
std::string Shown(const RunResult& r) {
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(BracesBalanced(r.rtf));
  return VisibleBody(r.rtf);
}

// One conversion and its result. The preamble and the body stay apart because ConvertBody takes
// them as two arguments, and shown is compared with the whole visible text, so stray characters
// fail a row too.
struct Case {
  const char* preamble;
  const char* body;
  const char* shown;
};

TEST(Acronyms, FormsFollowTheFirstUse) {
  // These go in front of every body, so the definitions are read from the document body and not
  // from the preamble. Only api has a plural of its own; cdn has none, which makes \acp{cdn} fall
  // back on the added s.
  const std::string defs =
      "\\acrodef{api}[API]{application programming interface}"
      "\\acrodefplural{api}[APIs]{application programming interfaces}"
      "\\acrodef{cdn}[CDN]{content delivery network}";
  // Each row starts with no acronym used. In the third row \acs, \acl and \ac* leave api unused,
  // so the first plain \ac still gives the long form with (API), and only the last one gives API
  // alone. \acused works the other way: it marks cdn as used without printing, so the \ac after it
  // shows just CDN.
  const Case cases[] = {
      {"\\usepackage{acronym}", "\\ac{api}, \\ac{api}.",
       "application programming interface (API), API."},
      // the plural forms given, or an s added
      {"\\usepackage{acronym}", "\\acp{api} \\acp{cdn} \\acsp{cdn} \\aclp{api}",
       "application programming interfaces (APIs) content delivery networks (CDNs) CDNs "
       "application programming interfaces"},
      // short and long forms do not count as the first use; \acsu and
      // \acf do, a starred form never
      {"\\usepackage{acronym}", "\\acs{api} \\acl{api} \\ac*{api} \\ac{api} \\ac{api}",
       "API application programming interface application programming interface (API) "
       "application programming interface (API) API"},
      {"\\usepackage{acronym}", "\\acsu{api} \\ac{api} \\acf{cdn} \\ac{cdn}", "API API "
                                                                            "content delivery network (CDN) CDN"},
      {"\\usepackage{acronym}", "\\ac{api} \\acresetall \\ac{api} \\acused{cdn}\\ac{cdn}",
       "application programming interface (API) application programming interface (API) CDN"},
      {"\\usepackage[dua]{acronym}", "\\ac{api} \\ac{api}",
       "application programming interface application programming interface"},
      // acro's capital forms
      {"\\usepackage{acro}", "\\Acl{api} \\Ac{cdn}",
       "Application programming interface Content delivery network (CDN)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Shown(ConvertBody(defs + c.body, c.preamble)), c.shown) << c.body;
}

TEST(Acronyms, OtherPackagesDefineThemTheirWay) {
  // Here the definition is part of the preamble. \acrshort and \acrfull don't count as a first
  // use, so the \gls after them still gives the full form. An entry with only a name has no long
  // form to show: ex reads "example", and \Glspl adds the capital and the s, "Examples".
  const Case cases[] = {
      {"\\usepackage{glossaries}\\newacronym{cpu}{CPU}{central processing unit}",
       "\\gls{cpu} \\gls{cpu} \\acrlong{cpu} \\Glspl{cpu}",
       "central processing unit (CPU) CPU central processing unit CPUs"},
      {"\\usepackage{glossaries}\\newacronym{cpu}{CPU}{central processing unit}",
       "\\acrshort{cpu} \\acrfull{cpu} \\gls{cpu}",
       "CPU central processing unit (CPU) central processing unit (CPU)"},
      {"\\usepackage{glossaries}\\newglossaryentry{ex}{name={example},description={a case}}",
       "\\gls{ex} \\Glspl{ex}", "example Examples"},
      {"\\usepackage{acro}\\DeclareAcronym{tls}{short = TLS, long = transport layer security}",
       "\\ac{tls} \\ac{tls}", "transport layer security (TLS) TLS"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Shown(ConvertBody(c.body, c.preamble)), c.shown) << c.preamble;
}

TEST(Acronyms, DefinitionsAfterTheirUseAreFoundAhead) {
  // the list of acronyms stands at the end, in a file of its own
  const std::string tex =
      "\\documentclass{report}\\usepackage[printonlyused]{acronym}\\begin{document}\n"
      "The \\ac{dom} and the \\acs{css}. Again the \\ac{dom}.\n"
      "\\input{acronyms}\n\\end{document}\n";
  // The key has the .tex that \input{acronyms} leaves out.
  const std::map<std::string, std::string> files = {
      {"acronyms.tex",
       "\\begin{acronym}[HTML]\\itemsep4pt\n"
       "  \\acro{dom}[DOM]{Document Object Model}\n"
       "  \\acro{xss}[XSS]{Cross-Site Scripting}% never used: not listed\n"
       "  \\acro{css}[CSS]{Cascading Style Sheets}\n"
       "\\end{acronym}\n"}};
  const std::string shown = Shown(ConvertTex(tex, {}, files));
  // DOM and CSS stand in the sentences as well, so only their place after "Again the DOM." shows
  // that they come from the list.
  EXPECT_TRUE(InOrder(shown, {"The Document Object Model (DOM) and the CSS.", "Again the DOM.",
                              "DOM", "Document Object Model", "CSS", "Cascading Style Sheets"}))
      << shown;
  // With printonlyused, an entry that no command refers to stays out of the list.
  EXPECT_EQ(shown.find("XSS"), std::string::npos) << shown;
  // This part of a word is common to \acro, the acronym environment and the file name, so one
  // search finds any of them leaking into the text.
  EXPECT_EQ(shown.find("acro"), std::string::npos) << shown;
}

// The body has no \ac at all, so the .aux is the only place that can mark an entry as used.
TEST(Acronyms, AListBeforeTheUsesTakesThemFromTheAux) {
  const std::string tex =
      "\\documentclass{article}\\usepackage[printonlyused]{acronym}\\begin{document}\n"
      "\\begin{acronym}\\acro{a}[AA]{alpha}\\acro{b}[BB]{beta}\\acro{c}[CC]{gamma}"
      "\\end{acronym}\n"
      "Text.\n\\end{document}\n";
  // LaTeX's last run saw \ac{b}
  const std::string shown =
      Shown(ConvertTex(tex, {}, {{"doc.aux", "\\relax\n\\acronymused{b}\n"}}));
  // The used entry stands between two unused ones, so neither a full list nor an empty one passes.
  EXPECT_NE(shown.find("BB"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("AA"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("CC"), std::string::npos) << shown;
}

TEST(Acronyms, AnUndefinedKeyShowsItselfAndWarnsOnce) {
  RunResult r = ConvertBody("\\ac{nope} and \\ac{nope}", "\\usepackage{acronym}");
  EXPECT_EQ(Shown(r), "nope and nope");
  const size_t first = r.messages.find("Acronym <nope> is not defined");
  // This has to stop the test: npos + 1 wraps to 0, and the next search would go through the whole
  // text, find nothing and pass.
  ASSERT_NE(first, std::string::npos) << r.messages;
  // Starting one past the first match keeps the search from finding the same warning again.
  EXPECT_EQ(r.messages.find("Acronym <nope>", first + 1), std::string::npos) << r.messages;
}

TEST(Acronyms, PrintedListsShowTheUsedEntries) {
  RunResult r = ConvertBody(
      "\\gls{cpu}.\n\\printglossaries",
      "\\usepackage[acronym]{glossaries}\\makeglossaries"
      "\\newacronym{cpu}{CPU}{central processing unit}\\newacronym{gpu}{GPU}{graphics unit}");
  const std::string shown = Shown(r);
  EXPECT_TRUE(InOrder(shown, {"central processing unit (CPU).", "Acronyms", "CPU",
                              "central processing unit"}))
      << shown;
  // gpu is defined like cpu but never referred to, so it must be missing from the list.
  EXPECT_EQ(shown.find("GPU"), std::string::npos) << shown;
  EXPECT_EQ(r.messages.find("makeglossaries"), std::string::npos) << r.messages;
}

}  // namespace

// amsrefs' bibliography in the document: each \bib entry set as amsrefs
// prints it, numbered and cited as a thebibliography entry.
#include <gtest/gtest.h>

#include <string>

#include "amsrefs.h"
#include "harness.h"

namespace {

TEST(Amsrefs, EntriesReadAsAmsrefsSetsThem) {
  // The field previous holds the authors of the entry before as they are printed, "Daniel G.
  // Quillen", and not as the field gives them, "Quillen, Daniel G."; it is empty where there is
  // nothing to repeat. Names are turned round and joined by their number: two take "and", three
  // take commas as well, "B A, D C, and F E". A numeric edition becomes an ordinal, 2 giving "2nd
  // ed.", while "version 3" stays as written. A date without a day, 2004-08, reads "August 2004".
  const struct {
    const char* type;
    const char* fields;
    const char* previous;
    const char* text;
  } cases[] = {
      {"book",
       "author={Bousfield, A.K.}, author={Kan, D.M.}, title={Homotopy Limits}, date={1972},"
       " series={Lecture Notes in Mathematics}, volume={304}, publisher={Springer-Verlag},"
       " address={Berlin-New York}",
       "",
       "A.K. Bousfield and D.M. Kan, \\textit{Homotopy Limits}, Lecture Notes in Mathematics, "
       "vol.~304, Springer-Verlag, Berlin-New York, 1972."},
      // the authors of the entry before repeat as a rule
      {"article",
       "author={Quillen, Daniel G.}, title={Rational Homotopy Theory}, journal={Ann. of Math.},"
       " volume={90}, date={1969}, pages={205--295}",
       "Daniel G. Quillen",
       "\\textemdash\\textemdash\\textemdash{}, \\textit{Rational Homotopy Theory}, Ann. of Math. "
       "\\textbf{90} (1969), 205--295."},
      // a report names no publisher; dates read as dates, notes after the entry
      {"report",
       "author={Jones, David M.}, title={Guide}, publisher={AMS}, date={2007-10-16},"
       " eprint={ftp://ftp.ams.org/a.pdf}, note={also on CTAN}",
       "",
       "David M. Jones, \\textit{Guide}, October 16, 2007, \\url{ftp://ftp.ams.org/a.pdf}. also on "
       "CTAN."},
      {"book", "author={A, B}, author={C, D}, author={E, F}, title={T}, edition={2}, date={2004-08}",
       "", "B A, D C, and F E, \\textit{T}, 2nd ed., August 2004."},
      {"book", "editor={Smith, J.}, title={Proceedings}, edition={version 3}", "",
       "J. Smith (ed.), \\textit{Proceedings}, version 3."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AmsrefsEntryText(c.type, c.fields, c.previous), c.text) << c.fields;
}

TEST(Amsrefs, TheListIsABibliographyWithNumbersAndCitations) {
  // the numbers as amsrefs writes them into the .aux
  RunResult r = ConvertTex(
      "\\documentclass{article}\\usepackage{amsrefs}\\begin{document}\n"
      "See \\cite{lamport}.\n"
      "\\begin{bibdiv}\\begin{biblist}\n"
      "\\bib{lamport}{book}{\n  author={Lamport, Leslie},\n  title={\\LaTeX: A Document "
      "Preparation System},\n  edition={2},\n  publisher={Addison-Wesley},\n  date={1994}\n}\n"
      "\\bib*{xref}{book}{title={Hidden}}\n"
      "\\end{biblist}\\end{bibdiv}\nAfter.\n\\end{document}\n",
      {}, {{"doc.aux", "\\bibcite{lamport}{{1}{}}\n"}});
  // Without a successful conversion the checks below would only repeat the same failure.
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(BracesBalanced(r.rtf));
  const std::string shown = VisibleBody(r.rtf);
  // The [1] in the sentence precedes the list, and its number is the one \bibcite gives in
  // doc.aux. The title is matched from "A Document" on, leaving out what \LaTeX is set as.
  EXPECT_TRUE(InOrder(shown, {"See [1].", "References", "[1]", "Leslie Lamport,",
                              "A Document Preparation System, 2nd ed., Addison-Wesley, 1994.",
                              "After."}))
      << shown;
  // These would show raw fields, the starred entry or the type argument printed as text.
  for (const char* field : {"author=", "Hidden", "book"})
    EXPECT_EQ(shown.find(field), std::string::npos) << field << " in " << shown;
  // The name made from the key is looked for in the RTF itself, not in the visible text.
  EXPECT_NE(r.rtf.find("BIB_lamport"), std::string::npos);
  EXPECT_EQ(r.messages.find("bibdiv"), std::string::npos) << r.messages;
}

}  // namespace

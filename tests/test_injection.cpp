// Document text reaches the RTF only escaped: RTF written into any argument of
// any command or environment never becomes a field, an object or a picture
// of the output. Only the commands meant to make one do, and the text given
// to them makes no more of them than plain text does.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "commands.h"
#include "harness.h"
#include "lorvane.h"

namespace {

// An RTF field that makes a word processor fetch a remote picture on opening,
// with an object and a picture for good measure.
const char kPayload[] =
    "{\\field{\\*\\fldinst{INCLUDEPICTURE \"http://example.invalid/x.png\" \\\\d}}"
    "{\\fldrslt{x}}}{\\object\\objemb{\\*\\objdata 01}}{\\pict\\pngblip 89}";

// What in an RTF text makes a word processor act or show other than text:
// its fields by instruction (EQ, HYPERLINK, ...), objects and pictures.
struct Active {
  std::map<std::string, int> fields;  // by the first word of the instruction
  int objects = 0;
  int pictures = 0;
  bool operator==(const Active& other) const {
    return fields == other.fields && objects == other.objects && pictures == other.pictures;
  }
  int OtherThan(const char* kind) const {
    int n = 0;
    for (const auto& [name, count] : fields)
      if (name != kind) n += count;
    return n;
  }
};

std::ostream& operator<<(std::ostream& out, const Active& a) {
  out << "{";
  for (const auto& [name, count] : a.fields) out << name << ":" << count << " ";
  return out << "objects:" << a.objects << " pictures:" << a.pictures << "}";
}

// The first word of the instruction of the field whose \\field ends at `i`.
std::string FieldKind(const std::string& rtf, size_t i) {
  const size_t at = rtf.find("\\fldinst", i);
  return at == std::string::npos ? "?" : InstructionWord(rtf, at + 8);
}

// The control words of `rtf`, read as a word processor reads them: an
// escaped backslash starts none.
Active ActiveParts(const std::string& rtf) {
  Active found;
  for (size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] != '\\') continue;
    size_t j = i + 1;
    while (j < rtf.size() && isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
    if (j == i + 1) {
      ++i;  // an escaped character, \\ among them
      continue;
    }
    const std::string word = rtf.substr(i + 1, j - i - 1);
    if (word == "field") ++found.fields[FieldKind(rtf, j)];
    if (word == "object") ++found.objects;
    if (word == "pict") ++found.pictures;
    i = j - 1;
  }
  return found;
}

// The instructions of the fields the converter writes; anything else (an
// INCLUDEPICTURE above all) came from the document.
const std::set<std::string> kOurFields = {"EQ", "HYPERLINK", "REF", "PAGEREF", "TOC", "INDEX", "SEQ"};

std::string Convert(const std::string& latex) {
  lorvane::Options options;
  options.convert_pictures = false;
  options.on_message = [](const lorvane::Message&) {};
  return lorvane::Convert(latex, options).rtf;
}

// The ways an argument is given: `A` stands for the argument under test,
// the others are filled with plain words.
const char* const kShapes[] = {
    " A",     "{A}",       "[A]{w}",     "{A}{w}",    "{w}{A}",       "[w]{A}",
    "{w}{w}{A}", "[w]{w}{A}", "{w}[A]{w}", "{w}{w}{w}{A}", "*{A}",   "*[A]{w}",
};

std::string Fill(const std::string& shape, const std::string& argument) {
  std::string text;
  for (char c : shape) {
    if (c == 'A')
      text += argument;
    else if (c == 'w')
      text += "word";
    else
      text += c;
  }
  return text;
}

// Where a table's commands are read: the document around `use`.
struct Context {
  const char* name;
  const CommandArray* table;
  std::string (*document)(const std::string& use);
};

std::string Body(const std::string& use) {
  return "\\documentclass{article}\n\\begin{document}\nText " + use + " more.\n\n\\end{document}\n";
}
std::string Preamble(const std::string& use) {
  return "\\documentclass{article}\n" + use + "\n\\begin{document}\nText.\n\\end{document}\n";
}
std::string InEnvironment(const char* env, const std::string& use) {
  return "\\documentclass{article}\n\\begin{document}\n\\begin{" + std::string(env) + "}\n" +
         "\\item first " + use + " more\n\\end{" + env + "}\n\\end{document}\n";
}
std::string Itemize(const std::string& use) { return InEnvironment("itemize", use); }
std::string Enumerate(const std::string& use) { return InEnvironment("enumerate", use); }
std::string Description(const std::string& use) { return InEnvironment("description", use); }
std::string Figure(const std::string& use) {
  return "\\documentclass{article}\n\\begin{document}\n\\begin{figure}\n" + use +
         "\n\\end{figure}\n\\end{document}\n";
}
std::string Tabbing(const std::string& use) {
  return "\\documentclass{article}\n\\begin{document}\n\\begin{tabbing}\na \\= b \\\\\n" + use +
         " \\> c \\\\\n\\end{tabbing}\n\\end{document}\n";
}
std::string Letter(const std::string& use) {
  return "\\documentclass{letter}\n\\begin{document}\n\\begin{letter}{Someone\\\\Street}\n" + use +
         "\nText.\n\\end{letter}\n\\end{document}\n";
}
std::string German(const std::string& use) {
  return "\\documentclass{article}\n\\usepackage[german]{babel}\n\\begin{document}\nText " + use +
         " more.\n\\end{document}\n";
}
std::string French(const std::string& use) {
  return "\\documentclass{article}\n\\usepackage[french]{babel}\n\\begin{document}\nText " + use +
         " more.\n\\end{document}\n";
}
std::string Hyperlatex(const std::string& use) {
  return "\\documentclass[hyperlatex]{article}\n\\begin{document}\nText " + use +
         " more.\n\\end{document}\n";
}

// The commands and environments meant to make a field, an object or a
// picture: cross references, links, citations, tables of contents and
// indexes, page numbers and formulas (EQ fields). Anything else that makes
// one is a leak.
const std::set<std::string> kMakesActive = {
    // formulas, and the accents and operators that make one in text
    "(", "[", "array", "frac", "Frac", "sqrt", "int", "sum", "prod", "left", "acute", "b", "bar",
    "breve", "c", "check", "d", "ddot", "dot", "grave", "hat", "r", "tilde", "u", "v", "vec",
    "Acute", "Bar", "Breve", "Check", "Ddot", "Dot", "Grave", "Hat", "Tilde", "Vec", "binom",
    "dbinom", "tbinom", "boxed", "cfrac", "dfrac", "tfrac", "genfrac", "overset", "underset",
    "stackrel", "substack", "xymatrix", "xleftarrow", "xrightarrow", "matrix", "pmatrix", "bmatrix",
    "Bmatrix", "vmatrix", "Vmatrix", "smallmatrix", "cases", "dcases", "rcases", "aligned",
    "alignedat", "gathered", "split", "subarray", "ensuremath", "equation", "equation*", "displaymath", "math", "eqnarray",
    "eqnarray*", "align", "align*", "gather", "gather*", "multline", "multline*", "flalign",
    "flalign*", "alignat", "alignat*", "subequations", "dmath", "dmath*",
    // references and links
    "ref", "pageref", "eqref", "autoref", "cref", "Cref", "nameref", "vref", "hyperref", "href",
    "url", "nolinkurl", "htmladdnormallink", "htmlref", "hyperlink", "link", "xlink", "Ref",
    "Pageref", "Cite", "cite", "citep", "citet", "citealp", "citealt", "citeauthor", "citeyear",
    "citeyearpar", "citenum", "parencite", "textcite", "autocite", "footcite", "nocite", "Autocite",
    "Citealp", "Citealt", "Citeauthor", "Citeauthor*", "Citep", "Citep*", "Citet", "Citet*",
    "Parencite", "Textcite", "citealp*", "citealt*", "citeauthor*", "citep*", "citet*",
    "citetitle", "citetitle*", "citeurl", "citeyear*", "parencite*", "supercite",
    // generated lists and page numbers, and a caption's counted number
    "tableofcontents", "listoffigures", "listoftables", "printindex", "thepage", "pagenumbering",
    "pagestyle", "thispagestyle", "caption",
    // pictures
    "includegraphics", "epsffile", "epsfbox", "psfig",
};

// The payload's own RTF made nothing: no field of an instruction the
// converter never writes, and no more objects, pictures or fields other
// than formulas than plain words in its place make. (A formula's field may
// come from TeX in the payload: "\\\\d" is a line break and a "d" to some
// readers, the accent \\d to others.)
void ExpectNoLeak(const std::string& with_payload, const std::string& harmless,
                  const std::string& what) {
  const Active got = ActiveParts(with_payload);
  const Active expected = ActiveParts(harmless);
  for (const auto& [kind, count] : got.fields)
    EXPECT_TRUE(kOurFields.count(kind)) << what << "\nmakes a field " << kind;
  EXPECT_EQ(got.objects, expected.objects) << what;
  EXPECT_EQ(got.pictures, expected.pictures) << what;
  EXPECT_LE(got.OtherThan("EQ"), expected.OtherThan("EQ")) << what << "\n" << got;
}

TEST(Injection, NoArgumentOfAnyCommandBecomesAFieldObjectOrPicture) {
  const Context contexts[] = {
      {"body", commands, Body},
      {"preamble", PreambleCommands, Preamble},
      {"itemize", ItemizeCommands, Itemize},
      {"enumerate", EnumerateCommands, Enumerate},
      {"description", DescriptionCommands, Description},
      {"figure", FigureCommands, Figure},
      {"tabbing", TabbingCommands, Tabbing},
      {"letter", LetterCommands, Letter},
      {"german", GermanModeCommands, German},
      {"french", FrenchModeCommands, French},
      {"hyperlatex", hyperlatex, Hyperlatex},
  };
  int documents = 0;
  for (const Context& context : contexts) {
    const Active plain = ActiveParts(Convert(context.document("")));
    for (const CommandArray* entry = context.table; entry->cpCommand[0]; ++entry) {
      const std::string name = entry->cpCommand;
      for (const char* shape : kShapes) {
        const std::string use = "\\" + name + Fill(shape, kPayload);
        const std::string harmless = "\\" + name + Fill(shape, "word");
        ++documents;
        ExpectNoLeak(Convert(context.document(use)), Convert(context.document(harmless)),
                     std::string(context.name) + ": " + use);
        const Active expected = ActiveParts(Convert(context.document(harmless)));
        if (!kMakesActive.count(name)) {
          EXPECT_EQ(expected, plain) << context.name << ": " << harmless << " makes one";
        }
      }
    }
  }
  // the environments, through \begin
  const Active plain = ActiveParts(Convert(Body("")));
  for (const CommandArray* entry = params; entry->cpCommand[0]; ++entry) {
    const std::string name = entry->cpCommand;
    for (const char* shape : {"A", "{A}", "[A]", "{w}{A}", "[w]{A}"}) {
      auto use = [&](const std::string& argument) {
        return "\\begin{" + name + "}" + Fill(shape, argument) + " text\n\\end{" + name + "}";
      };
      ++documents;
      ExpectNoLeak(Convert(Body(use(kPayload))), Convert(Body(use("word"))),
                   "environment: " + use(kPayload));
      const Active expected = ActiveParts(Convert(Body(use("word"))));
      if (!kMakesActive.count(name)) {
        EXPECT_EQ(expected, plain) << "environment: " << use("word") << " makes one";
      }
    }
  }
  EXPECT_GT(documents, 1000);
}

}  // namespace

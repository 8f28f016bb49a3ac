#include "preamble.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <vector>

#include "acronyms.h"
#include "biblatex.h"
#include "body.h"
#include "cfg.h"
#include "citations.h"
#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "definitions.h"
#include "counters.h"
#include "docinfo.h"
#include "driver.h"
#include "equation.h"
#include "colors.h"
#include "fonts.h"
#include "formula.h"
#include "omml.h"
#include "ignore.h"
#include "lengths.h"
#include "paragraphs.h"
#include "styles.h"
#include "pagestyle.h"
#include "parser.h"
#include "util.h"
#include "verbatim.h"

namespace {

// The class options, a comma-separated list, in the order that gives one page.
void setDocumentOptions(const std::string& options);
// Sets `name` to a, b or c points for a 10pt, 11pt or other document size.
void setThree(const std::string& name, int a, int b, int c);
// A font package (times, palatino, ...): the document's roman and sans fonts.
void setPackageFont(const std::string& font);
void WriteColorTable();
void WriteStyleHeader();

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct PreambleState {
  int g_document_type = 1;
  int g_preambleTwoside = 0;
  int g_preambleTwocolumn = 0;
  int g_preambleTitlepage = 0;
  int g_preambleLandscape = 0;
  std::optional<std::string> g_preambleTitle;
  // The Windows language of the document's main babel language (1024: none).
  int language_id = 1024;
  // The text from a \begin{X} met in the preamble on: the body starts there.
  std::string g_early_body;
  int g_early_body_line = 1;
  std::optional<std::string> g_preambleAuthor;
  std::optional<std::string> g_preambleDate;
  std::map<std::string, std::string> pdf_info;  // hyperref's pdftitle= ...
  // A KOMA-Script class: its options set the paragraph spacing.
  bool koma_class = false;
};

PreambleState* NewState(PreambleState*) { return new PreambleState(); }
void DeleteState(PreambleState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
PreambleState& S() { return *ActiveConverter().preamble; }

// babel's language names and the Windows language each one is.
struct LanguageId {
  const char* name;
  int id;
};
constexpr LanguageId kLanguageIds[] = {
    {"english", 1033},   {"american", 1033},    {"USenglish", 1033},    {"british", 2057},
    {"UKenglish", 2057}, {"german", 1031},      {"ngerman", 1031},      {"austrian", 3079},
    {"naustrian", 3079}, {"swissgerman", 2055}, {"nswissgerman", 2055}, {"french", 1036},
    {"francais", 1036},  {"spanish", 3082},     {"italian", 1040},      {"portuguese", 2070},
    {"brazil", 1046},    {"dutch", 1043},       {"danish", 1030},       {"swedish", 1053},
    {"norsk", 1044},     {"finnish", 1035},     {"polish", 1045},       {"czech", 1029},
    {"slovak", 1051},    {"magyar", 1038},      {"hungarian", 1038},    {"russian", 1049},
    {"ukrainian", 1058}, {"greek", 1032},       {"turkish", 1055},      {"catalan", 1027},
};

// babel's main language is the last of its options.
void NoteDocumentLanguage(const std::string& options) {
  size_t start = 0;
  while (start <= options.size()) {
    size_t comma = options.find(',', start);
    if (comma == std::string::npos) comma = options.size();
    const std::string name = options.substr(start, comma - start);
    for (const LanguageId& language : kLanguageIds)
      if (name == language.name) S().language_id = language.id;
    start = comma + 1;
  }
}

}  // namespace

int DocumentType() { return S().g_document_type; }
void SetDocumentType(int type) { S().g_document_type = type; }
ClassOptions DocumentClassOptions() {
  return {S().g_preambleTwoside, S().g_preambleTwocolumn, S().g_preambleTitlepage,
          S().g_preambleLandscape};
}

namespace {

// A paper length: three sizes in points chosen by the document size, or a
// fixed number of twips.
struct PaperLength {
  int a, b, c;
  bool by_size;
};

constexpr PaperLength Three(int a, int b, int c) { return {a, b, c, true}; }
constexpr PaperLength Fixed(int twips) { return {twips, twips, twips, false}; }

struct PaperSize {
  const char* name;
  int pageheight;
  int pagewidth;
  PaperLength oddsidemargin;
  PaperLength textheight;
  int topmargin;
  PaperLength textwidth;
};

constexpr PaperSize kPaperSizes[] = {
    {"a4paper", 16900, 11960, Three(53, 46, 31), Three(598, 596, 592), 340, Three(345, 360, 390)},
    {"a4", 16900, 11960, Three(40, 33, 14), Three(646, 637, 621), 0, Three(361, 376, 412)},
    {"a4wide", 16900, 11960, Three(18, 9, 0), Three(621, 637, 621), 0, Three(425, 443, 461)},
    {"letterpaper", 15900, 12280, Three(62, 54, 39), Three(550, 541, 549), 360,
     Three(345, 360, 390)},
    {"legalpaper", 20240, 12280, Three(62, 54, 39), Three(766, 759, 766), 360,
     Three(345, 360, 390)},
    {"a5paper", 11960, 8420, Fixed(0), Fixed(7000), 360, Fixed(5520)},
    {"b5paper", 14220, 10020, Fixed(0), Fixed(9200), 380, Fixed(7000)},
    {nullptr, 0, 0, Fixed(0), Fixed(0), 0, Fixed(0)},
};

void setPaperLength(const char* name, const PaperLength& length) {
  if (length.by_size)
    setThree(name, length.a, length.b, length.c);
  else
    setLength(name, length.a);
}

bool IsOneOf(const std::string& text, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (text == name) return true;
  return false;
}

int ClampToInt(long long value) {
  return static_cast<int>(
      std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// One title line: its size, then the text when there is one. The first
// line also starts a fresh paragraph.
void WriteTitleLine(bool first, const char* size, const std::optional<std::string>& text) {
  if (first) {
    // the author and date lines that follow are in the title's style too
    fprintRTF("\n\\par\\pard\\qc ");
    WriteParagraphStyle(ParagraphStyle::kTitle);
    fprintRTF("{%s ", size);
  } else
    fprintRTF("\n\\par\\qc {%s ", size);
  if (text && !text->empty()) ConvertString(*text);
  fprintRTF("}");
}

}  // namespace

const std::optional<std::string>& PreambleTitle() { return S().g_preambleTitle; }
const std::optional<std::string>& PreambleAuthor() { return S().g_preambleAuthor; }
const std::optional<std::string>& PreambleDate() { return S().g_preambleDate; }

std::optional<std::string> PreamblePdfInfo(const std::string& key) {
  auto it = S().pdf_info.find(key);
  if (it == S().pdf_info.end()) return std::nullopt;
  return it->second;
}

namespace {

// Keeps the pdf properties among hyperref's key=value options.
void NotePdfInfo(const std::string& list) {
  // split at the commas outside braces; a value's own braces are dropped
  size_t start = 0;
  int depth = 0;
  for (size_t i = 0; i <= list.size(); ++i) {
    const char c = i < list.size() ? list[i] : ',';
    if (c == '{') ++depth;
    if (c == '}' && depth > 0) --depth;
    if (c != ',' || depth > 0) continue;
    const std::string item = list.substr(start, i - start);
    start = i + 1;
    const size_t eq = item.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = strdup_noblanks(item.substr(0, eq));
    if (!IsOneOf(key, {"pdftitle", "pdfauthor", "pdfsubject", "pdfkeywords"})) continue;
    std::string value = item.substr(eq + 1);
    const size_t first = value.find_first_not_of(" \t\n");
    const size_t last = value.find_last_not_of(" \t\n");
    value = first == std::string::npos ? "" : value.substr(first, last - first + 1);
    if (value.size() >= 2 && value.front() == '{' && value.back() == '}')
      value = value.substr(1, value.size() - 2);
    S().pdf_info[key] = value;
  }
}

}  // namespace

void CmdHypersetup(int) { NotePdfInfo(getBraceParam()); }

// --- document class, options and packages ---------------------------------

namespace {

// The type size an option gives: LaTeX's 10pt, 11pt, 12pt, or
// KOMA-Script's fontsize=12pt (its unit optional); "" for any other option.
std::string SizeOption(const std::string& option) {
  if (IsOneOf(option, {"10pt", "11pt", "12pt"})) return option;
  if (option.rfind("fontsize=", 0) != 0) return "";
  std::string size = option.substr(9);
  if (size.size() > 2 && size.compare(size.size() - 2, 2, "pt") == 0) size.resize(size.size() - 2);
  return size.empty() ? "" : size + "pt";
}

bool IsSizeOption(const std::string& option) { return !SizeOption(option).empty(); }

bool IsPaperOption(const std::string& option) {
  return IsOneOf(option, {"a4", "a4paper", "a4wide", "b5paper", "a5paper", "letterpaper",
                          "legalpaper"});
}

std::vector<std::string> SplitOptions(const std::string& options) {
  std::vector<std::string> list;
  size_t start = 0;
  while (start <= options.size()) {
    size_t comma = options.find(',', start);
    if (comma == std::string::npos) comma = options.size();
    std::string option = options.substr(start, comma - start);
    start = comma + 1;
    if (!option.empty()) list.push_back(option);
  }
  return list;
}

// Commands a document class defines for the text of its documents: the
// LaTeX team's guides (ltxguide) and KOMA-Script's logo. `classes` lists
// the classes separated by blanks; `body` is LaTeX text.
struct ClassCommand {
  const char* classes;
  const char* name;
  int params;
  const char* body;
};

constexpr ClassCommand kClassCommands[] = {
    {"ltxguide", "clsguide", 0, "\\LaTeXe{} for Class and Package Writers"},
    {"ltxguide", "usrguide", 0, "\\LaTeXe{} for Authors"},
    {"ltxguide", "fntguide", 0, "\\LaTeXe{} Font Selection"},
    {"ltxguide", "cfgguide", 0, "Configuration options for \\LaTeXe"},
    {"ltxguide", "cyrguide", 0, "Cyrillic languages support in \\LaTeX"},
    {"ltxguide", "modguide", 0, "Modifying \\LaTeX"},
    {"ltxguide", "sourcecode", 0, "\\LaTeX: the program"},
    {"ltxguide", "LaTeXbook", 0, "\\LaTeX: A Document Preparation System"},
    {"ltxguide", "LaTeXcomp", 0, "The \\LaTeX{} Companion"},
    {"ltxguide", "LaTeXGcomp", 0, "The \\LaTeX{} Graphics Companion"},
    {"ltxguide", "LaTeXWcomp", 0, "The \\LaTeX{} Web Companion"},
    {"ltxguide", "babel", 0, "\\textsf{babel}"},
    {"ltxguide", "ctan", 0, "\\textsc{ctan}"},
    {"ltxguide", "NFSS", 0, "\\textsf{NFSS}"},
    {"ltxguide", "eg", 0, "e.g.,~"},
    {"ltxguide", "ie", 0, "i.e.,~"},
    // a meta-variable in angle brackets, and an optional one
    {"ltxguide", "m", 1, "$\\langle${\\itshape #1}$\\rangle$"},
    {"ltxguide", "oarg", 1, "\\texttt{[}\\m{#1}\\texttt{]}"},
    // the margin notes on what changed when, in the text: margin notes are
    // not converted
    {"ltxguide", "NEWfeature", 1, "{\\small\\sffamily New feature #1} "},
    {"ltxguide", "NEWdescription", 1, "{\\small\\sffamily New description #1} "},
    {"ltxguide", "URL", 1, "\\texttt{#1}"},
    {"scrartcl scrreprt scrbook scrlttr2", "KOMAScript", 0, "\\textsf{KOMA-Script}"},
};

void DefineClassCommands(const std::string& format) {
  for (const ClassCommand& command : kClassCommands) {
    const std::string classes = std::string(" ") + command.classes + " ";
    if (classes.find(" " + format + " ") == std::string::npos) continue;
    if (existsDefinition(command.name) < 0) newDefinition(command.name, command.body, command.params);
  }
}

}  // namespace

void CmdDocumentStyle(int) {
  std::optional<std::string> options = getBracketParam();
  std::string format = strdup_noblanks(getBraceParam());
  diagnostics(4, "Documentstyle/class[%s]{%s}", options ? options->c_str() : "",
              format.c_str());

  S().g_document_type = 1;
  NotePageStyleClass(format);
  // KOMA-Script's and the AMS's classes number like the standard ones
  if (IsOneOf(format, {"book", "scrbook", "amsbook"}))
    S().g_document_type = 3;
  else if (IsOneOf(format, {"report", "scrreprt"}))
    S().g_document_type = 2;
  else if (format == "letter")
    S().g_document_type = 5;
  else if (IsOneOf(format, {"article", "scrartcl", "amsart", "amsproc"}))
    S().g_document_type = 1;
  else if (format == "slides")
    S().g_document_type = 4;
  else if (IsOneOf(format, {"ltxguide", "ltxdoc"}))
    SetShortVerb('|', true);  // these classes make |...| verbatim
  else
    diagnostics(1, "Document format <%s> unknown, using article format", format.c_str());
  DefineClassCommands(format);
  S().koma_class = format.rfind("scr", 0) == 0;
  // LaTeX numbers down to subsubsections in articles, to subsections where
  // there are chapters
  setCounter("secnumdepth", S().g_document_type == 2 || S().g_document_type == 3 ? 2 : 3);

  const std::string given = options ? strdup_noblanks(*options) : "";
  const std::vector<std::string> list = SplitOptions(given);
  const auto any = [&](bool (*test)(const std::string&)) {
    return std::any_of(list.begin(), list.end(), test);
  };
  // KOMA-Script's classes set 11pt type on A4 paper unless told otherwise
  if (S().koma_class && !any(IsSizeOption)) setPointSize("11pt");
  if (options) setDocumentOptions(given);
  if (S().koma_class && !any(IsPaperOption))
    setPaperSize("a4paper");
  // A class with a type size and no paper is on LaTeX's default paper, laid
  // out for that size, as if letterpaper were given.
  else if (any(IsSizeOption) && !any(IsPaperOption))
    setPaperSize("letterpaper");
}

namespace {

// The first-line indent the classes give their body size (half points).
int ClassParindent(int half_points) {
  return half_points == 20 ? 300 : half_points == 22 ? 340 : 360;
}

// Space between paragraphs in place of first-line indents: `lines` times
// the baseline skip; 0 returns to the class's indents without space.
void SetParagraphSpacing(double lines) {
  if (lines <= 0) {
    setLength("parskip", 0);
    setLength("parindent", ClassParindent(DefaultFontSize()));
    return;
  }
  setLength("parskip", static_cast<int>(lines * getLength("baselineskip")));
  setLength("parindent", 0);
}

// KOMA-Script's paragraph spacing: parskip=half or full (with their marks
// + - *, which only change the last line's fill), parskip=false, and the
// older options halfparskip, parskip and parindent. False for any other.
bool KomaParskipOption(const std::string& option) {
  std::string value;
  if (option.rfind("parskip=", 0) == 0)
    value = option.substr(8);
  else if (option.rfind("halfparskip", 0) == 0)
    value = "half";
  else if (IsOneOf(option, {"parskip", "parskip*", "parskip+", "parskip-"}))
    value = "full";
  else if (option == "parindent")
    value = "false";
  else
    return false;
  if (value.rfind("half", 0) == 0)
    SetParagraphSpacing(0.5);
  else if (value.rfind("full", 0) == 0 || IsOneOf(value, {"true", "on", "yes"}))
    SetParagraphSpacing(1);
  else if (IsOneOf(value, {"false", "off", "no", "never"}))
    SetParagraphSpacing(0);
  else
    return false;
  return true;
}

// The parskip package: half a line between paragraphs and no indents, or
// its skip= and indent= options.
void UseParskip(const std::string& options) {
  SetParagraphSpacing(0.5);
  for (const std::string& option : SplitOptions(options)) {
    const size_t equals = option.find('=');
    const std::string key = option.substr(0, equals);
    if (equals == std::string::npos || (key != "skip" && key != "indent")) continue;
    ConvertString("\\setlength{\\" + std::string(key == "skip" ? "parskip" : "parindent") + "}{" +
                  option.substr(equals + 1) + "}");
  }
}

void setDocumentOptions(const std::string& options) {
  const std::vector<std::string> list = SplitOptions(options);
  // The paper's lengths depend on the type size: the size is set first, so
  // that the order of the options does not change the page.
  for (const std::string& option : list)
    if (IsSizeOption(option)) setPointSize(SizeOption(option));
  for (const std::string& option : list) {
    diagnostics(4, "Option <%s>", option.c_str());
    if (IsSizeOption(option))
      continue;
    else if (IsPaperOption(option) || option == "landscape")
      setPaperSize(option);
    else if (IsOneOf(option, {"german", "spanish", "english", "french"}))
      setPackageBabel(option);
    else if (option == "twoside")
      S().g_preambleTwoside = 1;
    else if (option == "twocolumn")
      S().g_preambleTwocolumn = 1;
    else if (option == "titlepage")
      S().g_preambleTitlepage = 1;
    else if (option == "isolatin1")
      setPackageInputenc("latin1");
    else if (option == "hyperlatex")
      PushEnvironment(HYPERLATEX);
    else if (option == "fancyhdr") {
      diagnostics(1, "Only partial support for %s", option.c_str());
      NoteFancyhdr();
    }
    else if (option == "scrlayer-scrpage" || option == "scrpage2")
      NoteScrlayer();
    else if (S().koma_class && KomaParskipOption(option))
      continue;
    else if (!TryVariableIgnore(option))
      diagnostics(1, "Unknown style option %s ignored", option.c_str());
  }
}

}  // namespace

void setPointSize(const std::string& size) {
  int half_points = 24, baselineskip = 290;
  if (size == "10pt") {
    half_points = 20;
    baselineskip = 240;
  } else if (size == "11pt") {
    half_points = 22;
    baselineskip = 280;
  }
  InitializeDocumentFont(-1, half_points, -1, -1);
  setLength("baselineskip", baselineskip);
  setLength("parindent", ClassParindent(half_points));
  setLength("parskip", 0);
}

namespace {

void setThree(const std::string& name, int a, int b, int c) {
  int size = DefaultFontSize();
  int points = size == 20 ? a : size == 22 ? b : c;
  setLength(name, points * 20);
}

}  // namespace

void setPaperSize(const std::string& paper) {
  if (paper == "landscape") {
    S().g_preambleLandscape = 1;
    return;
  }
  for (const PaperSize* p = kPaperSizes; p->name; ++p) {
    if (paper != p->name) continue;
    setLength("pageheight", p->pageheight);
    setLength("hoffset", 0);
    setPaperLength("oddsidemargin", p->oddsidemargin);
    setLength("headheight", 240);
    setPaperLength("textheight", p->textheight);
    setLength("footskip", 600);
    setLength("marginparpush", 100);
    setLength("pagewidth", p->pagewidth);
    setLength("voffset", 0);
    setLength("topmargin", p->topmargin);
    setLength("headsep", 500);
    setPaperLength("textwidth", p->textwidth);
    setLength("marginparsep", 200);
    setLength("columnsep", 200);
    return;
  }
}

void CmdUsepackage(int) {
  std::optional<std::string> options = getBracketParam();
  std::string package = strdup_noblanks(getBraceParam());
  // hyperref's pdftitle={..} keeps its blanks, which the other options lose
  if (options && Contains("," + package + ",", ",hyperref,")) NotePdfInfo(*options);
  if (options) options = strdup_noblanks(*options);
  diagnostics(4, "Package {%s} with options [%s]", package.c_str(),
              options ? options->c_str() : "");

  if ((package == "xcolor" || package == "color") && options) UseColorPackageOptions(*options);
  // parskip also comes in a list of packages, where the options are the
  // whole list's; the others go on without it
  if (Contains("," + package + ",", ",parskip,")) {
    UseParskip(options.value_or(""));
    std::string others;
    for (const std::string& name : SplitOptions(package))
      if (name != "parskip") others += (others.empty() ? "" : ",") + name;
    if (others.empty()) return;
    package = others;
  }
  if (package == "inputenc" && options)
    setPackageInputenc(*options);
  else if (package == "isolatin1")
    setPackageInputenc("latin1");
  else if (package == "natbib")
    UseNatbib(options.value_or(""));
  else if (package == "biblatex")
    UseBiblatex(options.value_or(""));
  else if (package == "acronym")
    UseAcronymPackage(options.value_or(""));
  else if (package == "babel" && options)
    setPackageBabel(*options);
  else if (IsOneOf(package, {"german", "ngerman", "french"}))
    setPackageBabel(package);
  else if (IsOneOf(package, {"palatino", "times", "bookman", "chancery", "courier"}) ||
           Contains(package, "avant") || Contains(package, "newcen") ||
           Contains(package, "helvet"))
    setPackageFont(package);
  else
    setDocumentOptions(package);
}

void setPackageBabel(const std::string& language) {
  NoteDocumentLanguage(language);
  if (language == "german" || language == "ngerman") {
    Flags().german_mode = 1;
    PushEnvironment(GERMAN_MODE);
    ReadLanguage("german");
  } else if (language == "french") {
    Flags().french_mode = 1;
    PushEnvironment(FRENCH_MODE);
    ReadLanguage("french");
  }
}

bool BabelLanguageKnown(const std::string& language) {
  return IsOneOf(language, {"german", "ngerman", "french", "english"});
}

namespace {

// The code pages read through their own tables, under their own names.
bool CodePageOfItsOwn(const std::string& encoding) {
  return IsOneOf(encoding, {"applemac", "cp437", "cp437de", "cp850", "cp852", "cp865", "decmulti",
                            "cp1250", "cp1252", "latin1", "latin2", "latin3", "latin4", "latin5",
                            "latin9", "next"});
}

}  // namespace

bool InputEncodingKnown(const std::string& encoding) {
  return IsOneOf(encoding, {"ansinew", "utf8", "utf8x"}) || CodePageOfItsOwn(encoding);
}

void setPackageInputenc(const std::string& encoding) {
  if (encoding == "ansinew") {
    Flags().encoding = "cp1252";
  } else if (encoding == "utf8" || encoding == "utf8x") {
    Flags().encoding = "utf8";
  } else if (CodePageOfItsOwn(encoding)) {
    Flags().encoding = encoding;
  } else {
    diagnostics(1, "\n Input Encoding <%s> not supported", encoding.c_str());
  }
}

namespace {

void setPackageFont(const std::string& font) {
  const char* name = nullptr;
  if (font == "palatino")
    name = "Palatino";
  else if (Contains(font, "times"))
    name = "Times";
  else if (Contains(font, "chancery"))
    name = "Zapf Chancery";
  else if (Contains(font, "courier"))
    name = "Courier";
  else if (Contains(font, "avant"))
    name = "Avant Garde";
  else if (Contains(font, "helvet"))
    name = "Helvetica";
  else if (Contains(font, "newcen"))
    name = "New Century Schoolbook";
  else if (Contains(font, "book"))
    name = "Bookman";

  if (!name) {
    diagnostics(1, "Font Package <%s> not supported yet", font.c_str());
    return;
  }
  InitializeDocumentFont(RtfFontNumber(name), -1, -1, -1);
}

}  // namespace

// --- title, \begin, hyphenation -------------------------------------------

void CmdTitle(int code) {
  // the AMS classes' short forms are the running heads'
  std::optional<std::string> short_text = code != 3 ? getBracketParam() : std::nullopt;
  if (short_text) NoteShortTitle(code, *short_text);
  std::string text = getBraceParam();
  switch (code) {
    case 1: S().g_preambleTitle = text; break;
    case 2: S().g_preambleAuthor = text; break;
    case 3: S().g_preambleDate = text; break;
    default: break;
  }
}

void CmdPreambleBeginEnd(int) {
  std::string name = getBraceParam();
  if (name == "document" || !Flags().processing_preamble) {
    BeginEnvironment(name);
    return;
  }
  // TeX would start typesetting here: the body begins early, and the
  // rest of the preamble is its text.
  diagnostics(1, "\\begin{%s} found before \\begin{document}: the document body starts here",
              name.c_str());
  S().g_early_body_line = CurrentLineNumber();
  S().g_early_body = "\\begin{document}\\begin{" + name + "}" + TakeRestOfSource();
}

std::string TakeEarlyBody(int& line) {
  std::string text;
  text.swap(S().g_early_body);
  line = S().g_early_body_line;
  return text;
}

void CmdHyphenation(int) { getBraceParam(); }

void CmdPassOptions(int) {
  getBraceParam();
  getBraceParam();
}

void CmdKomaOptions(int code) {
  std::string options = strdup_noblanks(getBraceParam());
  if (code == 1) options += "=" + strdup_noblanks(getBraceParam());  // \KOMAoption{key}{value}
  for (const std::string& option : SplitOptions(options)) KomaParskipOption(option);
}

void CmdPreambleInput(int) {
  // In the preamble and the body alike the file is read where it stands,
  // next, so that its text and definitions are never lost.
  OpenInputFile(getBraceParam());
}

void CmdMakeTitle(int) {
  int size = CurrentFontSize();
  char title_size[32], author_size[32], date_size[32];
  snprintf(title_size, sizeof title_size, "%s%2d", "\\fs", 30 * size / 20);
  snprintf(author_size, sizeof author_size, "%s%2d", "\\fs", 24 * size / 20);
  snprintf(date_size, sizeof date_size, "%s%2d", "\\fs", 24 * size / 20);

  SetAlignment('c');
  WriteTitleLine(true, title_size, S().g_preambleTitle);
  WriteTitleLine(false, author_size, S().g_preambleAuthor);
  // with no \date LaTeX prints \today; \date{} prints nothing
  WriteTitleLine(false, date_size, S().g_preambleDate.value_or("\\today"));
  // the text after the title is a paragraph of its own, justified as before
  SetAlignment('j');
  fprintRTF("\n\\par\n\\par\\pard\\q%c ", Alignment());
  SetTexMode(MODE_VERTICAL);
  EndTitlePage(false);
}

// --- the RTF header ---------------------------------------------------------

void WriteRtfHeader() {
  diagnostics(4, "Writing the RTF header");
  ForgetOpenFormulas();
  // Unicode escapes carry one fallback character, which \\uc1 says.
  fprintRTF("{\\rtf1\\ansi\\ansicpg1252\\uc1\\fs%d\\deff%d\\deflang%d\n", DefaultFontSize(),
            DefaultFontFamily(), S().language_id);
  WriteFontHeader();
  WriteColorTable();
  // the body ahead tells whether the document has formulas for its settings
  if (Flags().math_output != MATH_EQ && HoldsMath(PeekSourceText())) fprintRTF("%s", math::kMathProperties);
  WriteStyleHeader();
  WriteDocumentInfo();
  WriteHeadFoot();
  WritePageSize();
}

void WriteFontHeader() {
  fprintRTF("{\\fonttbl\n");
  int number = 3;
  for (int p = CfgNext(CFG_FONTS, CfgStartIterate(CFG_FONTS)); p >= 0;
       p = CfgNext(CFG_FONTS, p), ++number) {
    const ConfigEntryT* entry = CfgEntry(CFG_FONTS, p);
    if (!entry) break;
    // The name is text ended by ';': a brace, backslash, semicolon or control
    // character from fonts.cfg would end it early or break the table's groups.
    std::string name;
    for (char c : entry->RtfCommand)
      if (static_cast<unsigned char>(c) >= 0x20 && c != '{' && c != '}' && c != '\\' && c != ';')
        name += c;
    // Symbol fonts carry their own character set.
    int charset = Contains(name, "Symbol") ? 2 : 0;
    fprintRTF(" {\\f%d\\fnil\\fcharset%d %s;}\n", number, charset, name.c_str());
  }
  fprintRTF("}\n");
}

namespace {

void WriteColorTable() {
  // The colours are known only once the body is converted.
  StartColorTable();
}

}  // namespace

namespace {

void WriteStyleHeader() {
  int family = DefaultFontFamily();
  fprintRTF("{\\stylesheet{\\fs%d\\lang1024\\snext0 Normal;}\n", CurrentFontSize());
  WriteParagraphStyles(family, CurrentFontSize());
  fprintRTF("{\\*\\cs10 \\additive Default Paragraph Font;}\n}");
  fprintRTF("\n");
  fprintRTF("{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}\n");
  fprintRTF("{\\*\\pnseclvl2\\pnucltr\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}\n");
  fprintRTF("{\\*\\pnseclvl3\\pndec\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}\n");
  fprintRTF("{\\*\\pnseclvl4\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}\n");
}

}  // namespace

void WritePageSize() {
  fprintRTF("\\paperw%d\\paperh%d", getLength("pagewidth"), getLength("pageheight"));
  if (S().g_preambleTwoside) fprintRTF("\\facingp");
  if (S().g_preambleLandscape) fprintRTF("\\landscape");
  if (S().g_preambleTwocolumn) fprintRTF("\\cols2\\colsx709");

  // Lengths near the ends of the int range must not overflow the sums. A
  // negative margin (text set past the paper's edge) makes word processors
  // lay out blank pages: the edge is as far as the text goes.
  auto length = [](const char* name) { return static_cast<long long>(getLength(name)); };
  auto margin = [](long long twips) { return twips < 0 ? 0 : ClampToInt(twips); };
  const long long left = margin(length("hoffset") + length("oddsidemargin") + 1440);
  fprintRTF("\\margl%d", static_cast<int>(left));
  fprintRTF("\\margr%d", margin(length("pagewidth") - (length("textwidth") + left)));
  const long long top = margin(length("voffset") + length("topmargin") + length("headheight") +
                               length("headsep") + 1440);
  fprintRTF("\\margt%d", static_cast<int>(top));
  fprintRTF("\\margb%d",
            margin(length("pageheight") - (length("textheight") + top + length("footskip"))));
  fprintRTF("\\pgnstart%d", getCounter("page"));
  fprintRTF("\\widowctrl\\qj\\ftnbj\n");
}

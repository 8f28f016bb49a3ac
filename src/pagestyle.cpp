#include "pagestyle.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "definitions.h"
#include "flags.h"
#include "lengths.h"
#include "paragraphs.h"
#include "parser.h"
#include "preamble.h"
#include "util.h"
#include "writer.h"

// This module's part of a converter: what one conversion changes here.
struct PageStyleState {
  std::string style;        // \pagestyle's name; empty: the class's default
  std::string first_style;  // \thispagestyle's name before the body
  std::string class_name;
  std::optional<std::string> left_mark, right_mark;  // \markboth, \markright
  std::optional<std::string> short_title, short_author;
  // The fields: [head, foot][even, odd pages][left, centre, right].
  std::optional<std::string> fields[2][2][3];
  bool fields_touched = false;
  bool fancyhdr = false;
  bool in_mark = false;  // a mark's text naming a mark again ends there
  // The first chapter and section titles ahead of the heads being written.
  std::optional<std::string> titles_ahead[2];
  // The RTF section being written: the style its heads show, and its
  // properties, which must still hold where it ends.
  std::optional<std::string> section_style;  // none: no heads written yet
  std::string section_properties;
  bool sections_written = false;
  // \pagenumbering's style, for the next section break; empty: none due.
  std::string numbering_due;
  std::string numbering;  // the style in force (empty: arabic)
  // The output's ink count after the last break, and what the break was: a
  // chapter at a blank body start or a page break with nothing after it
  // needs no break of its own.
  unsigned long long mark_ink = ULLONG_MAX;
  int mark_depth = 0;
  int mark_kind = 0;
};

PageStyleState* NewState(PageStyleState*) { return new PageStyleState(); }
void DeleteState(PageStyleState* state) { delete state; }

namespace {

PageStyleState& S() { return *ActiveConverter().pagestyle; }

enum Place { kHead = 0, kFoot = 1 };
enum Parity { kEven = 0, kOdd = 1 };
enum Slot { kLeft = 0, kCentre = 1, kRight = 2 };

// One line of a head or foot: three texts, each converted, and whether the
// line is set in capitals (the AMS heads).
struct Line {
  std::optional<std::string> slot[3];
  bool caps = false;
  bool rule = false;  // a rule under the line (fancyhdr's \headrulewidth)
};

bool HasChapters() { return DocumentType() == 2 || DocumentType() == 3; }
bool TwoSided() { return DocumentClassOptions().twoside != 0; }
bool AmsClass() {
  const std::string& c = S().class_name;
  return c == "amsart" || c == "amsbook" || c == "amsproc";
}

// A command's name ends at the first character that is not a letter.
bool CommandAt(std::string_view text, size_t at, std::string_view name) {
  if (text.compare(at, name.size(), name) != 0) return false;
  size_t end = at + name.size();
  return end >= text.size() || !std::isalpha(static_cast<unsigned char>(text[end]));
}

// The balanced text from an opening `open` at `at` to its partner, or none.
std::optional<std::string> Delimited(std::string_view text, size_t& at, char open, char close) {
  if (at >= text.size() || text[at] != open) return std::nullopt;
  int depth = 0;
  for (size_t i = at; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
      continue;
    }
    if (text[i] == open) ++depth;
    if (text[i] == close && --depth == 0) {
      std::string inside(text.substr(at + 1, i - at - 1));
      at = i + 1;
      return inside;
    }
  }
  return std::nullopt;
}

// Past the blanks and line ends from `at` on.
size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

// The first argument of the command at `at` (after a star and an optional
// argument, which it prefers, as LaTeX's marks do).
std::optional<std::string> HeadingArgument(std::string_view text, size_t at) {
  while (at < text.size() && (text[at] == '*' || text[at] == ' ')) ++at;
  std::optional<std::string> short_title = Delimited(text, at, '[', ']');
  while (at < text.size() && text[at] == ' ') ++at;
  std::optional<std::string> title = Delimited(text, at, '{', '}');
  return short_title ? short_title : title;
}

// What stands at the start of `text` before anything a reader sees: the
// page commands there, and whether a chapter or part comes next.
struct Leading {
  std::optional<std::string> style, first_style, numbering;
  bool chapter = false;
  size_t end = 0;  // where the commands end
};

Leading LeadingCommands(std::string_view text) {
  // commands that show nothing, with their number of arguments
  static constexpr struct {
    const char* name;
    int arguments;
  } kSilent[] = {{"\\pagestyle", 1},  {"\\thispagestyle", 1}, {"\\pagenumbering", 1},
                 {"\\label", 1},      {"\\markboth", 2},      {"\\markright", 1},
                 {"\\setcounter", 2}, {"\\addtocounter", 2},  {"\\clearpage", 0},
                 {"\\cleardoublepage", 0}, {"\\newpage", 0},  {"\\frontmatter", 0},
                 {"\\mainmatter", 0}, {"\\backmatter", 0},    {"\\appendix", 0},
                 {"\\phantomsection", 0}, {"\\noindent", 0}};
  Leading leading;
  size_t at = 0;
  // the body's own start
  if (text.compare(0, 16, "\\begin{document}") == 0) at = 16;
  while (true) {
    at = SkipBlanks(text, at);
    if (at < text.size() && text[at] == '%') {
      at = text.find('\n', at);
      if (at == std::string_view::npos) break;
      continue;
    }
    if (at >= text.size() || text[at] != '\\') break;
    // where there are chapters, these begin a section of their own
    if (HasChapters())
      for (const char* name : {"\\chapter", "\\part", "\\tableofcontents", "\\listoffigures",
                               "\\listoftables", "\\printindex"})
        if (CommandAt(text, at, name)) leading.chapter = true;
    if (leading.chapter) break;
    bool silent = false;
    for (const auto& command : kSilent) {
      if (!CommandAt(text, at, command.name)) continue;
      size_t arg = at + std::string_view(command.name).size();
      std::optional<std::string> first;
      for (int n = 0; n < command.arguments; ++n) {
        arg = SkipBlanks(text, arg);
        std::optional<std::string> value = Delimited(text, arg, '{', '}');
        if (!value) {
          leading.end = at;
          return leading;
        }
        if (n == 0) first = strdup_noblanks(*value);
      }
      const std::string_view name = command.name;
      if (name == "\\pagestyle") leading.style = first;
      if (name == "\\thispagestyle") leading.first_style = first;
      if (name == "\\pagenumbering") leading.numbering = first;
      at = arg;
      silent = true;
      break;
    }
    if (!silent) break;
  }
  leading.end = std::min(at, text.size());
  return leading;
}

// The body ahead, up to where a heading of `level` first starts (the
// page style's commands before it are the first pages' ones).
struct Ahead {
  std::optional<std::string> style, first_style;
  std::optional<std::string> left_mark, right_mark;
  bool maketitle = false;
  bool chapter_first = false;  // a chapter before anything shown
  bool title_environment = false;  // the titlepage environment, whose page is empty
  std::optional<std::string> titles[2];  // the first chapter or section titles
};

// The letters of the command name whose backslash stands at `at`: CommandAt
// finds `\x` there when they are "x".
std::string_view NameAt(std::string_view text, size_t at) {
  size_t end = at + 1;
  while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
  return text.substr(at + 1, end - at - 1);
}

Ahead ReadAhead() {
  Ahead ahead;
  std::string_view text = PeekSourceText();
  const std::string_view levels[2] = {HasChapters() ? "chapter" : "section",
                                      HasChapters() ? "section" : "subsection"};
  bool heading_seen = false;
  // a \pagestyle on a later page is the body's, read where it stands
  const Leading leading = LeadingCommands(text);
  const size_t leading_end = leading.end;
  ahead.chapter_first = leading.chapter;
  bool page_broken = false;
  // Each command is told by its name, read once: most are none of those
  // asked for, and their length already says so.
  for (size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at + 1)) {
    if (text.compare(at, 2, "\\\\") == 0) {
      ++at;
      continue;
    }
    const std::string_view name = NameAt(text, at);
    const size_t after = at + 1 + name.size();
    for (int n = 0; n < 2; ++n)
      if (!ahead.titles[n] && name == levels[n]) {
        ahead.titles[n] = HeadingArgument(text, after);
        heading_seen = true;
      }
    if (ahead.titles[0] && ahead.titles[1]) break;
    if (heading_seen) continue;
    if (name == "maketitle") ahead.maketitle = true;
    if (name == "begin" && text.compare(at, 17, "\\begin{titlepage}") == 0) ahead.title_environment = true;
    if (at >= leading_end &&
        (name == "clearpage" || name == "cleardoublepage" || name == "newpage" || name == "mainmatter"))
      page_broken = true;
    if ((name == "pagestyle" || name == "thispagestyle") && !page_broken) {
      size_t arg = SkipBlanks(text, after);
      std::optional<std::string> value = Delimited(text, arg, '{', '}');
      if (value) (name[0] == 'p' ? ahead.style : ahead.first_style) = strdup_noblanks(*value);
    }
    if (name == "markboth") {
      size_t arg = SkipBlanks(text, after);
      std::optional<std::string> left = Delimited(text, arg, '{', '}');
      arg = SkipBlanks(text, arg);
      std::optional<std::string> right = Delimited(text, arg, '{', '}');
      if (left && right) {
        ahead.left_mark = left;
        ahead.right_mark = right;
      }
    } else if (name == "markright") {
      size_t arg = SkipBlanks(text, after);
      if (std::optional<std::string> right = Delimited(text, arg, '{', '}'))
        ahead.right_mark = right;
    }
  }
  return ahead;
}

// A title or author list as a head shows it: on one line, without its
// notes and labels.
std::string HeadText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\\\\") == 0) {
      out += ' ';
      ++i;
      size_t at = i + 1;
      Delimited(text, at, '[', ']');  // \\[1ex]
      i = at - 1;
      continue;
    }
    bool dropped = false;
    for (const char* name : {"\\thanks", "\\footnote", "\\label"}) {
      if (!CommandAt(text, i, name)) continue;
      size_t at = i + std::string_view(name).size();
      if (Delimited(text, at, '{', '}')) {
        i = at - 1;
        dropped = true;
      }
      break;
    }
    if (dropped) continue;
    out += text[i];
    if (text[i] == '\\' && i + 1 < text.size()) out += text[++i];
  }
  return out;
}

// fancyhdr's \headrulewidth in twips (0.4pt unless redefined).
int HeadRuleTwips() {
  std::optional<std::string> width = DefinitionText("headrulewidth");
  if (!width) return 8;
  double points = std::atof(strdup_noblanks(*width).c_str());
  return points > 0 ? static_cast<int>(points * 20 + 0.5) : 0;
}

// Converts a head's text where the head's line stands: the line is its own
// paragraph, so the text must not start another one, and the mode of the
// surrounding text is kept.
void ConvertHeadFootText(const std::string& text) {
  int mode = GetTexMode();
  if (mode == MODE_VERTICAL) {
    // Passing through restricted horizontal mode enters horizontal mode
    // without a paragraph start.
    SetTexMode(MODE_RESTRICTED_HORIZONTAL);
    SetTexMode(MODE_HORIZONTAL);
  }
  // In the header the body's table is not yet pushed; the texts are body
  // text (\today, \textbf, ...) and need it.
  bool in_header = Flags().processing_preamble != 0;
  if (in_header) PushEnvironment(DOCUMENT);
  ConvertString(text);
  if (in_header) PopEnvironment();
  SetTexMode(mode);
}

bool EmptyLine(const Line& line) {
  return !line.slot[kLeft] && !line.slot[kCentre] && !line.slot[kRight];
}

void WriteLine(const char* kind, const Line& line) {
  const auto& s = line.slot;
  if (EmptyLine(line)) return;
  int width = getLength("textwidth");
  fprintRTF("{\\%s\\pard\\plain", kind);
  if (line.rule) fprintRTF("\\brdrb\\brdrs\\brdrw%d\\brsp20", HeadRuleTwips());
  fprintRTF("\\tqc\\tx%d\\tqr\\tx%d ", width / 2, width);
  if (line.caps) fprintRTF("{\\caps ");
  if (s[kLeft]) ConvertHeadFootText(*s[kLeft]);
  fprintRTF("\\tab ");
  if (s[kCentre]) ConvertHeadFootText(*s[kCentre]);
  if (s[kRight]) {
    fprintRTF("\\tab ");
    ConvertHeadFootText(*s[kRight]);
  }
  if (line.caps) fprintRTF("}");
  fprintRTF("\\par}\n");
}

bool SameLine(const Line& a, const Line& b) {
  for (int n = 0; n < 3; ++n)
    if (a.slot[n] != b.slot[n]) return false;
  return a.caps == b.caps && a.rule == b.rule;
}

// The lines of one page style: [head, foot][even, odd].
struct StyleLines {
  Line line[2][2];
};

StyleLines LinesOf(const std::string& style) {
  StyleLines lines;
  auto set = [&](Place place, Parity parity, Slot slot, const std::string& text) {
    lines.line[place][parity].slot[slot] = text;
  };
  auto both = [&](Place place, Slot slot, const std::string& text) {
    set(place, kEven, slot, text);
    set(place, kOdd, slot, text);
  };
  if (style == "plain") {
    both(kFoot, kCentre, "\\thepage");
  } else if (style == "headings" || style == "myheadings") {
    // one-sided, every page is an odd one and shows the top level's mark
    const bool mine = style == "myheadings";
    set(kHead, kOdd, kLeft, TwoSided() || mine || S().right_mark ? "\\rightmark" : "\\leftmark");
    set(kHead, kOdd, kRight, "\\thepage");
    set(kHead, kEven, kLeft, "\\thepage");
    set(kHead, kEven, kRight, "\\leftmark");
  } else if (style == "ams") {
    std::optional<std::string> title = S().short_title ? S().short_title : PreambleTitle();
    std::optional<std::string> author = S().short_author ? S().short_author : PreambleAuthor();
    set(kHead, kOdd, kCentre, title ? HeadText(*title) : "");
    set(kHead, kOdd, kRight, "\\thepage");
    set(kHead, kEven, kLeft, "\\thepage");
    set(kHead, kEven, kCentre, author ? HeadText(*author) : "");
    for (Line& l : lines.line[kHead]) l.caps = true;
  } else if (style == "fancy") {
    for (int place = 0; place < 2; ++place)
      for (int parity = 0; parity < 2; ++parity)
        for (int slot = 0; slot < 3; ++slot)
          lines.line[place][parity].slot[slot] = S().fields[place][parity][slot];
    if (S().fancyhdr && HeadRuleTwips() > 0)
      for (Line& l : lines.line[kHead]) l.rule = true;
  }
  if (!TwoSided()) {
    lines.line[kHead][kEven] = lines.line[kHead][kOdd];
    lines.line[kFoot][kEven] = lines.line[kFoot][kOdd];
  }
  return lines;
}

const char* const kGroupKinds[2][3] = {{"header", "headerl", "headerr"},
                                     {"footer", "footerl", "footerr"}};

// One head or foot group; an empty line gets an empty group where the
// group must hide the one a section would otherwise take from the last.
void WriteGroup(const char* kind, const Line& line, bool blank_too) {
  if (EmptyLine(line)) {
    if (blank_too) fprintRTF("{\\%s\\pard\\plain\\par}\n", kind);
    return;
  }
  WriteLine(kind, line);
}

// The footer, then the header, of every page; one group when even and odd
// pages are alike, else \footerl and \footerr. Two-sided pages always get
// both: word processors leave the left pages bare under \facingp with one
// group. `blank_too` writes the empty groups as well.
void WriteStyle(const StyleLines& lines, bool blank_too) {
  for (int place : {kFoot, kHead}) {
    const Line* pair = lines.line[place];
    if (!TwoSided() && SameLine(pair[kEven], pair[kOdd])) {
      WriteGroup(kGroupKinds[place][0], pair[kOdd], blank_too);
    } else {
      WriteGroup(kGroupKinds[place][1], pair[kEven], blank_too);
      WriteGroup(kGroupKinds[place][2], pair[kOdd], blank_too);
    }
  }
}

std::string DefaultStyle() {
  if (S().fields_touched) return "fancy";
  if (AmsClass()) return "ams";
  // letters and slides lay out their own pages
  if (DocumentType() == 4 || DocumentType() == 5) return "";
  // the book class heads its pages; report and article number them
  if (DocumentType() == 3) return "headings";
  return "plain";
}

// A style this module does not know (a class's or package's own, or one of
// \fancypagestyle) shows the fields the document set, else the page number.
std::string KnownStyle(const std::string& style) {
  for (const char* known : {"empty", "plain", "headings", "myheadings", "fancy"})
    if (style == known) return style;
  // KOMA-Script's names for its styles of the fields and of the plain page
  if (style == "scrheadings") return "fancy";
  if (style == "scrplain") return "plain";
  if (style.empty()) return DefaultStyle();
  return S().fields_touched ? "fancy" : "plain";
}

// Whether \maketitle sets the title on a page of its own, as report and
// book do by default.
bool TitleHasOwnPage() { return DocumentClassOptions().titlepage || HasChapters(); }

// The style that \maketitle gives the first page: its own page is empty.
std::string TitlePageStyle() { return TitleHasOwnPage() ? "empty" : "plain"; }

void SetField(Place place, int parities, int slots, const std::string& text) {
  for (int parity = 0; parity < 2; ++parity)
    for (int slot = 0; slot < 3; ++slot)
      if ((parities >> parity & 1) && (slots >> slot & 1)) S().fields[place][parity][slot] = text;
  S().fields_touched = true;
}

void KeepTitlesAhead(const Ahead& ahead) {
  for (int n = 0; n < 2; ++n) S().titles_ahead[n] = ahead.titles[n];
}

// The first section title from here to the next chapter or part. LaTeX
// heads each page with its own section; a word processor that keeps the
// field's stored result shows this first one on every page of the chapter.
std::optional<std::string> SectionTitleAhead() {
  std::string_view text = PeekSourceText();
  for (size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at + 1)) {
    if (text.compare(at, 2, "\\\\") == 0) {
      ++at;
      continue;
    }
    if (CommandAt(text, at, "\\chapter") || CommandAt(text, at, "\\part")) break;
    if (CommandAt(text, at, "\\section")) return HeadingArgument(text, at + 8);
  }
  return std::nullopt;
}

enum MarkKind { kNoMark = 0, kBodyStart, kPageBreak, kSectionStart };

void Mark(MarkKind kind) {
  S().mark_ink = RtfInkCount();
  S().mark_depth = RtfGroupDepth();
  S().mark_kind = kind;
}

// Nothing was written since the mark of that kind (any kind when none
// given) but the groups opened or closed since, one write each (an
// environment's begin or end).
bool BlankSince(MarkKind kind = kNoMark) {
  const unsigned long long ink = RtfInkCount();
  const int groups = std::abs(RtfGroupDepth() - S().mark_depth);
  return ink >= S().mark_ink && ink - S().mark_ink == static_cast<unsigned>(groups) &&
         (kind == kNoMark || S().mark_kind == kind);
}

// The RTF page-number format of a \pagenumbering style.
const char* NumberFormat(const std::string& numbering) {
  if (numbering == "roman") return "\\pgnlcrm";
  if (numbering == "Roman") return "\\pgnucrm";
  if (numbering == "alph") return "\\pgnlcltr";
  if (numbering == "Alph") return "\\pgnucltr";
  return "\\pgndec";
}

// The heads of a section: its first page's own, when `first` differs from
// `style`, then every page's. `every_group` writes empty groups too: a
// section without a group shows the last section's.
void WriteHeads(const std::string& first, const std::string& style, bool every_group) {
  if (first != style) {
    // the first page's own head and foot; an empty group leaves it blank
    StyleLines lines = LinesOf(first);
    for (int place : {kFoot, kHead})
      WriteGroup(place == kFoot ? "footerf" : "headerf", lines.line[place][kOdd], true);
  }
  WriteStyle(LinesOf(style), every_group);
}

// Starts a new RTF section on a new page, with the page style in force and
// `first` on its first page. Section properties set inside a group end with
// it, so they are kept for the document's end, where the last section's are
// read.
void WriteSectionBreak(const std::string& first) {
  const std::string style = KnownStyle(S().style);
  std::string properties;
  if (first != style) properties += "\\titlepg";
  if (!S().numbering_due.empty()) {
    S().numbering = S().numbering_due;
    S().numbering_due.clear();
    properties += "\\pgnrestart\\pgnstarts1";
  }
  properties += NumberFormat(S().numbering);
  // the section's defaults are one column
  if (DocumentClassOptions().twocolumn) properties += "\\cols2\\colsx709";
  fprintRTF("\\sect\\sectd\\sbkpage%s\n", properties.c_str());
  WriteHeads(first, style, true);
  S().section_style = style;
  S().section_properties = properties;
  S().sections_written = true;
  Mark(kSectionStart);
}

// The fields set in the body take effect from here on.
void WriteFieldsHere() {
  KeepTitlesAhead(ReadAhead());
  WriteStyle(LinesOf("fancy"), false);
}

}  // namespace

void CmdPageStyle(int code) {
  std::string name = strdup_noblanks(getBraceParam());
  if (Flags().processing_preamble) {
    (code == 1 ? S().first_style : S().style) = name;
    return;
  }
  // In the body \pagestyle takes effect at the next section break: the heads
  // of a page already begun are written. \thispagestyle counts only where a
  // break reads it ahead.
  if (code == 0) S().style = name;
}

void SetPageNumbering(const std::string& style) {
  if (Flags().processing_preamble) {
    S().numbering = style;
    return;
  }
  // at the body's start it is the first section's own
  if (!S().sections_written && BlankSince(kBodyStart)) {
    S().numbering = style;
    S().section_properties = NumberFormat(style);
    fprintRTF("%s", NumberFormat(style));
    Mark(kBodyStart);
    return;
  }
  // the break just written read it ahead
  if (BlankSince(kSectionStart) && S().numbering == style) return;
  S().numbering_due = style;
}

void CmdPageNumbering(int) { SetPageNumbering(strdup_noblanks(getBraceParam())); }

void WritePageBreak() {
  const Leading leading = LeadingCommands(PeekSourceText());
  // a chapter ahead breaks the page itself, with its own heads
  if (leading.chapter) {
    if (!BlankSince()) Mark(kPageBreak);
    return;
  }
  if (leading.style) S().style = *leading.style;
  if (leading.numbering) SetPageNumbering(*leading.numbering);
  // the body's first page has the heads the header gave it
  if (!S().sections_written && BlankSince(kBodyStart)) return;
  const std::string style = KnownStyle(S().style);
  const bool due = (S().section_style && style != *S().section_style) ||
                   !S().numbering_due.empty() || leading.first_style;
  if (due) {
    WriteSectionBreak(leading.first_style ? KnownStyle(*leading.first_style) : style);
  } else if (!BlankSince()) {
    // a page with nothing on it yet is not broken again
    fprintRTF("\\page ");
    Mark(kPageBreak);
  }
}

void StartChapterSection(const std::optional<std::string>& title) {
  const bool opening = !S().sections_written && BlankSince(kBodyStart);
  CmdEndParagraph(0);
  const Leading leading = LeadingCommands(PeekSourceText());
  if (leading.style) S().style = *leading.style;
  // the heads' titles where the word processor does not look them up
  S().titles_ahead[0] = title ? std::optional<std::string>(HeadText(*title)) : std::nullopt;
  S().titles_ahead[1] = SectionTitleAhead();
  // the body's first page is the chapter's: the header has its heads
  if (opening && KnownStyle(S().style) == S().section_style) return;
  // A section begun with nothing in it yet (after a title page) is the
  // chapter's, with the heads it has: a second break would leave a blank
  // page. Its properties are said again where they hold to its end.
  if (S().sections_written && BlankSince(kSectionStart)) {
    fprintRTF("\\sectd\\sbkpage%s\n", S().section_properties.c_str());
    Mark(kSectionStart);
    return;
  }
  // Chapter pages are plain, unless the document says otherwise. The section
  // starts on the next page, not the next odd one of openright: LibreOffice
  // repeats the first page's heads on the second page of such a section.
  WriteSectionBreak(KnownStyle(leading.first_style ? *leading.first_style : "plain"));
}

void EndTitlePage(bool own_page) {
  if (!own_page && !TitleHasOwnPage()) return;
  // \maketitle's text has ended its last paragraph itself
  if (!own_page) SetTexMode(MODE_VERTICAL);
  // one-sided, the page after the title is numbered 1 again
  if (!TwoSided()) SetPageNumbering(S().numbering.empty() ? "arabic" : S().numbering);
  WritePageBreak();
}

void NoteBodyStart() { Mark(kBodyStart); }

std::string LastSectionProperties() {
  if (!S().sections_written && S().section_properties.empty()) return "";
  return "\\sectd" + S().section_properties;
}

void CmdMark(int code) {
  // in the body the marks show from the next section break on
  if (code == 2) {
    std::string left = getBraceParam();
    std::string right = getBraceParam();
    S().left_mark = left;
    S().right_mark = right;
    return;
  }
  S().right_mark = getBraceParam();
}

void CmdHeadFoot(int code) {
  getBracketParam();  // KOMA-Script's text for its plain style
  std::string text = getBraceParam();
  constexpr int kLeftBit = 1, kCentreBit = 2, kRightBit = 4, kBothPages = 3;
  switch (code) {
    case 1: SetField(kFoot, kBothPages, kCentreBit, text); break;
    case 2: SetField(kFoot, kBothPages, kLeftBit, text); break;
    case 3: SetField(kFoot, kBothPages, kRightBit, text); break;
    case 4: SetField(kHead, kBothPages, kLeftBit, text); break;
    case 5: SetField(kHead, kBothPages, kCentreBit, text); break;
    case 6: SetField(kHead, kBothPages, kRightBit, text); break;
    default: break;
  }
  // In the body the new texts take effect from here on.
  if (!Flags().processing_preamble) WriteFieldsHere();
}

void CmdScrlayerHeadFoot(int code) {
  if (code == scrlayer::kClearAll) {
    for (int place = 0; place < 2; ++place) SetField(static_cast<Place>(place), 3, 7, "");
    if (!Flags().processing_preamble) WriteFieldsHere();
    return;
  }
  getBracketParam();  // the text for KOMA-Script's plain style
  const std::string text = getBraceParam();
  const Place place = code & scrlayer::kFoot ? kFoot : kHead;
  constexpr int kEvenBit = 1 << kEven, kOddBit = 1 << kOdd;
  switch (code & ~scrlayer::kFoot) {
    // inner is the binding side: left on odd (right-hand) pages
    case scrlayer::kInner:
      SetField(place, kOddBit, 1 << kLeft, text);
      SetField(place, kEvenBit, 1 << kRight, text);
      break;
    case scrlayer::kCentre: SetField(place, kOddBit | kEvenBit, 1 << kCentre, text); break;
    case scrlayer::kOuter:
      SetField(place, kOddBit, 1 << kRight, text);
      SetField(place, kEvenBit, 1 << kLeft, text);
      break;
    case scrlayer::kLeftEven: SetField(place, kEvenBit, 1 << kLeft, text); break;
    case scrlayer::kCentreEven: SetField(place, kEvenBit, 1 << kCentre, text); break;
    case scrlayer::kRightEven: SetField(place, kEvenBit, 1 << kRight, text); break;
    case scrlayer::kLeftOdd: SetField(place, kOddBit, 1 << kLeft, text); break;
    case scrlayer::kCentreOdd: SetField(place, kOddBit, 1 << kCentre, text); break;
    case scrlayer::kRightOdd: SetField(place, kOddBit, 1 << kRight, text); break;
    default: break;
  }
  if (!Flags().processing_preamble) WriteFieldsHere();
}

void CmdFancyHeadFoot(int code) {
  std::optional<std::string> where = getBracketParam();
  std::string text = getBraceParam();
  // Each comma-separated part names a place (H, F), a parity (E, O) and a
  // slot (L, C, R); what a part leaves out it means all of.
  std::string spec = where ? *where : "";
  size_t start = 0;
  do {
    size_t comma = spec.find(',', start);
    std::string part =
        spec.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    int places = 0, parities = 0, slots = 0;
    for (char c : part) {
      switch (std::toupper(static_cast<unsigned char>(c))) {
        case 'H': places |= 1; break;
        case 'F': places |= 2; break;
        case 'E': parities |= 1 << kEven; break;
        case 'O': parities |= 1 << kOdd; break;
        case 'L': slots |= 1 << kLeft; break;
        case 'C': slots |= 1 << kCentre; break;
        case 'R': slots |= 1 << kRight; break;
        default: break;
      }
    }
    if (!places) places = code == 1 ? 1 : code == 2 ? 2 : 3;
    if (!parities) parities = 3;
    if (!slots) slots = 7;
    for (int place = 0; place < 2; ++place)
      if (places >> place & 1) SetField(static_cast<Place>(place), parities, slots, text);
    start = comma == std::string::npos ? spec.size() + 1 : comma + 1;
  } while (start <= spec.size());
  if (!Flags().processing_preamble) WriteFieldsHere();
}

void CmdThePage(int) { fprintRTF("\\chpgn "); }

void CmdMarkText(int code) {
  if (S().in_mark) return;
  const std::optional<std::string>& mark = code == 1 ? S().left_mark : S().right_mark;
  if (mark) {
    S().in_mark = true;
    ConvertString(*mark);
    S().in_mark = false;
    return;
  }
  // The heading styles hold the titles: the word processor finds the
  // page's one; the first title stands for it where fields are not updated.
  int level = (HasChapters() ? 1 : 2) + (code == 2 ? 1 : 0);
  const std::optional<std::string>& first = S().titles_ahead[level - (HasChapters() ? 1 : 2)];
  fprintRTF("{\\i\\caps{\\field{\\*\\fldinst STYLEREF \"heading %d\"}{\\fldrslt ", level);
  if (first) {
    S().in_mark = true;
    ConvertString(HeadText(*first));
    S().in_mark = false;
  }
  fprintRTF("}}}");
}

void NotePageStyleClass(const std::string& name) { S().class_name = name; }

void NoteFancyhdr() {
  if (S().fancyhdr) return;
  S().fancyhdr = true;
  // fancyhdr's own fields, in force until the document sets its own
  auto& f = S().fields;
  f[kHead][kEven][kLeft] = f[kHead][kOdd][kRight] = "\\rightmark";
  f[kHead][kOdd][kLeft] = f[kHead][kEven][kRight] = "\\leftmark";
  f[kFoot][kEven][kCentre] = f[kFoot][kOdd][kCentre] = "\\thepage";
  // the rule's width is a command the document redefines
  if (!DefinitionText("headrulewidth")) newDefinition("headrulewidth", "0.4pt", 0);
}

void NoteScrlayer() {
  if (S().fancyhdr) return;
  S().fancyhdr = true;
  // scrheadings' own fields, in force until the document sets its own
  auto& f = S().fields;
  f[kHead][kOdd][kRight] = f[kHead][kEven][kLeft] = "\\rightmark";
  f[kFoot][kOdd][kRight] = f[kFoot][kEven][kLeft] = "\\thepage";
  if (!DefinitionText("headrulewidth")) newDefinition("headrulewidth", "0pt", 0);
}

void NoteShortTitle(int code, const std::string& text) {
  (code == 1 ? S().short_title : S().short_author) = text;
}

void WriteHeadFoot() {
  Ahead ahead = ReadAhead();
  KeepTitlesAhead(ahead);
  // marks set where the body starts stand on its first pages
  if (ahead.left_mark) S().left_mark = ahead.left_mark;
  if (ahead.right_mark) S().right_mark = ahead.right_mark;
  if (ahead.style) S().style = *ahead.style;
  std::string style = KnownStyle(S().style);
  // A chapter that opens the body has its page plain, as the chapter makes it.
  std::string first = ahead.first_style          ? KnownStyle(*ahead.first_style)
                      : !S().first_style.empty() ? KnownStyle(S().first_style)
                      : ahead.title_environment  ? "empty"
                      : ahead.maketitle          ? TitlePageStyle()
                      : ahead.chapter_first      ? "plain"
                                                 : style;
  S().section_style = style;
  if (first != style) {
    fprintRTF("\\titlepg\n");
    S().section_properties = "\\titlepg";
  }
  if (!S().numbering.empty()) {
    fprintRTF("%s", NumberFormat(S().numbering));
    S().section_properties += NumberFormat(S().numbering);
  }
  if (first == "empty" && style == "empty") return;
  WriteHeads(first, style, false);
}

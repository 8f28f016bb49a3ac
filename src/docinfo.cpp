#include "docinfo.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "body.h"
#include "chars.h"
#include "definitions.h"
#include "encode.h"
#include "preamble.h"
#include "unicode.h"
#include "util.h"

namespace {

// The position after the group that starts at or after `at` (past blanks);
// `at` itself when no group follows.
size_t SkipGroup(const std::string& text, size_t at) {
  size_t i = at;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i >= text.size() || text[i] != '{') return at;
  int depth = 0;
  for (; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '{') {
      ++depth;
    } else if (text[i] == '}' && --depth == 0) {
      return i + 1;
    }
  }
  return text.size();
}

// The position after an optional [..] argument at or after `at` (past
// blanks); `at` itself when none follows.
size_t SkipBracket(const std::string& text, size_t at) {
  size_t i = at;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i >= text.size() || text[i] != '[') return at;
  const size_t close = text.find(']', i);
  return close == std::string::npos ? text.size() : close + 1;
}

// Commands whose argument is no part of a property: notes everywhere, and
// in the author the marks and lines that tie a name to its affiliation.
constexpr const char* kNoteCommands[] = {"thanks", "footnote"};
constexpr const char* kAuthorMarkCommands[] = {"thanks",         "footnote",  "footnotemark",
                                               "inst",           "affil",     "affiliation",
                                               "textsuperscript", "email",    "IEEEauthorblockA",
                                               "orcidlink",       "orcid",    "address"};

template <size_t N>
bool Listed(const std::string& word, const char* const (&names)[N]) {
  for (const char* name : names)
    if (word == name) return true;
  return false;
}

// Letters, signs and logos that a command stands for: as UTF-8, and as
// ASCII for a document read in an 8-bit code page.
struct NamedText {
  const char* name;
  const char* utf8;
  const char* ascii;
};
constexpr NamedText kNamedTexts[] = {
    {"TeX", "TeX", "TeX"},           {"LaTeX", "LaTeX", "LaTeX"},
    {"LaTeXe", "LaTeX2e", "LaTeX2e"}, {"BibTeX", "BibTeX", "BibTeX"},
    {"copyright", "\xc2\xa9", "(c)"}, {"ss", "\xc3\x9f", "ss"},
    {"o", "\xc3\xb8", "o"},          {"O", "\xc3\x98", "O"},
    {"ae", "\xc3\xa6", "ae"},        {"AE", "\xc3\x86", "AE"},
    {"oe", "\xc5\x93", "oe"},        {"OE", "\xc5\x92", "OE"},
    {"aa", "\xc3\xa5", "a"},         {"AA", "\xc3\x85", "A"},
    {"l", "\xc5\x82", "l"},          {"L", "\xc5\x81", "L"},
    {"i", "i", "i"},                 {"textendash", "\xe2\x80\x93", "-"},
    {"textemdash", "\xe2\x80\x94", "-"},
};

// TeX's ligatures of punctuation, longest first.
constexpr NamedText kLigatures[] = {
    {"---", "\xe2\x80\x94", "-"}, {"--", "\xe2\x80\x93", "-"},
    {"``", "\xe2\x80\x9c", "\""}, {"\'\'", "\xe2\x80\x9d", "\""},
};

// The accents TeX writes as a control symbol (\'e) and as a letter (\c c).
constexpr char kSymbolAccents[] = "`'^\"~=.";
constexpr char kLetterAccents[] = "cvuHkrdb";

// The letter an accent takes at `at`: x, {x}, \i or {\i}, blanks before it
// allowed; `at` is set past it. '\0' when no letter follows.
char AccentArgument(const std::string& latex, size_t& at) {
  size_t j = at;
  while (j < latex.size() && latex[j] == ' ') ++j;
  const bool braced = j < latex.size() && latex[j] == '{';
  if (braced) ++j;
  char letter = '\0';
  if (j + 1 < latex.size() && latex[j] == '\\' && (latex[j + 1] == 'i' || latex[j + 1] == 'j') &&
      (j + 2 >= latex.size() || !std::isalpha(static_cast<unsigned char>(latex[j + 2])))) {
    letter = latex[j + 1];
    j += 2;
    while (j < latex.size() && latex[j] == ' ') ++j;
  } else if (j < latex.size() && std::isalpha(static_cast<unsigned char>(latex[j]))) {
    letter = latex[j++];
  } else {
    return '\0';
  }
  if (braced) {
    if (j >= latex.size() || latex[j] != '}') return '\0';
    ++j;
  }
  at = j;
  return letter;
}

std::string Text(const std::string& latex, bool author, bool utf8) {
  std::string out;
  auto blank = [&out] {
    if (!out.empty() && out.back() != ' ') out += ' ';
  };
  // the accented letter at `at` (past the accent), or its letter alone
  auto accented = [&](char accent, size_t& at) {
    const char letter = AccentArgument(latex, at);
    if (letter == '\0') return false;
    const char32_t character = utf8 ? ComposedLetter(accent, letter) : 0;
    out += character ? EncodeUtf8(character) : std::string(1, letter);
    return true;
  };
  for (size_t i = 0; i < latex.size();) {
    const char c = latex[i];
    if (c == '\\') {
      size_t end = i + 1;
      while (end < latex.size() && std::isalpha(static_cast<unsigned char>(latex[end]))) ++end;
      std::string word = latex.substr(i + 1, end - i - 1);
      if (word.empty()) {  // a control symbol: \\ breaks the line, \& is the sign
        const char symbol = i + 1 < latex.size() ? latex[i + 1] : '\0';
        i += 2;
        if (symbol == '\\' || symbol == ',' || symbol == ' ') blank();
        else if (std::string("&%$#_{}").find(symbol) != std::string::npos && symbol) out += symbol;
        else if (symbol && std::strchr(kSymbolAccents, symbol)) accented(symbol, i);
        continue;
      }
      if (word.size() == 1 && std::strchr(kLetterAccents, word[0])) {
        size_t at = end;
        if (accented(word[0], at)) {
          i = at;
          continue;
        }
      }
      if (author ? Listed(word, kAuthorMarkCommands) : Listed(word, kNoteCommands)) {
        i = SkipGroup(latex, SkipBracket(latex, end));
        continue;
      }
      if (word == "and" || word == "And" || word == "AND") {
        while (!out.empty() && out.back() == ' ') out.pop_back();
        out += ", ";
      }
      for (const NamedText& named : kNamedTexts)
        if (word == named.name) out += utf8 ? named.utf8 : named.ascii;
      i = end;
      while (i < latex.size() && latex[i] == ' ') ++i;
      continue;
    }
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    // an author's superscript is an affiliation's or a note's mark
    if (author && c == '$') {
      ++i;
      continue;
    }
    if (author && c == '^') {
      const size_t after = SkipGroup(latex, i + 1);
      if (after != i + 1) {
        i = after;
      } else if (i + 1 < latex.size() && latex[i + 1] == '\\') {  // ^\dagger
        i += 2;
        while (i < latex.size() && std::isalpha(static_cast<unsigned char>(latex[i]))) ++i;
      } else {
        i = std::min(i + 2, latex.size());  // ^1
      }
      continue;
    }
    if (c == '-' || c == '`' || c == '\'') {
      const NamedText* ligature = nullptr;
      for (const NamedText& l : kLigatures)
        if (!ligature && latex.compare(i, std::strlen(l.name), l.name) == 0) ligature = &l;
      if (ligature) {
        out += utf8 ? ligature->utf8 : ligature->ascii;
        i += std::strlen(ligature->name);
        continue;
      }
    }
    if (c == '~' || c == '\n' || c == '\t' || c == ' ') {
      blank();
    } else {
      out += c;
    }
    ++i;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// --- the date -----------------------------------------------------------

// The names and short forms of the months in the languages babel is used
// with most, folded as FoldWord folds them.
struct MonthName {
  const char* name;
  int month;
};
constexpr MonthName kMonthNames[] = {
    {"january", 1},  {"jan", 1},       {"januar", 1},   {"janner", 1},   {"janvier", 1},
    {"february", 2}, {"feb", 2},       {"februar", 2},  {"fevrier", 2},  {"march", 3},
    {"mar", 3},      {"marz", 3},      {"maerz", 3},    {"mars", 3},     {"april", 4},
    {"apr", 4},      {"avril", 4},     {"may", 5},      {"mai", 5},      {"june", 6},
    {"jun", 6},      {"juni", 6},      {"juin", 6},     {"july", 7},     {"jul", 7},
    {"juli", 7},     {"juillet", 7},   {"august", 8},   {"aug", 8},      {"aout", 8},
    {"september", 9}, {"sep", 9},      {"sept", 9},     {"septembre", 9}, {"october", 10},
    {"oct", 10},     {"oktober", 10},  {"okt", 10},     {"octobre", 10}, {"november", 11},
    {"nov", 11},     {"novembre", 11}, {"december", 12}, {"dec", 12},    {"dezember", 12},
    {"dez", 12},     {"decembre", 12},
};

// Words a date may hold besides its day, month and year.
constexpr const char* kDateFillers[] = {"of", "the", "de", "den", "le", "der", "am"};

// The base letter of a Latin-1 letter (U+00C0 to U+00FF), lower case.
char BaseLetter(unsigned code) {
  static constexpr char kBase[] = "aaaaaaaceeeeiiiidnooooo ouuuuyts"
                                  "aaaaaaaceeeeiiiidnooooo ouuuuyty";
  return code >= 0xC0 && code <= 0xFF ? kBase[code - 0xC0] : '\0';
}

// A word in lower case with its accents dropped: M\"arz, März and Marz
// alike are "marz". Letters beyond Latin-1 are dropped.
std::string FoldWord(const std::string& word) {
  std::string out;
  for (size_t i = 0; i < word.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(word[i]);
    if (b < 0x80) {
      out += static_cast<char>(std::tolower(b));
    } else if ((b == 0xC3) && i + 1 < word.size() &&
               (static_cast<unsigned char>(word[i + 1]) & 0xC0) == 0x80) {
      const char base = BaseLetter(0xC0 + (static_cast<unsigned char>(word[++i]) & 0x3F));
      if (base != '\0' && base != ' ') out += base;
    } else if (const char base = BaseLetter(b); base != '\0' && base != ' ') {
      out += base;  // a Latin-1 byte
    }
  }
  return out;
}

int MonthOf(const std::string& word) {
  const std::string folded = FoldWord(word);
  for (const MonthName& m : kMonthNames)
    if (folded == m.name) return m.month;
  return 0;
}

// What follows the day's number in 1st, 2nd, 1er, 1re, 2e.
constexpr const char* kOrdinalSuffixes[] = {"st", "nd", "rd", "th", "er", "re", "e"};

// \today, not \todayish.
bool MentionsToday(const std::string& latex) {
  for (size_t at = latex.find("\\today"); at != std::string::npos; at = latex.find("\\today", at + 1))
    if (at + 6 >= latex.size() || !std::isalpha(static_cast<unsigned char>(latex[at + 6])))
      return true;
  return false;
}

bool IsDigits(const std::string& text) {
  return !text.empty() &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

bool ValidDay(int year, int month, int day) {
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month != 2 || day <= 28 || leap;
}

std::optional<struct tm> MakeDate(int year, int month, int day) {
  if (year < 1000 || year > 9999 || !ValidDay(year, month, day)) return std::nullopt;
  struct tm date {};
  date.tm_year = year - 1900;
  date.tm_mon = month - 1;
  date.tm_mday = day;
  return date;
}

// The numbers of `text` between the separator `sep` (blanks around them
// allowed); none when a part is no number of up to four digits.
std::optional<std::vector<int>> NumberParts(const std::string& text, char sep) {
  std::vector<int> parts;
  size_t start = 0;
  while (true) {
    const size_t next = text.find(sep, start);
    std::string part = text.substr(start, next == std::string::npos ? next : next - start);
    part.erase(0, part.find_first_not_of(' '));
    part.erase(part.find_last_not_of(' ') + 1);
    if (!IsDigits(part) || part.size() > 4) return std::nullopt;
    parts.push_back(std::stoi(part));
    if (next == std::string::npos) return parts;
    start = next + 1;
  }
}

// ISO 8601's 2024-03-01 and 2024-03, and the day-first 1.3.2024 of German
// and other European languages.
std::optional<struct tm> NumericDate(const std::string& text) {
  if (auto iso = NumberParts(text, '-');
      iso && iso->size() >= 2 && iso->size() <= 3 && text.find('-') == 4)
    return MakeDate((*iso)[0], (*iso)[1], iso->size() == 3 ? (*iso)[2] : 1);
  if (auto dotted = NumberParts(text, '.'); dotted && dotted->size() == 3)
    return MakeDate((*dotted)[2], (*dotted)[1], (*dotted)[0]);
  return std::nullopt;
}

}  // namespace

std::optional<struct tm> DateFromText(const std::string& latex) {
  const std::string text = PropertyText(latex);
  if (auto numeric = NumericDate(text)) return numeric;
  // the words of the text: runs of letters and digits, the rest separates
  std::vector<std::string> words;
  std::string word;
  for (size_t i = 0; i <= text.size(); ++i) {
    const unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
    if (std::isalnum(c) || c >= 0x80) {
      word += static_cast<char>(c);
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  int year = 0, month = 0, day = 0;
  for (const std::string& w : words) {
    const size_t digits = w.find_first_not_of("0123456789");
    if (digits == 0) {
      const int found = MonthOf(w);
      if (found != 0 && month == 0) {
        month = found;
      } else if (found != 0 || !Listed(FoldWord(w), kDateFillers)) {
        return std::nullopt;
      }
      continue;
    }
    const std::string number = w.substr(0, digits);
    const std::string suffix = digits == std::string::npos ? "" : FoldWord(w.substr(digits));
    if (number.size() > 4) return std::nullopt;
    if (number.size() == 4 && suffix.empty() && year == 0) {
      year = std::stoi(number);
    } else if (number.size() <= 2 && day == 0 &&
               (suffix.empty() || Listed(suffix, kOrdinalSuffixes))) {
      day = std::stoi(number);
    } else {
      return std::nullopt;
    }
  }
  if (year == 0 || month == 0) return std::nullopt;
  return MakeDate(year, month, day == 0 ? 1 : day);
}

std::string PropertyText(const std::string& latex) { return Text(latex, false, false); }

std::string AuthorPropertyText(const std::string& latex) { return Text(latex, true, false); }

namespace {

// `latex` with the user's commands without arguments replaced by their
// text, as hyperref expands its values: pdftitle=\mytitle is its text.
std::string ExpandUserCommands(std::string latex) {
  // a command that expands to itself stops at the passes' or the size's end
  for (int pass = 0; pass < 8 && latex.size() < 65536; ++pass) {
    std::string out;
    bool changed = false;
    for (size_t i = 0; i < latex.size();) {
      if (latex[i] != '\\' || i + 1 >= latex.size()) {
        out += latex[i++];
        continue;
      }
      size_t end = i + 1;
      while (end < latex.size() && std::isalpha(static_cast<unsigned char>(latex[end]))) ++end;
      std::string body;
      int params = 0;
      std::optional<std::string> first_default;
      if (end > i + 1 && DefinitionOf(latex.substr(i + 1, end - i - 1), body, params, first_default) &&
          params == 0) {
        out += "{" + body + "}";
        changed = true;
        i = end;
        while (i < latex.size() && latex[i] == ' ') ++i;
        continue;
      }
      if (end == i + 1) ++end;  // a control symbol is passed over whole
      out.append(latex, i, end - i);
      i = end;
    }
    latex = std::move(out);
    if (!changed) break;
  }
  return latex;
}

// The property's text; empty when it has none.
std::string Property(const std::optional<std::string>& latex, bool author = false) {
  // the text's own bytes are in the encoding read; letters made of accents
  // are UTF-8 only when that is UTF-8
  return latex ? Text(ExpandUserCommands(*latex), author, ReadingUtf8()) : std::string();
}

void WriteProperty(const char* name, const std::string& text) {
  if (text.empty()) return;
  fprintRTF("{\\%s ", name);
  for (char c : text) putRtfSourceChar(c);
  fprintRTF("}");
}

}  // namespace

void WriteDocumentInfo() {
  // the date the title page shows, when it reads as one; \today and a date
  // that is no date are the day of the conversion
  const std::optional<std::string>& given_date = PreambleDate();
  std::optional<struct tm> shown;
  if (given_date && !MentionsToday(*given_date)) shown = DateFromText(*given_date);
  const struct tm date = shown ? *shown : DateOfRun();
  fprintRTF("{\\info");
  // hyperref's properties are the author's choice for the file; the title
  // page's text stands in for them. pdfauthor is a name as the file gives
  // it, with no marks to strip.
  std::string title = Property(PreamblePdfInfo("pdftitle"));
  if (title.empty()) title = Property(PreambleTitle());
  std::string author = Property(PreamblePdfInfo("pdfauthor"));
  if (author.empty()) author = Property(PreambleAuthor(), true);
  WriteProperty("title", title);
  WriteProperty("subject", Property(PreamblePdfInfo("pdfsubject")));
  WriteProperty("author", author);
  WriteProperty("keywords", Property(PreamblePdfInfo("pdfkeywords")));
  fprintRTF("{\\creatim\\yr%d\\mo%d\\dy%d\\hr%d\\min%d}}\n", date.tm_year + 1900, date.tm_mon + 1,
            date.tm_mday, date.tm_hour, date.tm_min);
}

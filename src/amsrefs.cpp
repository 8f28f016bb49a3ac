/*
 * Turns the \bib entries of an amsrefs environment into LaTeX source for a thebibliography list
 * and hands that to the converter. CmdAmsrefsList takes the environment's text, BibliographyOf
 * finds the entries in it, and AmsrefsEntryText splits an entry's fields and joins them again in
 * printing order. All of this works on strings, and nothing is converted before the final
 * ConvertString. The one thing carried from entry to entry is the author list, which decides
 * whether a rule replaces the names.
 */
#include "amsrefs.h"

#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "convert.h"
#include "parser.h"
#include "textscan.h"
#include "util.h"

namespace {

// The name is trimmed; the value is trimmed and has lost the braces around it.
struct Field {
  std::string name;
  std::string value;
};

// The fields of an entry in their order; a name may come more than once
// (one author= for each author).
std::vector<Field> ReadFields(const std::string& text) {
  std::vector<Field> fields;
  // Commas inside braces do not split, so author={Lamport, Leslie} stays one item.
  for (const std::string& item : SplitOutsideBraces(text, ",")) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos) continue;
    // The first "=" ends the name, so a later one, as in a web address, stays in the value. The
    // inner trim lets Unbrace see the braces, the outer one removes blanks that stood inside them.
    fields.push_back({TrimBlanks(item.substr(0, eq)), TrimBlanks(Unbrace(TrimBlanks(item.substr(eq + 1))))});
  }
  return fields;
}

// A missing field and an empty one both give "", which the callers treat as nothing to print.
std::string First(const std::vector<Field>& fields, const char* name) {
  for (const Field& f : fields)
    if (f.name == name) return f.value;
  return "";
}

// "Lamport, Leslie" as amsrefs prints it: "Leslie Lamport".
std::string NameInOrder(const std::string& name) {
  // "Knuth, Donald, Jr." gives three parts and becomes "Donald Knuth, Jr."; a name without a comma
  // keeps its order.
  const std::vector<std::string> parts = SplitOutsideBraces(name, ",");
  if (parts.size() < 2) return TrimBlanks(name);
  std::string shown = TrimBlanks(parts[1]) + " " + TrimBlanks(parts[0]);
  if (parts.size() > 2) shown += ", " + TrimBlanks(parts[2]);  // "Jr."
  return shown;
}

// "A", "A and B", "A, B, and C".
std::string NameList(const std::vector<Field>& fields, const char* role) {
  std::vector<std::string> names;
  for (const Field& f : fields)
    if (f.name == role) names.push_back(NameInOrder(f.value));
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    // The separator goes before name i. With three names, i = 1 gets ", " and i = 2 gets ", and ";
    // with two, i = 1 gets " and ".
    if (i > 0) list += names.size() == 2 ? " and " : i + 1 == names.size() ? ", and " : ", ";
    list += names[i];
  }
  return list;
}

// "2002-02-25" as "February 25, 2002", "2004-08" as "August 2004"; other
// dates as they stand.
std::string DateText(const std::string& date) {
  static constexpr const char* kMonths[] = {"January", "February", "March",     "April",
                                            "May",     "June",     "July",      "August",
                                            "September", "October", "November", "December"};
  // The length test comes first, as it makes the reads at 4 and 5 and the substr below valid.
  const bool iso = date.size() >= 7 && date[4] == '-' && isdigit(static_cast<unsigned char>(date[5]));
  if (!iso) return date;
  const int month = atoi(date.substr(5, 2).c_str());
  // The month is an index into kMonths, so a number outside 1 to 12 must not get past here.
  if (month < 1 || month > 12) return date;
  const std::string year = date.substr(0, 4);
  // atoi drops the day's leading zero: "2002-02-05" gives "February 5, 2002".
  if (date.size() >= 10 && date[7] == '-')
    return std::string(kMonths[month - 1]) + " " + std::to_string(atoi(date.substr(8, 2).c_str())) +
           ", " + year;
  return std::string(kMonths[month - 1]) + " " + year;
}

// An edition given as a number is "2nd ed."; any other text stands as given.
std::string EditionText(const std::string& edition) {
  // The empty text needs its own test: find_first_not_of finds nothing in it either, and it would
  // come out as "th ed.".
  if (edition.empty() || edition.find_first_not_of("0123456789") != std::string::npos)
    return edition;
  const int n = atoi(edition.c_str());
  // 11 to 13 are tested before the last digit: 12 and 112 take "th", while 22 has 22 % 100 = 22
  // and 22 % 10 = 2 and takes "nd".
  const char* suffix = (n % 100 >= 11 && n % 100 <= 13) ? "th"
                       : n % 10 == 1                    ? "st"
                       : n % 10 == 2                    ? "nd"
                       : n % 10 == 3                    ? "rd"
                                                        : "th";
  return edition + suffix + " ed.";
}

// Dropping empty texts here keeps doubled commas out of the joined entry.
void Add(std::vector<std::string>& parts, const std::string& text) {
  if (!text.empty()) parts.push_back(text);
}

// The \bib entries of an environment's text, each as a \bibitem of
// thebibliography.
std::string BibliographyOf(const std::string& text) {
  std::string list;
  std::string previous_authors;
  ScanTextCommands(text, [&](const std::string& name, const std::string& body, size_t& at) {
    if (name != "bib") return true;
    const bool starred = at < body.size() && body[at] == '*';
    if (starred) ++at;
    // Key, type and fields, in that order. A missing group ends the reading and leaves the rest
    // empty, so the entry is still listed with what it has.
    std::string args[3];
    for (std::string& arg : args) {
      std::optional<std::string> group = NextTextGroup(body, at);
      if (!group) break;
      arg = std::move(*group);
    }
    // a starred entry only lends its fields to others' cross-references
    if (starred) return true;
    list += "\\bibitem{" + TrimBlanks(args[0]) + "} " +
            AmsrefsEntryText(TrimBlanks(args[1]), args[2], previous_authors) + "\n";
    // Set after the entry is made, or each entry would match its own authors. It holds the names
    // and not the rule, so a third entry by the same authors gets a rule too; an entry without
    // authors clears it.
    previous_authors = NameList(ReadFields(args[2]), "author");
    return true;
  });
  return list;
}

}  // namespace

std::string AmsrefsEntryText(const std::string& type, const std::string& text,
                             const std::string& previous_authors) {
  const std::vector<Field> fields = ReadFields(text);
  std::vector<std::string> parts;
  std::string authors = NameList(fields, "author");
  // the same authors as the entry before are a rule, as amsrefs sets them
  if (!authors.empty() && authors == previous_authors) authors = "\\textemdash\\textemdash\\textemdash{}";
  // Editors stand in when there is no author. They come after the comparison above, so they are
  // never replaced by a rule.
  if (authors.empty()) {
    const std::string editors = NameList(fields, "editor");
    if (!editors.empty()) authors = editors + " (ed.)";
  }
  Add(parts, authors);
  std::string title = First(fields, "title");
  if (!title.empty()) title = "\\textit{" + title + "}";
  if (const std::string subtitle = First(fields, "subtitle"); !subtitle.empty())
    title += ": " + subtitle;
  Add(parts, title);
  const std::string date = First(fields, "date");
  // An article's journal, volume and year form one part without commas, as in "Journal \textbf{12}
  // (2002)". The trim removes the leading blank when the journal is missing.
  if (type == "article") {
    std::string journal = First(fields, "journal");
    if (const std::string volume = First(fields, "volume"); !volume.empty())
      journal += " \\textbf{" + volume + "}";
    if (!date.empty()) journal += " (" + date.substr(0, 4) + ")";
    Add(parts, TrimBlanks(journal));
    if (const std::string number = First(fields, "number"); !number.empty()) Add(parts, "no.~" + number);
    Add(parts, First(fields, "pages"));
  } else {
    if (const std::string booktitle = First(fields, "booktitle"); !booktitle.empty())
      Add(parts, "\\textit{" + booktitle + "}");
    Add(parts, EditionText(First(fields, "edition")));
    Add(parts, First(fields, "series"));
    if (const std::string volume = First(fields, "volume"); !volume.empty()) Add(parts, "vol.~" + volume);
    if (type != "report") Add(parts, First(fields, "publisher"));
    Add(parts, First(fields, "organization"));
    Add(parts, First(fields, "address"));
    Add(parts, DateText(date));
    if (const std::string pages = First(fields, "pages"); !pages.empty()) Add(parts, "pp.~" + pages);
  }
  // an eprint is mostly an address, written as one
  if (const std::string eprint = First(fields, "eprint"); !eprint.empty())
    Add(parts, eprint.find("://") != std::string::npos && eprint.find('\\') == std::string::npos
                   ? "\\url{" + eprint + "}"
                   : eprint);
  if (const std::string url = First(fields, "url"); !url.empty()) Add(parts, "\\url{" + url + "}");
  if (const std::string doi = First(fields, "doi"); !doi.empty()) Add(parts, "DOI " + doi);
  // The parts are never empty, so an empty `entry` means the first part, which takes no comma. The
  // note follows the full stop as a sentence of its own.
  std::string entry;
  for (const std::string& part : parts) entry += (entry.empty() ? "" : ", ") + part;
  if (!entry.empty()) entry += ".";
  if (const std::string note = First(fields, "note"); !note.empty()) entry += " " + note + ".";
  return entry;
}

// A bibdiv is taken whole, so the entries of a biblist inside it are found by the same scan. With
// no entries nothing is converted, and no empty list appears.
void CmdAmsrefsList(int code) {
  if (!(code & ON)) return;
  const std::string name = (code & ~ON) == 1 ? "bibdiv" : "biblist";
  if (name == "biblist") getBracketParam();  // the list's options
  const std::string list = BibliographyOf(getEnvironmentText(name));
  if (list.empty()) return;
  ConvertString("\\begin{thebibliography}{99}\n" + list + "\\end{thebibliography}\n");
}

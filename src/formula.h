// The source text of a formula: read from the input for a formula object,
// or found ahead of the input for the result of an equation field.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mathtree.h"

// Reads the input up to `closer` ("$", "$$", "\\)", "\\]" or
// "\\end{name}") outside braces and escapes, and leaves the closer to be
// read next. An inline formula (`stop_at_blank_line`) also ends at a blank
// line, which TeX refuses inside one, left to be read next. `closed` tells
// whether the closer was met.
struct FormulaSource {
  std::string text;
  bool closed = false;
};
// Reads from the input up to `closer` (see above); never fails.
FormulaSource ReadFormulaSource(const std::string& closer, bool stop_at_blank_line);

// In `text`, which follows a \left and its delimiter (or a \begin{array}),
// the length up to and including the matching \right and its delimiter (or
// \end{array}); nullopt when there is none.
std::optional<size_t> MatchingRightEnd(std::string_view text);
std::optional<size_t> MatchingEndArray(std::string_view text);

// In the body of an inner environment: where the text of what encloses
// it starts, an \end without its \begin or a \]; nullopt when none is there.
std::optional<size_t> OuterBoundary(std::string_view text);

// True when `text` holds any formula opener: "$", \(, \[, \ensuremath or
// a math environment.
bool HoldsMath(std::string_view text);

// --- formulas in the output ------------------------------------------------
// How formulas are written (option -M): EQ fields whose results hold the
// formula as Office Math (field), one Office Math object per formula (omml),
// or EQ fields with empty results (eq).
enum MathOutput { MATH_FIELD = 0, MATH_OMML = 1, MATH_EQ = 2 };
// The mode of a name given to -M ("field", "omml", "eq"); -1 for another.
int MathOutputByName(const std::string& name);

// Parses a formula of the document, its user commands expanded; with
// `report`, each fault is given as a warning. ParseFormulaLines splits a
// display body into lines and cells.
math::Parsed ParseFormula(const std::string& latex, bool display, bool report);
math::Parsed ParseFormulaLines(const std::string& latex, bool report);

// A formula written as an object: an Office Math zone (a display zone with
// `display`), in a table cell its linear text instead, which LibreOffice
// cannot misplace.
std::string FormulaRtf(const math::Node& root, bool display);

// A formula written as one object, with what its parse found for the
// number of a display (see math::Parsed).
struct FormulaObject {
  std::string rtf;
  std::string label;
  bool no_number = false;
  std::optional<std::string> tag;
  bool tag_starred = false;
};

// The object for the formula `latex`, parsed as ParseFormula(latex,
// display, report) parses it and written as FormulaRtf(root, zone): the
// same text in the same place gives the same object (and the same warnings)
// however often it comes, while the user commands it uses keep their
// definitions. Valid until the next call.
const FormulaObject& MadeFormulaObject(const std::string& latex, bool display, bool zone,
                                       bool report);

// The RTF of MadeFormulaObject(latex, display, false, report): an inline
// object.
std::string InlineFormulaRtf(const std::string& latex, bool display, bool report);

// The result of an EQ field for the formula `latex`: an inline object (or
// linear text, as above), limits placed as in a display while one is
// converted; empty in eq mode and for a field inside another's instruction
// (Flags().processing_fields counts the field itself). Valid until the next
// call.
const std::string& FieldResult(const std::string& latex);

// The source of an alignment body split into lines at "\\" and cells at
// "&" (outside braces and inner environments), with \label, \tag,
// \intertext, \notag and \nonumber taken out: the parts converted as text
// of a formula. An empty last line (after a final "\\") is dropped.
std::vector<std::vector<std::string>> SplitAlignment(std::string_view body);

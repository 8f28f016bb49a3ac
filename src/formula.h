// The source text of a formula: read from the input for a formula object,
// or found ahead of the input for the result of an equation field.
#pragma once
#include <optional>
#include <string>
#include <string_view>

// Reads the input up to `closer` ("$", "$$", "\\)", "\\]" or
// "\\end{name}") outside braces and escapes, and leaves the closer to be
// read next. An inline formula (`stop_at_blank_line`) also ends at a blank
// line, which TeX refuses inside one, left to be read next. `closed` tells
// whether the closer was met.
struct FormulaSource {
  std::string text;
  bool closed = false;
};
FormulaSource ReadFormulaSource(const std::string& closer, bool stop_at_blank_line);

// In `text`, which follows a \left and its delimiter (or a \begin{array}),
// the length up to and including the matching \right and its delimiter (or
// \end{array}); nullopt when there is none.
std::optional<size_t> MatchingRightEnd(std::string_view text);
std::optional<size_t> MatchingEndArray(std::string_view text);

// True when `text` holds any formula opener: "$", \(, \[, \ensuremath or
// a math environment.
bool HoldsMath(std::string_view text);

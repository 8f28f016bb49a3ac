// A formula as a small tree: LaTeX mathematics is parsed once, and the
// writers (Office Math, linear text) render the same tree. The parser reads
// only the text it is given and keeps no state between calls.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace math {

enum class NodeKind {
  kRow,       // kids: the items in order
  kIdent,     // text: a letter or a symbol set like one; alphabet: its style
  kNumber,    // text: digits and decimal points
  kOperator,  // text: the character; op: its class
  kText,      // text: upright words (\text, \mbox, \mathrm of a word)
  kSpace,     // text: the space characters
  kFraction,  // kids: numerator, denominator; flags: kNoBar
  kRoot,      // kids: radicand, degree (kHasDegree)
  kScripts,   // kids: base, subscript, superscript (kHasSub, kHasSup)
  kLargeOp,   // text: the operator; kids: lower, upper, body (kHasSub, kHasSup, kLimits)
  kFunction,  // text: the name; kids: name (possibly with limits or scripts), argument
  kFenced,    // text: opening, text2: closing, text3: middle; kids: the parts
  kArray,     // text: column alignments (l, c, r); kids: rows, each a row of cell rows
  kAccent,    // text: the combining character; kids: base
  kBar,       // flags: kTop (else underline); kids: base
  kGroupChr,  // text: the brace character; flags: kTop; kids: base
  kStack,     // flags: kTop (over) or under; kids: base, the stacked part
  kBox,       // kids: the content, framed (\boxed)
};

enum class OpClass { kOrdinary, kBinary, kRelation, kOpen, kClose, kPunct };

enum class Alphabet {
  kDefault,  // letters italic, digits and symbols upright
  kRoman,
  kItalic,
  kBold,
  kBoldItalic,
  kSans,
  kMono,
  kDoubleStruck,
  kScript,
  kFraktur,
};

enum NodeFlag : unsigned {
  kHasSub = 1,
  kHasSup = 2,
  kLimits = 4,  // limits above and below rather than at the side
  kHasDegree = 8,
  kNoBar = 16,
  kTop = 32,
  kCases = 64,  // an array drawn as cases: a left brace, rows left-aligned
  kDisplay = 128,
};

struct Node {
  NodeKind kind = NodeKind::kRow;
  std::string text;   // UTF-8
  std::string text2;  // UTF-8: closing delimiter
  std::string text3;  // UTF-8: middle delimiter
  OpClass op = OpClass::kOrdinary;
  Alphabet alphabet = Alphabet::kDefault;
  unsigned flags = 0;
  std::vector<Node> kids;

  bool Has(unsigned flag) const { return (flags & flag) != 0; }
  bool Empty() const { return kind == NodeKind::kRow && kids.empty(); }
};

// A user command as the parser needs it to expand one in a formula.
struct Macro {
  std::string body;  // #1..#9 stand for the arguments
  int params = 0;
  std::optional<std::string> first_default;  // the first argument is optional
};
using MacroLookup = std::function<std::optional<Macro>(const std::string& name)>;

// One line of a display: its cells (one for a plain display; the parts
// between "&" in an eqnarray), its label and whether \nonumber was given.
struct DisplayRow {
  std::vector<Node> cells;
  std::string label;  // as written in \label; empty: none
  bool no_number = false;
  std::optional<std::string> tag;  // the text of \tag, which stands for the number
  bool tag_starred = false;        // \tag*: shown without parentheses
  std::string text_before;         // \intertext: a line of text before the row
};

struct Parsed {
  Node root;                       // a kRow
  std::vector<DisplayRow> rows;    // filled by ParseDisplay only
  std::string label;               // the first \label met (inline and single displays)
  bool no_number = false;          // \nonumber or \notag met
  std::optional<std::string> tag;  // \tag, as in DisplayRow
  bool tag_starred = false;
  std::vector<std::string> warnings;
};

// Parses the text of a formula (between "$" and "$"). A formula that does
// not parse (an unbalanced \left, a stray "&", \frac with one argument)
// still gives a tree of everything it holds, and a warning for each fault.
// `display` puts the limits of sums and products above and below.
Parsed ParseMath(std::string_view latex, bool display, const MacroLookup& macros = {});

// Parses the body of a displayed environment into lines at "\\" and cells
// at "&" (every "&" separates cells; none is a fault here).
Parsed ParseDisplay(std::string_view latex, const MacroLookup& macros = {});

// The codepoint of `c` in a mathematical alphabet (U+1D400 ...), or `c`
// itself when the alphabet has no such letter or digit.
char32_t StyledLetter(char32_t c, Alphabet alphabet);

// Appends the UTF-8 encoding of `c`.
void AppendUtf8(std::string& out, char32_t c);

// The character at `i` in UTF-8 text, advancing `i` past it; a byte that
// does not start a valid sequence is read as the Latin-1 character of it.
char32_t NextCodepoint(std::string_view text, size_t& i);

}  // namespace math

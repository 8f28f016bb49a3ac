/*
 * Reads the LaTeX source of a formula into a tree of nodes by recursive descent. A row reads items
 * through ParseAtom and hangs scripts on them with AttachScripts until PeekStop sees a terminator
 * that an open construct waits for; Fold then gives functions and large operators their operands.
 * A command name is looked up among the constructs, then the symbols, then the caller's macros,
 * whose expansion is put back into the input and read again. Options and text taken out of the
 * input go to inner parsers that share the output. Faults in the source add a warning and reading
 * goes on.
 */
#include "mathtree.h"

#include <cstring>
#include <utility>

#include "xypic.h"

namespace math {

namespace {

// The class of a command that stands for one sign or name. SymbolNode turns it into a node kind
// and an operator class, so a new value needs a case there; without one the command becomes an
// empty row.
enum class Sym {
  kIdent,  // set like a letter
  kOrd,    // an ordinary symbol, upright
  kBin,
  kRel,
  kOpen,
  kClose,
  kPunct,
  kLarge,     // limits at the side unless \limits (integrals)
  kLargeLim,  // limits above and below in displays (sums)
  kFunc,      // an upright name; text is the name itself
  kFuncLim,   // an upright name taking limits below in displays
  kAccent,    // a combining character over the argument
  kSpace,
};

// One row of kSymbols. The names are literals because SymbolNode passes name.data() on as a C
// string, which a view into a longer text would break.
struct Symbol {
  std::string_view name;  // a literal: its end is a NUL
  // 0 for the function names, which are written as the name itself. ReadDelimiter and
  // ParseTextInto test for it before they use the code as a character.
  char32_t code;
  Sym kind;
};

// Commands that stand for one character or name in a formula.
constexpr Symbol kSymbols[] = {
    // Greek: small letters italic, capitals upright, as TeX sets them.
    {"alpha", 0x3B1, Sym::kIdent},
    {"beta", 0x3B2, Sym::kIdent},
    {"gamma", 0x3B3, Sym::kIdent},
    {"delta", 0x3B4, Sym::kIdent},
    {"epsilon", 0x3F5, Sym::kIdent},
    {"varepsilon", 0x3B5, Sym::kIdent},
    {"zeta", 0x3B6, Sym::kIdent},
    {"eta", 0x3B7, Sym::kIdent},
    {"theta", 0x3B8, Sym::kIdent},
    {"vartheta", 0x3D1, Sym::kIdent},
    {"iota", 0x3B9, Sym::kIdent},
    {"kappa", 0x3BA, Sym::kIdent},
    {"lambda", 0x3BB, Sym::kIdent},
    {"mu", 0x3BC, Sym::kIdent},
    {"nu", 0x3BD, Sym::kIdent},
    {"xi", 0x3BE, Sym::kIdent},
    {"pi", 0x3C0, Sym::kIdent},
    {"varpi", 0x3D6, Sym::kIdent},
    {"rho", 0x3C1, Sym::kIdent},
    {"varrho", 0x3F1, Sym::kIdent},
    {"sigma", 0x3C3, Sym::kIdent},
    {"varsigma", 0x3C2, Sym::kIdent},
    {"tau", 0x3C4, Sym::kIdent},
    {"upsilon", 0x3C5, Sym::kIdent},
    {"phi", 0x3D5, Sym::kIdent},
    {"varphi", 0x3C6, Sym::kIdent},
    {"chi", 0x3C7, Sym::kIdent},
    {"psi", 0x3C8, Sym::kIdent},
    {"omega", 0x3C9, Sym::kIdent},
    {"Gamma", 0x393, Sym::kOrd},
    {"Delta", 0x394, Sym::kOrd},
    {"Theta", 0x398, Sym::kOrd},
    {"Lambda", 0x39B, Sym::kOrd},
    {"Xi", 0x39E, Sym::kOrd},
    {"Pi", 0x3A0, Sym::kOrd},
    {"Sigma", 0x3A3, Sym::kOrd},
    {"Upsilon", 0x3A5, Sym::kOrd},
    {"Phi", 0x3A6, Sym::kOrd},
    {"Psi", 0x3A8, Sym::kOrd},
    {"Omega", 0x3A9, Sym::kOrd},
    // ordinary symbols
    {"infty", 0x221E, Sym::kOrd},
    {"partial", 0x2202, Sym::kOrd},
    {"nabla", 0x2207, Sym::kOrd},
    {"ell", 0x2113, Sym::kIdent},
    {"hbar", 0x210F, Sym::kIdent},
    {"imath", 0x131, Sym::kIdent},
    {"jmath", 0x237, Sym::kIdent},
    {"emptyset", 0x2205, Sym::kOrd},
    {"varnothing", 0x2205, Sym::kOrd},
    {"forall", 0x2200, Sym::kOrd},
    {"exists", 0x2203, Sym::kOrd},
    {"nexists", 0x2204, Sym::kOrd},
    {"neg", 0xAC, Sym::kOrd},
    {"lnot", 0xAC, Sym::kOrd},
    {"prime", 0x2032, Sym::kOrd},
    {"aleph", 0x2135, Sym::kOrd},
    {"Re", 0x211C, Sym::kOrd},
    {"Im", 0x2111, Sym::kOrd},
    {"wp", 0x2118, Sym::kOrd},
    {"angle", 0x2220, Sym::kOrd},
    {"triangle", 0x25B3, Sym::kOrd},
    {"ldots", 0x2026, Sym::kOrd},
    {"dots", 0x2026, Sym::kOrd},
    {"cdots", 0x22EF, Sym::kOrd},
    {"dotsc", 0x2026, Sym::kOrd},
    {"dotso", 0x2026, Sym::kOrd},
    {"dotsb", 0x22EF, Sym::kOrd},
    {"dotsm", 0x22EF, Sym::kOrd},
    {"dotsi", 0x22EF, Sym::kOrd},
    {"vdots", 0x22EE, Sym::kOrd},
    {"ddots", 0x22F1, Sym::kOrd},
    {"top", 0x22A4, Sym::kOrd},
    {"bot", 0x22A5, Sym::kOrd},
    {"surd", 0x221A, Sym::kOrd},
    {"flat", 0x266D, Sym::kOrd},
    {"sharp", 0x266F, Sym::kOrd},
    {"natural", 0x266E, Sym::kOrd},
    {"clubsuit", 0x2663, Sym::kOrd},
    {"diamondsuit", 0x2662, Sym::kOrd},
    {"heartsuit", 0x2661, Sym::kOrd},
    {"spadesuit", 0x2660, Sym::kOrd},
    {"backslash", 0x2216, Sym::kOrd},
    {"square", 0x25A1, Sym::kOrd},
    {"Box", 0x25A1, Sym::kOrd},
    {"qed", 0x220E, Sym::kOrd},
    {"checkmark", 0x2713, Sym::kOrd},
    {"dag", 0x2020, Sym::kOrd},
    {"ddag", 0x2021, Sym::kOrd},
    {"S", 0xA7, Sym::kOrd},
    {"P", 0xB6, Sym::kOrd},
    {"copyright", 0xA9, Sym::kOrd},
    {"pounds", 0xA3, Sym::kOrd},
    {"colon", ':', Sym::kPunct},
    // binary operators
    {"pm", 0xB1, Sym::kBin},
    {"mp", 0x2213, Sym::kBin},
    {"times", 0xD7, Sym::kBin},
    {"div", 0xF7, Sym::kBin},
    {"cdot", 0x22C5, Sym::kBin},
    {"ast", 0x2217, Sym::kBin},
    {"star", 0x22C6, Sym::kBin},
    {"circ", 0x2218, Sym::kBin},
    {"bullet", 0x2219, Sym::kBin},
    {"cap", 0x2229, Sym::kBin},
    {"cup", 0x222A, Sym::kBin},
    {"wedge", 0x2227, Sym::kBin},
    {"land", 0x2227, Sym::kBin},
    {"vee", 0x2228, Sym::kBin},
    {"lor", 0x2228, Sym::kBin},
    {"oplus", 0x2295, Sym::kBin},
    {"ominus", 0x2296, Sym::kBin},
    {"otimes", 0x2297, Sym::kBin},
    {"oslash", 0x2298, Sym::kBin},
    {"odot", 0x2299, Sym::kBin},
    {"setminus", 0x2216, Sym::kBin},
    {"uplus", 0x228E, Sym::kBin},
    {"sqcap", 0x2293, Sym::kBin},
    {"sqcup", 0x2294, Sym::kBin},
    {"dagger", 0x2020, Sym::kBin},
    {"ddagger", 0x2021, Sym::kBin},
    {"amalg", 0x2A3F, Sym::kBin},
    {"wr", 0x2240, Sym::kBin},
    {"diamond", 0x22C4, Sym::kBin},
    {"bigtriangleup", 0x25B3, Sym::kBin},
    {"bigtriangledown", 0x25BD, Sym::kBin},
    {"triangleleft", 0x25C3, Sym::kBin},
    {"triangleright", 0x25B9, Sym::kBin},
    {"bigcirc", 0x25EF, Sym::kBin},
    // relations and arrows
    {"leq", 0x2264, Sym::kRel},
    {"le", 0x2264, Sym::kRel},
    {"geq", 0x2265, Sym::kRel},
    {"ge", 0x2265, Sym::kRel},
    {"neq", 0x2260, Sym::kRel},
    {"ne", 0x2260, Sym::kRel},
    {"leqslant", 0x2A7D, Sym::kRel},
    {"geqslant", 0x2A7E, Sym::kRel},
    {"equiv", 0x2261, Sym::kRel},
    {"approx", 0x2248, Sym::kRel},
    {"sim", 0x223C, Sym::kRel},
    {"simeq", 0x2243, Sym::kRel},
    {"cong", 0x2245, Sym::kRel},
    {"propto", 0x221D, Sym::kRel},
    {"in", 0x2208, Sym::kRel},
    {"notin", 0x2209, Sym::kRel},
    {"ni", 0x220B, Sym::kRel},
    {"owns", 0x220B, Sym::kRel},
    {"subset", 0x2282, Sym::kRel},
    {"supset", 0x2283, Sym::kRel},
    {"subseteq", 0x2286, Sym::kRel},
    {"supseteq", 0x2287, Sym::kRel},
    {"subsetneq", 0x228A, Sym::kRel},
    {"supsetneq", 0x228B, Sym::kRel},
    {"sqsubseteq", 0x2291, Sym::kRel},
    {"sqsupseteq", 0x2292, Sym::kRel},
    {"to", 0x2192, Sym::kRel},
    {"rightarrow", 0x2192, Sym::kRel},
    {"leftarrow", 0x2190, Sym::kRel},
    {"gets", 0x2190, Sym::kRel},
    {"leftrightarrow", 0x2194, Sym::kRel},
    {"Rightarrow", 0x21D2, Sym::kRel},
    {"Leftarrow", 0x21D0, Sym::kRel},
    {"Leftrightarrow", 0x21D4, Sym::kRel},
    {"implies", 0x27F9, Sym::kRel},
    {"impliedby", 0x27F8, Sym::kRel},
    {"iff", 0x27FA, Sym::kRel},
    {"longrightarrow", 0x27F6, Sym::kRel},
    {"longleftarrow", 0x27F5, Sym::kRel},
    {"longleftrightarrow", 0x27F7, Sym::kRel},
    {"Longrightarrow", 0x27F9, Sym::kRel},
    {"Longleftarrow", 0x27F8, Sym::kRel},
    {"Longleftrightarrow", 0x27FA, Sym::kRel},
    {"mapsto", 0x21A6, Sym::kRel},
    {"longmapsto", 0x27FC, Sym::kRel},
    {"uparrow", 0x2191, Sym::kRel},
    {"downarrow", 0x2193, Sym::kRel},
    {"updownarrow", 0x2195, Sym::kRel},
    {"Uparrow", 0x21D1, Sym::kRel},
    {"Downarrow", 0x21D3, Sym::kRel},
    {"nearrow", 0x2197, Sym::kRel},
    {"searrow", 0x2198, Sym::kRel},
    {"swarrow", 0x2199, Sym::kRel},
    {"nwarrow", 0x2196, Sym::kRel},
    {"hookrightarrow", 0x21AA, Sym::kRel},
    {"hookleftarrow", 0x21A9, Sym::kRel},
    {"rightleftharpoons", 0x21CC, Sym::kRel},
    {"mid", 0x2223, Sym::kRel},
    {"nmid", 0x2224, Sym::kRel},
    {"parallel", 0x2225, Sym::kRel},
    {"perp", 0x22A5, Sym::kRel},
    {"ll", 0x226A, Sym::kRel},
    {"gg", 0x226B, Sym::kRel},
    {"prec", 0x227A, Sym::kRel},
    {"succ", 0x227B, Sym::kRel},
    {"preceq", 0x2AAF, Sym::kRel},
    {"succeq", 0x2AB0, Sym::kRel},
    {"asymp", 0x224D, Sym::kRel},
    {"doteq", 0x2250, Sym::kRel},
    {"models", 0x22A8, Sym::kRel},
    {"vdash", 0x22A2, Sym::kRel},
    {"dashv", 0x22A3, Sym::kRel},
    {"bowtie", 0x22C8, Sym::kRel},
    {"smile", 0x2323, Sym::kRel},
    {"frown", 0x2322, Sym::kRel},
    {"lesssim", 0x2272, Sym::kRel},
    {"gtrsim", 0x2273, Sym::kRel},
    {"nsubseteq", 0x2288, Sym::kRel},
    {"nleq", 0x2270, Sym::kRel},
    {"ngeq", 0x2271, Sym::kRel},
    // delimiters
    {"langle", 0x27E8, Sym::kOpen},
    {"rangle", 0x27E9, Sym::kClose},
    {"lfloor", 0x230A, Sym::kOpen},
    {"rfloor", 0x230B, Sym::kClose},
    {"lceil", 0x2308, Sym::kOpen},
    {"rceil", 0x2309, Sym::kClose},
    {"lbrace", '{', Sym::kOpen},
    {"rbrace", '}', Sym::kClose},
    {"lbrack", '[', Sym::kOpen},
    {"rbrack", ']', Sym::kClose},
    {"vert", '|', Sym::kOrd},
    {"Vert", 0x2016, Sym::kOrd},
    {"lvert", '|', Sym::kOpen},
    {"rvert", '|', Sym::kClose},
    {"lVert", 0x2016, Sym::kOpen},
    {"rVert", 0x2016, Sym::kClose},
    // large operators
    {"sum", 0x2211, Sym::kLargeLim},
    {"prod", 0x220F, Sym::kLargeLim},
    {"coprod", 0x2210, Sym::kLargeLim},
    {"int", 0x222B, Sym::kLarge},
    {"iint", 0x222C, Sym::kLarge},
    {"iiint", 0x222D, Sym::kLarge},
    {"oint", 0x222E, Sym::kLarge},
    {"iiiint", 0x2A0C, Sym::kLarge},
    {"bigcup", 0x22C3, Sym::kLargeLim},
    {"bigcap", 0x22C2, Sym::kLargeLim},
    {"bigoplus", 0x2A01, Sym::kLargeLim},
    {"bigotimes", 0x2A02, Sym::kLargeLim},
    {"bigodot", 0x2A00, Sym::kLargeLim},
    {"biguplus", 0x2A04, Sym::kLargeLim},
    {"bigsqcup", 0x2A06, Sym::kLargeLim},
    {"bigvee", 0x22C1, Sym::kLargeLim},
    {"bigwedge", 0x22C0, Sym::kLargeLim},
    // function names
    {"arccos", 0, Sym::kFunc},
    {"arcsin", 0, Sym::kFunc},
    {"arctan", 0, Sym::kFunc},
    {"arg", 0, Sym::kFunc},
    {"cos", 0, Sym::kFunc},
    {"cosh", 0, Sym::kFunc},
    {"cot", 0, Sym::kFunc},
    {"coth", 0, Sym::kFunc},
    {"csc", 0, Sym::kFunc},
    {"deg", 0, Sym::kFunc},
    {"dim", 0, Sym::kFunc},
    {"exp", 0, Sym::kFunc},
    {"hom", 0, Sym::kFunc},
    {"ker", 0, Sym::kFunc},
    {"lg", 0, Sym::kFunc},
    {"ln", 0, Sym::kFunc},
    {"log", 0, Sym::kFunc},
    {"sec", 0, Sym::kFunc},
    {"sin", 0, Sym::kFunc},
    {"sinh", 0, Sym::kFunc},
    {"tan", 0, Sym::kFunc},
    {"tanh", 0, Sym::kFunc},
    {"det", 0, Sym::kFuncLim},
    {"gcd", 0, Sym::kFuncLim},
    {"inf", 0, Sym::kFuncLim},
    {"lim", 0, Sym::kFuncLim},
    {"liminf", 0, Sym::kFuncLim},
    {"limsup", 0, Sym::kFuncLim},
    {"max", 0, Sym::kFuncLim},
    {"min", 0, Sym::kFuncLim},
    {"Pr", 0, Sym::kFuncLim},
    {"sup", 0, Sym::kFuncLim},
    // accents
    {"hat", 0x302, Sym::kAccent},
    {"widehat", 0x302, Sym::kAccent},
    {"tilde", 0x303, Sym::kAccent},
    {"widetilde", 0x303, Sym::kAccent},
    {"vec", 0x20D7, Sym::kAccent},
    {"dot", 0x307, Sym::kAccent},
    {"ddot", 0x308, Sym::kAccent},
    {"dddot", 0x20DB, Sym::kAccent},
    {"bar", 0x304, Sym::kAccent},
    {"breve", 0x306, Sym::kAccent},
    {"check", 0x30C, Sym::kAccent},
    {"acute", 0x301, Sym::kAccent},
    {"grave", 0x300, Sym::kAccent},
    {"mathring", 0x30A, Sym::kAccent},
    {"ddddot", 0x20DC, Sym::kAccent},
    // amsmath's capital forms, for accents on accents: the same marks
    {"Hat", 0x302, Sym::kAccent},
    {"Tilde", 0x303, Sym::kAccent},
    {"Vec", 0x20D7, Sym::kAccent},
    {"Dot", 0x307, Sym::kAccent},
    {"Ddot", 0x308, Sym::kAccent},
    {"Bar", 0x304, Sym::kAccent},
    {"Breve", 0x306, Sym::kAccent},
    {"Check", 0x30C, Sym::kAccent},
    {"Acute", 0x301, Sym::kAccent},
    {"Grave", 0x300, Sym::kAccent},
    // spaces
    {",", 0x2009, Sym::kSpace},
    {"thinspace", 0x2009, Sym::kSpace},
    {":", 0x205F, Sym::kSpace},
    {">", 0x205F, Sym::kSpace},
    {";", 0x2005, Sym::kSpace},
    {"quad", 0x2003, Sym::kSpace},
    {"enspace", 0x2002, Sym::kSpace},
    {" ", 0xA0, Sym::kSpace},
};

// Whether two names are the same: byte by byte, as the names are short,
// with no call to compare them.
constexpr bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Mixes each byte in by xor and multiplication; the unsigned product wraps by definition. The cast
// keeps a byte of 0x80 or more from being sign-extended where char is signed. Callers use only the
// low bits of the result.
constexpr size_t HashName(std::string_view name) {
  size_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// An open-addressed hash of a table's names, with `Slots` (a power of two,
// well above the rows) places; each holds a row + 1, or 0. A name listed
// twice is found at its first row.
template <typename Row, size_t N, size_t Slots>
struct NameIndex {
  // A power of two lets & (Slots - 1) stand for the remainder. Twice as many places as rows leaves
  // at least half of them 0, and the search for a name that is not in the table ends only at such
  // a 0.
  static_assert((Slots & (Slots - 1)) == 0 && Slots >= 2 * N, "room for every name");
  // The row is kept plus 1 so that 0 can mean a free place: row 0 is stored as 1.
  unsigned short slot[Slots] = {};
  constexpr explicit NameIndex(const Row (&table)[N]) {
    for (size_t i = 0; i < N; ++i) {
      // Linear probing: a place taken by another name sends the search on to the next one, and
      // from the last place round to the first. With 1024 places, 1023 is followed by 0.
      size_t h = HashName(table[i].name) & (Slots - 1);
      while (slot[h] != 0 && !SameName(table[slot[h] - 1].name, table[i].name))
        h = (h + 1) & (Slots - 1);
      // The loop stopped at a free place or at a row of the same name; in the second case the
      // earlier row stays.
      if (slot[h] == 0) slot[h] = static_cast<unsigned short>(i + 1);
    }
  }
};

// The first row of `table` named `name`, or null.
template <typename Row, size_t N, size_t Slots>
constexpr const Row* FindByName(const Row (&table)[N], const NameIndex<Row, N, Slots>& index,
                                std::string_view name) {
  // Takes the same path through the places as the constructor, so both must keep the same hash and
  // the same step. A 0 proves that the name is absent, as no name is ever removed.
  for (size_t h = HashName(name) & (Slots - 1); index.slot[h] != 0; h = (h + 1) & (Slots - 1)) {
    const Row& row = table[index.slot[h] - 1];
    if (SameName(row.name, name)) return &row;
  }
  return nullptr;
}

constexpr size_t kSymbolCount = sizeof kSymbols / sizeof kSymbols[0];
// Built at compile time. With more than 512 symbols the assertion in NameIndex fails, and the 1024
// has to be doubled.
constexpr NameIndex<Symbol, kSymbolCount, 1024> kSymbolIndex(kSymbols);

// Whether the index finds every row's name at the first row of that name.
template <typename Row, size_t N, size_t Slots>
constexpr bool IndexFindsEveryName(const Row (&table)[N], const NameIndex<Row, N, Slots>& index) {
  // Finds the first row of each name by plain comparison, without the hash, and checks the index
  // against it. The inner search ends at row i at the latest. The work is quadratic but done while
  // compiling.
  for (size_t i = 0; i < N; ++i) {
    size_t first = 0;
    while (!SameName(table[first].name, table[i].name)) ++first;
    if (FindByName(table, index, table[i].name) != &table[first]) return false;
  }
  return true;
}
static_assert(IndexFindsEveryName(kSymbols, kSymbolIndex), "every symbol is found");

const Symbol* FindSymbol(std::string_view name) { return FindByName(kSymbols, kSymbolIndex, name); }

// What a command does beyond standing for one sign. ParseCommand's switch has no default, so a
// value without a case there would fall through to the symbols and macros and, found in neither,
// end as an unknown command.
enum class Construct {
  kNone,
  kText,            // its argument as upright words
  kAlphabet,        // its argument in an alphabet
  kAlphabetSwitch,  // what follows in its group in an alphabet
  kIgnored,         // changes only the size or style of what follows
  kFrac,
  kSqrt,
  kLeft,
  kBegin,
  kLabel,
  kNoNumber,
  kTag,
  kInterText,
  kExtensibleArrow,
  kXyMatrix,
  kSubstack,
  kSideset,
  kHdotsfor,
  kMathClass,
  kLimits,
  kBigDelimiter,
  kBrace,
  kDoubleBar,
  kEscaped,
  kQquad,
  kHspace,
  kPhantom,
  kColor,
  kNot,
  kOperatorName,
  kBar,
  kOverBrace,
  kStack,
  kBoxed,
  kGenfrac,
  kSmash,
  kPmb,
  kUproot,
  kIfx,
  kElse,
  kFi,
  kPod,
  kMod,
};

// One row of kConstructs. Several names may share a construct; where they differ, its case in
// ParseCommand tells them apart by name.
struct ConstructName {
  std::string_view name;
  Construct construct;
  // Read only for kAlphabet and kAlphabetSwitch; the other rows leave the default.
  Alphabet alphabet = Alphabet::kDefault;
};
// The commands that build a construct or read more than a symbol, each
// handled by its own case of ParseCommand.
constexpr ConstructName kConstructs[] = {
    {"frac", Construct::kFrac},
    {"dfrac", Construct::kFrac},
    {"tfrac", Construct::kFrac},
    {"cfrac", Construct::kFrac},
    {"binom", Construct::kFrac},
    {"dbinom", Construct::kFrac},
    {"tbinom", Construct::kFrac},
    {"Frac", Construct::kFrac},
    {"sqrt", Construct::kSqrt},
    {"left", Construct::kLeft},
    {"begin", Construct::kBegin},
    {"label", Construct::kLabel},
    {"nonumber", Construct::kNoNumber},
    {"notag", Construct::kNoNumber},
    {"tag", Construct::kTag},
    {"tag*", Construct::kTag},
    {"intertext", Construct::kInterText},
    {"shortintertext", Construct::kInterText},
    {"xrightarrow", Construct::kExtensibleArrow},
    {"xleftarrow", Construct::kExtensibleArrow},
    {"xymatrix", Construct::kXyMatrix},
    {"substack", Construct::kSubstack},
    {"sideset", Construct::kSideset},
    {"hdotsfor", Construct::kHdotsfor},
    {"mathbin", Construct::kMathClass},
    {"mathrel", Construct::kMathClass},
    {"mathord", Construct::kMathClass},
    {"mathpunct", Construct::kMathClass},
    {"mathopen", Construct::kMathClass},
    {"mathclose", Construct::kMathClass},
    {"mathinner", Construct::kMathClass},
    {"limits", Construct::kLimits},
    {"nolimits", Construct::kLimits},
    {"bigl", Construct::kBigDelimiter},
    {"Bigl", Construct::kBigDelimiter},
    {"biggl", Construct::kBigDelimiter},
    {"Biggl", Construct::kBigDelimiter},
    {"bigr", Construct::kBigDelimiter},
    {"Bigr", Construct::kBigDelimiter},
    {"biggr", Construct::kBigDelimiter},
    {"Biggr", Construct::kBigDelimiter},
    {"big", Construct::kBigDelimiter},
    {"Big", Construct::kBigDelimiter},
    {"bigg", Construct::kBigDelimiter},
    {"Bigg", Construct::kBigDelimiter},
    {"bigm", Construct::kBigDelimiter},
    {"Bigm", Construct::kBigDelimiter},
    {"{", Construct::kBrace},
    {"}", Construct::kBrace},
    {"|", Construct::kDoubleBar},
    {"%", Construct::kEscaped},
    {"$", Construct::kEscaped},
    {"&", Construct::kEscaped},
    {"_", Construct::kEscaped},
    {"#", Construct::kEscaped},
    {"qquad", Construct::kQquad},
    {"hspace", Construct::kHspace},
    {"hspace*", Construct::kHspace},
    {"mspace", Construct::kHspace},
    {"hskip", Construct::kHspace},
    {"phantom", Construct::kPhantom},
    {"hphantom", Construct::kPhantom},
    {"vphantom", Construct::kPhantom},
    {"color", Construct::kColor},
    {"not", Construct::kNot},
    {"operatorname", Construct::kOperatorName},
    {"mathop", Construct::kOperatorName},
    {"operatorname*", Construct::kOperatorName},
    {"overline", Construct::kBar},
    {"underline", Construct::kBar},
    {"overbrace", Construct::kOverBrace},
    {"underbrace", Construct::kOverBrace},
    {"overrightarrow", Construct::kOverBrace},
    {"overleftarrow", Construct::kOverBrace},
    {"underrightarrow", Construct::kOverBrace},
    {"underleftarrow", Construct::kOverBrace},
    {"overleftrightarrow", Construct::kOverBrace},
    {"underleftrightarrow", Construct::kOverBrace},
    {"overset", Construct::kStack},
    {"underset", Construct::kStack},
    {"stackrel", Construct::kStack},
    {"boxed", Construct::kBoxed},
    {"fbox", Construct::kBoxed},
    {"framebox", Construct::kBoxed},
    {"genfrac", Construct::kGenfrac},
    {"smash", Construct::kSmash},
    {"pmb", Construct::kPmb},
    {"uproot", Construct::kUproot},
    {"leftroot", Construct::kUproot},
    {"ifx", Construct::kIfx},
    {"else", Construct::kElse},
    {"fi", Construct::kFi},
    {"pod", Construct::kPod},
    {"pmod", Construct::kMod},
    {"bmod", Construct::kMod},
    {"mod", Construct::kMod},
    {"text", Construct::kText},
    {"mbox", Construct::kText},
    {"textrm", Construct::kText},
    {"textit", Construct::kText},
    {"textbf", Construct::kText},
    {"textsf", Construct::kText},
    {"texttt", Construct::kText},
    {"hbox", Construct::kText},
    {"textnormal", Construct::kText},
    {"textup", Construct::kText},
    {"emph", Construct::kText},
    {"textmd", Construct::kText},
    {"textsl", Construct::kText},
    {"mathrm", Construct::kAlphabet, Alphabet::kRoman},
    {"mathit", Construct::kAlphabet, Alphabet::kItalic},
    {"mathbf", Construct::kAlphabet, Alphabet::kBold},
    {"mathsf", Construct::kAlphabet, Alphabet::kSans},
    {"mathtt", Construct::kAlphabet, Alphabet::kMono},
    {"mathbb", Construct::kAlphabet, Alphabet::kDoubleStruck},
    {"mathcal", Construct::kAlphabet, Alphabet::kScript},
    {"mathscr", Construct::kAlphabet, Alphabet::kScript},
    {"mathfrak", Construct::kAlphabet, Alphabet::kFraktur},
    {"boldsymbol", Construct::kAlphabet, Alphabet::kBoldItalic},
    {"bm", Construct::kAlphabet, Alphabet::kBoldItalic},
    {"mathnormal", Construct::kAlphabet, Alphabet::kDefault},
    {"mathbfit", Construct::kAlphabet, Alphabet::kBoldItalic},
    // the old declarations
    {"rm", Construct::kAlphabetSwitch, Alphabet::kRoman},
    {"bf", Construct::kAlphabetSwitch, Alphabet::kBold},
    {"it", Construct::kAlphabetSwitch, Alphabet::kItalic},
    {"sf", Construct::kAlphabetSwitch, Alphabet::kSans},
    {"tt", Construct::kAlphabetSwitch, Alphabet::kMono},
    {"cal", Construct::kAlphabetSwitch, Alphabet::kScript},
    // \limits and \nolimits, listed above, act on a large operator
    {"displaystyle", Construct::kIgnored},
    {"textstyle", Construct::kIgnored},
    {"scriptstyle", Construct::kIgnored},
    {"scriptscriptstyle", Construct::kIgnored},
    {"nolimits", Construct::kIgnored},
    {"limits", Construct::kIgnored},
    {"!", Construct::kIgnored},
    {"hline", Construct::kIgnored},
    {"allowbreak", Construct::kIgnored},
    {"nobreak", Construct::kIgnored},
    {"mathstrut", Construct::kIgnored},
    {"strut", Construct::kIgnored},
    {"relax", Construct::kIgnored},
    {"protect", Construct::kIgnored},
    {"normalsize", Construct::kIgnored},
    {"small", Construct::kIgnored},
    {"large", Construct::kIgnored},
};
// The 512 places have room for up to 256 rows.
constexpr NameIndex<ConstructName, sizeof kConstructs / sizeof kConstructs[0], 512> kConstructIndex(
    kConstructs);
static_assert(IndexFindsEveryName(kConstructs, kConstructIndex), "every construct is found");

// The row of a command that is no single symbol; its construct is kNone
// when there is none.
const ConstructName& FindConstruct(std::string_view name) {
  // Static, so that the reference returned for an unknown name stays valid after the call.
  static constexpr ConstructName kNoConstruct = {"", Construct::kNone};
  const ConstructName* found = FindByName(kConstructs, kConstructIndex, name);
  return found ? *found : kNoConstruct;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

Node Leaf(NodeKind kind, std::string text) {
  Node n;
  n.kind = kind;
  n.text = std::move(text);
  return n;
}

Node OperatorNode(std::string text, OpClass op) {
  Node n = Leaf(NodeKind::kOperator, std::move(text));
  n.op = op;
  return n;
}

std::string Utf8(char32_t c) {
  std::string s;
  AppendUtf8(s, c);
  return s;
}

// Leaves the kind as a fresh Node has it, which is the row kind the rest of the code counts on.
Node Row(std::vector<Node> kids = {}) {
  Node n;
  n.kids = std::move(kids);
  return n;
}

// A single-node row stands for its node.
Node Unwrap(Node&& row) {
  // Only a row of exactly one item is opened; an empty or a longer row comes back as it is. So
  // {x}_1 hangs its script on x itself, and {\sum} still counts as a large operator when limits
  // follow.
  if (row.kind == NodeKind::kRow && row.kids.size() == 1) return std::move(row.kids[0]);
  return row;
}

// The length of the UTF-8 sequence starting with `lead`, 1 for a stray byte.
size_t Utf8Length(unsigned char lead) {
  // The bytes F0 to F7 lead 4 bytes, E0 to EF lead 3, and C0 to DF lead 2. F8 and above fail the
  // first test and get 1 from the second; continuation bytes, 80 to BF, reach the last line and
  // count 1 too.
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

constexpr int kMaxExpansions = 1000;  // a self-calling command stops here
constexpr int kMaxDepth = 200;        // groups in groups beyond any real formula

// What stops the row being read: each is a terminator only while an
// enclosing construct waits for it.
void Fold(Node& row);
void FoldFunctions(Node& row);
void FoldLargeOperators(std::vector<Node>& items);

// What PeekStop finds next. kNone means that an item can be read. kOver is dealt with by the row
// itself, and the others end a row when Waited agrees.
enum class Stop { kNone, kEnd, kBrace, kRight, kMiddle, kAmp, kNewline, kEndEnv, kOver };

// One reading position over one text. It keeps a view of the text and references to the macros and
// the output, so all three must outlive it. The nodes it returns hold their own strings and need
// none of them.
class Parser {
 public:
  Parser(std::string_view text, bool display, const MacroLookup& macros, Parsed& out)
      : s_(text), display_(display), macros_(macros), out_(out) {}

  Node ParseAll() {
    Node row = ParseRow();
    while (pos_ < s_.size()) {
      // a terminator nothing waits for: counted as a fault and passed over
      Warn("stray " + std::string(PeekTerminatorName()) + " in a formula");
      SkipTerminator();
      Node more = ParseRow();
      for (Node& n : more.kids) row.kids.push_back(std::move(n));
    }
    return row;
  }

  // The lines and cells of a display body.
  void ParseLines() {
    ++cells_;
    for (;;) {
      DisplayRow line;
      // \label, \nonumber, \tag and \intertext write through these pointers, so they are aimed at
      // the new line before its first cell is read. The variable line lives for one pass of the
      // loop, hence every pass sets them anew.
      label_ = &line.label;
      no_number_ = &line.no_number;
      tag_ = &line.tag;
      tag_starred_ = &line.tag_starred;
      text_before_ = &line.text_before;
      for (;;) {
        line.cells.push_back(ParseRow());
        Stop stop = PeekStop();
        if (stop == Stop::kAmp) {
          SkipTerminator();
          continue;
        }
        break;
      }
      Stop stop = PeekStop();
      if (stop == Stop::kNewline) {
        SkipTerminator();
        // The space in \\[2pt] belongs to the line break; left in place it would be read as the
        // start of the next line.
        SkipOptionalBracket();
        out_.rows.push_back(std::move(line));
        continue;
      }
      if (stop == Stop::kEnd) {
        // a trailing "\\" leaves an empty last line, which draws nothing
        bool empty = line.cells.size() == 1 && line.cells[0].Empty() && !out_.rows.empty();
        // The first line is kept even when it is empty, so an empty body still gives one row.
        if (!empty) out_.rows.push_back(std::move(line));
        break;
      }
      Warn("stray " + std::string(PeekTerminatorName()) + " in a formula");
      SkipTerminator();
      out_.rows.push_back(std::move(line));
    }
    // The last line is gone, so the pointers go back to the fields of the whole formula; left as
    // they were they would dangle.
    label_ = &out_.label;
    no_number_ = &out_.no_number;
    tag_ = &out_.tag;
    tag_starred_ = &out_.tag_starred;
    text_before_ = nullptr;
    --cells_;
  }

 private:
  // The whole input, read and unread: the caller's text at first, buffer_ after the first Splice.
  // A view taken from it before a Splice must not be used afterwards.
  std::string_view s_;
  size_t pos_ = 0;
  std::string buffer_;  // the input once a user command was put in its place
  bool display_;
  const MacroLookup& macros_;
  Parsed& out_;
  // The alphabet given to the letters and numbers read next. A row puts it back when it ends, so
  // \bf lasts to the end of its group.
  Alphabet alphabet_ = Alphabet::kDefault;
  // How many braced groups, \left pairs, cell layouts and environments are open. Each count is
  // raised just before the rows inside are read and lowered right after them; Waited only asks
  // whether it is above 0.
  int braces_ = 0, fences_ = 0, cells_ = 0, envs_ = 0;
  // Macros expanded so far, those of inner parsers included. It never goes down, so the limit
  // holds for the formula as a whole.
  int expansions_ = 0;
  // How many rows are being read one inside another.
  int depth_ = 0;
  // These initialisers take addresses inside out_, so out_ has to stay declared above them:
  // members are set up in the order of their declaration.
  std::string* label_ = &out_.label;
  bool* no_number_ = &out_.no_number;
  std::optional<std::string>* tag_ = &out_.tag;
  bool* tag_starred_ = &out_.tag_starred;
  std::string* text_before_ = nullptr;  // where \intertext goes: the line being read

  void Warn(std::string message) { out_.warnings.push_back(std::move(message)); }

  bool AtEnd() const { return pos_ >= s_.size(); }
  // Gives NUL past the end, so that callers can compare the result without asking AtEnd first.
  char Peek(size_t ahead = 0) const { return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : '\0'; }

  // A % comment counts as a blank. Its skip stops at the line end, which the next round of the
  // outer loop takes.
  void SkipBlanks() {
    while (!AtEnd()) {
      char c = s_[pos_];
      if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '%') {
        while (!AtEnd() && s_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  // The name of the command at pos_ (just after its backslash), read.
  std::string ReadName() {
    // A name is a run of letters or one byte of anything else: \alpha2 gives alpha and leaves the
    // 2, and \, gives the comma. Blanks after it are left for the next SkipBlanks.
    if (AtEnd()) return std::string();
    size_t start = pos_;
    if (IsLetter(s_[pos_])) {
      while (!AtEnd() && IsLetter(s_[pos_])) ++pos_;
      std::string name(s_.substr(start, pos_ - start));
      // the starred forms that differ from the plain ones
      if (Peek() == '*' && (name == "operatorname" || name == "tag")) {
        ++pos_;
        name += '*';
      }
      return name;
    }
    ++pos_;
    return std::string(s_.substr(start, 1));
  }

  // The name of the command at pos_ (at its backslash), left unread; a
  // star is no part of it, as no terminator has one.
  std::string_view PeekName() const {
    // The result is a view into the input, good only until the next Splice. A backslash at the
    // very end gives an empty name, which matches no terminator.
    size_t end = pos_ + 1;
    if (end >= s_.size()) return std::string_view();
    if (!IsLetter(s_[end])) return s_.substr(end, 1);
    while (end < s_.size() && IsLetter(s_[end])) ++end;
    return s_.substr(pos_ + 1, end - pos_ - 1);
  }

  // More than a look: blanks and comments before the terminator are consumed, so that a caller
  // finds pos_ right at its first character. The terminator itself stays unread.
  Stop PeekStop() {
    SkipBlanks();
    if (AtEnd()) return Stop::kEnd;
    char c = s_[pos_];
    if (c == '}') return Stop::kBrace;
    if (c == '&') return Stop::kAmp;
    if (c != '\\') return Stop::kNone;
    // The whole name is compared, so \rightarrow does not pass for \right, nor \overline for
    // \over.
    const std::string_view name = PeekName();
    if (name == "right") return Stop::kRight;
    if (name == "middle") return Stop::kMiddle;
    if (name == "\\" || name == "cr") return Stop::kNewline;
    if (name == "end") return Stop::kEndEnv;
    if (name == "over" || name == "choose" || name == "atop") return Stop::kOver;
    return Stop::kNone;
  }

  const char* PeekTerminatorName() {
    switch (PeekStop()) {
      case Stop::kBrace: return "}";
      case Stop::kRight: return "\\right";
      case Stop::kMiddle: return "\\middle";
      case Stop::kAmp: return "&";
      case Stop::kNewline: return "\\\\";
      case Stop::kEndEnv: return "\\end";
      default: return "token";
    }
  }

  void SkipTerminator() {
    // Takes the terminator with all that belongs to it: the delimiter after \right or \middle and
    // the name group after \end, which would otherwise be read as part of the formula. At the end
    // of the text it does nothing.
    Stop stop = PeekStop();
    if (stop == Stop::kBrace || stop == Stop::kAmp) {
      ++pos_;
    } else if (stop == Stop::kRight || stop == Stop::kMiddle) {
      ++pos_;
      ReadName();
      ReadDelimiter();
    } else if (stop == Stop::kEndEnv) {
      ++pos_;
      ReadName();
      ReadGroupText();
    } else if (stop != Stop::kEnd) {
      ++pos_;
      ReadName();
    }
  }

  // Whether an open construct will take this terminator. kOver gives false because ParseRowItems
  // handles it before asking; the end of the text stops a row at any time, as nothing can follow
  // it.
  bool Waited(Stop stop) const {
    switch (stop) {
      case Stop::kEnd: return true;
      case Stop::kBrace: return braces_ > 0;
      case Stop::kRight:
      case Stop::kMiddle: return fences_ > 0;
      case Stop::kAmp:
      case Stop::kNewline: return cells_ > 0;
      case Stop::kEndEnv: return envs_ > 0;
      default: return false;
    }
  }

  // The text of a braced group, unparsed (braces balanced), or one token.
  std::string ReadGroupText() {
    SkipBlanks();
    if (AtEnd()) return std::string();
    // Without braces the argument is one token: \tag1 gives 1, and \tag\alpha gives the command
    // with its backslash.
    if (s_[pos_] != '{') return ReadToken();
    ++pos_;
    size_t start = pos_;
    int depth = 1;
    while (!AtEnd()) {
      char c = s_[pos_];
      // The sign after a backslash is passed over unseen, so \{ and \} leave the balance of the
      // braces alone. A lone backslash at the end carries pos_ one past the text, which the clamp
      // after the loop undoes.
      if (c == '\\') {
        pos_ += 2;
        continue;
      }
      if (c == '{') ++depth;
      if (c == '}' && --depth == 0) break;
      ++pos_;
    }
    if (pos_ > s_.size()) pos_ = s_.size();
    std::string text(s_.substr(start, pos_ - start));
    if (AtEnd())
      Warn("unbalanced { in a formula");
    else
      ++pos_;
    return text;
  }

  void SkipOptionalBracket() {
    SkipBlanks();
    if (Peek() != '[') return;
    while (!AtEnd() && s_[pos_] != ']') ++pos_;
    if (!AtEnd()) ++pos_;
  }

  std::optional<std::string> ReadBracketText() {
    SkipBlanks();
    // No bracket gives nullopt, and [] an empty string. Expand needs the difference, as an
    // argument given empty still replaces the default.
    if (Peek() != '[') return std::nullopt;
    ++pos_;
    size_t start = pos_;
    int depth = 0;
    // A ] inside braces does not end the text: [{]}] gives {]}.
    while (!AtEnd() && !(s_[pos_] == ']' && depth == 0)) {
      if (s_[pos_] == '{') ++depth;
      if (s_[pos_] == '}') --depth;
      ++pos_;
    }
    std::string text(s_.substr(start, pos_ - start));
    if (!AtEnd()) ++pos_;
    return text;
  }

  // Parses `text` as a formula of its own with this parser's settings.
  Node ParseText(std::string_view text) {
    // The inner parser starts with no open constructs, so an & or a } in its text cannot end a row
    // of the outer one. Warnings still go to the same output.
    Parser inner(text, display_, macros_, out_);
    inner.alphabet_ = alphabet_;
    // Both counts are handed in so that nesting cannot start the limits afresh. The expansions are
    // copied back below; the depth needs no copy, as it is back at its old value once the inner
    // rows have ended.
    inner.expansions_ = expansions_;
    inner.depth_ = depth_;
    inner.label_ = label_;
    inner.no_number_ = no_number_;
    inner.tag_ = tag_;
    inner.tag_starred_ = tag_starred_;
    Node row = inner.ParseAll();
    expansions_ = inner.expansions_;
    return row;
  }

  // A braced argument parsed as a formula; a missing one gives an empty
  // row and a warning naming the command.
  Node ReadArgument(const char* command) {
    Node atom;  // a row, the one object every path returns
    SkipBlanks();
    // In {\sqrt} the } belongs to the group around the command. It is left unread here, so that
    // the group still finds its end.
    if (AtEnd() || PeekStop() != Stop::kNone) {
      Warn(std::string("missing argument of \\") + command + " in a formula");
      return atom;
    }
    if (Peek() == '{') {
      ++pos_;
      ++braces_;
      ParseRowInto(atom);
      --braces_;
      // The row may also have stopped at an & or a \right that an outer construct waits for. That
      // stays unread for it, and only the missing brace is reported.
      if (Peek() == '}')
        ++pos_;
      else
        Warn(std::string("unbalanced { in the argument of \\") + command);
      return atom;
    }
    if (IsDigit(Peek())) {
      // one token: \frac12 is a half
      atom.kids.push_back(Leaf(NodeKind::kNumber, std::string(1, s_[pos_++])));
      return atom;
    }
    // a user command or a setting gives no item: the argument is what follows
    for (int guard = 0; atom.kids.empty() && guard < kMaxExpansions; ++guard) {
      SkipBlanks();
      if (AtEnd() || PeekStop() != Stop::kNone) break;
      // One item is enough: \sqrt xy takes x and leaves y. A setting such as \displaystyle appends
      // nothing, and a macro only puts its text into the input, so the loop tries again on what
      // follows.
      ParseAtom(atom.kids);
    }
    return atom;
  }

  // Reads items up to a terminator some enclosing construct waits for.
  Node ParseRow() {
    Node row;
    ParseRowInto(row);
    return row;
  }

  // The same into `row`, an empty row: the tree is built where it stays.
  void ParseRowInto(Node& row) {
    // At the limit the position jumps to the end of the text, so every row still open meets kEnd
    // next and the recursion unwinds without reading more.
    if (depth_ >= kMaxDepth) {
      // the writers recurse as deep as the tree: the rest is dropped
      Warn("formula nested too deeply");
      pos_ = s_.size();
      return;
    }
    ++depth_;
    ParseRowItems(row);
    --depth_;
  }

  void ParseRowItems(Node& row) {
    Alphabet saved = alphabet_;
    for (;;) {
      Stop stop = PeekStop();
      // In {a+b \over c} all that this row has read so far is the numerator, and what follows up
      // to the row's own terminator is the denominator. The row then holds the fraction alone and
      // is finished.
      if (stop == Stop::kOver) {
        ++pos_;
        std::string name = ReadName();
        Node rest = ParseRow();
        Node frac;
        frac.kind = NodeKind::kFraction;
        // \atop and \choose draw no bar; \choose also gets round brackets further down.
        if (name != "over") frac.flags |= kNoBar;
        // The numerator is folded here, before it moves into the fraction, because this path
        // returns without reaching the Fold at the end. The denominator was folded by its own
        // ParseRow.
        Fold(row);
        frac.kids.reserve(2);
        frac.kids.push_back(std::move(row));
        frac.kids.push_back(std::move(rest));
        // The old content was moved into the fraction just above, so the row is set afresh before
        // the fraction goes into it.
        row = Row();
        if (name == "choose") {
          Node fenced;
          fenced.kind = NodeKind::kFenced;
          fenced.text = "(";
          fenced.text2 = ")";
          fenced.kids.push_back(Row({std::move(frac)}));
          row.kids.push_back(std::move(fenced));
        } else {
          row.kids.push_back(std::move(frac));
        }
        alphabet_ = saved;
        return;
      }
      if (stop != Stop::kNone) {
        // Left unread for the construct that waits for it. The branches below each consume what
        // they report; otherwise the loop would meet the same terminator forever.
        if (Waited(stop)) break;
        if (stop == Stop::kRight) {
          // a \right without \left: its delimiter stands as it is
          Warn("\\right without \\left in a formula");
          pos_ += 1;
          ReadName();
          std::string d = ReadDelimiter();
          if (!d.empty()) row.kids.push_back(OperatorNode(d, OpClass::kClose));
          continue;
        }
        if (stop == Stop::kMiddle) {
          Warn("\\middle without \\left in a formula");
          pos_ += 1;
          ReadName();
          std::string d = ReadDelimiter();
          if (!d.empty()) row.kids.push_back(OperatorNode(d, OpClass::kRelation));
          continue;
        }
        if (stop == Stop::kAmp) {
          Warn("stray & in a formula");
          ++pos_;
          row.kids.push_back(Leaf(NodeKind::kSpace, Utf8(0x2003)));
          continue;
        }
        if (stop == Stop::kNewline) {
          // a line break where no lines are kept: a wide space keeps the parts apart
          Warn("\\\\ in a formula outside an alignment");
          pos_ += 1;
          ReadName();
          SkipOptionalBracket();
          row.kids.push_back(Leaf(NodeKind::kSpace, Utf8(0x2003)));
          continue;
        }
        if (stop == Stop::kBrace) {
          Warn("unbalanced } in a formula");
          ++pos_;
          continue;
        }
        if (stop == Stop::kEndEnv) {
          Warn("\\end without \\begin in a formula");
          SkipTerminator();
          continue;
        }
      }
      // room for a few items at once: most rows hold some
      if (row.kids.capacity() == 0) row.kids.reserve(4);
      ParseAtom(row.kids);
      // Runs even when ParseAtom appended nothing, so in x\relax^2 the script still goes to x.
      AttachScripts(row.kids);
    }
    alphabet_ = saved;
    // Done after the last item, since a function or a large operator takes its operand from the
    // items that follow it.
    Fold(row);
  }

  // "^", "_" and primes after the last item of `items`.
  void AttachScripts(std::vector<Node>& items) {
    for (;;) {
      SkipBlanks();
      char c = Peek();
      // The loop goes on until none of the three marks is next, as they may come in any order:
      // x_1^2, x^2_1, x'_1.
      if (c != '^' && c != '_' && c != '\'') return;
      ++pos_;
      Node script = Row();
      bool sup = c != '_';
      if (c == '\'') {
        std::string primes = Utf8(0x2032);
        while (Peek() == '\'') {
          ++pos_;
          primes += Utf8(0x2032);
        }
        // A run of primes becomes one item, so x'' gets a single script with two marks in it. A ^
        // right after the primes adds to the same superscript, so x'^2 needs one upper place and
        // not two.
        script.kids.push_back(OperatorNode(primes, OpClass::kOrdinary));
        if (Peek() == '^') {
          ++pos_;
          Node more = ReadArgument("^");
          for (Node& n : more.kids) script.kids.push_back(std::move(n));
        }
      } else {
        script = ReadArgument(c == '^' ? "^" : "_");
      }
      // A script with nothing before it, as in a formula that starts with ^2, gets an empty row as
      // its base.
      if (items.empty()) items.push_back(Row());
      GroupBracketed(items);
      // Taken only now, because GroupBracketed may have replaced the last item and a reference
      // from before it would dangle.
      Node& base = items.back();
      unsigned flag = sup ? kHasSup : kHasSub;
      int slot = sup ? 1 : 0;
      // A large operator keeps its limits among its own children, the lower at 0 and the upper at
      // 1. A second script on the same side finds the flag set, and AddScript then wraps the whole
      // operator.
      if (base.kind == NodeKind::kLargeOp && !base.Has(flag)) {
        base.flags |= flag;
        base.kids[slot] = std::move(script);
        continue;
      }
      if (base.kind == NodeKind::kFunction) {
        Node& name = base.kids[0];
        // With limits, the first lower script of a function is set under its name, so \lim_{n} in
        // a display becomes a stack. Scripts go on the name and not on the whole node, which stays
        // a function that Fold can find and give an argument.
        if (base.Has(kLimits) && !sup && name.kind != NodeKind::kStack) {
          Node stack;
          stack.kind = NodeKind::kStack;
          stack.kids.push_back(std::move(name));
          stack.kids.push_back(std::move(script));
          name = std::move(stack);
          continue;
        }
        AddScript(name, std::move(script), sup);
        continue;
      }
      AddScript(base, std::move(script), sup);
    }
  }

  // A script after a closing bracket belongs to the bracketed run as a
  // reader sees it: (x+1)^2 squares the whole, and its brackets stay a pair.
  static void GroupBracketed(std::vector<Node>& items) {
    const Node& last = items.back();
    if (last.kind != NodeKind::kOperator || last.op != OpClass::kClose) return;
    int depth = 0;
    // Walks back from the last item, counting closing signs up and opening ones down. Only the
    // class is compared, so [0,1)^2 is grouped as well. Without a matching opener the items stay
    // as they are and the script goes to the closing bracket alone.
    for (size_t i = items.size(); i-- > 0;) {
      const Node& n = items[i];
      if (n.kind == NodeKind::kOperator && n.op == OpClass::kClose) ++depth;
      if (n.kind == NodeKind::kOperator && n.op == OpClass::kOpen && --depth == 0) {
        Node run = Row();
        for (size_t j = i; j < items.size(); ++j) run.kids.push_back(std::move(items[j]));
        // Drops only the places that the loop above has moved from; the run then takes their
        // position.
        items.resize(i);
        items.push_back(std::move(run));
        return;
      }
    }
  }

  static void AddScript(Node& base, Node&& script, bool sup) {
    unsigned flag = sup ? kHasSup : kHasSub;
    // In x_1^2 the 2 fills the free upper place of the node that _1 made. When the place is taken,
    // as in x^a^b, the whole node becomes the base of a new one.
    if (base.kind == NodeKind::kScripts && !base.Has(flag)) {
      base.flags |= flag;
      base.kids[sup ? 2 : 1] = std::move(script);
      return;
    }
    Node s;
    s.kind = NodeKind::kScripts;
    s.flags = flag;
    s.kids.reserve(3);
    // The base moves into the new node before that node is written over it. The children are base,
    // lower and upper in this order, and the script that is missing is an empty row, so all three
    // exist.
    s.kids.push_back(std::move(base));
    s.kids.push_back(sup ? Row() : std::move(script));
    s.kids.push_back(sup ? std::move(script) : Row());
    base = std::move(s);
  }

  // The delimiter after \left, \right, \middle or \bigl: "" for ".".
  std::string ReadDelimiter() {
    SkipBlanks();
    if (AtEnd()) return std::string();
    char c = s_[pos_];
    if (c == '.') {
      ++pos_;
      return std::string();
    }
    if (c != '\\') {
      size_t n = Utf8Length(static_cast<unsigned char>(c));
      std::string d(s_.substr(pos_, n));
      pos_ += n;
      // As delimiters < and > stand for angle brackets, while ParseAtom reads the same characters
      // as relations.
      if (d == "<") return Utf8(0x27E8);
      if (d == ">") return Utf8(0x27E9);
      return d;
    }
    ++pos_;
    std::string name = ReadName();
    if (name == "{" || name == "}") return name;
    if (name == "|") return Utf8(0x2016);
    if (name == "backslash") return Utf8(0x2216);
    const Symbol* sym = FindSymbol(name);
    // The function names have no character, so \left\sin is reported like an unknown name and
    // leaves no delimiter.
    if (sym && sym->code) return Utf8(sym->code);
    Warn("unknown delimiter \\" + name + " in a formula");
    return std::string();
  }

  // The delimiter a \genfrac argument names: "(", "\{", "\langle"; "" for none.
  std::string DelimiterText(const std::string& text) {
    if (text.empty()) return text;
    Parser inner(text, display_, macros_, out_);
    // Only the first delimiter of the text is read; whatever follows it in the argument is
    // dropped.
    return inner.ReadDelimiter();
  }

  // Text of a box inside a formula: its words as upright text.
  Node ParseTextRow(const std::string& text) {
    Node row = Row();
    ParseTextInto(text, row.kids);
    return row;
  }

  // One token as written: a command with its name, or one character.
  std::string ReadToken() {
    if (AtEnd()) return std::string();
    size_t start = pos_;
    if (s_[pos_] == '\\') {
      ++pos_;
      ReadName();
    } else {
      pos_ += Utf8Length(static_cast<unsigned char>(s_[pos_]));
      if (pos_ > s_.size()) pos_ = s_.size();
    }
    return std::string(s_.substr(start, pos_ - start));
  }

  // \ifx: the two tokens after it compared as written; when they differ the
  // text up to the \else (or the \fi) is passed over. A taken branch ends
  // at its \else, which passes over the rest up to the \fi.
  void Conditional() {
    SkipBlanks();
    const std::string a = ReadToken();
    SkipBlanks();
    const std::string b = ReadToken();
    // Equal tokens need no work: reading goes on with the first branch, whose \else calls SkipToFi
    // and whose \fi does nothing. Only the spelling counts, as no macro is expanded for the
    // comparison.
    if (a != b) SkipToFi(true);
  }

  // Passes over the text of a conditional up to its \fi, nested
  // conditionals included; with `at_else`, up to an \else of its own.
  void SkipToFi(bool at_else) {
    int depth = 0;
    while (!AtEnd()) {
      if (s_[pos_] != '\\') {
        ++pos_;
        continue;
      }
      ++pos_;
      const std::string name = ReadName();
      // A name that starts with "if" opens a nested conditional, whose \else and \fi must not end
      // this one. \iff starts the same way but is an arrow.
      if (name.compare(0, 2, "if") == 0 && name != "iff") {
        ++depth;
      } else if (name == "fi") {
        // The count is tested before it is lowered: a \fi met at depth 0 is the one looked for,
        // any other closes a nested conditional.
        if (depth-- == 0) return;
      } else if (name == "else" && depth == 0 && at_else) {
        return;
      }
    }
  }

  Node ParseFenced() {
    Node fenced;
    fenced.kind = NodeKind::kFenced;
    fenced.text = ReadDelimiter();
    ++fences_;
    for (;;) {
      // One child for each part: \left( a \middle| b \right) gives two, a and b, and the bar goes
      // into text3.
      fenced.kids.push_back(ParseRow());
      Stop stop = PeekStop();
      if (stop == Stop::kMiddle) {
        ++pos_;
        ReadName();
        std::string middle = ReadDelimiter();
        // The node has one place for a middle sign, so the first that is not empty stands between
        // all the parts.
        if (fenced.text3.empty()) fenced.text3 = middle;
        continue;
      }
      if (stop == Stop::kRight) {
        ++pos_;
        ReadName();
        fenced.text2 = ReadDelimiter();
      } else {
        Warn("\\left without \\right in a formula");
      }
      break;
    }
    --fences_;
    return fenced;
  }

  // Column alignments of an array's column specification.
  static std::string Alignments(const std::string& spec) {
    std::string columns;
    int depth = 0;
    for (size_t i = 0; i < spec.size(); ++i) {
      char c = spec[i];
      if (c == '{') ++depth;
      if (c == '}') --depth;
      // What stands in braces names no column, so a width or a piece of fixed text adds none:
      // l|p{3cm}r gives llr, the p column counting as left-aligned.
      if (depth > 0) continue;
      if (c == 'l' || c == 'c' || c == 'r') columns += c;
      if (c == 'p' || c == 'm' || c == 'b') columns += 'l';
    }
    return columns;
  }

  static bool IsAlignDisplay(const std::string& name) {
    return name == "align" || name == "align*" || name == "flalign" || name == "flalign*" ||
           name == "alignat" || name == "alignat*";
  }

  // array.text ends up with the column alignments, or stays empty for a plain matrix. The
  // variables open and close hold the brackets around the array, and one may be set without the
  // other: cases has only the left brace, rcases only the right.
  Node ParseEnvironment(const std::string& name) {
    Node array;
    array.kind = NodeKind::kArray;
    std::string open, close;
    if (name == "array" || name == "subarray") {
      // The optional position, [t] or [b], comes before the columns and is read only to get past
      // it.
      ReadBracketText();
      array.text = Alignments(ReadGroupText());
    } else if (name == "pmatrix" || name == "pmatrix*") {
      open = "(", close = ")";
    } else if (name == "bmatrix" || name == "bmatrix*") {
      open = "[", close = "]";
    } else if (name == "Bmatrix") {
      open = "{", close = "}";
    } else if (name == "vmatrix") {
      open = "|", close = "|";
    } else if (name == "Vmatrix") {
      open = Utf8(0x2016), close = Utf8(0x2016);
    } else if (name == "cases" || name == "dcases") {
      open = "{";
      array.flags |= kCases;
      array.text = "ll";
    } else if (name == "rcases" || name == "drcases") {
      close = "}";
      array.flags |= kCases;
      array.text = "ll";
    } else if (name == "aligned" || name == "alignedat" || name == "split" ||
               IsAlignDisplay(name)) {
      // a display nested in another is drawn as its inner form
      if (name == "alignedat" || name.compare(0, 7, "alignat") == 0) ReadGroupText();
      // Columns in pairs, right-aligned then left-aligned, so that the two sides of a relation
      // meet at it. LinearText compares with this exact string, and with the "c" below, to join
      // cells without commas; a change has to be made in both places.
      array.text = "rlrlrlrl";
    } else if (name == "gathered" || name == "gather" || name == "gather*" ||
               name == "multline" || name == "multline*") {
      array.text = "c";
    } else if (name != "matrix" && name != "smallmatrix" && name != "matrix*") {
      // An unknown environment is still read, as a matrix without brackets, so its cells are not
      // lost.
      Warn("unknown environment " + name + " in a formula");
    }
    ++envs_;
    ++cells_;
    Node line = Row();
    for (;;) {
      line.kids.push_back(ParseRow());
      Stop stop = PeekStop();
      if (stop == Stop::kAmp) {
        ++pos_;
        continue;
      }
      // Anything but a line break ends the environment: its \end, but also the end of the text or
      // a } or \right that an outer construct waits for.
      bool last = stop != Stop::kNewline;
      bool empty_line = line.kids.size() == 1 && line.kids[0].Empty();
      if (!(last && empty_line && !array.kids.empty())) array.kids.push_back(std::move(line));
      line = Row();
      if (!last) {
        SkipTerminator();
        SkipOptionalBracket();
        continue;
      }
      if (stop == Stop::kEndEnv) {
        ++pos_;
        ReadName();
        std::string ended = ReadGroupText();
        // A wrong name is only reported. The \end closes the innermost environment whatever it
        // says.
        if (ended != name) Warn("\\begin{" + name + "} ended by \\end{" + ended + "}");
      } else {
        Warn("\\begin{" + name + "} without \\end in a formula");
      }
      break;
    }
    --cells_;
    --envs_;
    if (open.empty() && close.empty()) return array;
    Node fenced;
    fenced.kind = NodeKind::kFenced;
    fenced.text = open;
    fenced.text2 = close;
    fenced.kids.push_back(Row({std::move(array)}));
    return fenced;
  }

  Node Styled(Alphabet alphabet, const char* command) {
    Alphabet saved = alphabet_;
    alphabet_ = alphabet;
    // The alphabet is set before the argument is read because a letter takes the one in force at
    // the moment it is parsed; changing it afterwards would have no effect on the nodes.
    Node arg = ReadArgument(command);
    alphabet_ = saved;
    return Unwrap(std::move(arg));
  }

  // Text inside a formula: words, with formulas of their own in "$".
  void ParseTextInto(const std::string& text, std::vector<Node>& items) {
    std::string run;
    // Words gather in run and become one node when a formula or the end of the text comes; an
    // empty run makes no node.
    auto flush = [&]() {
      if (!run.empty()) items.push_back(Leaf(NodeKind::kText, run));
      run.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c == '$') {
        // A $ without a partner takes the rest of the text as a formula. Afterwards i stands on
        // the closing $, which the loop's own step passes over.
        size_t end = text.find('$', i + 1);
        if (end == std::string::npos) end = text.size();
        flush();
        Node inner = ParseText(std::string_view(text).substr(i + 1, end - i - 1));
        for (Node& n : inner.kids) items.push_back(std::move(n));
        i = end;
      } else if (c == '~') {
        run += Utf8(0xA0);
      } else if (c == '{' || c == '}') {
      } else if (c == '\n') {
        run += ' ';
      } else if (c == '\\' && i + 1 < text.size()) {
        size_t start = ++i;
        if (IsLetter(text[i])) {
          while (i < text.size() && IsLetter(text[i])) ++i;
        } else {
          ++i;
        }
        std::string name = text.substr(start, i - start);
        // i stands one past the name here; the step back makes up for the loop's own ++i, which
        // would otherwise swallow the next character.
        --i;
        if (name.size() == 1 && !IsLetter(name[0])) {
          // A backslash with a blank or a comma gives a plain blank. Other commands of one sign
          // give that sign, so \% prints %.
          run += name == " " || name == "," ? std::string(" ") : name;
        } else if (const Symbol* sym = FindSymbol(name); sym && sym->code) {
          run += Utf8(sym->code);
        } else if (FindConstruct(name).construct == Construct::kText) {
          // the argument's braces are dropped as the loop goes on
        } else {
          // Any other command leaves its bare name among the words, with no warning.
          run += name;
        }
      } else {
        run += c;
      }
    }
    flush();
  }

  void Expand(const Macro& macro) {
    std::vector<std::string> args;
    int first = 0;
    // A macro with an optional first argument takes it as #1, so its braced arguments start at #2.
    if (macro.first_default) {
      std::optional<std::string> given = ReadBracketText();
      args.push_back(given ? *given : *macro.first_default);
      first = 1;
    }
    for (int i = first; i < macro.params; ++i) args.push_back(ReadGroupText());
    std::string text;
    bool after_argument = false;
    for (size_t i = 0; i < macro.body.size(); ++i) {
      char c = macro.body[i];
      if (c == '#' && i + 1 < macro.body.size() && IsDigit(macro.body[i + 1])) {
        // #1 is args[0]. For #0 the difference is negative and becomes a huge index, so it adds
        // nothing, just like a number past the last argument.
        size_t n = static_cast<size_t>(macro.body[++i] - '1');
        if (n < args.size()) AppendTokens(text, args[n]);
        after_argument = true;
      } else {
        // With \alpha as the argument and #1x as the body, the x must not turn the name into
        // \alphax. Only the first character after an argument can do that; later ones belong to
        // the body as written and are added directly.
        if (after_argument) AppendTokens(text, std::string_view(&macro.body[i], 1));
        else text += c;
        after_argument = false;
      }
    }
    // the body's last command name stays apart from the letters after it
    if (EndsInCommandName(text) && IsLetter(Peek())) text += ' ';
    // the text takes the command's place in the input, as in TeX: a command
    // that stands for \widetilde takes its argument from what follows
    Splice(text);
  }

  // True when `text` ends in a command name made of letters (\lvert),
  // which a letter after it would lengthen.
  static bool EndsInCommandName(const std::string& text) {
    // i comes to rest at the first of the trailing letters. There must be at least one letter,
    // with a backslash right before it.
    size_t i = text.size();
    while (i > 0 && IsLetter(text[i - 1])) --i;
    if (i == text.size() || i == 0 || text[i - 1] != '\\') return false;
    // a line break before a letter is no command name
    size_t slashes = 0;
    while (i > slashes && text[i - 1 - slashes] == '\\') ++slashes;
    // Backslashes pair up from the left as line breaks. So \\x, with two, is a break and a letter,
    // while \\\x, with three, is a break and the command \x.
    return slashes % 2 == 1;
  }

  // Appends `piece` to the text of an expansion; TeX reads the two as
  // separate tokens, so a command name is not run into the letters after it.
  static void AppendTokens(std::string& text, std::string_view piece) {
    // One blank is enough to end the name, and the reader skips it like any other blank in a
    // formula.
    if (!piece.empty() && IsLetter(piece[0]) && EndsInCommandName(text)) text += ' ';
    text += piece;
  }

  // Puts `text` in front of what is still to be read.
  void Splice(const std::string& text) {
    // The unread rest is copied out before buffer_ changes, because s_ may be a view of buffer_
    // itself.
    std::string spliced = text + std::string(s_.substr(pos_));
    buffer_.swap(spliced);
    // Set at once: the old view may point into the text that was swapped out, which is freed when
    // this call returns.
    s_ = buffer_;
    pos_ = 0;
  }

  // One item (without its scripts) appended to `items`; commands that only
  // change settings append nothing.
  void ParseAtom(std::vector<Node>& items) {
    // A digit run, a group or a command counts as one item here. Terminators are the caller's
    // business: rows and arguments ask PeekStop before they come here.
    SkipBlanks();
    if (AtEnd()) return;
    char c = s_[pos_];
    if (c == '{') {
      ++pos_;
      ++braces_;
      Node group = ParseRow();
      --braces_;
      if (Peek() == '}')
        ++pos_;
      else
        Warn("unbalanced { in a formula");
      // An empty group still appends an item, an empty row, which gives the script in {}^2 its
      // base.
      items.push_back(Unwrap(std::move(group)));
      return;
    }
    if (c == '\\') {
      ++pos_;
      // ReadName returns a copy, so the name stays valid when the command splices new text into
      // the input.
      ParseCommand(ReadName(), items);
      return;
    }
    ++pos_;
    if (IsLetter(c)) {
      Node n = Leaf(NodeKind::kIdent, std::string(1, c));
      n.alphabet = alphabet_;
      items.push_back(std::move(n));
      return;
    }
    if (IsDigit(c)) {
      // A dot belongs to the number only when a digit follows: 3.14 is one number, while in "3."
      // the dot becomes a sign of its own.
      std::string number(1, c);
      while (IsDigit(Peek()) || (Peek() == '.' && IsDigit(Peek(1)))) number += s_[pos_++];
      Node n = Leaf(NodeKind::kNumber, number);
      n.alphabet = alphabet_;
      items.push_back(std::move(n));
      return;
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
      size_t n = Utf8Length(static_cast<unsigned char>(c));
      size_t start = pos_ - 1;
      // A sequence cut short by the end of the text is limited to what is there. The character
      // counts as a letter but does not take the current alphabet.
      pos_ = start + n > s_.size() ? s_.size() : start + n;
      items.push_back(Leaf(NodeKind::kIdent, std::string(s_.substr(start, pos_ - start))));
      return;
    }
    switch (c) {
      case '+': items.push_back(OperatorNode("+", OpClass::kBinary)); return;
      // The hyphen and the star typed in a formula become the minus sign and the asterisk
      // operator.
      case '-': items.push_back(OperatorNode(Utf8(0x2212), OpClass::kBinary)); return;
      case '*': items.push_back(OperatorNode(Utf8(0x2217), OpClass::kBinary)); return;
      case '=':
      case '<':
      case '>':
      // A typed colon is a relation, while \colon is punctuation by its row in kSymbols.
      case ':': items.push_back(OperatorNode(std::string(1, c), OpClass::kRelation)); return;
      case ',':
      case ';': items.push_back(OperatorNode(std::string(1, c), OpClass::kPunct)); return;
      case '(':
      case '[': items.push_back(OperatorNode(std::string(1, c), OpClass::kOpen)); return;
      case ')':
      case ']': items.push_back(OperatorNode(std::string(1, c), OpClass::kClose)); return;
      case '~': items.push_back(Leaf(NodeKind::kSpace, Utf8(0xA0))); return;
      case '^':
      case '_':
        // a script with nothing before it
        --pos_;
        // The sign was put back because AttachScripts reads it itself. With no item before it,
        // that method supplies an empty base.
        AttachScripts(items);
        return;
      case '#': items.push_back(OperatorNode(Utf8(0xFF03), OpClass::kOrdinary)); return;
      case '"': items.push_back(OperatorNode(Utf8(0x201D), OpClass::kOrdinary)); return;
      default: items.push_back(OperatorNode(std::string(1, c), OpClass::kOrdinary)); return;
    }
  }

  void ParseCommand(const std::string& name, std::vector<Node>& items) {
    // compared as a view, a literal's length is known: most tests end there
    const std::string_view word = name;
    if (name.empty()) return;
    // Built-in names are tried before the caller's macros, so a macro with the name of a construct
    // or a symbol is never asked for.
    const ConstructName& construct = FindConstruct(word);
    switch (construct.construct) {
      case Construct::kNone: break;
      case Construct::kText: ParseTextInto(ReadGroupText(), items); return;
      case Construct::kAlphabet:
        // data() serves as a C string because the names in the table are literals. ReadArgument
        // uses it only in its warnings.
        items.push_back(Styled(construct.alphabet, construct.name.data()));
        return;
      case Construct::kAlphabetSwitch: alphabet_ = construct.alphabet; return;
      case Construct::kIgnored: return;
      case Construct::kFrac: {
        Node frac;
        frac.kind = NodeKind::kFraction;
        frac.kids.reserve(2);
        // Two separate statements, the numerator first: both calls read on from the same position,
        // so their order decides which argument is which.
        frac.kids.push_back(ReadArgument(name.c_str()));
        frac.kids.push_back(ReadArgument(name.c_str()));
        // \binom, \dbinom and \tbinom differ from the plain fractions in having no bar and round
        // brackets around them.
        if (name.find("binom") == std::string::npos) {
          items.push_back(std::move(frac));
          return;
        }
        frac.flags |= kNoBar;
        Node fenced;
        fenced.kind = NodeKind::kFenced;
        fenced.text = "(";
        fenced.text2 = ")";
        fenced.kids.push_back(Row({std::move(frac)}));
        items.push_back(std::move(fenced));
        return;
      }
      case Construct::kSqrt: {
        Node root;
        root.kind = NodeKind::kRoot;
        root.kids.reserve(2);
        // Taken out as text and parsed later, because ] is no terminator and a row would read on
        // past it.
        std::optional<std::string> degree = ReadBracketText();
        root.kids.push_back(ReadArgument("sqrt"));
        if (degree && !degree->empty()) {
          root.flags |= kHasDegree;
          root.kids.push_back(ParseText(*degree));
        } else {
          // Without a degree, or with an empty one, its place is filled by an empty row, so both
          // children exist whatever the flags say.
          root.kids.push_back(Row());
        }
        items.push_back(std::move(root));
        return;
      }
      case Construct::kLeft: {
        items.push_back(ParseFenced());
        return;
      }
      case Construct::kBegin: {
        items.push_back(ParseEnvironment(ReadGroupText()));
        return;
      }
      case Construct::kLabel: {
        std::string label = ReadGroupText();
        // The first label stays and later ones are dropped, while for \tag the last one counts.
        if (label_->empty()) *label_ = label;
        return;
      }
      case Construct::kNoNumber: {
        *no_number_ = true;
        return;
      }
      case Construct::kTag: {
        std::string tag = ReadGroupText();
        if (*tag_) Warn("\\tag twice in a formula");
        *tag_ = tag;
        *tag_starred_ = word == "tag*";
        return;
      }
      case Construct::kInterText: {
        std::string text = ReadGroupText();
        // Null outside ParseLines and in inner parsers, which do not inherit it. Several texts for
        // the same line are joined in the order they come.
        if (text_before_)
          *text_before_ += text;
        else
          Warn("\\" + name + " outside an alignment");
        return;
      }
      case Construct::kExtensibleArrow: {
        // Comes first in the source although it is drawn below the arrow, so it is kept until the
        // upper text has been read.
        std::optional<std::string> below = ReadBracketText();
        Node stack;
        stack.kind = NodeKind::kStack;
        stack.flags |= kTop;
        stack.kids.push_back(
            OperatorNode(Utf8(word == "xrightarrow" ? 0x2192 : 0x2190), OpClass::kRelation));
        stack.kids.push_back(ReadArgument(name.c_str()));
        // Two stacks are nested: the arrow with its upper text is the base of an outer stack that
        // holds the lower text.
        if (below && !below->empty()) {
          Node under;
          under.kind = NodeKind::kStack;
          under.kids.push_back(std::move(stack));
          under.kids.push_back(ParseText(*below));
          items.push_back(std::move(under));
        } else {
          items.push_back(std::move(stack));
        }
        return;
      }
      case Construct::kXyMatrix: {
        // the spacing options before the body (@R=1em, @!) draw nothing here
        SkipBlanks();
        if (Peek() == '@')
          while (!AtEnd() && s_[pos_] != '{') ++pos_;
        Node row = ParseText(XyMatrixLatex(ReadGroupText()));
        items.push_back(Unwrap(std::move(row)));
        return;
      }
      case Construct::kSubstack: {
        std::string lines = ReadGroupText();
        Node row = ParseText("\\begin{gathered}" + lines + "\\end{gathered}");
        items.push_back(Unwrap(std::move(row)));
        return;
      }
      case Construct::kSideset: {
        // the left scripts before the operator, the right ones after it
        const std::string left = ReadGroupText();
        const std::string right = ReadGroupText();
        const std::string op = ReadGroupText();
        // \sideset{_a}{^b}\sum becomes {}_a\sum^b in the input. The empty group carries the left
        // scripts, which would otherwise go to the item before the command.
        Splice("{}" + left + op + right);
        return;
      }
      case Construct::kHdotsfor: {
        ReadBracketText();
        ReadGroupText();
        // One ellipsis stands for the whole span, however many columns the argument asks for.
        items.push_back(OperatorNode(Utf8(0x22EF), OpClass::kOrdinary));
        return;
      }
      case Construct::kMathClass: {
        // The class the command asks for is not recorded; the argument keeps the one it has by
        // itself.
        items.push_back(Unwrap(ReadArgument(name.c_str())));
        return;
      }
      case Construct::kLimits: {
        // Only a large operator that is the last item is changed. After anything else the command
        // has no effect.
        if (!items.empty() && items.back().kind == NodeKind::kLargeOp) {
          if (word == "limits")
            items.back().flags |= kLimits;
          else
            items.back().flags &= ~kLimits;
        }
        return;
      }
      case Construct::kBigDelimiter: {
        std::string d = ReadDelimiter();
        // \bigl and \bigr end in the letter of their side. For \big, \Bigg or \bigm the sign
        // itself decides: \big( opens, \big| is ordinary. The class matters later, as
        // GroupBracketed and FoldFunctions find bracket pairs by it.
        OpClass op = name.back() == 'l'   ? OpClass::kOpen
                     : name.back() == 'r' ? OpClass::kClose
                                          : OpClass::kOrdinary;
        if (op == OpClass::kOrdinary && (d == "(" || d == "[" || d == "{")) op = OpClass::kOpen;
        if (op == OpClass::kOrdinary && (d == ")" || d == "]" || d == "}")) op = OpClass::kClose;
        if (!d.empty()) items.push_back(OperatorNode(d, op));
        return;
      }
      case Construct::kBrace: {
        items.push_back(OperatorNode(name, word == "{" ? OpClass::kOpen : OpClass::kClose));
        return;
      }
      case Construct::kDoubleBar: {
        items.push_back(OperatorNode(Utf8(0x2016), OpClass::kOrdinary));
        return;
      }
      case Construct::kEscaped: {
        items.push_back(OperatorNode(word == "#" ? Utf8(0xFF03) : name, OpClass::kOrdinary));
        return;
      }
      case Construct::kQquad: {
        items.push_back(Leaf(NodeKind::kSpace, Utf8(0x2003) + Utf8(0x2003)));
        return;
      }
      case Construct::kHspace: {
        ReadGroupText();
        items.push_back(Leaf(NodeKind::kSpace, Utf8(0x2003)));
        return;
      }
      case Construct::kPhantom: {
        ReadGroupText();
        items.push_back(Leaf(NodeKind::kSpace, Utf8(0x2002)));
        return;
      }
      case Construct::kColor: {
        // Only the name of the colour is dropped; what follows it is read as usual.
        ReadGroupText();
        return;
      }
      case Construct::kNot: {
        // the next relation crossed out
        size_t before = items.size();
        ParseAtom(items);
        // U+0338 is a combining stroke over the character before it, so \not= holds = and the
        // stroke in one node. The count guards against a command that appended nothing, whose
        // stroke would hit an older item.
        if (items.size() > before) items.back().text += Utf8(0x338);
        return;
      }
      case Construct::kOperatorName: {
        std::string text = ReadGroupText();
        // Has the same shape as the functions SymbolNode makes, so that scripts and Fold treat
        // both alike: child 0 is the upright name, child 1 the argument still to come.
        Node f;
        f.kind = NodeKind::kFunction;
        f.text = text;
        if (name.back() == '*' || word == "mathop") f.flags |= kLimits;
        Node label = Leaf(NodeKind::kIdent, text);
        label.alphabet = Alphabet::kRoman;
        f.kids.push_back(std::move(label));
        f.kids.push_back(Row());
        // Outside displays the limits stand at the side, whatever the name asks for.
        if (!display_) f.flags &= ~kLimits;
        items.push_back(std::move(f));
        return;
      }
      case Construct::kBar: {
        Node bar;
        bar.kind = NodeKind::kBar;
        if (word == "overline") bar.flags |= kTop;
        bar.kids.push_back(ReadArgument(name.c_str()));
        items.push_back(std::move(bar));
        return;
      }
      case Construct::kOverBrace: {
        Node brace;
        brace.kind = NodeKind::kGroupChr;
        bool over = name.compare(0, 4, "over") == 0;
        // The rest of the name picks the sign: overbrace leaves brace, underrightarrow leaves
        // rightarrow. What is neither the brace nor one of the two single arrows gets the double
        // arrow.
        const std::string mark = name.substr(over ? 4 : 5);
        brace.text = Utf8(mark == "brace"        ? (over ? 0x23DE : 0x23DF)
                          : mark == "rightarrow" ? 0x2192
                          : mark == "leftarrow"  ? 0x2190
                                                 : 0x2194);
        if (over) brace.flags |= kTop;
        brace.kids.push_back(ReadArgument(name.c_str()));
        items.push_back(std::move(brace));
        // a label given as a script is set over or under the brace
        SkipBlanks();
        const char script = over ? '^' : '_';
        // Taken here before AttachScripts sees it, which would make it an ordinary exponent or
        // index of the brace. A script on the other side is left to that method.
        if ((word == "overbrace" || word == "underbrace") && Peek() == script) {
          ++pos_;
          Node stack;
          stack.kind = NodeKind::kStack;
          if (over) stack.flags |= kTop;
          stack.kids.push_back(std::move(items.back()));
          stack.kids.push_back(ReadArgument(name.c_str()));
          items.back() = std::move(stack);
        }
        return;
      }
      case Construct::kStack: {
        Node stack;
        stack.kind = NodeKind::kStack;
        if (word != "underset") stack.flags |= kTop;
        // \overset{a}{b} names the small part first, but a stack keeps its base as child 0, so the
        // first argument waits in a variable until the second is read.
        Node part = ReadArgument(name.c_str());
        stack.kids.push_back(ReadArgument(name.c_str()));
        stack.kids.push_back(std::move(part));
        items.push_back(std::move(stack));
        return;
      }
      case Construct::kBoxed: {
        Node box;
        box.kind = NodeKind::kBox;
        // \boxed holds a formula; \fbox and \framebox hold words, with formulas only between $
        // signs.
        box.kids.push_back(word == "boxed" ? ReadArgument(name.c_str())
                                           : ParseTextRow(ReadGroupText()));
        items.push_back(std::move(box));
        return;
      }
      case Construct::kGenfrac: {
        // \genfrac{left}{right}{rule thickness}{style}{numerator}{denominator}
        const std::string open = ReadGroupText();
        const std::string close = ReadGroupText();
        const std::string thickness = ReadGroupText();
        ReadGroupText();
        Node frac;
        frac.kind = NodeKind::kFraction;
        frac.kids.push_back(ReadArgument(name.c_str()));
        frac.kids.push_back(ReadArgument(name.c_str()));
        // The bar goes when the thickness is made only of characters that can spell a zero length:
        // 0pt has no bar, 0.4pt keeps it because of the 4. An empty thickness means the usual bar.
        if (!thickness.empty() && thickness.find_first_not_of("0.ptemx ") == std::string::npos)
          frac.flags |= kNoBar;
        if (open.empty() && close.empty()) {
          items.push_back(std::move(frac));
          return;
        }
        Node fenced;
        fenced.kind = NodeKind::kFenced;
        fenced.text = DelimiterText(open);
        fenced.text2 = DelimiterText(close);
        fenced.kids.push_back(Row({std::move(frac)}));
        items.push_back(std::move(fenced));
        return;
      }
      case Construct::kSmash: {
        ReadBracketText();
        items.push_back(Unwrap(ReadArgument(name.c_str())));
        return;
      }
      case Construct::kPmb: {
        items.push_back(Styled(Alphabet::kBold, "pmb"));
        return;
      }
      case Construct::kUproot: {
        ReadGroupText();
        return;
      }
      case Construct::kIfx: {
        Conditional();
        return;
      }
      case Construct::kElse: {
        // the end of a branch taken: the other is passed over
        SkipToFi(false);
        return;
      }
      case Construct::kFi: {
        return;
      }
      case Construct::kPod: {
        Node fenced;
        fenced.kind = NodeKind::kFenced;
        fenced.text = "(";
        fenced.text2 = ")";
        fenced.kids.push_back(ReadArgument("pod"));
        items.push_back(std::move(fenced));
        return;
      }
      case Construct::kMod: {
        if (word == "bmod") {
          items.push_back(Leaf(NodeKind::kText, " mod "));
          return;
        }
        Node arg = ReadArgument(name.c_str());
        Node fenced;
        fenced.kind = NodeKind::kFenced;
        // \pmod{n} gives (mod n); \mod{n} uses the same node with both delimiters empty.
        fenced.text = word == "pmod" ? "(" : "";
        fenced.text2 = word == "pmod" ? ")" : "";
        Node inner = Row({Leaf(NodeKind::kText, "mod ")});
        for (Node& n : arg.kids) inner.kids.push_back(std::move(n));
        if (arg.kind != NodeKind::kRow) inner.kids.push_back(std::move(arg));
        fenced.kids.push_back(std::move(inner));
        items.push_back(std::move(fenced));
        return;
      }
    }
    if (const Symbol* sym = FindSymbol(name)) {
      items.push_back(SymbolNode(*sym, name));
      return;
    }
    if (word == "idotsint") {
      // an operator sign is one character: two integrals with dots between
      Splice("\\int\\cdots\\int");
      return;
    }
    if (word == "varlimsup" || word == "varliminf" || word == "varinjlim" ||
        word == "varprojlim") {
      // lim with its bar or arrow, which the name alone stands for
      items.push_back(SymbolNode(*FindSymbol("lim"), "lim"));
      return;
    }
    // macros_ may be empty when the caller has no commands to offer. Expand puts the text into the
    // input and appends no item, so the caller's loop reads the expansion in its next round.
    if (macros_ && expansions_ < kMaxExpansions) {
      if (std::optional<Macro> macro = macros_(name)) {
        ++expansions_;
        Expand(*macro);
        return;
      }
    }
    // Past the limit the macros are no longer asked, so a user command cannot be told from an
    // unknown one; it is dropped without a warning.
    if (expansions_ >= kMaxExpansions) return;
    Warn("unknown command \\" + name + " in a formula");
    Node n = Leaf(NodeKind::kIdent, name);
    // The bare name stands in upright letters where the command was, so that the reader of the
    // result sees what is missing.
    n.alphabet = Alphabet::kRoman;
    items.push_back(std::move(n));
  }

  Node SymbolNode(const Symbol& sym, const std::string& name) {
    switch (sym.kind) {
      case Sym::kIdent: {
        Node n = Leaf(NodeKind::kIdent, Utf8(sym.code));
        // Only bold passes on to the letters made by commands. In another alphabet, as in
        // \mathsf{\alpha}, they stay as they are.
        n.alphabet = alphabet_ == Alphabet::kBold ? Alphabet::kBold : Alphabet::kDefault;
        return n;
      }
      case Sym::kOrd: return OperatorNode(Utf8(sym.code), OpClass::kOrdinary);
      case Sym::kBin: return OperatorNode(Utf8(sym.code), OpClass::kBinary);
      case Sym::kRel: return OperatorNode(Utf8(sym.code), OpClass::kRelation);
      case Sym::kOpen: return OperatorNode(Utf8(sym.code), OpClass::kOpen);
      case Sym::kClose: return OperatorNode(Utf8(sym.code), OpClass::kClose);
      case Sym::kPunct: return OperatorNode(Utf8(sym.code), OpClass::kPunct);
      case Sym::kSpace: return Leaf(NodeKind::kSpace, Utf8(sym.code));
      case Sym::kLarge:
      case Sym::kLargeLim: {
        Node op = Leaf(NodeKind::kLargeOp, Utf8(sym.code));
        // Sums and their like take limits above and below in displays by themselves; an integral
        // gets the flag only from a \limits after it.
        if (sym.kind == Sym::kLargeLim && display_) op.flags |= kLimits;
        // Lower limit, upper limit and body, all empty. AttachScripts and FoldLargeOperators
        // assign to them by index, so the three must exist from the start.
        op.kids.resize(3);
        return op;
      }
      case Sym::kFunc:
      case Sym::kFuncLim: {
        Node f = Leaf(NodeKind::kFunction, name);
        if (sym.kind == Sym::kFuncLim && display_) f.flags |= kLimits;
        Node label = Leaf(NodeKind::kIdent, name);
        label.alphabet = Alphabet::kRoman;
        f.kids.push_back(std::move(label));
        f.kids.push_back(Row());
        return f;
      }
      case Sym::kAccent: {
        Node acc = Leaf(NodeKind::kAccent, Utf8(sym.code));
        // An accent takes one argument, so \hat xy marks only the x. A group of one item is
        // opened, and the mark then stands directly over it.
        acc.kids.push_back(Unwrap(ReadArgument(sym.name.data())));
        return acc;
      }
    }
    return Row();
  }
};

bool IsOperator(const Node& n, OpClass op) { return n.kind == NodeKind::kOperator && n.op == op; }

// Gives each function the item after it as its argument (a bracketed run
// entirely), and each large operator the items up to the next relation as
// its body, as a reader groups them.
void Fold(Node& row) {
  // most rows hold neither, and stay as they are
  bool functions = false, large = false;
  for (const Node& n : row.kids) {
    functions = functions || n.kind == NodeKind::kFunction;
    large = large || n.kind == NodeKind::kLargeOp;
  }
  // Functions go first: the body of an operator moves into a new row that is not folded again, so
  // in \sum \sin x the sine must have its x by then.
  if (functions) FoldFunctions(row);
  if (large) FoldLargeOperators(row.kids);
}

void FoldFunctions(Node& row) {
  std::vector<Node> items;
  items.reserve(row.kids.size());
  std::vector<Node>& in = row.kids;
  for (size_t i = 0; i < in.size(); ++i) {
    Node n = std::move(in[i]);
    // A function that already has its argument, or that ends the row, is passed on unchanged.
    if (n.kind == NodeKind::kFunction && n.kids.size() == 2 && n.kids[1].Empty() &&
        i + 1 < in.size()) {
      const Node& next = in[i + 1];
      // In \sin x, \sin(x) and \sin\infty the next item is an operand. In \max + 1 or \log = 2 it
      // is an operator that belongs to neither side alone, and the function stays without an
      // argument.
      bool operand = next.kind != NodeKind::kOperator || IsOperator(next, OpClass::kOpen) ||
                     IsOperator(next, OpClass::kOrdinary);
      if (operand && next.kind != NodeKind::kSpace && next.kind != NodeKind::kText) {
        Node arg = Row();
        size_t j = i + 1;
        if (IsOperator(next, OpClass::kOpen)) {
          int depth = 0;
          // The run is taken with its brackets up to the matching close: \sin(x+1)y takes (x+1)
          // and leaves y. Without a close it reaches the end of the row, and the step back after
          // the loop keeps j on the last item.
          for (; j < in.size(); ++j) {
            if (IsOperator(in[j], OpClass::kOpen)) ++depth;
            if (IsOperator(in[j], OpClass::kClose)) --depth;
            arg.kids.push_back(std::move(in[j]));
            if (depth == 0) break;
          }
          if (j == in.size()) --j;
        } else {
          arg.kids.push_back(std::move(in[j]));
        }
        n.kids[1] = std::move(arg);
        // Passes over the items that were moved into the argument, which would otherwise be
        // appended a second time as empty husks.
        i = j;
      }
    }
    items.push_back(std::move(n));
  }
  row.kids = std::move(items);
}

// Large operators, from the last, so a nested one takes its own body first.
void FoldLargeOperators(std::vector<Node>& items) {
  for (size_t k = items.size(); k-- > 0;) {
    Node& op = items[k];
    if (op.kind != NodeKind::kLargeOp || !op.kids[2].Empty()) continue;
    size_t end = k + 1;
    // In \sum_i \sum_j a = b the second sum takes a, and then the first takes the second with its
    // body; the = ends both. Punctuation ends a body in the same way.
    while (end < items.size() && !IsOperator(items[end], OpClass::kRelation) &&
           !IsOperator(items[end], OpClass::kPunct))
      ++end;
    Node body = Row();
    // The items are moved out first and their emptied places erased afterwards. The erase starts
    // at k + 1, behind the operator, so the reference op stays valid through it.
    for (size_t j = k + 1; j < end; ++j) body.kids.push_back(std::move(items[j]));
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(k + 1),
                items.begin() + static_cast<std::ptrdiff_t>(end));
    op.kids[2] = std::move(body);
  }
}

}  // namespace

// The display flag decides whether sums and names such as \lim take their limits above and below.
Parsed ParseMath(std::string_view latex, bool display, const MacroLookup& macros) {
  Parsed out;
  Parser parser(latex, display, macros, out);
  out.root = parser.ParseAll();
  return out;
}

Parsed ParseDisplay(std::string_view latex, const MacroLookup& macros) {
  Parsed out;
  // Lines of an alignment count as a display. The result is in out.rows, each with its own label
  // and tag; ParseLines does not set out.root.
  Parser parser(latex, true, macros, out);
  parser.ParseLines();
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  // The bits of the code go into groups of 6 from the right, each after the first byte marked with
  // 0x80. U+221A takes the three-byte form: 2, 0x08 and 0x1A give E2 88 9A.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t NextCodepoint(std::string_view text, size_t& i) {
  // i must be below text.size(), as this byte is read without a check.
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  const size_t n = Utf8Length(lead);
  // A stray byte, an ASCII character or a sequence cut off by the end of the text comes back as
  // its own value. i moves by one, so a caller's loop goes on whatever the text holds.
  if (n == 1 || i + n > text.size()) {
    ++i;
    return lead;
  }
  // The mask keeps the bits of the lead byte that belong to the code: 5 of a two-byte form, 4 of
  // three bytes, 3 of four.
  char32_t c = lead & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (size_t k = 1; k < n; ++k) {
    const unsigned char b = static_cast<unsigned char>(text[i + k]);
    // A byte that is no continuation breaks the sequence. Only the lead byte is consumed, so that
    // the byte found here is read afresh as a start of its own.
    if ((b & 0xC0) != 0x80) {
      ++i;
      return lead;
    }
    // For E2 88 9A the value grows from 2 over 0x88 to 0x221A.
    c = (c << 6) | (b & 0x3F);
  }
  i += n;
  return c;
}

char32_t StyledLetter(char32_t c, Alphabet alphabet) {
  const bool upper = c >= 'A' && c <= 'Z';
  const bool lower = c >= 'a' && c <= 'z';
  const bool digit = c >= '0' && c <= '9';
  if (!upper && !lower && !digit) return c;
  // Letters that Unicode had before the mathematical block keep their old places.
  struct Hole {
    Alphabet alphabet;
    char letter;
    char32_t code;
  };
  static constexpr Hole kHoles[] = {
      {Alphabet::kItalic, 'h', 0x210E},       {Alphabet::kScript, 'B', 0x212C},
      {Alphabet::kScript, 'E', 0x2130},       {Alphabet::kScript, 'F', 0x2131},
      {Alphabet::kScript, 'H', 0x210B},       {Alphabet::kScript, 'I', 0x2110},
      {Alphabet::kScript, 'L', 0x2112},       {Alphabet::kScript, 'M', 0x2133},
      {Alphabet::kScript, 'R', 0x211B},       {Alphabet::kScript, 'e', 0x212F},
      {Alphabet::kScript, 'g', 0x210A},       {Alphabet::kScript, 'o', 0x2134},
      {Alphabet::kFraktur, 'C', 0x212D},      {Alphabet::kFraktur, 'H', 0x210C},
      {Alphabet::kFraktur, 'I', 0x2111},      {Alphabet::kFraktur, 'R', 0x211C},
      {Alphabet::kFraktur, 'Z', 0x2128},      {Alphabet::kDoubleStruck, 'C', 0x2102},
      {Alphabet::kDoubleStruck, 'H', 0x210D}, {Alphabet::kDoubleStruck, 'N', 0x2115},
      {Alphabet::kDoubleStruck, 'P', 0x2119}, {Alphabet::kDoubleStruck, 'Q', 0x211A},
      {Alphabet::kDoubleStruck, 'R', 0x211D}, {Alphabet::kDoubleStruck, 'Z', 0x2124},
  };
  // Looked up before the arithmetic below, which would give the wrong place: double-struck R is
  // U+211D and not 0x1D538 + 17.
  for (const Hole& h : kHoles)
    if (h.alphabet == alphabet && static_cast<char32_t>(h.letter) == c) return h.code;
  // 0 means that the alphabet has no digits of its own; italic, script and fraktur leave it so.
  char32_t letters = 0, digits = 0;
  switch (alphabet) {
    case Alphabet::kBold: letters = 0x1D400, digits = 0x1D7CE; break;
    case Alphabet::kItalic: letters = 0x1D434; break;
    case Alphabet::kBoldItalic: letters = 0x1D468, digits = 0x1D7CE; break;
    case Alphabet::kScript: letters = 0x1D49C; break;
    case Alphabet::kFraktur: letters = 0x1D504; break;
    case Alphabet::kDoubleStruck: letters = 0x1D538, digits = 0x1D7D8; break;
    case Alphabet::kSans: letters = 0x1D5A0, digits = 0x1D7E2; break;
    case Alphabet::kMono: letters = 0x1D670, digits = 0x1D7F6; break;
    // The default and roman alphabets change no character.
    default: return c;
  }
  // A bold 3 is 0x1D7CE + 3, or 0x1D7D1; an italic 3 stays the plain digit.
  if (digit) return digits ? digits + (c - '0') : c;
  // An alphabet lists its 26 capitals and then the small letters without a gap: bold A is 0x1D400,
  // bold a is 26 places on at 0x1D41A.
  return letters + (upper ? c - 'A' : 26 + (c - 'a'));
}

}  // namespace math

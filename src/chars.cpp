#include "chars.h"

#include <string>

#include "convert.h"
#include "fieldsep.h"
#include "fonts.h"
#include "parser.h"
#include "unicode.h"
#include "util.h"

namespace {

// One row of the accent table. The character is 16 bits wide, so a row can only hold code points
// up to U+FFFF.
struct AccentedLetter {
  char accent;
  char letter;
  char16_t character;
};

#include "accent_table.inc"

}  // namespace

// A linear scan in which the first row matching both accent and letter wins. Callers test for 0,
// so no row may use it as a character.
char32_t ComposedLetter(char accent, char letter) {
  for (const AccentedLetter& a : kAccentedLetters)
    if (a.accent == accent && a.letter == letter) return a.character;
  return 0;
}

namespace {

// A letter that Unicode has with this accent is written as that character:
// readers show it as one letter, which an overstrike field is not. The
// argument is one ASCII letter, or \i or \j for the dotless letters.
bool WriteComposedLetter(const std::string& arg, char accent) {
  char letter = '\0';
  if (arg.size() == 1)
    letter = arg[0];
  else if (arg == "\\i" || arg == "\\i " || arg == "\\j" || arg == "\\j ")
    letter = arg[1];
  // Longer arguments and other commands end here, and the caller falls back to its overstrike
  // field. For "\i" the letter is the plain i, so \'{\i} looks up the same row as \'{i}.
  if (letter == '\0') return false;
  const char32_t character = ComposedLetter(accent, letter);
  if (character != 0) writeRTF(RtfForCharacter(character));
  return character != 0;
}

// A row of the ANSI tables below. A null escape marks the end, and WriteDirectCode stops on
// nothing else, so a table without that last row would be read past its end.
struct DirectCode {
  char letter;
  const char* escape;
};

// A letter missing from a table is not an error: \"{Y} finds no row here and goes on to
// WriteComposedLetter.
constexpr DirectCode kUmlautCodes[] = {
    {'A', "\\'c4"}, {'E', "\\'cb"}, {'I', "\\'cf"}, {'O', "\\'d6"}, {'U', "\\'dc"}, {'a', "\\'e4"},
    {'e', "\\'eb"}, {'i', "\\'ef"}, {'o', "\\'f6"}, {'u', "\\'fc"}, {'y', "\\'ff"}, {0, nullptr}};

constexpr DirectCode kGraveCodes[] = {
    {'A', "\\'c0"}, {'E', "\\'c8"}, {'I', "\\'cc"}, {'O', "\\'d2"}, {'U', "\\'d9"}, {'a', "\\'e0"},
    {'e', "\\'e8"}, {'i', "\\'ec"}, {'o', "\\'f2"}, {'u', "\\'f9"}, {0, nullptr}};

constexpr DirectCode kAcuteCodes[] = {
    {'A', "\\'c1"}, {'E', "\\'c9"}, {'I', "\\'cd"}, {'O', "\\'d3"}, {'U', "\\'da"},
    {'Y', "\\'dd"}, {'a', "\\'e1"}, {'e', "\\'e9"}, {'i', "\\'ed"}, {'o', "\\'f3"},
    {'u', "\\'fa"}, {'y', "\\'fd"}, {0, nullptr}};

constexpr DirectCode kHatCodes[] = {{'A', "\\'c2"}, {'E', "\\'ca"}, {'I', "\\'ce"}, {'O', "\\'d4"},
                                    {'U', "\\'db"}, {'a', "\\'e2"}, {'e', "\\'ea"}, {'i', "\\'ee"},
                                    {'o', "\\'f4"}, {'u', "\\'fb"}, {0, nullptr}};

constexpr DirectCode kRingCodes[] = {{'A', "\\'c5"}, {'a', "\\'e5"}, {0, nullptr}};

constexpr DirectCode kTildeCodes[] = {{'A', "\\'c3"}, {'N', "\\'d1"}, {'O', "\\'d5"},
                                      {'a', "\\'e3"}, {'n', "\\'f1"}, {'o', "\\'f5"},
                                      {0, nullptr}};

constexpr DirectCode kCedillaCodes[] = {{'C', "\\'c7"}, {'c', "\\'e7"}, {0, nullptr}};

// Only the first character counts: \'{ex} is é and the x is lost.
bool WriteDirectCode(const std::string& arg, const DirectCode* codes) {
  // An empty argument matches nothing, so the accent is later drawn over an empty base. An
  // argument such as "\i" begins with a backslash, which no table lists, and is therefore left to
  // WriteComposedLetter.
  if (arg.empty()) return false;
  for (const DirectCode* d = codes; d->escape; ++d) {
    if (d->letter == arg[0]) {
      fprintRTF("%s", d->escape);
      return true;
    }
  }
  return false;
}

// Leaves open the field group, the \fldinst group and the parenthesis of \O. The caller must write
// the separator, the accent and then ")}" to end \O and the instruction, with one more ")" if it
// opened \S, before it calls CloseOverstrike.
void OpenOverstrike(const std::string& arg) {
  fprintRTF("{\\field{\\*\\fldinst  EQ \\\\O(");
  ConvertString(arg);
}

// The first brace pair is an empty result, so what shows comes from evaluating the instruction;
// the last brace closes the field group opened by OpenOverstrike.
void CloseOverstrike() { fprintRTF("{\\fldrslt }}"); }

// Escapes written after \f with this number select glyphs of MT Extra, not ANSI characters: \'26
// is the dot of CmdDotChar, and CmdUmlauteChar writes it twice.
int MtExtra() { return RtfFontNumber("MT Extra"); }

// trunc(factor * size + 0.45): the rounding of the logo and accent offsets.
int Scaled(double factor, double size) { return static_cast<int>(factor * size + 0.45); }

// Lower-case letters with a tall stem. The letters i and j are not among them, so CmdVecChar
// treats these as short.
bool IsTallLowercase(char c) {
  switch (c) {
    case 'b':
    case 'd':
    case 'f':
    case 'h':
    case 'k':
    case 'l':
    case 't': return true;
    default: return false;
  }
}

// Changes vertical mode only; in math or another mode the text joins what is already there.
void ToHorizontal() {
  if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
}

}  // namespace

void CmdUmlauteChar(int) {
  std::string arg = getBraceParam();
  if (WriteDirectCode(arg, kUmlautCodes)) return;
  if (WriteComposedLetter(arg, '"')) return;
  OpenOverstrike(arg);
  fprintRTF("%c\\\\S(\\f%d\\'26\\'26))}", kFieldSeparator, MtExtra());
  CloseOverstrike();
}

void CmdLApostrophChar(int) {
  std::string arg = getBraceParam();
  if (WriteDirectCode(arg, kGraveCodes)) return;
  if (WriteComposedLetter(arg, '`')) return;
  OpenOverstrike(arg);
  fprintRTF("%c\\\\S(\\f%d\\'23))}", kFieldSeparator, MtExtra());
  CloseOverstrike();
}

void CmdRApostrophChar(int) {
  std::string arg = getBraceParam();
  if (WriteDirectCode(arg, kAcuteCodes)) return;
  if (WriteComposedLetter(arg, '\'')) return;
  OpenOverstrike(arg);
  fprintRTF("%c\\\\S(\\'b4))}", kFieldSeparator);
  CloseOverstrike();
}

void CmdMacronChar(int) {
  std::string arg = getBraceParam();
  if (WriteComposedLetter(arg, '=')) return;
  OpenOverstrike(arg);
  fprintRTF("%c\\\\S(\\'af))}", kFieldSeparator);
  CloseOverstrike();
}

void CmdHatChar(int) {
  std::string arg = getBraceParam();
  // Tested before the table, where the leading backslash would find no row. The escape is the one
  // kHatCodes gives for a plain i.
  if (arg == "\\i") {
    fprintRTF("\\'ee");
    return;
  }
  if (WriteDirectCode(arg, kHatCodes)) return;
  if (WriteComposedLetter(arg, '^')) return;
  OpenOverstrike(arg);
  fprintRTF("%c\\\\S(\\f%d\\'24))}", kFieldSeparator, MtExtra());
  CloseOverstrike();
}

void CmdOaccentChar(int) {
  std::string arg = getBraceParam();
  if (arg == "\\i") {
    fprintRTF("\\'ee");
    return;
  }
  if (WriteDirectCode(arg, kRingCodes)) return;
  // Any other command as the argument is dropped with a message, before a field is opened. This
  // also keeps \j from reaching WriteComposedLetter.
  if (!arg.empty() && arg[0] == '\\') {
    diagnostics(1, "Cannot put \\r on '%s'", arg.c_str());
    return;
  }
  if (WriteComposedLetter(arg, 'r')) return;
  OpenOverstrike(arg);
  fprintRTF("%c\\\\S(\\'b0))}", kFieldSeparator);
  CloseOverstrike();
}

void CmdTildeChar(int) {
  std::string arg = getBraceParam();
  if (WriteDirectCode(arg, kTildeCodes)) return;
  if (WriteComposedLetter(arg, '~')) return;
  OpenOverstrike(arg);
  fprintRTF("%c\\\\S(\\f%d\\'25))}", kFieldSeparator, MtExtra());
  CloseOverstrike();
}

void CmdCedillaChar(int) {
  // Taken before the argument is converted, so the offset follows the size in force at the
  // command. At size 24 (12 points) the cedilla is lowered by 24 / 4 = 6 half-points.
  const int size = CurrentFontSize();
  std::string arg = getBraceParam();
  if (WriteDirectCode(arg, kCedillaCodes)) return;
  if (WriteComposedLetter(arg, 'c')) return;
  OpenOverstrike(arg);
  // The cedilla hangs below the letter: lowered, not a superscript.
  fprintRTF("%c\\dn%d\\'b8)}", kFieldSeparator, size / 4);
  CloseOverstrike();
}

void CmdVecChar(int) {
  const int size = CurrentFontSize();
  std::string arg = getBraceParam();
  // Short lower-case letters need the arrow only half as high.
  char first = arg.empty() ? '\0' : arg[0];
  // An empty argument, a capital or a command counts as tall. At size 24 the arrow over "a" is
  // raised by 3 * 24 / 8 = 9 half-points, over "b" or "A" by 18.
  bool short_letter = first >= 'a' && first <= 'z' && !IsTallLowercase(first);
  int raise = short_letter ? 3 * size / 8 : 3 * size / 4;
  OpenOverstrike(arg);
  fprintRTF("%c\\\\S(\\up%d\\f%d\\'72))}", kFieldSeparator, raise, MtExtra());
  CloseOverstrike();
}

void CmdBreveChar(int) {
  const int size = CurrentFontSize();
  std::string arg = getBraceParam();
  if (WriteComposedLetter(arg, 'u')) return;
  OpenOverstrike(arg);
  // The inner parenthesis is the accent glyph itself. Its backslash makes EQ take it as text;
  // without it the brackets of \S and \O would no longer pair up.
  fprintRTF("%c\\\\S(\\up%d\\f%d \\\\())}", kFieldSeparator, size / 2, MtExtra());
  CloseOverstrike();
}

void CmdUnderdotChar(int) {
  const int size = CurrentFontSize();
  std::string arg = getBraceParam();
  if (WriteComposedLetter(arg, 'd')) return;
  OpenOverstrike(arg);
  // Scaled rounds 0.4 * 24 + 0.45 = 10.05 down to 10 half-points at size 24.
  fprintRTF("%c\\\\S(\\dn%d\\'2e))}", kFieldSeparator, Scaled(0.4, size));
  CloseOverstrike();
}

void CmdHacekChar(int) {
  const int size = CurrentFontSize();
  std::string arg = getBraceParam();
  if (WriteComposedLetter(arg, 'v')) return;
  OpenOverstrike(arg);
  fprintRTF("%c\\\\S(\\up%d\\f%d\\'da))}", kFieldSeparator, Scaled(0.4, size),
            RtfFontNumber("Symbol"));
  CloseOverstrike();
}

// \H and \k: the letter Unicode has, else the argument followed by the
// combining accent, which readers draw over (or under) it.
void CmdCombiningAccentChar(int code) {
  const std::string arg = getBraceParam();
  const char accent = code == 1 ? 'k' : 'H';
  if (WriteComposedLetter(arg, accent)) return;
  ConvertString(arg);
  // A combining character belongs to the one before it, so it must follow the argument; with
  // several letters only the last carries the accent.
  writeRTF(RtfForCharacter(code == 1 ? 0x0328 : 0x030B));
}

void CmdDotChar(int) {
  std::string arg = getBraceParam();
  if (WriteComposedLetter(arg, '.')) return;
  OpenOverstrike(arg);
  fprintRTF("%c\\\\S(\\f%d\\'26))}", kFieldSeparator, MtExtra());
  CloseOverstrike();
}

void CmdUnderbarChar(int) {
  std::string arg = getBraceParam();
  // Without this an empty argument would leave a lone underscore in a field.
  if (arg.empty()) return;
  if (WriteComposedLetter(arg, 'b')) return;
  OpenOverstrike(arg);
  fprintRTF("%c_)}", kFieldSeparator);
  CloseOverstrike();
}

void CmdDotlessChar(int code) { fprintRTF("%s", code == 1 ? "j" : "i"); }

namespace {

// The character at position `code`: TeX's text-font layout below 256 (where
// it differs from ASCII), the Unicode character above.
void WriteTexCharacter(long code) {
  if (code > 255) {
    writeRTF(RtfForCharacter(static_cast<char32_t>(code)));
    return;
  }
  // The Greek capitals of positions 000 to 012.
  constexpr char16_t kGreek[] =
      u"\u0393\u0394\u0398\u039B\u039E\u03A0\u03A3\u03A5\u03A6\u03A8\u03A9";
  // Octal 012 is 10, so the range covers the eleven letters of kGreek, indexed directly by the
  // code.
  if (code >= 0 && code <= 012) {
    writeRTF(RtfForCharacter(kGreek[code]));
    return;
  }
  // The labels are octal, as in TeX's font tables: 013 is 11, the first position after the Greek
  // capitals.
  switch (code) {
    case 013: fprintRTF("ff"); return;
    case 014: fprintRTF("fi"); return;
    case 015: fprintRTF("fl"); return;
    case 016: fprintRTF("ffi"); return;
    case 017: fprintRTF("ffl"); return;
    case 020: fprintRTF("i"); return;
    case 021: fprintRTF("j"); return;
    case 022: fprintRTF("`"); return;
    case 023: fprintRTF("'"); return;
    case 024: fprintRTF("v"); return;
    case 025: fprintRTF("u"); return;
    case 026: fprintRTF("-"); return;
    case 027: writeRTF(RtfForCharacter(0x02DA)); return;  // the ring accent
    case 030: fprintRTF("\\'b8"); return;
    case 031: fprintRTF("\\'df"); return;
    case 032: fprintRTF("\\'e6"); return;
    case 033: fprintRTF("\\'9c"); return;  // oe ligature
    case 034: fprintRTF("\\'f8"); return;
    case 035: fprintRTF("\\'c6"); return;
    case 036: fprintRTF("\\'8c"); return;
    case 037: fprintRTF("\\'d8"); return;
    case 040: fprintRTF(" "); return;
    case 074: fprintRTF("<"); return;
    case 076: fprintRTF(">"); return;
    // Escaped braces and backslash: written untracked, since they open and
    // close no group.
    case 0173: putRtfChar('{'); return;
    case 0174: putRtfChar('\\'); return;
    case 0175: putRtfChar('}'); return;
    case 0177: fprintRTF("\\'a8"); return;
    default: break;
  }
  // The remaining positions go out as one byte of the same value: \char65 gives "A". Codes from
  // 128 to 255 also take this path.
  char low = static_cast<char>(code & 0xFF);
  // A NUL byte would corrupt the RTF file.
  if (low != '\0') putRtfChar(low);
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Above every radix used here, so one comparison in ReadNumber ends the number both at a
  // non-digit and at a digit too large for the radix, such as 8 in octal.
  return 99;
}

// The digits of a number in `radix`, read by `next` until one that is not
// a digit, which `back` returns. -1 when there is no digit.
template <class Next, class Back>
long ReadNumber(int radix, Next next, Back back) {
  // Stays -1 until a digit arrives, which lets callers tell "no number" from the number 0.
  long value = -1;
  for (;;) {
    char c = next();
    int digit = DigitValue(c);
    if (digit >= radix) {
      back(c);
      return value;
    }
    // Far past the last character: the value only has to stay out of range.
    if (value < 0x1000000) value = (value < 0 ? 0 : value * radix) + digit;
  }
}

// A number as TeX writes it after \char: 'octal, "hex, or decimal.
template <class Next, class Back>
long ReadTexNumber(Next next, Back back) {
  // The prefix picks the radix: "41 is 4 * 16 + 1 = 65, '101 is also 65. A character that is no
  // prefix is handed back, since it may be the first decimal digit.
  char c = next();
  if (c == '\'') return ReadNumber(8, next, back);
  if (c == '"') return ReadNumber(16, next, back);
  back(c);
  return ReadNumber(10, next, back);
}

}  // namespace

void CmdChar(int) {
  skipSpaces();
  // Reads the input directly because \char takes no braces. The character that ends the number is
  // pushed back and is converted next as ordinary text.
  const long code = ReadTexNumber([] { return getTexChar(); }, [](char c) { ungetTexChar(c); });
  if (code >= 0) WriteTexCharacter(code);
}

void CmdDeclareUnicodeCharacter(int) {
  const std::string hex = getBraceParam();
  // Read before the number is checked, so that a rejected declaration still consumes its text
  // instead of printing it.
  const std::string text = getBraceParam();
  size_t at = 0;
  const long code = ReadNumber(
      16, [&hex, &at] { return at < hex.size() ? hex[at++] : '\0'; },
      [&at](char c) {
        // The end of the string is reported as NUL without advancing, so there is nothing to step
        // back over.
        if (c != '\0') --at;
      });
  // Rejects an empty argument (-1), zero, numbers beyond Unicode's last code point, and leftovers:
  // "00A0x" stops with `at` at 4 of 5.
  if (code <= 0 || code > 0x10FFFF || at < hex.size()) {
    diagnostics(1, "\\DeclareUnicodeCharacter: <%s> is not a character", hex.c_str());
    return;
  }
  DeclareCharacter(static_cast<char32_t>(code), text);
}

void CmdSymbol(int) {
  const std::string arg = getBraceParam();
  size_t at = 0;
  const long code = ReadTexNumber([&arg, &at] { return at < arg.size() ? arg[at++] : '\0'; },
                                  [&at](char c) {
                                    // As above, NUL stands for the end of the argument and did not
                                    // move `at`.
                                    if (c != '\0') --at;
                                  });
  if (code >= 0) WriteTexCharacter(code);
}

// The logo texts, sized and placed from the current font size.
static void TeXlogo() { fprintRTF("T{\\dn%d E}X", Scaled(0.3, CurrentFontSize())); }

static void LaTeXlogo() {
  const int size = CurrentFontSize();
  // At size 24 the raised A gets 0.8 * 24 + 0.45, cut to 19; at 14 and below the milder factor
  // keeps it legible, 14 giving 13.
  int letter_size = size > 14 ? Scaled(0.8, size) : Scaled(0.9, size);
  fprintRTF("L{\\up%d\\fs%d A}", Scaled(0.25, size), letter_size);
  TeXlogo();
}

void CmdLogo(int code) {
  // Done before the group opens, so that a paragraph start does not fall inside it. \plain then
  // keeps surrounding bold or italics off the logo, and the closing brace brings them back.
  ToHorizontal();
  fprintRTF("{\\plain ");
  switch (code) {
    case logo::kTeX: TeXlogo(); break;
    case logo::kLaTeX: LaTeXlogo(); break;
    case logo::kSliTeX:
      fprintRTF("{\\scaps Sli}");
      TeXlogo();
      break;
    case logo::kBibTeX:
      fprintRTF("{\\scaps Bib}");
      TeXlogo();
      break;
    case logo::kLaTeXe:
      LaTeXlogo();
      // LaTeX keeps the 2 apart by a small kern: a thin space
      fprintRTF("\\u8201?2{\\dn%d \\u949?}", Scaled(0.3, CurrentFontSize()));  // a lowered epsilon
      break;
    case logo::kAmSTeX:
      fprintRTF("{\\i AmS}-");
      TeXlogo();
      break;
    case logo::kAmSLaTeX:
      fprintRTF("{\\i AmS}-");
      LaTeXlogo();
      break;
    default: break;
  }
  fprintRTF("}");
}

void CmdFrenchAbbrev(int code) {
  // \primo opening a paragraph: the paragraph start comes first, or the digit
  // would run into the last control word written before it.
  ToHorizontal();
  using namespace french_abbreviation;
  // Writes the part on the baseline. The ordinal endings (\ier and its kin) and \fup have none and
  // pass through to the raised group.
  switch (code) {
    case kNumero:
    case kNumeros: fprintRTF("n"); break;
    case kCapitalNumero:
    case kCapitalNumeros: fprintRTF("N"); break;
    case kPrimo: fprintRTF("1"); break;
    case kSecundo: fprintRTF("2"); break;
    case kTertio: fprintRTF("3"); break;
    case kQuarto: fprintRTF("4"); break;
    default: break;
  }
  const int size = CurrentFontSize();
  double s = size > 14 ? size * 0.75 : size;
  fprintRTF("{\\fs%d\\up%d ", Scaled(1.0, s), Scaled(0.3, s));
  switch (code) {
    case kIer: fprintRTF("er"); break;
    case kIere: fprintRTF("re"); break;
    case kIers: fprintRTF("ers"); break;
    case kIeres: fprintRTF("res"); break;
    case kIeme: fprintRTF("e"); break;
    case kIemes: fprintRTF("es"); break;
    case kNumero:
    case kCapitalNumero:
    case kPrimo:
    case kSecundo:
    case kTertio:
    case kQuarto: fprintRTF("o"); break;
    case kNumeros:
    case kCapitalNumeros: fprintRTF("os"); break;
    // Converted while the group is open, so the argument takes on the small raised format.
    case kFup: ConvertString(getBraceParam()); break;
    default: break;
  }
  fprintRTF("}");
}

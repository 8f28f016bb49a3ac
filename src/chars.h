// Accents, special characters and logos.
#pragma once

// The character Unicode has for `letter` with TeX's accent \<accent> (' ` ^
// " ~ = . and c v u H k r d b); 0 when it has none.
char32_t ComposedLetter(char accent, char letter);

// Accent handlers: read one argument; a letter that the ANSI code page has
// with this accent is written as its escape, anything else as an EQ
// overstrike field around the converted argument.
void CmdUmlauteChar(int code);
void CmdLApostrophChar(int code);
void CmdRApostrophChar(int code);
void CmdMacronChar(int code);
void CmdHatChar(int code);
void CmdOaccentChar(int code);
void CmdTildeChar(int code);
void CmdCedillaChar(int code);
void CmdVecChar(int code);
void CmdBreveChar(int code);
void CmdUnderdotChar(int code);
void CmdHacekChar(int code);
void CmdDotChar(int code);
// \H (0, double acute) and \k (1, ogonek): one character, or the argument
// followed by the combining accent.
void CmdCombiningAccentChar(int code);
void CmdUnderbarChar(int code);
// \i (0) and \j (1): the plain letter.
void CmdDotlessChar(int code);
// \char'ooo, \char"hex or \char decimal: the character at that position of
// TeX's text-font layout, or the Unicode character above 255.
void CmdChar(int code);
// \DeclareUnicodeCharacter{hex}{text}: the character converts as the text.
void CmdDeclareUnicodeCharacter(int code);
// \symbol{number}: the same character as \char.
void CmdSymbol(int code);
// The codes of the logo commands' table entries.
namespace logo {
enum Code : int { kTeX = 1, kLaTeX, kSliTeX, kBibTeX, kLaTeXe, kAmSTeX, kAmSLaTeX };
}  // namespace logo
// The codes of the French abbreviations' table entries: \ier ... \iemes,
// \numero ... \Numeros, \primo ... \quarto, and \fup with its argument.
namespace french_abbreviation {
enum Code : int {
  kIer = 1, kIere, kIers, kIeres, kIeme, kIemes,
  kNumero = 8, kNumeros, kCapitalNumero, kCapitalNumeros,
  kPrimo, kSecundo, kTertio, kQuarto, kFup,
};
}  // namespace french_abbreviation
// The TeX family logos, by logo::Code.
void CmdLogo(int code);
// French ordinals and abbreviations (french_abbreviation::Code): a prefix
// and a small raised suffix.
void CmdFrenchAbbrev(int code);

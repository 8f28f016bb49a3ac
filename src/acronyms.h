// Acronyms and glossary entries: the acronym package (\acro, \acrodef, \ac
// and its forms, the acronym environment), acro's \DeclareAcronym and
// glossaries' \newacronym, \newglossaryentry and \gls. The first use of an
// acronym shows its long form with the short one, later uses the short form;
// a definition that comes after its first use (an acronym list at the end of
// the document) is found by reading ahead in the text.
#pragma once

#include <string>

// The codes of the commands that show an acronym: which form they show and
// whether they count as its use.
namespace acronym {
enum Form : int {
  kAsUsed = 1,  // \ac: full at the first use, short later
  kShort,       // \acs
  kLong,        // \acl
  kFull,        // \acf
  kShortUsed,   // \acsu: short, and it counts as used
  kLongUsed,    // \aclu
  kGlossary,    // glossaries' \gls: as \ac for an acronym, the name for an entry
};
// Added to a Form: the plural, the starred form (the use is not counted),
// the first letter in capitals.
inline constexpr int kPlural = 0x10;
inline constexpr int kStarred = 0x20;
inline constexpr int kCapital = 0x40;
// The codes of the definitions.
enum Definition : int {
  kAcro = 1,         // \acro{key}[short]{long}, \acrodef, \newacro
  kAcroPlural,       // \acroplural{key}[short plural]{long plural}, \acrodefplural
  kDeclareAcronym,   // acro's \DeclareAcronym{key}{short=..,long=..}
  kNewAcronym,       // glossaries' \newacronym[options]{key}{short}{long}
  kGlossaryEntry,    // glossaries' \newglossaryentry{key}{name=..,description=..}
};
// The codes of the other commands.
enum Other : int {
  kMarkUsed = 1,  // \acused{key}, \acuse{key,...}
  kResetAll,      // \acresetall, \glsresetall
  kReset,         // \acreset{key}, \glsreset{key}
  kPrintList,     // \printacronyms, \printglossary, \printglossaries
  kSetup,         // \acsetup{..}, \setacronymstyle{..}: nothing to show
  kNothing,       // \makeglossaries, \glsaddall
};
}  // namespace acronym

// The acronym package's options (printonlyused, dua, footnote).
void UseAcronymPackage(const std::string& options);
// An acronym shown in the form acronym::Form (with kPlural, kStarred, kCapital).
void CmdAcronym(int code);
// An acronym or glossary entry defined, by acronym::Definition.
void CmdAcronymDefinition(int code);
// \acused, \acresetall, \acreset, the printed lists, by acronym::Other.
void CmdAcronymOther(int code);
// The acronym environment: its \acro entries as a list of short and long
// forms (only those used, with printonlyused).
void CmdAcronymEnvironment(int code);

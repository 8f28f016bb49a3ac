// Theorem-like environments: \newtheorem in its forms, amsthm's
// \theoremstyle, and the proof environment.
#pragma once
#include <string>

// \newtheorem (1) and \newtheorem* (2): {name}[shared]{Title}[within];
// the starred form is never numbered.
void CmdNewTheorem(int code);
// \theoremstyle{name}: the style of the theorems declared after it, one of
// amsthm's (plain, definition, remark) or one the document declared.
void CmdTheoremStyle(int code);
// amsthm's \newtheoremstyle{name}{above}{below}{body font}{indent}{head
// font}{punctuation}{space}{spec}: the fonts and the punctuation are kept.
void CmdNewTheoremStyle(int code);
// thmtools' \declaretheoremstyle[headfont=..,bodyfont=..,headpunct=..]{name}.
void CmdDeclareTheoremStyle(int code);
// thmtools' \declaretheorem[name=..,numberwithin=..,sibling=..,style=..,
// numbered=no]{env}, the options also after the name; the title is the
// environment's name with a capital by default.
void CmdDeclareTheorem(int code);

// Begins (`begin`) or ends the theorem environment `name`; false when no
// \newtheorem declared it. The heading is the bold title, the number (the
// .aux number when a \label follows the \begin), and the optional note in
// parentheses; the body of a plain-style theorem is italic.
bool TheoremEnvironment(const std::string& name, bool begin);

// The proof environment (ON at \begin): the italic "Proof" or the optional
// title, and the end-of-proof sign at its end.
void CmdProof(int code);

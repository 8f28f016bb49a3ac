// Mathematics: math modes, displayed equations and EQ fields. Owns the open
// inline and display groups and the equation numbering of a display.
#pragma once

// Inline math ($, \( \), the math environment): opens or closes the math
// group and switches the TeX mode; with Office Math, writes the formula.
void CmdMath(int code);
// Displayed math ($$, \[ \], displaymath, equation, eqnarray and starred
// forms): ends the paragraph, writes the display with its number, if any.
void CmdDisplayMath(int code);
// \nonumber and \notag: the current row or display gets no number.
void CmdNonumber(int code);
// The amsmath displays (align, gather, multline ... and their starred
// forms, parameters 20 on): at \begin the whole body is read and written,
// a paragraph per row with its number; \end ends the last row.
void CmdAmsDisplay(int code);
void CmdArray(int code);
// \frac and its amsmath forms (\cfrac, code 3, has an optional position).
void CmdFraction(int code);
void CmdRoot(int code);
// The amsmath constructs EQ fields draw (\binom, \genfrac, \boxed, \overset,
// \xrightarrow, \substack, ...), each its own code, the result the formula.
void CmdMathConstruct(int code);
// The amsmath matrices, cases and display parts met outside a formula
// tree: one EQ array field, the result the formula; in omml mode an object.
void CmdMathEnvironment(int code);
// subequations: the equations inside share the next number, lettered
// ("3a", "3b").
void CmdSubequations(int code);
// \tag{..} (code 0) and \tag*{..} (1) in a display: its text is the number.
void CmdTag(int code);
void CmdIntegral(int code);
void CmdLeftRight(int code);
void CmdSuperscript(int code);
void CmdSubscript(int code);

// The line break inside an eqnarray: numbers the row ("\tab(" n ")", with
// the label's bookmarks) unless the display is unnumbered or \nonumber was
// given, then writes "\par\n\tab ", clears the \nonumber flag and sets
// g_equation_column back to 1. Reads and writes the shared equation flags.
void EqnarrayRowEnd();

// Formulas the preamble left open wrote their groups to the diverted output;
// none of them is open in the document.
void ForgetOpenFormulas();

// Mathematics: math modes, displayed equations and EQ fields.
#pragma once

void CmdMath(int code);
void CmdDisplayMath(int code);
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

// The letter document class: the letter environment and its parts. Owns the
// addresses and the signature until \opening and \closing place them.
#pragma once

// \begin{letter}{to address} records the address; \end{letter} pops the
// environment.
void CmdLetter(int code);
// \opening{salutation}: the return address and the date to the right, the
// recipient's address to the left, then the salutation.
void CmdOpening(int code);
// \closing{text}: the text to the right, room for a signature, then the
// name recorded by \signature; the alignment before it is restored.
void CmdClosing(int code);
// \address{text} and \signature{text}: recorded for \opening and \closing.
void CmdAddress(int code);
void CmdSignature(int code);
// \ps (1), \cc (2) and \encl (3): the argument, after the language's word
// "cc" or "encl" for codes 2 and 3.
void CmdPs(int code);

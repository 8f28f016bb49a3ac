// csquotes: quotations in the quotation marks of the document's language,
// nested ones in the inner marks.
#pragma once

// \enquote (1), \enquote* (2, the inner marks at once), \textquote[cite]
// [punct] (3), \foreignquote{lang} and \hyphenquote{lang} (4).
void CmdEnquote(int code);
// The displayquote environment: a quotation; its optional citation is read.
void CmdDisplayQuote(int code);

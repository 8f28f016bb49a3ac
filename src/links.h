// hyperref's links as HYPERLINK fields: \href, \url, \nolinkurl, \hyperref,
// \hyperlink and \hypertarget.
#pragma once
#include <string>

// \href{url}{text}: a link to url showing the converted text.
void CmdHref(int code);
// \url{url} (0) links to the address and shows it in typewriter type;
// \nolinkurl{url} (1) only shows it.
void CmdUrl(int code);
// \hyperref[label]{text} links to the place of \label{label};
// \hyperref{url}{category}{name}{text} to url#category.name.
void CmdHyperref(int code);
// \hyperlink{name}{text} links to \hypertarget{name}{text} (0 and 1).
void CmdHyperlink(int code);

// `url` as the quoted argument of a field instruction, written as RTF:
// hyperref's escapes (\# \% \& \_ \~) resolved when asked, braces escaped
// for RTF; quotes, backslashes, blanks, control characters and bytes above
// 0x7f percent-encoded.
std::string FieldUrl(const std::string& url, bool resolve_tex_escapes);

// A link to `url` that shows `shown` as it stands (a bibliography's DOI or
// address, whose characters are not LaTeX).
void WriteAddressLink(const std::string& url, const std::string& shown);

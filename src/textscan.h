// Reading LaTeX text ahead without converting it: the commands of a text and
// of the files it \input, as the contents and the acronyms look for what
// comes later in the document.
#pragma once

#include <functional>
#include <optional>
#include <string>

// Called for each command of the text: its name (letters only, without the
// backslash) and the position just after the name, which the visitor may
// move past the arguments it reads. Returns false to end the scan.
using CommandVisitor = std::function<bool(const std::string& name, const std::string& text, size_t& at)>;

// Calls `visit` for every command of `text` outside comments; a control
// symbol (\\, \%) is passed over. \input{file} and \include{file} are
// scanned where they stand, read through the conversion's resolver with
// ".tex" added when needed, eight files deep at most. False when a visitor
// ended the scan.
bool ScanTextCommands(const std::string& text, const CommandVisitor& visit);

// The braced group that opens at text[open] ('{'), without its braces, its
// escaped characters kept; `end` is set past its closing brace. None when it
// never closes.
std::optional<std::string> TextGroupAt(const std::string& text, size_t open, size_t& end);
// The braced group at `at` after blanks and line ends, `at` set past it;
// none when no group starts there or it never closes (`at` unmoved).
std::optional<std::string> NextTextGroup(const std::string& text, size_t& at);
// The [..] option at `at` after blanks, a ']' inside braces passed over;
// `at` set past it. None when none starts there or it never closes.
std::optional<std::string> NextTextOption(const std::string& text, size_t& at);

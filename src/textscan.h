// Reading LaTeX text ahead without converting it: the commands of a text and
// of the files it \input, as the contents and the acronyms look for what
// comes later in the document.
#pragma once

#include <functional>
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

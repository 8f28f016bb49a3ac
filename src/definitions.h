// User-defined commands and environments (\newcommand, \def, \newenvironment).
#pragma once
#include <optional>
#include <string>
#include <string_view>

// The first command of that name (no backslash), or -1.
int existsDefinition(std::string_view name);
// The replacement text of the user command `name` (no backslash), if any.
std::optional<std::string> DefinitionText(const std::string& name);
// Appends; a later entry of a name already defined is never found. With
// `first_default`, the first argument is optional and defaults to it.
void newDefinition(const std::string& name, const std::string& def, int params,
                   const std::optional<std::string>& first_default = std::nullopt);
// Replaces the text of the user command `name`, else defines it and warns.
void renewDefinition(const std::string& name, const std::string& def, int params,
                     const std::optional<std::string>& first_default = std::nullopt);
// The text, parameter count and first default of the command `name`
// (no backslash); false when it is not defined.
bool DefinitionOf(const std::string& name, std::string& text, int& params,
                  std::optional<std::string>& first_default);
// Reads the command's arguments from the input and converts its text.
void expandDefinition(int index);
// The first environment of that name, or -1.
int existsEnvironment(const std::string& name);
// Appends an environment with its \begin and \end texts, as newDefinition.
void newEnvironment(const std::string& name, const std::string& begdef, const std::string& enddef,
                    int params, const std::optional<std::string>& first_default = std::nullopt);
// code 1 at \begin (reads the arguments), 2 at \end (takes none)
void expandEnvironment(int index, int code);

// \newcommand (1), \renewcommand (2), \def (3), \providecommand (4),
// \DeclareRobustCommand (5); the starred forms are the same.
void CmdNewDef(int code);
// \newenvironment (1), \renewenvironment (2).
void CmdNewEnvironment(int code);
// \DeclareMathOperator{\name}{text} (0) and its starred form (1), whose
// limits go below in displays: \name stands for \operatorname{text}.
void CmdDeclareMathOperator(int code);
// \newcount, \output: drops up to and through the next braced group.
void CmdIgnoreDef(int code);
// \let\a\b: \a gets a copy of the user command \b, or else stands for \b.
void CmdLet(int code);
// The name that \let made `name` stand for, if any: valid until the next
// \let or definition.
const std::string* LetAlias(std::string_view name);

// \chardef\name=number: \name writes that character.
void CmdChardef(int code);
// \makeatletter (code 1) and \makeatother (0).
void CmdMakeAt(int code);

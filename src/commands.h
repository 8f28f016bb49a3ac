// Command dispatch, the command tables and the environment stack.
#pragma once
#include <string>

struct CommandArray {
  const char* cpCommand;
  void (*func)(int);
  int param;
};

inline constexpr int ON = 0x4000;

enum EnvironmentCode {
  PREAMBLE = 1,
  DOCUMENT = 2,
  ITEMIZE = 3,
  ENUMERATE = 4,
  DESCRIPTION = 5,
  TABBING = 6,
  LETTER = 8,
  IGN_ENV_CMD = 9,
  HYPERLATEX = 10,
  FIGURE_ENV = 11,
  GERMAN_MODE = 12,
  FRENCH_MODE = 13,
};

// Reads the command after a backslash and converts it: a user definition, a
// table entry of the active environments, direct.cfg, ignore.cfg, a
// conditional, an environment's command or \the<counter>; an unknown one is
// counted and warned about once.
void TranslateCommand();
// Expands the definition `name` or calls its handler in the innermost
// environment table that has it; 1 when found, 0 when not.
int CallCommandFunc(const char* name);
// Whether `name` (no backslash) is a command the document or we define: a
// definition, an entry of the body or preamble table, or a direct command.
bool IsKnownCommand(const std::string& name);
// Whether a user environment or the environments' table has `name`.
bool IsKnownEnvironment(const std::string& name);
// Counts an environment left out because it holds no text; the caller warns.
void CountSkippedEnvironment();
// How many times this conversion met a command no table knows.
int UnknownCommandCount();
// How many environments this conversion left out (see CountSkippedEnvironment).
int SkippedEnvironmentCount();
int CallParamFunc(const std::string& name, int code);
void PushEnvironment(int code);
void PopEnvironment();
int CurrentEnvironmentCount();

// The tables, for code that walks them (tests, diagnostics).
extern const CommandArray commands[];
extern const CommandArray PreambleCommands[];
extern const CommandArray ItemizeCommands[];
extern const CommandArray EnumerateCommands[];
extern const CommandArray DescriptionCommands[];
extern const CommandArray FigureCommands[];
extern const CommandArray TabbingCommands[];
extern const CommandArray LetterCommands[];
extern const CommandArray GermanModeCommands[];
extern const CommandArray FrenchModeCommands[];
extern const CommandArray hyperlatex[];
extern const CommandArray params[];

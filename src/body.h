// The other body commands: \begin and \end of environments, the date,
// German mode, links, PICT pictures and the verbosity.
#pragma once
#include <ctime>
#include <string>

// The date of the run: SOURCE_DATE_EPOCH when it is set (reproducible
// builds fix it so), otherwise the local date.
struct tm DateOfRun();

// \begin{X} opens a group of the environment and runs its begin code;
// \end{X} runs its end code and closes it, and the groups still open inside
// it with a warning. An \end with no \begin is a warning and is skipped;
// \end{document} also ends the reading.
void CmdBeginEnd(int code);
// Opens the group of environment `name` and runs its begin code.
void BeginEnvironment(const std::string& name);
// \minipage ... \endminipage, as definitions of environments write them:
// the environment's begin and end; false when `name` is neither.
bool TryEnvironmentCommand(const std::string& name);
// The document environment (code with the on flag at \begin): its command
// table pushed, and popped at the end.
void Environment(int code);

// \today: the date of the run in the words of the language file, as LaTeX text.
std::string TodayText();
// \today, converted where it stands.
void CmdToday(int code);
// \ldots outside mathematics: the ellipsis character.
void CmdLdots(int code);
// A command that writes nothing.
void CmdIgnore(int code);
// The character after a '"' in German mode: an umlaut, a quotation mark,
// a hyphenation hint, or the character itself.
void TranslateGerman();
// German mode's \ck (1), \glqq (2), \glq (3), \grq (4), \grqq (5).
void GermanPrint(int code);
// \link{text}[..]{target}: the text; the target is kept, never written.
void CmdLink(int code);
// Embeds the PICT file `name` as a macpict picture (CmdIncludeGraphics sends it).
void EmbedPictFile(const std::string& name);
// \verbositylevel{n}: the verbosity of the messages from here on.
void CmdVerbosityLevel(int code);
// The environments whose text is skipped (htmlonly, picture, rawhtml,
// tikzpicture, pspicture, comment); theindex (0) is converted.
void CmdIgnoreEnviron(int code);

// Body commands: paragraphs and spacing, sectioning and floats, lists,
// verbatim and boxes, and the remaining body commands.
#pragma once
#include <ctime>
#include <string>

// The date of the run: SOURCE_DATE_EPOCH when it is set (reproducible
// builds fix it so), otherwise the local date.
struct tm DateOfRun();

// The letter after "\q" at each paragraph start: j, c, l or r. Other body
// modules read and change it.
char Alignment();
void SetAlignment(char letter);

// paragraphs, alignment and spacing
void CmdStartParagraph(int code);
void CmdEndParagraph(int code);
void CmdIndent(int code);
void CmdVspace(int code);
void CmdSlashSlash(int code);
void CmdAlign(int code);
void CmdNewPage(int code);
void CmdColumn(int code);
void CmdQuad(int code);
// \hspace{..} and \hspace*{..}: a blank in text, nothing elsewhere.
void CmdHspace(int code);
void CmdSpace(float kk);
void Cmd_OptParam_Without_braces(int code);
void CmdBottom(int code);

// sectioning, captions and floats
// \begin{X} opens a group of the environment and runs its begin code;
// \end{X} runs its end code and closes it, and the groups still open inside
// it with a warning. An \end with no \begin is a warning and is skipped;
// \end{document} also ends the reading.
void CmdBeginEnd(int code);
void BeginEnvironment(const std::string& name);
// \minipage ... \endminipage, as definitions of environments write them:
// the environment's begin and end; false when `name` is neither.
bool TryEnvironmentCommand(const std::string& name);
void Environment(int code);
void CmdSection(int code);
void CmdCaption(int code);
// \frontmatter (1), \mainmatter (2), \backmatter (3).
void CmdMatter(int code);
void CmdFigure(int code);
// \centering: the rest of a figure or table float is centred.
void CmdCentering(int code);
void CmdTable(int code);
void CmdAbstract(int code);
void CmdTitlepage(int code);
void CmdMinipage(int code);

// lists, quotations, verbatim and boxes
void CmdList(int code);
void CmdItem(int code);
void CmdQuote(int code);
void CmdVerse(int code);
void CmdVerbatim(int code);
void CmdVerb(int code);
// \MakeShortVerb{\c} (code 1) makes c...c verbatim text; \DeleteShortVerb
// (0) ends that.
void CmdShortVerb(int code);
void SetShortVerb(char c, bool on);
bool IsShortVerb(char c);
// The verbatim text after a short verbatim character, up to the next one.
void ConvertShortVerb(char delimiter);
void CmdBox(int code);
// The boxes with arguments before their text: \fbox (1), \makebox and
// \framebox (2), \parbox (3), \raisebox (4). The arguments are read, the text
// converted.
void CmdBoxArguments(int code);
// \today: the date of the run in the words of the language file, as LaTeX text.
std::string TodayText();
void CmdToday(int code);
void CmdLdots(int code);
void CmdIgnore(int code);
// Lower-case roman form of `n` (only x, v and i; 0 gives "").
std::string roman_item(int n);

// other body commands
void TranslateGerman();
void GermanPrint(int code);
void CmdLink(int code);
// Embeds the PICT file `name` as a macpict picture (CmdIncludeGraphics sends it).
void EmbedPictFile(const std::string& name);
void CmdVerbosityLevel(int code);
void CmdIgnoreEnviron(int code);

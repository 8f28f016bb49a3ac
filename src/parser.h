// The source stack and character reader, the argument readers, and the
// section splitter.
#pragma once
#include <optional>
#include <string>

// --- sources -------------------------------------------------------------
// Push a file (when `file_name` is given) or a string; 1 on success, 0 when
// the file cannot be opened (a warning is given).
int PushSource(const char* file_name, const char* string);
inline int PushSource(const std::string& file_name) { return PushSource(file_name.c_str(), nullptr); }
inline int PushString(const std::string& text) { return PushSource(nullptr, text.c_str()); }
void PopSource();
// Text read as if it stood in the current file at this point: it pops
// itself at its end, and the file goes on after it.
void PushSourceText(const std::string& text);
// What is left of the innermost source, which is left empty.
std::string TakeRestOfSource();
// Every source on the stack is read to its end: nothing more is converted.
void DrainSources();
// Whether the rest of the innermost source has a \documentclass or
// \documentstyle outside comments.
bool SourceHasDocumentClass();
int StillSource();
int CurrentLineNumber();
std::string CurrentFileName();
int SourceDepth();  // number of sources on the stack

char getRawTexChar();
char getTexChar();
void ungetTexChar(char c);
void skipToEOL();
char getNonBlank();
char getNonSpace();
void skipSpaces();
int getSameChar(char c);
void SaveFilePosition();
void RestoreFilePosition(int offset);
void SetScanAhead(int flag);

// The file named by \input or \include: german.sty and french.sty select
// the language mode; any other name (".tex" added) is pushed as a source,
// which is read next and pops itself at its end.
void OpenInputFile(std::string name);

// --- argument readers ----------------------------------------------------
std::string getBraceParam();
std::optional<std::string> getBracketParam();
std::optional<std::string> getSimpleCommand();
std::string getDelimitedText(char left, char right, bool raw);
void parseBrace();
void parseBracket();
std::string getTexUntil(const std::string& target, bool raw);
int getDimension();
void CmdIgnoreParameter(int code);

// --- section splitter ----------------------------------------------------
struct SectionChunk {
  std::string body;
  std::optional<std::string> head;
  std::optional<std::string> label;
};
SectionChunk getSection();

void ResetParser();

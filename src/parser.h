// The source stack and character reader, the argument readers, and the
// search for a heading's label.
#pragma once
#include <optional>
#include <string>
#include <string_view>

// --- sources -------------------------------------------------------------
// Push a file (when `file_name` is given) or a string; 1 on success, 0 when
// the file cannot be read (a warning is given). A file's lines count from
// 1, a string's from `first_line`, or from the current line when that is 0.
// `contents`, when given, is the file's text, taken instead of reading it.
// `named_by_document`: the document asked for the file, which the
// restricted mode checks more closely.
int PushSource(const char* file_name, const char* string, int first_line = 0,
               std::string* contents = nullptr, bool named_by_document = false);
inline int PushSource(const std::string& file_name) { return PushSource(file_name.c_str(), nullptr); }
// PushSource(nullptr, text.c_str(), first_line), the text copied at once.
int PushString(const std::string& text, int first_line = 0);
void PopSource();
// Text read as if it stood in the current file at this point: it pops
// itself at its end, and the file goes on after it.
void PushSourceText(const std::string& text, int first_line);
// Pushes `text` as the contents of the file `file_name`, read as a file is.
void PushFileText(const std::string& file_name, std::string text);
// What is left of the innermost source, which is left empty.
std::string TakeRestOfSource();
// Everything still to be read, from the innermost source out, without
// reading it (the files not yet opened by \input are not in it).
std::string UnreadSourceText();
// Every source on the stack is read to its end: nothing more is converted.
void DrainSources();
// Whether the rest of the innermost source has a \documentclass or
// \documentstyle outside comments.
bool SourceHasDocumentClass();
int StillSource();
// The line of the innermost source now read, for the messages.
int CurrentLineNumber();
// Makes CurrentLineNumber() give `line` until the next character is read:
// a command name that ends a line is reported on that line, and when that
// line was the last of an included file (`source`, from SourceSerial before
// the name was read), CurrentFileName() gives that file.
void PinLineNumber(int line, unsigned long source = 0);
// Tells the sources apart: the one on top now.
unsigned long SourceSerial();
// The name of the file the innermost source comes from, for the messages.
std::string CurrentFileName();
// CurrentFileName() without a copy: valid until the sources next change.
std::string_view CurrentFileNameView();
// Where the reader stands, as the prefix of every trace shows it.
struct TracePlace {
  unsigned long file;  // a number: the same number, the same CurrentFileName()
  int line;            // CurrentLineNumber()
};
// The place now: the file only as a number, so that the name need be
// compared only when the number changes.
TracePlace CurrentTracePlace();
int SourceDepth();  // number of sources on the stack
// How much of the source at the bottom of the stack (the document's own
// file) has been read, from 0 to 1; 0 when none is open.
double DocumentFractionRead();
// The whole text of the source at the bottom of the stack (the document's own
// file, or the text a library caller gave), read or not; empty when none is
// open. Valid until that source is popped. A reference, not a copy: the
// document may be most of the memory a conversion takes.
const std::string& DocumentText();

// The next character of the top source, "\r\n" and "\r" read as "\n"; an
// ended \input file is popped and reading goes on below it; '\0' at the end.
char getRawTexChar();
// The next character as TeX reads it: comments skipped, ^^ notation decoded,
// the backslashes before it counted so a "\%" is no comment.
char getTexChar();
// Puts `c` back to be read next; '\0' is ignored.
void ungetTexChar(char c);
// Reads up to and including the next line end (or to the end of the source).
void skipToEOL();
// The next character that is not a blank or a line end; getNonSpace skips
// blanks only; skipSpaces skips blanks and leaves the next one to be read.
char getNonBlank();
char getNonSpace();
void skipSpaces();
// Reads every `c` that comes next and returns how many there were.
int getSameChar(char c);
// Remembers the position in the top source; RestoreFilePosition goes back to
// it moved by `offset` characters, and does nothing when that source ended.
void SaveFilePosition();
void RestoreFilePosition(int offset);
// The text of the current source still to be read, without reading it;
// valid until the next read. Empty when characters were put back into a
// file, whose text then does not follow the position.
std::string_view PeekSourceText();
// PeekSourceText() with the character just read, `c`, in front of it: empty
// unless that character stands in the text just before the reading place.
std::string_view PeekSourceTextFrom(char c);
// Reads the first `n` characters of PeekSourceText() at once, as getTexChar
// reads them one at a time; none of them may be a '%', '^', backslash, tab
// or carriage return, which that reader would not take as they stand.
void SkipSourceText(size_t n);
// SkipSourceText(n) where the caller has counted the line ends among the
// characters: `line_ends`.
void SkipCountedSourceText(size_t n, int line_ends);

// The file named by \input or \include: german.sty and french.sty select
// the language mode; any other name (".tex" added) is pushed as a source,
// which is read next and pops itself at its end.
void OpenInputFile(std::string name);

// Whether '@' is a letter now, and the switch of \makeatletter and
// \makeatother.
bool AtLetter();
void SetAtLetter(bool on);
// Whether `c` stands in a command name: a letter, and '@' too between
// \makeatletter and \makeatother (and while a definition made there is
// expanded). Inline: it is asked of every letter of every name read.
inline bool IsNameLetter(char c) {
  const char lower = static_cast<char>(c | 0x20);
  return (lower >= 'a' && lower <= 'z') || (c == '@' && AtLetter());
}

// --- argument readers ----------------------------------------------------
std::string getBraceParam();
std::optional<std::string> getBracketParam();
std::optional<std::string> getSimpleCommand();
std::string getDelimitedText(char left, char right, bool raw);
void parseBrace();
void parseBracket();
std::string getTexUntil(const std::string& target, bool raw);
// The raw text of an environment up to the \end{name} that closes it, which
// is left to be read next: nested \begin{name}...\end{name}, comments,
// \verb, short verbatim and verbatim blocks are passed over, so an \end in
// them ends nothing.
std::string getEnvironmentText(const std::string& name);
// One token: "\name" (and the blanks after it), "\c", or one character;
// "" at the end of the text.
std::string ReadToken();
int getDimension();
// The twips of `n` units named by the two letters (pt, cm, em ...), if a unit.
std::optional<double> UnitTwips(char u1, char u2, double n);
// One dimension read as TeX reads it: signs, a number and its unit or a
// length command, or a length command alone; with `glue` also the "plus" and
// "minus" parts. It stops right after, and is in twips; nothing when no
// dimension stands there (nothing is read then).
std::optional<int> ReadTexDimension(bool glue);
// One TeX number: signs, digits (with the blank that ends them), a `c
// character code, \value{counter}; nothing when it is a register whose
// value is unknown here (its name is read) or no number stands there.
std::optional<long> ReadTexNumber();
void CmdIgnoreParameter(int code);

// --- the label of a heading ----------------------------------------------
// The label of the heading whose title has just been read: the first
// \label in the text ahead, up to the next heading, outside the
// environments begun there (a theorem's, an item's) and outside code,
// floats and formulas. The search reads nothing; it ends at an \input and
// at the end of a file, and goes on from a macro's text into the text the
// macro stands in. The label is made safe for a bookmark name.
std::optional<std::string> HeadingLabelAhead();

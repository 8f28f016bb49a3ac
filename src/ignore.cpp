#include "ignore.h"

#include <cstring>

#include "cfg.h"
#include "commands.h"
#include "fonts.h"
#include "paragraphs.h"
#include "parser.h"
#include "util.h"

namespace {

constexpr size_t kMaxCommandName = 99;

// The value of an assignment or a primitive (\penalty-100, \kern.5em,
// \hskip 1em plus 1fil): "=" if there is one, then one number or one
// dimension, as TeX reads it; whatever follows is text again.
void IgnoreValue(bool dimension) {
  skipSpaces();
  char c = getTexChar();
  if (c != '=') ungetTexChar(c);
  if (dimension)
    ReadTexDimension(true);
  else
    ReadTexNumber();
}

// Drops characters up to and including the next blank or line feed.
void IgnoreVar() {
  char c;
  do {
    c = getTexChar();
  } while (c != '\0' && c != ' ' && c != '\n');
}

// Drops characters up to and including the next backslash and the command
// name after it.
void IgnoreCmd() {
  char c;
  do {
    c = getTexChar();
  } while (c != '\0' && c != '\\');
  if (c == '\0') return;
  do {
    c = getRawTexChar();
  } while (IsNameLetter(c));
  ungetTexChar(c);
}

}  // namespace

bool TryVariableIgnore(const std::string& name) {
  if (name.size() > kMaxCommandName) {
    diagnostics(1, "Command <%s> is too long", name.c_str());
    return false;
  }
  const char* type = SearchRtfCmd("\\" + name, CFG_IGNORE);
  if (!type) return false;

  if (!strcmp(type, "NUMBER") || !strcmp(type, "MEASURE")) {
    IgnoreValue(type[0] == 'M');
  } else if (!strcmp(type, "OTHER")) {
    IgnoreVar();
  } else if (!strcmp(type, "COMMAND")) {
    IgnoreCmd();
  } else if (!strcmp(type, "SINGLE") || !strcmp(type, "PACKAGE")) {
    // nothing more than the command itself
  } else if (!strcmp(type, "PARAMETER")) {
    CmdIgnoreParameter(1);
  } else if (!strcmp(type, "ENVIRONMENT")) {
    Ignore_Environment(name);
  } else if (!strcmp(type, "ENVCMD")) {
    PushEnvironment(IGN_ENV_CMD);
  } else {
    return false;
  }
  return true;
}

namespace {

// The name as RTF text: it is whatever stood in the braces, so its
// backslashes and braces must not act as RTF.
std::string EscapedName(const std::string& name) {
  std::string text;
  for (char c : name) {
    if (c == '\\' || c == '{' || c == '}') text += '\\';
    text += c == '\n' ? ' ' : c;
  }
  return text;
}

}  // namespace

void Ignore_Environment(const std::string& name) {
  diagnostics(4, "Entering IgnoreEnvironment <%s>", name.c_str());
  CmdEndParagraph(0);
  CmdStartParagraph(0);
  fprintRTF("\\qc [Sorry. Ignored ");
  std::string shown = EscapedName(name);
  fprintRTF("{\\plain\\f%d\\\\begin\\{%s\\} ... \\\\end\\{%s\\}}]", TexFontNumber("Typewriter"),
            shown.c_str(), shown.c_str());
  CmdEndParagraph(0);
  CmdIndent(2);
  getEnvironmentText(name);
  diagnostics(4, "Exiting IgnoreEnvironment");
}

#include "funct1.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "commands.h"
#include "convert.h"
#include "driver.h"
#include "parser.h"
#include "platform.h"
#include "util.h"


// Stand-in: replaced by the real module.
char alignment = 'j';
std::string roman_item(int) { return std::string(); }


void CmdStartParagraph(int) { fprintRTF("\\pard\\plain "); }
void CmdEndParagraph(int) {
  if (GetTexMode() != MODE_VERTICAL) {
    fprintRTF("\\par\n");
    SetTexMode(MODE_VERTICAL);
  }
}
void CmdIndent(int) {}
void CmdVspace(int) {}
void CmdSlashSlash(int) {}
void CmdAlign(int) {}
void CmdNewPage(int) {}
void CmdColumn(int) {}
void CmdQuad(int) {}
void CmdSpace(float) {}
void Cmd_OptParam_Without_braces(int) {}
void CmdBottom(int) {}
void CmdBeginEnd(int code) {
  std::string name = getBraceParam();
  CallParamFunc(name.c_str(), code == 1 ? ON : 0);
}
void Environment(int code) {
  if (code & ON) {
    PushEnvironment(DOCUMENT);
  } else {
    CmdEndParagraph(0);
    PopEnvironment();
  }
}
void CmdSection(int) {}
void CmdCaption(int) {}
void CmdFigure(int) {}
void CmdTable(int) {}
void CmdAbstract(int) {}
void CmdTitlepage(int) {}
void CmdMinipage(int) {}
void CmdList(int) {}
void CmdItem(int) {}
void CmdQuote(int) {}
void CmdVerse(int) {}
void CmdVerbatim(int) {}
void CmdVerb(int) {}
void CmdBox(int) {}
void CmdToday(int) {}
void CmdLdots(int) {}
void CmdIgnore(int) {}
// ---- other body commands: German mode, links, graphics, verbosity ----

namespace {

// The target of the last \link: kept, never written.
std::optional<std::string> hyperref;

void ToHorizontalMode() {
  if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
}

// Big-endian signed 16-bit integers, the byte order of PICT files.
bool ReadBigEndian16(FILE* file, int* value) {
  unsigned char bytes[2];
  if (fread(bytes, 1, 2, file) != 2) return false;
  *value = static_cast<int16_t>(static_cast<uint16_t>((bytes[0] << 8) | bytes[1]));
  return true;
}

// The picture data from offset 512 on, as hex digits in lines of 127 bytes.
void WritePictData(FILE* file) {
  constexpr int kBytesPerLine = 127;
  static const char kHex[] = "0123456789abcdef";
  std::string line;
  int count = 0;
  int c;
  while ((c = fgetc(file)) != EOF) {
    line += kHex[(c >> 4) & 0xf];
    line += kHex[c & 0xf];
    if (++count % kBytesPerLine == 0) {
      line += '\n';
      writeRTF(line);
      line.clear();
    }
  }
  writeRTF(line);
}

void ResetOtherBodyCommands() { hyperref.reset(); }

}  // namespace

void TranslateGerman() {
  char c = getTexChar();
  switch (c) {
    case 'a': fprintRTF("\\'e4"); break;
    case 'o': fprintRTF("\\'f6"); break;
    case 'u': fprintRTF("\\'fc"); break;
    case 's': fprintRTF("\\'df"); break;
    case 'A': fprintRTF("\\'c4"); break;
    case 'O': fprintRTF("\\'d6"); break;
    case 'U': fprintRTF("\\'dc"); break;
    case '`': fprintRTF("{\\'84}"); break;
    case '\'': fprintRTF("\\ldblquote "); break;
    case '"': case '-': case '<': case '>': case '|': break;
    // A command or group right after the quote is still the document's: written
    // as a bare character it would break the RTF, so the loop reads it again.
    case '\\': case '{': case '}': ungetTexChar(c); break;
    case '\0': break;  // the quote ended the text
    default: fprintRTF("%c", c); break;
  }
}

void GermanPrint(int code) {
  // Like the quote shortcuts, these are text and belong in a paragraph.
  ToHorizontalMode();
  switch (code) {
    case 1: fprintRTF("ck"); break;
    case 2: fprintRTF("{\\'84}"); break;
    case 3: fprintRTF(","); break;
    case 4: fprintRTF("\\lquote "); break;
    case 5: fprintRTF("\\ldblquote "); break;
    default: break;
  }
}

void CmdLink(int) {
  Convert();  // the visible text, up to the end of its group
  getBracketParam();
  hyperref = getBraceParam();
}

void CmdGraphics(int) {
  getBracketParam();
  getBracketParam();
  std::string name = getBraceParam();
  if (name.find(".pict") == std::string::npos && name.find(".PICT") == std::string::npos) return;

  MessageRaw("processing picture %s\n", name.c_str());
  FILE* file = fopen(HostPath(name).c_str(), "rb");
  if (!file) return;

  // Past the 512-byte header and the 2-byte picture size lies the frame.
  int top, left, bottom, right;
  bool ok = fseek(file, 514, SEEK_SET) == 0 && ReadBigEndian16(file, &top) &&
            ReadBigEndian16(file, &left) && ReadBigEndian16(file, &bottom) &&
            ReadBigEndian16(file, &right) && fseek(file, -10, SEEK_CUR) == 0;
  if (!ok) {
    fclose(file);
    return;
  }
  fprintRTF("\n{\\pict\\macpict\\picw%d\\pich%d\n", right - left, bottom - top);
  WritePictData(file);
  fprintRTF("}\n");
  fclose(file);
}

void CmdVerbosityLevel(int) {
  std::string text = getBraceParam();
  errno = 0;
  long value = strtol(text.c_str(), nullptr, 10);
  if (errno == ERANGE || value > INT_MAX || value < INT_MIN) value = value < 0 ? INT_MIN : INT_MAX;
  g_verbosity_level = static_cast<int>(value);
}

void CmdIgnoreEnviron(int code) {
  if (!(code & ON)) return;
  const char* marker = nullptr;
  switch (code & ~ON) {
    case 1: marker = "\\end{htmlonly}"; break;
    case 2: marker = "\\end{picture}"; break;
    case 3: marker = "\\end{minipage}"; break;
    case 4: marker = "\\end{rawhtml}"; break;
    default: return;  // theindex: its contents are converted as usual
  }
  // Raw, so that a per cent sign in HTML does not hide the end marker.
  getTexUntil(marker, true);
}
// ---- end of other body commands ----

void ResetFunct1() { ResetOtherBodyCommands(); }

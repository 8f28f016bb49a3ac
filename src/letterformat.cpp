#include "letterformat.h"

#include <optional>
#include <string>

#include "cfg.h"
#include "commands.h"
#include "convert.h"
#include "funct1.h"
#include "parser.h"
#include "preamble.h"
#include "util.h"

namespace {

// Unconverted LaTeX texts; they carry over from one letter to the next.
std::optional<std::string> g_letterToAddress;
std::optional<std::string> g_letterReturnAddress;
std::optional<std::string> g_letterSignature;

// Ends the current paragraph and starts one aligned by `letter`.
void NewAlignedParagraph(char letter) {
  alignment = letter;
  fprintRTF("\n\\par\\pard\\q%c ", alignment);
}

void ConvertStored(const std::optional<std::string>& text) {
  if (text) ConvertString(*text);
}

}  // namespace

void CmdLetter(int code) {
  if (code & ON) {
    PushEnvironment(code & ~ON);
    g_letterToAddress = getBraceParam();
  } else {
    PopEnvironment();
  }
}

void CmdAddress(int) { g_letterReturnAddress = getBraceParam(); }

void CmdSignature(int) { g_letterSignature = getBraceParam(); }

void CmdOpening(int) {
  const char previous = alignment;
  NewAlignedParagraph('r');
  ConvertStored(g_letterReturnAddress);
  fprintRTF("\\par ");
  // the letter's date: \date{..} if the preamble gives one (\date{} none)
  ConvertString(PreambleDate().value_or(TodayText()));
  NewAlignedParagraph('l');
  ConvertStored(g_letterToAddress);
  // The salutation is a paragraph of its own, not the tail of the address's
  // last line.
  if (g_letterToAddress && GetTexMode() != MODE_VERTICAL) fprintRTF("\\par ");
  ConvertString(getBraceParam());
  NewAlignedParagraph(previous);
}

void CmdClosing(int) {
  const char previous = alignment;
  NewAlignedParagraph('r');
  ConvertString(getBraceParam());
  // Room for the handwritten signature.
  fprintRTF("\n\\par\\par\\par ");
  ConvertStored(g_letterSignature);
  NewAlignedParagraph(previous);
}

void CmdPs(int code) {
  std::string text = getBraceParam();
  // The language file's word brings its own spacing or punctuation.
  if (code == 2) ConvertBabelName("CCNAME");
  if (code == 3) ConvertBabelName("ENCLNAME");
  ConvertString(text);
}

void ResetLetterformat() {
  g_letterToAddress.reset();
  g_letterReturnAddress.reset();
  g_letterSignature.reset();
}

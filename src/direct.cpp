#include "direct.h"

#include <string_view>

#include "cfg.h"
#include "convert.h"
#include "driver.h"
#include "fonts.h"
#include "util.h"
#include "writer.h"

namespace {

constexpr size_t kMaxCommandName = 99;
constexpr size_t kMaxFontName = 100;

// `value[at]` follows an asterisk; writes the escape and returns the index
// after it.
size_t WriteFontName(std::string_view value, size_t at) {
  if (at < value.size() && value[at] == '*') {
    fprintRTF("*");
    return at + 1;
  }
  size_t close = value.find('*', at);
  if (close == std::string_view::npos || close - at > kMaxFontName) {
    Fatal("%s: ERROR: Invalid fontname in direct command", Flags().progname.c_str());
  }
  fprintRTF("%u", static_cast<unsigned>(RtfFontNumber(std::string(value.substr(at, close - at)))));
  return close + 1;
}

// Whether the groups of `value` close in order, escaped braces not counted:
// an entry that closed a group of the document, or left one of its own
// open, would unbalance what follows it.
bool GroupsBalanced(std::string_view value) {
  int depth = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\')
      ++i;
    else if (value[i] == '{')
      ++depth;
    else if (value[i] == '}' && --depth < 0)
      return false;
  }
  return depth == 0;
}

// How an entry goes out: a character at a time; whole, tracked; or whole
// with nothing for the tracking to do (see WriteRtfInert).
enum class EntryWrite { kByCharacter, kTracked, kInert };

// kByCharacter for an entry with a font escape or a control word that the
// font monitor reads (looked for after every backslash); kInert for one
// with no brace, no byte of 0x80 and above, and no backslash at its end.
EntryWrite HowWritten(std::string_view value) {
  bool inert = value.empty() || value.back() != '\\';
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '*' || (c == '\\' && ChangesFont(value.data() + i))) return EntryWrite::kByCharacter;
    if (c == '{' || c == '}' || static_cast<unsigned char>(c) >= 0x80) inert = false;
  }
  return inert ? EntryWrite::kInert : EntryWrite::kTracked;
}

}  // namespace

bool TryDirectConvert(const std::string& name) {
  if (name.size() > kMaxCommandName) {
    diagnostics(1, "Command %s is too long (failed in TryDirectConvert)", name.c_str());
    return false;
  }
  std::string key(name.size() + 1, '\\');
  std::char_traits<char>::copy(key.data() + 1, name.data(), name.size());
  const char* found = SearchRtfCmd(key, CFG_DIRECT);
  if (!found) return false;
  const std::string_view value(found);
  diagnostics(4, "Directly converting %s to %s", key.c_str(), found);
  if (!GroupsBalanced(value))
    Fatal("%s: direct.cfg: the braces of %s do not pair", Flags().progname.c_str(), key.c_str());
  // A symbol that begins a paragraph begins it: written before the
  // paragraph's start, it would stand in the previous one.
  if (!Flags().processing_preamble && GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
  // Tracked text, so braces move the font levels and 8-bit bytes are
  // translated like any other RTF text; written a character at a time, its
  // control words are shown to the font monitor one backslash each, which
  // sets no font. An entry with no font escape and no control word that the
  // monitor would read goes out in one piece, to the same effect; one with
  // nothing for the tracking to do, untracked.
  if (!TraceShown(6)) {
    switch (HowWritten(value)) {
      case EntryWrite::kInert: WriteRtfInert(found, value.size()); return true;
      case EntryWrite::kTracked: fprintRTF("%s", found); return true;
      case EntryWrite::kByCharacter: break;
    }
  }
  size_t i = 0;
  while (i < value.size()) {
    char c = value[i++];
    if (c == '*')
      i = WriteFontName(value, i);
    else
      WriteRtfChar(c);
  }
  return true;
}

#include "links.h"

#include <optional>

#include "convert.h"
#include "driver.h"
#include "fonts.h"
#include "parser.h"
#include "util.h"

namespace {

// The argument of a command that takes its text verbatim, as \url does:
// braces, or any character repeated as the delimiter.
std::string ReadVerbatimArgument() {
  char c = getNonBlank();
  if (c == '{') return getDelimitedText('{', '}', true);
  std::string text;
  if (c == '\0') return text;
  for (char t = getRawTexChar(); t != '\0' && t != c; t = getRawTexChar()) text += t;
  return text;
}

void ToHorizontal() {
  if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
}

// A link field; `write_text` writes what it shows. Inside an EQ field a
// nested field would break the formula, so there only the text is written.
template <class WriteText>
void WriteLink(const std::string& instruction, WriteText write_text) {
  ToHorizontal();
  if (Flags().processing_fields) {
    write_text();
    return;
  }
  writeRTF("{\\field{\\*\\fldinst{HYPERLINK " + instruction + "}}{\\fldrslt{");
  write_text();
  writeRTF("}}}");
}

void WriteTypewriter(const std::string& text) {
  fprintRTF("{\\b0\\i0\\scaps0\\f%d ", TexFontNumber("Typewriter"));
  for (char c : text) putRtfSourceChar(c);
  fprintRTF("}");
}

std::string BookmarkName(const std::string& prefix, const std::string& name) {
  return prefix + strdup_nobadchars(name);
}

}  // namespace

std::string FieldUrl(const std::string& url, bool resolve_tex_escapes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (size_t i = 0; i < url.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    if (resolve_tex_escapes && c == '\\' && i + 1 < url.size() &&
        std::string("#%&_~$^{}").find(url[i + 1]) != std::string::npos) {
      c = static_cast<unsigned char>(url[++i]);
    }
    // Readers differ in how they undo a field's own \\ and \" escapes;
    // percent-encoded, a quote or backslash means the same to every one.
    if (c >= 0x80 || c < 0x20 || c == ' ' || c == '"' || c == '\\') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else if (c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void CmdHref(int) {
  std::string url = ReadVerbatimArgument();
  std::string text = getBraceParam();
  WriteLink(FieldUrl(url, true), [&] { ConvertString(text); });
}

void CmdUrl(int code) {
  std::string url = ReadVerbatimArgument();
  ToHorizontal();
  if (code == 1) {
    WriteTypewriter(url);
    return;
  }
  WriteLink(FieldUrl(url, false), [&] { WriteTypewriter(url); });
}

void CmdHyperref(int) {
  std::optional<std::string> label = getBracketParam();
  if (label) {
    std::string text = getBraceParam();
    // \label writes the PR_ bookmark where it stands.
    WriteLink("\\\\l \"" + BookmarkName("PR_", *label) + "\"", [&] { ConvertString(text); });
    return;
  }
  std::string url = ReadVerbatimArgument();
  std::string category = getBraceParam();
  std::string name = getBraceParam();
  std::string text = getBraceParam();
  WriteLink(FieldUrl(url + "#" + category + "." + name, true), [&] { ConvertString(text); });
}

void CmdHyperlink(int code) {
  std::string name = getBraceParam();
  std::string text = getBraceParam();
  const std::string bookmark = BookmarkName("HT_", name);
  if (code == 0) {
    WriteLink("\\\\l \"" + bookmark + "\"", [&] { ConvertString(text); });
    return;
  }
  ToHorizontal();
  writeRTF("{\\*\\bkmkstart " + bookmark + "}");
  ConvertString(text);
  writeRTF("{\\*\\bkmkend " + bookmark + "}");
}

void WriteAddressLink(const std::string& url, const std::string& shown) {
  WriteLink(FieldUrl(url, false), [&] {
    for (char c : shown) putRtfSourceChar(c);
  });
}

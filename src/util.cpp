#include "util.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "convert.h"
#include "driver.h"
#include "encode.h"
#include "fonts.h"
#include "parser.h"
#include "stack.h"

FILE* fRtf = stdout;

namespace {

FILE* g_message_stream = nullptr;
unsigned long long g_ink = 0;
std::vector<std::string> g_captures;
FILE* g_held_back = nullptr;

// Formats into `buffer`, growing it when the text is long: a long formatted
// text is written whole rather than cut.
__attribute__((format(printf, 1, 0))) std::string FormatV(const char* format, va_list args) {
  char small[1024];
  va_list copy;
  va_copy(copy, args);
  int n = vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  vsnprintf(&big[0], big.size(), format, args);
  big.resize(static_cast<size_t>(n));
  return big;
}

int g_group_depth = 0;
// The last byte written was a backslash that starts an escape or a control
// word; it may end one call and the escaped brace begin the next.
bool g_after_backslash = false;

void WriteTracked(const char* text, size_t length) {
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool escaped = g_after_backslash;
    g_after_backslash = false;
    if (c < 0x80 && c != '{' && c != '}' && c != '\\') continue;
    if (c < 0x80 && escaped) continue;  // \{ \} \\ are characters, not groups
    if (i > start) WriteRtfRaw(text + start, i - start);
    start = i + 1;
    if (c >= 0x80) {
      WriteEightBitChar(static_cast<char>(c));
      continue;
    }
    WriteRtfRaw(text + i, 1);
    if (c == '{') {
      ++g_group_depth;
      PushFontSettings();
    } else if (c == '}') {
      --g_group_depth;
      PopFontSettings();
    } else {
      g_after_backslash = true;
      MonitorFontChanges(text + i);
    }
  }
  if (length > start) WriteRtfRaw(text + start, length - start);
}

bool g_closing = false;

}  // namespace

FILE* MessageStream() { return g_message_stream ? g_message_stream : stderr; }
void SetMessageStream(FILE* stream) { g_message_stream = stream; }

void WriteRtfRaw(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (text[i] != ' ' && text[i] != '\n') ++g_ink;
  if (!g_captures.empty()) {
    g_captures.back().append(text, length);
    return;
  }
  FILE* out = fRtf;
  if (out == stderr) {
    out = MessageStream();
  } else if (g_held_back && out) {
    fwrite(text, 1, length, g_held_back);
    return;
  }
  if (out) fwrite(text, 1, length, out);
}

bool HoldBackRtf() {
  if (!g_held_back) g_held_back = tmpfile();
  return g_held_back != nullptr;
}

bool ReleaseHeldBackRtf(const std::string& first) {
  FILE* held = g_held_back;
  if (!held) return true;
  g_held_back = nullptr;
  WriteRtfRaw(first.data(), first.size());
  bool complete = fflush(held) == 0 && !ferror(held);
  rewind(held);
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, held)) > 0)
    if (fRtf && fRtf != stderr) fwrite(buffer, 1, n, fRtf);
  complete = complete && !ferror(held);
  fclose(held);
  return complete;
}

void PushOutputCapture() { g_captures.emplace_back(); }

std::string PopOutputCapture() {
  if (g_captures.empty()) return std::string();
  std::string text = std::move(g_captures.back());
  g_captures.pop_back();
  return text;
}

bool OutputCaptureActive() { return !g_captures.empty(); }

void fprintRTF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  WriteTracked(text.data(), text.size());
}

void writeRTF(const std::string& text) { WriteTracked(text.data(), text.size()); }

void putRtfChar(char c) {
  switch (c) {
    case '\\': WriteRtfRaw("\\\\", 2); break;
    case '{': WriteRtfRaw("\\{", 2); break;
    case '}': WriteRtfRaw("\\}", 2); break;
    case '\n': WriteRtfRaw("\n\\par ", 6); break;
    default: WriteRtfRaw(&c, 1); break;
  }
}

void putRtfSourceChar(char c) {
  if (static_cast<unsigned char>(c) >= 0x80)
    WriteEightBitChar(c);
  else
    putRtfChar(c);
}

void MessageRaw(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  fputs(text.c_str(), MessageStream());
}

void diagnostics(int level, const char* format, ...) {
  FILE* err = MessageStream();
  // Traces are asked for on every character read; unshown ones cost nothing.
  if (level > g_verbosity_level) {
    if (level == 0) {
      fputc('\n', err);
      throw FatalError{1};
    }
    return;
  }
  va_list args;
  va_start(args, format);
  std::string message = FormatV(format, args);
  va_end(args);

  switch (level) {
    case 0:
      fprintf(err, "\nError! line=%d ", CurrentLineNumber());
      // A fatal error met while closing must not close again.
      if (!g_closing) {
        g_closing = true;
        try {
          CloseRtf();
        } catch (const FatalError&) {
        }
        g_closing = false;
      }
      fputs(message.c_str(), err);
      fputc('\n', err);
      fflush(err);
      throw FatalError{1};
    case 1:
      if (g_RTF_warnings && (fRtf || OutputCaptureActive())) {
        fprintRTF("{\\plain\\cf2 [lorvane:");
        for (char c : message) putRtfChar(c);
        fprintRTF("]}");
      }
      fprintf(err, "\nWarning line=%d ", CurrentLineNumber());
      break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
      fprintf(err, "\n%s %4d rec=%d ", CurrentFileName().c_str(), CurrentLineNumber(),
              RecursionLevel);
      for (int i = 0; i < BraceLevel; ++i) fputc('{', err);
      for (int i = BraceLevel; i < 8; ++i) fputc(' ', err);
      for (int i = 0; i < RecursionLevel; ++i) fputs("  ", err);
      break;
    }
    default:
      fprintf(err, "\nline=%d ", CurrentLineNumber());
      break;
  }
  fputs(message.c_str(), err);
}

std::string strdup_together(const std::string& a, const std::string& b) { return a + b; }

std::string strdup_noblanks(const std::string& text) {
  std::string result;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
  for (; i < text.size(); ++i)
    if (text[i] != ' ' && text[i] != '\n') result += text[i];
  return result;
}

std::string strdup_nobadchars(const std::string& text) {
  std::string result = strdup_noblanks(text);
  for (char& c : result) {
    unsigned char u = static_cast<unsigned char>(c);
    bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
    if (!ok) c = '_';
  }
  return result;
}

std::optional<std::string> ExtractLabelTag(const std::string& text) {
  size_t at = text.find("\\label{");
  if (at == std::string::npos) at = text.find("\\label ");
  if (at == std::string::npos) return std::nullopt;
  PushString(text.substr(at + 6));
  std::string label = getBraceParam();
  PopSource();
  std::string tag = strdup_nobadchars(label);
  diagnostics(4, "LabelTag = <%s>", tag.c_str());
  return tag;
}

unsigned long long RtfInkCount() { return g_ink; }

int RtfGroupDepth() { return g_group_depth; }
void ResetRtfGroupDepth() { g_group_depth = 0; }

void ResetUtil() {
  fRtf = stdout;
  g_group_depth = 0;
  g_ink = 0;
  g_after_backslash = false;
  g_captures.clear();
  if (g_held_back) fclose(g_held_back);
  g_held_back = nullptr;
  g_closing = false;
}

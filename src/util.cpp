#include "util.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "bounds.h"
#include "convert.h"
#include "converter.h"
#include "driver.h"
#include "encode.h"
#include "fonts.h"
#include "lorvane.h"
#include "parser.h"
#include "unicode.h"

namespace {}  // namespace

// This module's part of a converter: what one conversion changes here.
struct UtilState {
  FILE* g_message_stream = nullptr;
  // The library caller's receiver of messages; none: the message stream.
  lorvane::MessageSink sink;
  // For the caller's summary: warnings given, shown or not, and the text of
  // the fatal error that ended the conversion.
  int warnings = 0;
  std::string fatal_error;
  // The last line on the message stream has no line feed yet: the next
  // message starts with one, and the run ends with one.
  bool message_line_open = false;
};

UtilState* NewState(UtilState*) { return new UtilState(); }
void DeleteState(UtilState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
UtilState& S() { return *ActiveConverter().util; }

}  // namespace

// A long formatted text is written whole rather than cut.
std::string FormatV(const char* format, va_list args) {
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

FILE* MessageStream() { return S().g_message_stream ? S().g_message_stream : stderr; }
void SetMessageStream(FILE* stream) { S().g_message_stream = stream; }

void SetMessageSink(lorvane::MessageSink receiver) { S().sink = std::move(receiver); }
int WarningCount() { return S().warnings; }
const std::string& FatalErrorText() { return S().fatal_error; }

namespace {

void WriteMessageText(const std::string& text) {
  if (text.empty()) return;
  fputs(text.c_str(), MessageStream());
  S().message_line_open = text.back() != '\n';
}

// A message's prefix starts its own line.
void WriteMessagePrefix(const std::string& prefix) {
  if (S().message_line_open) WriteMessageText("\n");
  WriteMessageText(prefix);
}

// Where a message is: "line=12 ", with the file's name in front for a line
// of another file than the document's own ("chapter2.tex line=12 ").
std::string MessagePlace(const std::string& file, int line) {
  const std::string place = "line=" + std::to_string(line) + " ";
  return file.empty() || file == Flags().input_name ? place : file + " " + place;
}

[[noreturn]] void ThrowFatal(std::string message) {
  throw FatalError{1, std::move(message), CurrentFileName(), CurrentLineNumber()};
}

}  // namespace

void Fatal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = FormatV(format, args);
  va_end(args);
  ThrowFatal(std::move(message));
}

void ReportFatal(const FatalError& error) {
  if (S().fatal_error.empty()) S().fatal_error = TrimBlanks(error.message);
  if (S().sink) {
    S().sink({0, error.file, error.line, error.message});
    return;
  }
  WriteMessagePrefix("Error! " + MessagePlace(error.file, error.line));
  // Some messages end with a line feed of their own; the error ends one line.
  const size_t end = error.message.find_last_not_of('\n');
  WriteMessageText(error.message.substr(0, end == std::string::npos ? 0 : end + 1) + "\n");
  fflush(MessageStream());
}

void EndMessageLine() {
  if (S().message_line_open) WriteMessageText("\n");
}

void diagnostics(int level, const char* format, ...) {
  if (level == 0) {
    va_list args;
    va_start(args, format);
    std::string message = FormatV(format, args);
    va_end(args);
    ThrowFatal(std::move(message));
  }
  if (level == 1) ++S().warnings;
  // Traces are asked for on every character read; unshown ones cost nothing.
  if (level > Flags().verbosity_level) return;
  va_list args;
  va_start(args, format);
  std::string message = FormatV(format, args);
  va_end(args);
  if (level == 1 && Flags().rtf_warnings && (RtfStream() || OutputCaptureActive())) {
    fprintRTF("{\\plain\\cf2 [lorvane:");
    for (char c : message) putRtfChar(c);
    fprintRTF("]}");
  }
  if (S().sink) {
    S().sink({level, CurrentFileName(), CurrentLineNumber(), message});
    return;
  }

  switch (level) {
    case 1:
      WriteMessagePrefix("Warning " + MessagePlace(CurrentFileName(), CurrentLineNumber()));
      break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
      char line[16];
      snprintf(line, sizeof line, " %4d", CurrentLineNumber());
      std::string prefix = CurrentFileName() + line + " rec=" + std::to_string(LoopDepth()) + " ";
      prefix.append(static_cast<size_t>(OpenGroupCount()), '{');
      if (OpenGroupCount() < 8) prefix.append(static_cast<size_t>(8 - OpenGroupCount()), ' ');
      prefix.append(2 * static_cast<size_t>(LoopDepth()), ' ');
      WriteMessagePrefix(prefix);
      break;
    }
    default: WriteMessagePrefix("line=" + std::to_string(CurrentLineNumber()) + " "); break;
  }
  WriteMessageText(message);
}

std::string TrimBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\n\r");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\n\r") - first + 1);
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

#include "util.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "bounds.h"
#include "convert.h"
#include "converter.h"
#include "driver.h"
#include "encode.h"
#include "fonts.h"
#include "format.h"
#include "lorvane.h"
#include "parser.h"
#include "unicode.h"

namespace {

// Writes full buffers of messages to their stream on a thread of its own
// while the conversion fills the next ones: at the trace levels writing the
// messages costs about as much as converting. Several buffers wait their
// turn, so the conversion waits only when the writing falls that far behind.
class MessageWriter {
 public:
  MessageWriter() = default;
  MessageWriter(const MessageWriter&) = delete;
  MessageWriter& operator=(const MessageWriter&) = delete;
  ~MessageWriter() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  // Takes the first `used` bytes of `buffer` to write to `stream`, and
  // leaves in `buffer` one to fill, of the same size: one written before or
  // a new one. False when no thread could be started, `buffer` untouched:
  // the caller writes it.
  bool HandOver(std::vector<char>& buffer, size_t used, FILE* stream) {
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { Run(); });
      } catch (const std::system_error&) {
        return false;
      }
    }
    const size_t size = buffer.size();
    {
      std::unique_lock<std::mutex> hold(lock_);
      done_.wait(hold, [this] { return queued_ < kQueued; });
      Piece& piece = queue_[(first_ + queued_) % kQueued];
      piece.text.swap(buffer);
      piece.used = used;
      piece.stream = stream;
      ++queued_;
      if (spare_count_ > 0) buffer.swap(spare_[--spare_count_]);
    }
    wake_.notify_one();
    if (buffer.size() < size) buffer.resize(size);
    return true;
  }

  // Returns once what was handed over is written.
  void Wait() {
    if (!thread_.joinable()) return;
    std::unique_lock<std::mutex> hold(lock_);
    done_.wait(hold, [this] { return queued_ == 0; });
  }

 private:
  // How many full buffers may wait to be written.
  static constexpr size_t kQueued = 8;

  struct Piece {
    std::vector<char> text;
    size_t used = 0;
    FILE* stream = nullptr;
  };

  void Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [this] { return queued_ > 0 || stop_; });
      if (queued_ == 0) return;
      // the first piece is this thread's alone until it leaves the queue
      Piece& piece = queue_[first_];
      hold.unlock();
      fwrite(piece.text.data(), 1, piece.used, piece.stream);
      hold.lock();
      if (spare_count_ < kQueued) spare_[spare_count_++].swap(piece.text);
      first_ = (first_ + 1) % kQueued;
      --queued_;
      done_.notify_one();
    }
  }

  std::thread thread_;
  std::mutex lock_;
  std::condition_variable wake_;  // a buffer to write, or the end
  std::condition_variable done_;  // a buffer written
  // The buffers to write, in their order, from queue_[first_].
  std::array<Piece, kQueued> queue_;
  size_t first_ = 0;
  size_t queued_ = 0;
  // Buffers written, to fill again.
  std::array<std::vector<char>, kQueued> spare_;
  size_t spare_count_ = 0;
  bool stop_ = false;
};

// A format read once, and the place it was read from.
struct KeptFormat {
  const char* source = nullptr;
  std::unique_ptr<PreparedFormat> prepared;
};

// The prefix of the traces, kept while the place it shows stays the same:
// "<file> <line, 4 wide> rec=<depth> <a brace a group><blanks>".
struct TracePrefix {
  // The file as CurrentTracePlace() numbers it: while the number stays,
  // so does the name.
  unsigned long file_number = 0;
  std::string file;
  int line = -1;
  int depth = -1;
  int groups = -1;
  std::vector<char> text;  // the first `length` bytes, with room for CopyInBlocks
  size_t length = 0;
  size_t line_at = 0;  // where the line's number starts in `text`
  size_t rec_at = 0;   // where " rec=" starts
  // The line's number alone, which the traces of reading repeat; 16 bytes
  // are copied.
  char line_digits[16] = {};
  size_t line_length = 0;
};

}  // namespace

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
  // Message text not yet written to the message stream: the first `used`
  // bytes of `pending`, whose size is the room it has.
  std::vector<char> pending;
  size_t used = 0;
  // Writes full buffers while the next one fills.
  MessageWriter writer;
  // The formats of the traces given so far, read once, by their place:
  // open-addressed and at most half full, a power of two of slots (none
  // before the first trace). A format, once read, stays: two frequent ones
  // never take turns in one slot, reading each other out.
  std::vector<KeptFormat> formats;
  size_t format_count = 0;
  TracePrefix prefix;
  // Where the text of the trace being written starts in `pending`.
  const char* trace_text = nullptr;
  // How far `pending` may fill with no more asked before a trace: not past
  // its size, nor past the size at which it is written out. 0 until a trace
  // has asked; `pending` never shrinks, so a bound once right stays so.
  size_t trace_room = 0;
  // The text of a trace for the receiver, and the trace's level; 0: the
  // trace being written goes to the stream.
  std::vector<char> sink_text;
  int sink_level = 0;

  ~UtilState() {
    writer.Wait();
    if (used) fwrite(pending.data(), 1, used, Stream());
  }
  FILE* Stream() const { return g_message_stream ? g_message_stream : stderr; }
  // Where `n` more bytes of message text go, after the text kept.
  char* Room(size_t n) {
    if (pending.size() - used < n) Grow(n);
    return pending.data() + used;
  }
  // Room for `n` more bytes, at least twice as much as before: kept apart
  // from Room, which every trace asks.
  __attribute__((noinline)) void Grow(size_t n) {
    pending.resize(std::max(2 * pending.size(), used + n));
  }
};

UtilState* NewState(UtilState*) { return new UtilState(); }
void DeleteState(UtilState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
UtilState& S() { return *ActiveConverter().util; }

// Traces come by the million: they are written in pieces this large.
constexpr size_t kMessageFlushSize = 1 << 20;
// A trace's text up to this long is formatted in place.
constexpr size_t kTraceTextRoom = 1024;

}  // namespace

// A long formatted text is written whole rather than cut.
std::string FormatV(const char* format, va_list args) {
  char small[1024];
  va_list copy;
  va_copy(copy, args);
  size_t n = FormatPlain(format, copy, small, sizeof small);
  va_end(copy);
  if (n != kNotPlain) return std::string(small, n);
  va_copy(copy, args);
  const int length = vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (length < 0) return std::string();
  n = static_cast<size_t>(length);
  if (n < sizeof small) return std::string(small, n);
  std::string big(n + 1, '\0');
  vsnprintf(&big[0], big.size(), format, args);
  big.resize(n);
  return big;
}

void FlushMessages() {
  UtilState& s = S();
  s.writer.Wait();
  if (s.used == 0) return;
  fwrite(s.pending.data(), 1, s.used, s.Stream());
  s.used = 0;
}

FILE* MessageStream() {
  FlushMessages();
  return S().Stream();
}

void SetMessageStream(FILE* stream) {
  FlushMessages();
  S().g_message_stream = stream;
}

void SetMessageSink(lorvane::MessageSink receiver) { S().sink = std::move(receiver); }
int WarningCount() { return S().warnings; }
const std::string& FatalErrorText() { return S().fatal_error; }

namespace {

// Keeps `text` for the message stream, up to a NUL that a %c may have put in it.
void WriteMessageText(const char* text, size_t length) {
  length = strnlen(text, length);
  if (length == 0) return;
  UtilState& s = S();
  memcpy(s.Room(length), text, length);
  s.used += length;
  s.message_line_open = text[length - 1] != '\n';
}

void WriteMessageText(const std::string& text) { WriteMessageText(text.data(), text.size()); }

// A message starts its own line; inline, as every trace asks.
__attribute__((always_inline)) inline void StartMessageLine() {
  UtilState& s = S();
  if (!s.message_line_open) return;
  *s.Room(1) = '\n';
  ++s.used;
  s.message_line_open = false;
}

// A message starts its own line. The lines before it go to the stream
// whole, so that the messages of conversions on other threads never land
// inside one: at once below the trace levels, when they fill the buffer at
// the trace levels.
void BeginMessage() {
  StartMessageLine();
  UtilState& s = S();
  if (s.used > 0 && Flags().verbosity_level < 2) {
    FlushMessages();
  } else if (s.used >= kMessageFlushSize) {
    if (s.writer.HandOver(s.pending, s.used, s.Stream()))
      s.used = 0;
    else
      FlushMessages();
  }
}

// Reads `format`, not yet kept, into its free slot, first doubling the
// slots when they would be more than half full.
__attribute__((noinline)) const PreparedFormat& AddPreparedFormat(UtilState& s, const char* format) {
  if (2 * (s.format_count + 1) > s.formats.size()) {
    std::vector<KeptFormat> old(std::max<size_t>(256, 2 * s.formats.size()));
    old.swap(s.formats);
    const size_t mask = s.formats.size() - 1;
    for (KeptFormat& kept : old) {
      if (!kept.source) continue;
      size_t at = FormatSlot(kept.source, mask);
      while (s.formats[at].source) at = (at + 1) & mask;
      s.formats[at] = std::move(kept);
    }
  }
  const size_t mask = s.formats.size() - 1;
  size_t at = FormatSlot(format, mask);
  while (s.formats[at].source) at = (at + 1) & mask;
  ++s.format_count;
  s.formats[at].source = format;
  s.formats[at].prepared = std::make_unique<PreparedFormat>(format);
  return *s.formats[at].prepared;
}

// `format` read once. A format is known by its place alone: every one is a
// literal (the format checks of the build see to it), whose text never
// changes.
const PreparedFormat& Prepared(const char* format) {
  UtilState& s = S();
  if (!s.formats.empty()) {
    const size_t mask = s.formats.size() - 1;
    for (size_t at = FormatSlot(format, mask); s.formats[at].source; at = (at + 1) & mask)
      if (s.formats[at].source == format) return *s.formats[at].prepared;
  }
  return AddPreparedFormat(s, format);
}

// A message's prefix starts its own line.
void WriteMessagePrefix(const std::string& prefix) {
  BeginMessage();
  WriteMessageText(prefix);
}

// Keeps `format` filled in from `args` for the message stream.
__attribute__((format(printf, 1, 0))) void WriteMessageFormatted(const char* format,
                                                                  va_list args) {
  char text[1024];
  va_list copy;
  va_copy(copy, args);
  const size_t n = FormatPlain(format, copy, text, sizeof text);
  va_end(copy);
  if (n != kNotPlain)
    WriteMessageText(text, n);
  else
    WriteMessageText(FormatV(format, args));
}

// The two digits of each number below 100, for PutDigits.
struct DigitPairs {
  char text[200];
};
constexpr DigitPairs MakeDigitPairs() {
  DigitPairs pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs.text[2 * i] = static_cast<char>('0' + i / 10);
    pairs.text[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}
constexpr DigitPairs kDigitPairs = MakeDigitPairs();

// A prefix up to this long (most are) is copied in one piece of this size.
constexpr size_t kShortPrefix = 64;

// Writes `value` in decimal at `at`, where 16 bytes may be written (it takes
// at most 11); returns its length. Digits two at a time from the last: line numbers and depths
// have a few, and the general formatter's width and sign cost more.
size_t PutDigits(char* at, int value) {
  if (value < 0) return FormatNumber(value, 0, at);
  unsigned rest = static_cast<unsigned>(value);
  size_t digits = rest < 100 ? 2 : rest < 1000 ? 3 : rest < 10000 ? 4 : 5;
  for (unsigned bound = 100000; digits < 10 && rest >= bound; bound *= 10) ++digits;
  if (rest < 10) digits = 1;
  char* out = at + digits;
  for (; rest >= 100; rest /= 100) {
    out -= 2;
    memcpy(out, kDigitPairs.text + 2 * (rest % 100), 2);
  }
  if (rest >= 10)
    memcpy(out - 2, kDigitPairs.text + 2 * rest, 2);
  else
    out[-1] = static_cast<char>('0' + rest);
  return digits;
}

// Fills `n` bytes at `at` with `c`, in blocks of 16: the prefix has room.
void FillInBlocks(char* at, char c, size_t n) {
  char block[16];
  memset(block, c, sizeof block);
  for (size_t k = 0; k < n; k += sizeof block) memcpy(at + k, block, sizeof block);
}

// Writes the prefix from the loop depth on: " rec=D ", the braces, the indent.
void MakePrefixNesting(TracePrefix& prefix, int depth, int groups) {
  prefix.depth = depth;
  prefix.groups = groups;
  const size_t braces = static_cast<size_t>(std::max(groups, 0));
  const size_t blanks = (braces < 8 ? 8 - braces : 0) + 2 * static_cast<size_t>(std::max(depth, 0));
  // " rec=", a number, a blank, a block's overrun of each fill, and at
  // least the piece a short prefix is copied in
  const size_t most =
      std::max(prefix.rec_at + 5 + 16 + 1 + braces + blanks + 2 * kCopyBlock, kShortPrefix);
  if (prefix.text.size() < most) prefix.text.resize(most);
  char* const start = prefix.text.data();
  char* at = start + prefix.rec_at;
  memcpy(at, " rec=", 5);
  at += 5;
  at += PutDigits(at, depth);
  *at++ = ' ';
  FillInBlocks(at, '{', braces);
  at += braces;
  FillInBlocks(at, ' ', blanks);
  at += blanks;
  prefix.length = static_cast<size_t>(at - start);
}

// Writes the prefix from the line's number on.
void MakePrefixLine(TracePrefix& prefix, int line, int depth, int groups) {
  prefix.line = line;
  prefix.line_length = PutDigits(prefix.line_digits, line);
  const size_t pad = prefix.line_length < 4 ? 4 - prefix.line_length : 0;
  // the name, a blank, the number padded and copied whole
  const size_t most = prefix.line_at + pad + sizeof prefix.line_digits;
  if (prefix.text.size() < most) prefix.text.resize(most);
  char* at = prefix.text.data() + prefix.line_at;
  memset(at, ' ', pad);
  memcpy(at + pad, prefix.line_digits, sizeof prefix.line_digits);
  prefix.rec_at = prefix.line_at + pad + prefix.line_length;
  MakePrefixNesting(prefix, depth, groups);
}

// Brings the prefix of the traces to the place given, writing only the
// part that changed: asked for once a place, so kept apart from the path of
// every trace.
__attribute__((noinline)) void UpdateTracePrefix(TracePrefix& prefix, const TracePlace& place,
                                                 int depth, int groups) {
  if (place.file != prefix.file_number || prefix.text.empty()) {
    const bool first = prefix.text.empty();
    prefix.file_number = place.file;
    const std::string_view file = CurrentFileNameView();
    if (first || file != prefix.file) {
      prefix.file = file;
      const size_t name = strnlen(file.data(), file.size());
      if (prefix.text.size() < name + 1) prefix.text.resize(name + 1);
      memcpy(prefix.text.data(), file.data(), name);
      prefix.text[name] = ' ';
      prefix.line_at = name + 1;
      return MakePrefixLine(prefix, place.line, depth, groups);
    }
  }
  if (place.line != prefix.line) return MakePrefixLine(prefix, place.line, depth, groups);
  if (depth != prefix.depth || groups != prefix.groups) MakePrefixNesting(prefix, depth, groups);
}

// Writes the lines kept when they fill a buffer, and makes room for `need`
// more bytes: asked only when `need` may not fit below trace_room.
__attribute__((noinline)) void MakeTraceRoom(UtilState& s, size_t need) {
  if (s.used + s.message_line_open >= kMessageFlushSize) BeginMessage();
  s.Room(need);
  s.trace_room = std::min(s.pending.size(), kMessageFlushSize);
}

// Starts a trace on the message stream: its prefix (file, line, loop
// depth, open groups and an indent); returns where its text goes, with
// room for `room` bytes. Inline in the two callers: it runs for every trace.
__attribute__((always_inline)) inline char* StartTraceLine(UtilState& s, size_t room,
                                                           const TracePlace& place) {
  TracePrefix& prefix = s.prefix;
  const TraceNesting nesting = CurrentTraceNesting();
  const int depth = static_cast<int>(nesting.loops);
  const int groups = static_cast<int>(nesting.groups);
  if (place.file != prefix.file_number || place.line != prefix.line || depth != prefix.depth ||
      groups != prefix.groups)
    UpdateTracePrefix(prefix, place, depth, groups);
  // the line end of the line before, when it has none, then the prefix
  const size_t need = 1 + kShortPrefix + prefix.length + room;
  if (s.used + need > s.trace_room) MakeTraceRoom(s, need);
  char* at = s.pending.data() + s.used;
  *at = '\n';
  at += s.message_line_open;
  if (prefix.length <= kShortPrefix)
    memcpy(at, prefix.text.data(), kShortPrefix);
  else
    CopyInBlocks(at, prefix.text.data(), prefix.length);
  at += prefix.length;
  s.message_line_open = true;
  s.trace_text = at;
  return at;
}

// Ends the trace begun by StartTraceLine, its text ending at `end`.
inline void EndTraceLine(UtilState& s, const char* end) {
  if (end > s.trace_text) s.message_line_open = end[-1] != '\n';
  s.used = static_cast<size_t>(end - s.pending.data());
}

// Keeps a trace for the message stream: its prefix, then `format` filled
// in from `args`, in place.
__attribute__((format(printf, 1, 0))) void WriteTrace(const char* format, va_list args) {
  UtilState& s = S();
  char* at = StartTraceLine(s, kTraceTextRoom, CurrentTracePlace());
  va_list copy;
  va_copy(copy, args);
  const size_t n = Prepared(format).Fill(copy, at, kTraceTextRoom);
  va_end(copy);
  if (n == kNotPlain) {
    EndTraceLine(s, at);
    WriteMessageText(FormatV(format, args));
    return;
  }
  EndTraceLine(s, at + n);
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
  StartMessageLine();
  FlushMessages();
}

void ReportMessage(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (level == 0) {
    std::string message = FormatV(format, args);
    va_end(args);
    ThrowFatal(std::move(message));
  }
  UtilState& s = S();
  if (level == 1) ++s.warnings;
  if (level > Flags().verbosity_level) {
    va_end(args);
    return;
  }
  const bool into_rtf =
      level == 1 && Flags().rtf_warnings && (RtfStream() || OutputCaptureActive());
  if (s.sink || into_rtf) {
    std::string message = FormatV(format, args);
    va_end(args);
    if (into_rtf) {
      fprintRTF("{\\plain\\cf2 [lorvane:");
      for (char c : message) putRtfChar(c);
      fprintRTF("]}");
    }
    if (s.sink) {
      s.sink({level, CurrentFileName(), CurrentLineNumber(), message});
      return;
    }
    va_start(args, format);
  }
  switch (level) {
    case 1:
      WriteMessagePrefix("Warning " + MessagePlace(CurrentFileName(), CurrentLineNumber()));
      break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
      WriteTrace(format, args);
      va_end(args);
      return;
    default: WriteMessagePrefix("line=" + std::to_string(CurrentLineNumber()) + " "); break;
  }
  WriteMessageFormatted(format, args);
  va_end(args);
}

namespace {

// A trace for the receiver: the text made, handed over with its place.
__attribute__((noinline)) char* BeginSinkTrace(UtilState& s, int level, size_t room) {
  s.sink_level = level;
  // a number may be written a block at a time (PutNumber)
  if (s.sink_text.size() < room + kCopyBlock) s.sink_text.resize(room + kCopyBlock);
  return s.sink_text.data();
}

__attribute__((noinline)) void EndSinkTrace(UtilState& s, const char* end) {
  const int level = s.sink_level;
  s.sink_level = 0;
  s.sink({level, CurrentFileName(), CurrentLineNumber(),
          std::string(s.sink_text.data(), static_cast<size_t>(end - s.sink_text.data()))});
}

}  // namespace

char* BeginTraceText(int level, size_t room) {
  UtilState& s = S();
  if (__builtin_expect(static_cast<bool>(s.sink), false)) return BeginSinkTrace(s, level, room);
  return StartTraceLine(s, room, CurrentTracePlace());
}

void EndTraceText(const char* end, const char* nul) {
  UtilState& s = S();
  if (__builtin_expect(s.sink_level != 0, false)) return EndSinkTrace(s, end);
  EndTraceLine(s, nul ? nul : end);  // the stream takes a message up to a NUL
}

namespace trace_piece {

// A line's number, most often the one the prefix shows, whose digits it has.
struct PrefixLine {
  const TracePrefix& prefix;
  int line;
};
constexpr size_t Room(const PrefixLine&) { return 16; }
inline void Put(TraceCursor& cursor, const PrefixLine& piece) {
  if (piece.line == piece.prefix.line) {
    memcpy(cursor.at, piece.prefix.line_digits, 16);
    cursor.at += piece.prefix.line_length;
  } else {
    cursor.at += PutDigits(cursor.at, piece.line);
  }
}

}  // namespace trace_piece

namespace {

// Trace, with the trace's start and end inline: for the trace of every
// character read.
template <typename... Pieces>
__attribute__((always_inline)) inline void TraceHere(UtilState& s, const TracePlace& place,
                                                     int level, const Pieces&... pieces) {
  const size_t room = (trace_piece::Room(pieces) + ... + 0);
  const bool to_sink = __builtin_expect(static_cast<bool>(s.sink), false);
  TraceCursor cursor{to_sink ? BeginSinkTrace(s, level, room) : StartTraceLine(s, room, place)};
  (trace_piece::Put(cursor, pieces), ...);
  if (to_sink)
    EndSinkTrace(s, cursor.at);
  else
    EndTraceLine(s, cursor.nul ? cursor.nul : cursor.at);
}

}  // namespace

void TraceCharRead(char c, int backslashes, unsigned long file, int line) {
  UtilState& s = S();
  TraceHere(s, {file, line}, 6, "after getTexChar=<", c, "> backslashes=", backslashes,
            " line=", trace_piece::PrefixLine{s.prefix, line});
}

namespace trace_piece {

// The line's number is the one most written: the prefix has its digits.
size_t PutNumber(char* at, int value) {
  const TracePrefix& prefix = S().prefix;
  if (value == prefix.line) {
    memcpy(at, prefix.line_digits, 16);
    return prefix.line_length;
  }
  return PutDigits(at, value);
}

void Put(TraceCursor& cursor, TraceText piece) {
  const size_t n = strnlen(piece.text, piece.most);
  memcpy(cursor.at, piece.text, n);
  cursor.at += n;
}

}  // namespace trace_piece

#if defined(__clang__)
void diagnostics(int level, const char* format, ...) {
  if (level > 1 && level > Flags().verbosity_level) return;
  va_list args;
  va_start(args, format);
  std::string message = FormatV(format, args);
  va_end(args);
  ReportMessage(level, "%s", message.c_str());
}
#endif

std::string TrimBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\n\r");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\n\r") - first + 1);
}

std::string Unbrace(const std::string& text) {
  std::string t = TrimBlanks(text);
  if (t.size() >= 2 && t.front() == '{' && t.back() == '}')
    return TrimBlanks(t.substr(1, t.size() - 2));
  return t;
}

std::vector<std::string> SplitOutsideBraces(const std::string& text, const char* separators) {
  std::vector<std::string> parts;
  std::string current;
  int depth = 0;
  for (char c : text) {
    if (c == '{') ++depth;
    if (c == '}' && depth > 0) --depth;
    if (depth == 0 && std::string(separators).find(c) != std::string::npos) {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  parts.push_back(current);
  return parts;
}

std::string strdup_together(const std::string& a, const std::string& b) { return a + b; }

namespace {

bool IsNameBlank(char c) { return c == ' ' || c == '\n'; }

}  // namespace

// Keys and labels are short and mostly hold no blank: one copy, then the
// blanks squeezed out in place.
std::string strdup_noblanks(const std::string& text) {
  std::string result = text;
  result.erase(std::remove_if(result.begin(), result.end(), IsNameBlank), result.end());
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

#include "writer.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bounds.h"
#include "converter.h"
#include "encode.h"
#include "fonts.h"
#include "format.h"
#include "unicode.h"
#include "util.h"

namespace {

// How fprintRTF writes a format.
enum class FormatKind : uint8_t {
  kText,      // no conversion: the format is the text
  kString,    // "%s"
  kChar,      // "%c"
  kPrepared,  // filled in by a PreparedFormat
  kLibrary,   // one FormatPlain does not take
};

// What a format holds, read the first time it is written.
struct KnownFormat {
  const char* format = nullptr;  // none: the slot is free
  size_t length = 0;
  FormatKind kind = FormatKind::kText;
  // A text of no byte the tracking acts on, and not empty: written as it stands.
  bool plain = false;
  bool inked = false;  // holds a byte other than blanks and line feeds
  // A text that tracking writes as it stands, unless it follows a backslash
  // or the font monitor traces every control word (see QuietText).
  bool quiet = false;
  const PreparedFormat* prepared = nullptr;
  char brace = '\0';  // the text is this one brace
  // A text of at most 16 bytes: the text, the rest NULs, to be copied whole.
  char head[16] = {};
};

constexpr size_t kFirstKnownFormats = 1024;

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct WriterState {
  FILE* stream = stdout;  // see RtfStream()
  // Written for the stream (or the held-back file) and not yet handed to it.
  char pending[1 << 16];
  size_t pending_size = 0;
  // Bytes written and not yet counted against the output bound, and how
  // many it allowed when they were last counted.
  uint64_t uncounted = 0;
  uint64_t allowed = 0;
  bool discarding = false;  // see DiscardRtfOutput
  unsigned long long ink = 0;
  std::vector<std::string> captures;
  // Where written bytes go, kept by NoteSink whenever the captures, the
  // discarding or the stream change: the innermost capture, else the stream
  // (when to_stream), else nowhere.
  std::string* capture = nullptr;
  bool to_stream = true;
  bool to_buffer = true;  // neither captured nor thrown away: into `pending`
  // Whether the bytes for the stream are shown to WatchOutput (see WatchRtfOutput).
  bool watched = false;
  // How far `pending` may fill before a write takes EmitElsewhere's way:
  // its size when the bytes go into it unwatched, else 0, so that one test
  // tells both.
  size_t buffer_limit = sizeof pending;
  int group_depth = 0;
  // The last byte written was a backslash that starts an escape or a control
  // word; it may end one call and the escaped brace begin the next.
  bool after_backslash = false;
  // The RTF written while the output is held back (see HoldBackRtf).
  FILE* held_file = nullptr;
  // An RTF that the stream writes into this string is held back in place:
  // written on, and `first` inserted at held_at on release.
  std::string* in_place = nullptr;
  std::optional<size_t> held_at;
  // The bytes of a UTF-8 character arrive one at a time; the decoder holds
  // those of the character begun.
  Utf8Decoder utf8;
  // What the formats given to fprintRTF hold, by their place (see
  // KnownFormatOf): open addressing, a power of two slots, at most a quarter used.
  std::vector<KnownFormat> known_formats = std::vector<KnownFormat>(kFirstKnownFormats);
  size_t known_mask = kFirstKnownFormats - 1;  // the slots less one
  size_t known_count = 0;
  std::vector<std::unique_ptr<PreparedFormat>> prepared_formats;

  ~WriterState() {
    if (held_file) fclose(held_file);
  }
};

WriterState* NewState(WriterState*) { return new WriterState(); }
void DeleteState(WriterState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
WriterState& S() { return *ActiveConverter().writer; }

// The bytes that tracked text must look at: braces, the backslash, and the
// bytes of 0x80 and above; every other byte is written as it stands.
constexpr struct SpecialBytes {
  bool is[256] = {};
  constexpr SpecialBytes() {
    is[static_cast<unsigned char>('{')] = true;
    is[static_cast<unsigned char>('}')] = true;
    is[static_cast<unsigned char>('\\')] = true;
    for (int c = 0x80; c < 256; ++c) is[c] = true;
  }
} kSpecial;

// Bytes for the stream, or for the file they are held back in.
void PutOut(WriterState& s, const char* text, size_t length) {
  FILE* out = s.held_file ? s.held_file : s.stream;
  if (out) fwrite(text, 1, length, out);
}

void FlushPending(WriterState& s) {
  if (s.pending_size == 0) return;
  PutOut(s, s.pending, s.pending_size);
  s.pending_size = 0;
}

// Counts the bytes not yet counted against the output bound.
__attribute__((noinline)) void CountBytes(WriterState& s) {
  const uint64_t n = s.uncounted;
  s.uncounted = 0;
  CountOutputBytes(n);
  s.allowed = OutputBytesLeft();
}

// Whether `text` holds a byte other than blanks and line feeds.
inline bool HasInk(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (text[i] != ' ' && text[i] != '\n') return true;
  return false;
}

// Copies `length` bytes; most writes are a few bytes long, copied in two
// overlapping moves rather than by a call.
inline void CopyShort(char* to, const char* from, size_t length) {
  if (length > 16) {
    memcpy(to, from, length);
  } else if (length >= 8) {
    uint64_t head, tail;
    memcpy(&head, from, 8);
    memcpy(&tail, from + length - 8, 8);
    memcpy(to, &head, 8);
    memcpy(to + length - 8, &tail, 8);
  } else if (length >= 4) {
    uint32_t head, tail;
    memcpy(&head, from, 4);
    memcpy(&tail, from + length - 4, 4);
    memcpy(to, &head, 4);
    memcpy(to + length - 4, &tail, 4);
  } else if (length > 0) {
    to[0] = from[0];
    to[length / 2] = from[length / 2];
    to[length - 1] = from[length - 1];
  }
}

// Emit's way for bytes that do not go to the buffer: into the innermost
// capture, nowhere, or to the stream when the buffer has no room.
__attribute__((noinline)) void EmitElsewhere(WriterState& s, const char* text, size_t length) {
  if (s.capture) {
    s.capture->append(text, length);
    return;
  }
  if (!s.to_stream) return;
  WatchOutput(text, length);
  if (length > sizeof s.pending - s.pending_size) {
    FlushPending(s);
    if (length > sizeof s.pending) {
      PutOut(s, text, length);
      return;
    }
  }
  memcpy(s.pending + s.pending_size, text, length);
  s.pending_size += length;
}

// Writes bytes with no tracking and no check for a pending character;
// `inked`: they hold a byte other than blanks and line feeds.
inline void EmitInked(WriterState& s, const char* text, size_t length, bool inked) {
  // Captured text counts as well: it takes memory until it is written. The
  // bytes are counted in one call for many writes.
  s.uncounted += length;
  if (s.uncounted > s.allowed) CountBytes(s);
  s.ink += inked;
  if (s.pending_size + length > s.buffer_limit) {
    EmitElsewhere(s, text, length);
    return;
  }
  CopyShort(s.pending + s.pending_size, text, length);
  s.pending_size += length;
}

inline void Emit(WriterState& s, const char* text, size_t length) {
  EmitInked(s, text, length, HasInk(text, length));
}

// Emit for one byte.
inline void EmitByte(WriterState& s, char c) {
  if (++s.uncounted > s.allowed) CountBytes(s);
  s.ink += c != ' ' && c != '\n';
  if (s.pending_size + 1 > s.buffer_limit) return EmitElsewhere(s, &c, 1);
  s.pending[s.pending_size++] = c;
}

void NoteSink(WriterState& s) {
  s.capture = s.captures.empty() ? nullptr : &s.captures.back();
  s.to_stream = !s.discarding && s.stream;
  s.to_buffer = !s.capture && s.to_stream;
  s.buffer_limit = s.to_buffer && !s.watched ? sizeof s.pending : 0;
}

void EmitCharacter(char32_t c) {
  const std::string rtf = RtfForCharacter(c);
  Emit(S(), rtf.data(), rtf.size());
}

// A character begun and not finished when other text comes is one U+FFFD.
__attribute__((noinline)) void FlushPendingCharacter() {
  char32_t c;
  if (S().utf8.Finish(&c)) EmitCharacter(c);
}

// WriteRtfRaw for this module, which has the state at hand.
inline void EmitRaw(WriterState& s, const char* text, size_t length) {
  if (s.utf8.Pending()) FlushPendingCharacter();
  Emit(s, text, length);
}

// EmitRaw for one byte.
inline void EmitRawByte(WriterState& s, char c) {
  if (s.utf8.Pending()) FlushPendingCharacter();
  EmitByte(s, c);
}

// Eight bytes of text as a number, the first in the lowest byte.
inline uint64_t LoadLittleEndian(const char* text) {
  uint64_t word;
  memcpy(&word, text, sizeof word);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

// The high bit of each byte of `word` that may be special: every special
// one, and the few others of 0x7b and above ("~" and DEL).
inline uint64_t MaybeSpecialBytes(uint64_t word) {
  constexpr uint64_t kLow = 0x7f7f7f7f7f7f7f7fULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  // a byte of 0x7b or above, or with its high bit set, carries into it
  const uint64_t at_least_brace = ((word & kLow) + 0x0505050505050505ULL) | word;
  // a byte that is a backslash leaves the high bit clear, and only it
  const uint64_t other = word ^ 0x5c5c5c5c5c5c5c5cULL;
  const uint64_t backslash = ~(((other & kLow) + kLow) | other);
  return (at_least_brace | backslash) & kHigh;
}

// Where the first special byte stands at or after `i`; `length` if none.
inline size_t NextSpecial(const char* text, size_t i, size_t length) {
  if (length < 8) {
    for (; i < length; ++i)
      if (kSpecial.is[static_cast<unsigned char>(text[i])]) return i;
    return length;
  }
  while (i < length) {
    // the last eight bytes are read whole, those before `i` left out
    const size_t from = i + 8 <= length ? i : length - 8;
    uint64_t maybe = MaybeSpecialBytes(LoadLittleEndian(text + from));
    maybe &= ~uint64_t{0} << (8 * (i - from));
    for (; maybe != 0; maybe &= maybe - 1) {
      const size_t at = from + static_cast<size_t>(__builtin_ctzll(maybe) >> 3);
      if (kSpecial.is[static_cast<unsigned char>(text[at])]) return at;
    }
    i = from + 8;
  }
  return length;
}

// One byte of 0x80 and above: part of a UTF-8 character, or a byte of the
// selected code page.
__attribute__((noinline)) void WriteHighByte(char byte) {
  if (!ReadingUtf8()) {
    WriteEightBitChar(byte);
    return;
  }
  char32_t out[2];
  const int n = S().utf8.Feed(static_cast<unsigned char>(byte), out);
  for (int k = 0; k < n; ++k) EmitCharacter(out[k]);
}

// The groups and the font state follow a brace written.
inline void TrackBrace(WriterState& s, unsigned char brace) {
  if (brace == '{') {
    ++s.group_depth;
    PushFontSettings();
  } else {
    --s.group_depth;
    PopFontSettings();
  }
}

// Tracks `text` from `i` on, its bytes before `start` written already, a
// piece at a time: a piece ends before a byte that is not written as it
// stands, and after a brace, whose font state may end the conversion.
// `text` must be followed by a NUL: the font monitor reads a control word
// to its end.
void TrackPieces(WriterState& s, const char* text, size_t length, size_t start, size_t i) {
  while ((i = NextSpecial(text, i, length)) < length) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A closing brace with no group open would end the document before its
    // text and unbalance the file: it is never written.
    if (c >= 0x80 || (c == '}' && s.group_depth <= 0)) {
      if (i > start) EmitRaw(s, text + start, i - start);
      start = ++i;
      if (c >= 0x80) WriteHighByte(static_cast<char>(c));
      continue;
    }
    if (c == '{' || c == '}') {
      EmitRaw(s, text + start, i + 1 - start);
      start = ++i;
      TrackBrace(s, c);
      continue;
    }
    // Every control word is shown to the font monitor when it traces them.
    if (ChangesFont(text + i) || TraceShown(6)) MonitorFontChanges(text + i);
    // The byte after a backslash is the escaped character or the control
    // word's first letter, written as it stands.
    if (++i == length)
      s.after_backslash = true;
    else if (static_cast<unsigned char>(text[i]) < 0x80)
      ++i;
  }
  if (length > start) EmitRaw(s, text + start, length - start);
}

// Texts are scanned for their special bytes this many at a time.
constexpr size_t kScanBlock = 16;

// The bytes of the kScanBlock at `block` that tracked text acts on, a bit
// for each, the first byte's the lowest: braces, the backslash and the bytes
// of 0x80 and above. Without SSE2 a few bytes next to them are marked too
// ("|", "~", DEL), which the caller passes over.
inline uint32_t SpecialBytesOf(const char* block) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
  const __m128i marks =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('{')),
                                _mm_cmpeq_epi8(bytes, _mm_set1_epi8('}'))),
                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
  // a byte of 0x80 and above has its own high bit set
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(marks, bytes)));
#else
  // the high bit of each byte of a word, gathered into the word's top byte
  const auto gather = [](uint64_t high_bits) {
    return static_cast<uint32_t>(((high_bits >> 7) * 0x0102040810204080ULL) >> 56);
  };
  return gather(MaybeSpecialBytes(LoadLittleEndian(block))) |
         gather(MaybeSpecialBytes(LoadLittleEndian(block + 8))) << 8;
#endif
}

// What the byte after a backslash tells TrackInBuffer: the first letter of
// a control word that may change the font (those ChangesFont takes), a
// special byte that the backslash escapes, or the NUL after the text; 0 for
// every other byte, whose control word or escape the tracking passes over
// (a byte of 0x80 and above is not escaped, and is acted on by itself).
enum : uint8_t { kFontWordLetter = 1, kEscapedSpecial, kTextEnd };
constexpr struct AfterBackslash {
  uint8_t of[256] = {};
  constexpr AfterBackslash() {
    for (const char c : {'b', 'i', 's', 'f', 'p'}) of[static_cast<unsigned char>(c)] = kFontWordLetter;
    for (const char c : {'{', '}', '\\'}) of[static_cast<unsigned char>(c)] = kEscapedSpecial;
    of[0] = kTextEnd;
  }
} kAfterBackslash;

// Whether WriteTrackedText may take its way through the buffer for a text of
// `length`: the buffer takes it whole with a block to spare, no character is
// begun, and the output bound is not reached by it.
inline bool FitsInBuffer(const WriterState& s, size_t length) {
  return s.pending_size + length + kScanBlock <= s.buffer_limit && !s.utf8.Pending() &&
         s.uncounted + length <= s.allowed;
}

// WriteTrackedText's way for a text that goes whole into the buffer (see
// FitsInBuffer): it is copied there a block at a time and its special bytes
// are acted on as they are found, the buffer's end moved past each brace
// before the font state hears of it, which may end the conversion there. A
// byte that is not written as it stands hands the rest to TrackPieces.
void TrackInBuffer(WriterState& s, const char* text, size_t length, size_t i) {
  const size_t base = s.pending_size;
  char* const out = s.pending + base;
  size_t start = 0;  // the text before it is in the buffer's count
  // Every control word is shown to the font monitor when it traces them.
  const bool monitor_all = TraceShown(6);
  // Ends the piece before `end`, whose last byte is a brace when `braced`.
  // The counts of the buffer and of the bytes not yet counted, as they were
  // before the text, so that each piece sets them from its end alone.
  const uint64_t uncounted = s.uncounted;
  const auto end_piece = [&](size_t end, bool braced) {
    s.uncounted = uncounted + end;
    s.ink += braced || HasInk(text + start, end - start);
    s.pending_size = base + end;
    start = end;
  };
  // Acts on the special bytes of the block at `block`; false when the rest
  // of the text is left to TrackPieces.
  const auto act = [&](size_t block, uint32_t special) {
    // a backslash that ended the block before escapes this block's first byte
    if (i > block) special &= ~uint32_t{1};
    for (; special != 0; special &= special - 1) {
      const size_t at = block + static_cast<size_t>(__builtin_ctz(special));
      const unsigned char c = static_cast<unsigned char>(text[at]);
      if (c == '\\') {
        // Most control words start with a letter that no font word starts
        // with: nothing is done for them.
        const uint8_t next = kAfterBackslash.of[static_cast<unsigned char>(text[at + 1])];
        if (next == 0 && !monitor_all) continue;
        if (monitor_all || (next == kFontWordLetter && ChangesFont(text + at)))
          MonitorFontChanges(text + at);
        if (next == kEscapedSpecial) {
          // an escaped brace or backslash stands as it is
          i = at + 2;
          special &= ~(uint32_t{1} << (at + 1 - block));
        } else if (next == kTextEnd && at + 1 == length) {
          s.after_backslash = true;
        }
        continue;
      }
      if (c == '{' || (c == '}' && s.group_depth > 0)) {
        end_piece(at + 1, true);
        TrackBrace(s, c);
        // the font state writes nothing but a fatal error, which ends all
        if (s.pending_size != base + at + 1) {
          TrackPieces(s, text, length, at + 1, at + 1);
          return false;
        }
        continue;
      }
      if (c == '}' || c >= 0x80) {
        if (at > start) end_piece(at, false);
        TrackPieces(s, text, length, at, at);
        return false;
      }
    }
    return true;
  };
  size_t block = 0;
  for (; length - block > kScanBlock; block += kScanBlock) {
    const uint32_t special = SpecialBytesOf(text + block);
    memcpy(out + block, text + block, kScanBlock);
    if (special != 0 && !act(block, special)) return;
  }
  // the last block, whole or not: the source may end within it, the buffer
  // not, so its copy is read
  if (length > block) {
    CopyShort(out + block, text + block, length - block);
    const uint32_t special = SpecialBytesOf(out + block) & ((uint32_t{1} << (length - block)) - 1);
    if (special != 0 && !act(block, special)) return;
  }
  if (length > start) end_piece(length, false);
}

// `text` must be followed by a NUL: the font monitor reads a control word
// to its end.
void WriteTrackedText(WriterState& s, const char* text, size_t length) {
  size_t i = 0;
  if (s.after_backslash && length > 0) {
    s.after_backslash = false;
    // \{ \} \\ are characters, not groups
    if (static_cast<unsigned char>(text[0]) < 0x80) i = 1;
  }
  if (FitsInBuffer(s, length))
    TrackInBuffer(s, text, length, i);
  else
    TrackPieces(s, text, length, 0, i);
}

// WriteTrackedText for a text of one byte, the most frequent: a brace, a
// letter, a backslash that escapes what comes next.
void WriteTrackedByte(WriterState& s, const char* text) {
  const unsigned char c = static_cast<unsigned char>(*text);
  if (c >= 0x80) {
    s.after_backslash = false;
    WriteHighByte(static_cast<char>(c));
    return;
  }
  if (s.after_backslash || !kSpecial.is[c]) {
    s.after_backslash = false;
    EmitRawByte(s, static_cast<char>(c));
    return;
  }
  if (c == '\\') {
    if (TraceShown(6)) MonitorFontChanges(text);
    s.after_backslash = true;
    EmitRawByte(s, static_cast<char>(c));
    return;
  }
  if (c == '{' || s.group_depth > 0) {
    EmitRawByte(s, static_cast<char>(c));
    TrackBrace(s, c);
  }
}

inline void WriteTracked(WriterState& s, const char* text, size_t length) {
  if (length == 1)
    WriteTrackedByte(s, text);
  else
    WriteTrackedText(s, text, length);
}

// Whether tracking `text`, after a byte that escapes nothing and with the
// font monitor not tracing, does nothing but write it: it holds control
// words and escapes, none that changes the font, and no brace, no byte of
// 0x80 and above, no backslash at its end.
bool QuietText(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '{' || c == '}' || c >= 0x80) return false;
    if (c != '\\') continue;
    if (i + 1 == length || ChangesFont(text + i)) return false;
    // what the backslash escapes, or the control word's first letter
    if (static_cast<unsigned char>(text[i + 1]) < 0x80) ++i;
  }
  return true;
}

// Reads `format` into the free slot at `slot` (see KnownFormatOf).
__attribute__((noinline)) const KnownFormat& AddKnownFormat(WriterState& s, const char* format,
                                                            size_t slot) {
  if (4 * (s.known_count + 1) > s.known_formats.size()) {
    std::vector<KnownFormat> old(2 * s.known_formats.size());
    old.swap(s.known_formats);
    const size_t mask = s.known_mask = s.known_formats.size() - 1;
    for (const KnownFormat& known : old) {
      if (!known.format) continue;
      size_t at = FormatSlot(known.format, mask);
      while (s.known_formats[at].format) at = (at + 1) & mask;
      s.known_formats[at] = known;
    }
    slot = FormatSlot(format, mask);
    while (s.known_formats[slot].format) slot = (slot + 1) & mask;
  }
  ++s.known_count;
  KnownFormat& known = s.known_formats[slot];
  known.format = format;
  known.length = strlen(format);
  if (!strchr(format, '%')) {
    known.kind = FormatKind::kText;
    known.plain = known.length > 0;
    for (size_t k = 0; k < known.length; ++k)
      if (kSpecial.is[static_cast<unsigned char>(format[k])]) known.plain = false;
    known.quiet = QuietText(format, known.length);
    known.inked = HasInk(format, known.length);
    if (known.length <= sizeof known.head) memcpy(known.head, format, known.length);
    if (strcmp(format, "{") == 0 || strcmp(format, "}") == 0) known.brace = format[0];
  } else if (strcmp(format, "%s") == 0) {
    known.kind = FormatKind::kString;
  } else if (strcmp(format, "%c") == 0) {
    known.kind = FormatKind::kChar;
  } else {
    auto prepared = std::make_unique<PreparedFormat>(format);
    if (prepared->Usable()) {
      known.kind = FormatKind::kPrepared;
      known.prepared = prepared.get();
      s.prepared_formats.push_back(std::move(prepared));
    } else {
      known.kind = FormatKind::kLibrary;
    }
  }
  return known;
}

// What `format` holds, read the first time it is written. Formats are
// string literals (fprintRTF takes no other), so a place holds one text for
// the program's run and its reading is kept by the place alone.
inline const KnownFormat& KnownFormatOf(WriterState& s, const char* format) {
  const size_t mask = s.known_mask;
  size_t slot = FormatSlot(format, mask);
  for (; s.known_formats[slot].format; slot = (slot + 1) & mask)
    if (s.known_formats[slot].format == format) return s.known_formats[slot];
  return AddKnownFormat(s, format, slot);
}

}  // namespace

FILE* RtfStream() {
  FlushPending(S());
  return S().stream;
}

void SetRtfStream(FILE* stream) {
  WriterState& s = S();
  FlushPending(s);
  s.stream = stream;
  NoteSink(s);
}

void WatchRtfOutput(bool watch) {
  WriterState& s = S();
  s.watched = watch;
  NoteSink(s);
}

void DiscardRtfOutput(bool discard) {
  WriterState& s = S();
  s.discarding = discard;
  NoteSink(s);
}

void WriteRtfRaw(const char* text, size_t length) { EmitRaw(S(), text, length); }

void WriteRtfInert(const char* text, size_t length) {
  if (length == 0) return;
  WriterState& s = S();
  s.after_backslash = false;  // as WriteTrackedText leaves it after such a text
  EmitRaw(s, text, length);
}

void WriteRtfChar(char c) {
  WriterState& s = S();
  if (kSpecial.is[static_cast<unsigned char>(c)] || s.utf8.Pending()) {
    const char text[2] = {c, '\0'};
    WriteTracked(s, text, 1);
    return;
  }
  s.after_backslash = false;
  EmitByte(s, c);
}

bool HoldBackRtf() {
  WriterState& s = S();
  if (s.held_file || s.held_at) return true;
  FlushPending(s);
  if (s.in_place && s.stream && fflush(s.stream) == 0) {
    s.held_at = s.in_place->size();
    return true;
  }
  s.held_file = tmpfile();
  return s.held_file != nullptr;
}

void HoldBackInPlace(std::string* rtf) { S().in_place = rtf; }

bool ReleaseHeldBackRtf(const std::string& first) {
  WriterState& s = S();
  if (s.held_at) {
    // `first` is written as any text is (counted, watched), then moved to
    // where holding began.
    const size_t at = *s.held_at;
    s.held_at.reset();
    FlushPending(s);
    if (!s.stream || fflush(s.stream) != 0) return false;
    const size_t end = s.in_place->size();
    WriteRtfRaw(first.data(), first.size());
    FlushPending(s);
    if (fflush(s.stream) != 0 || at > end) return false;
    const std::string written = s.in_place->substr(end);
    s.in_place->resize(end);
    s.in_place->insert(at, written);
    return true;
  }
  FILE* held = s.held_file;
  if (!held) return true;
  FlushPending(s);
  s.held_file = nullptr;
  WriteRtfRaw(first.data(), first.size());
  FlushPending(s);
  bool complete = fflush(held) == 0 && !ferror(held);
  rewind(held);
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, held)) > 0)
    if (s.stream) fwrite(buffer, 1, n, s.stream);
  complete = complete && !ferror(held);
  fclose(held);
  return complete;
}

void PushOutputCapture() {
  WriterState& s = S();
  s.captures.emplace_back();
  NoteSink(s);
}

std::string PopOutputCapture() {
  WriterState& s = S();
  if (s.captures.empty()) return std::string();
  std::string text = std::move(s.captures.back());
  s.captures.pop_back();
  NoteSink(s);
  return text;
}

bool OutputCaptureActive() { return !S().captures.empty(); }

namespace {

// fprintRTF for a format of no conversion. fprintRTF itself only looks the
// format up and hands it on, so that it saves few registers on the way of
// every write.
__attribute__((noinline)) void WriteKnownText(WriterState& s, const KnownFormat& known) {
  if (known.brace && !s.after_backslash) {
    // what WriteTrackedByte does with it
    if (known.brace == '{' || s.group_depth > 0) {
      EmitRawByte(s, known.brace);
      TrackBrace(s, static_cast<unsigned char>(known.brace));
    }
    return;
  }
  if (known.plain || (known.quiet && !s.after_backslash && !TraceShown(6))) {
    // what WriteTracked does with such a text, in short
    s.after_backslash = false;
    if (s.utf8.Pending()) FlushPendingCharacter();
    constexpr size_t kHead = sizeof known.head;
    if (known.length <= kHead && s.pending_size + kHead <= s.buffer_limit &&
        s.uncounted + known.length <= s.allowed) {
      // Emit's way, the copy of a fixed size
      memcpy(s.pending + s.pending_size, known.head, kHead);
      s.pending_size += known.length;
      s.uncounted += known.length;
      s.ink += known.inked;
      return;
    }
    EmitInked(s, known.format, known.length, known.inked);
  } else {
    WriteTracked(s, known.format, known.length);
  }
}

// fprintRTF("%s", text).
__attribute__((noinline)) void WriteString(WriterState& s, const char* text) {
  if (!text) text = "(null)";  // as the C library writes it
  WriteTracked(s, text, strlen(text));
}

// fprintRTF for a format with conversions but "%s", filled in from `args`.
// `format` is the literal that `known` was read from, passed on as a format
// so that the compiler checks what the library formats.
__attribute__((noinline, format(printf, 3, 0))) void WriteFormatted(WriterState& s,
                                                                    const KnownFormat& known,
                                                                    const char* format,
                                                                    va_list args) {
  switch (known.kind) {
    case FormatKind::kChar: {
      const char text[2] = {static_cast<char>(va_arg(args, int)), '\0'};
      WriteTracked(s, text, 1);
      break;
    }
    default: {
      char text[1024];
      size_t n = kNotPlain;
      if (known.kind == FormatKind::kPrepared) {
        va_list copy;
        va_copy(copy, args);
        n = known.prepared->FillWhole(copy, text, sizeof text - 1);
        va_end(copy);
      }
      if (n != kNotPlain) {
        text[n] = '\0';
        WriteTracked(s, text, n);
      } else {
        const std::string formatted = FormatV(format, args);
        WriteTracked(s, formatted.data(), formatted.size());
      }
      break;
    }
  }
}

}  // namespace

void fprintRTF(const char* format, ...) {
  WriterState& s = S();
  const KnownFormat& known = KnownFormatOf(s, format);
  if (known.kind == FormatKind::kText) return WriteKnownText(s, known);
  va_list args;
  va_start(args, format);
  if (known.kind == FormatKind::kString) {
    const char* text = va_arg(args, const char*);
    va_end(args);
    return WriteString(s, text);
  }
  WriteFormatted(s, known, format, args);
  va_end(args);
}

void writeRTF(const std::string& text) { WriteTracked(S(), text.data(), text.size()); }

void WriteRtfText(const char* text, size_t length) { WriteTracked(S(), text, length); }

void putRtfChar(char c) {
  WriterState& s = S();
  switch (c) {
    case '\\': EmitRaw(s, "\\\\", 2); break;
    case '{': EmitRaw(s, "\\{", 2); break;
    case '}': EmitRaw(s, "\\}", 2); break;
    case '\n': EmitRaw(s, "\n\\par ", 6); break;
    default: EmitRawByte(s, c); break;
  }
}

void putRtfSourceChar(char c) {
  if (static_cast<unsigned char>(c) >= 0x80)
    WriteHighByte(c);
  else
    putRtfChar(c);
}

unsigned long long RtfInkCount() { return S().ink; }

int RtfGroupDepth() { return S().group_depth; }
void ResetRtfGroupDepth() { S().group_depth = 0; }
void DiscardPendingCharacter() { S().utf8.Reset(); }

// UTF-8 reading and the RTF form of a Unicode character.
#pragma once
#include <string>

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kByteOrderMark = 0xFEFF;

// Assembles the bytes of UTF-8 characters one at a time. A bad sequence
// (a byte that cannot start one, a lead byte followed by too few continuation
// bytes, an overlong form, a surrogate, a value above U+10FFFF) yields one
// U+FFFD; the byte that cut a sequence short starts anew, so it is never lost.
class Utf8Decoder {
 public:
  // Takes one byte; stores the characters it completes in `out` and returns
  // how many: 0 (a sequence goes on), 1, or 2 (U+FFFD for the sequence the
  // byte cut short, then the byte's own character).
  int Feed(unsigned char byte, char32_t out[2]);
  // The input ends: true, with U+FFFD in `out`, when a sequence was pending.
  bool Finish(char32_t* out);
  bool Pending() const { return need_ > 0; }
  // How many bad sequences have been met so far.
  int BadSequences() const { return bad_; }
  void Reset() { need_ = 0, bad_ = 0; }

 private:
  int Start(unsigned char byte, char32_t* out);
  char32_t value_ = 0;
  char32_t min_ = 0;  // the smallest value of this length: below it is overlong
  int need_ = 0;      // continuation bytes still missing
  int bad_ = 0;
};

// Whether `text` is well-formed UTF-8 throughout.
bool IsValidUtf8(const std::string& text);

// The characters of `text` as the decoder reads them.
std::u32string DecodeUtf8(const std::string& text);

// The UTF-8 bytes of `c` (U+FFFD for a surrogate or a value above U+10FFFF).
std::string EncodeUtf8(char32_t c);

// The character of code page 1252 byte `byte`; its five unassigned bytes
// (and all of 0x00..0x7F) map onto the same code point, so the mapping can be
// undone by Cp1252Byte's inverse on 0x80..0x9F.
char32_t Cp1252Character(unsigned char byte);

// Text in code page 1252 rewritten as UTF-8, and back (characters that code
// page 1252 lacks are kept in UTF-8).
std::string Cp1252ToUtf8(const std::string& text);
std::string Utf8ToCp1252(const std::string& text);

// The RTF for character `c`: ASCII as itself ("\\", "\{", "\}" escaped), a
// character that code page 1252 has as its escape "\'XX", any other as the
// Unicode escape "\uN?" (N a signed 16-bit number, '?' the fallback that
// "\uc1" skips), two of them for a surrogate pair above U+FFFF. The C1
// controls (which code page 1252 files may carry in unassigned bytes) and the
// byte order mark write nothing.
std::string RtfForCharacter(char32_t c);

// How a file's bytes are to be read.
enum class FileEncoding {
  kDetect,    // no encoding selected: UTF-8 when the bytes are valid UTF-8
  kUtf8,      // UTF-8 selected
  kCodePage,  // an 8-bit code page selected
};

// The text of a file as the conversion reads it. Detected: a file that is
// not valid UTF-8, and selects no encoding itself with an inputenc line, is
// code page 1252 and is rewritten as UTF-8, so that all text is UTF-8
// whichever file it came from. A byte order mark at the start is dropped
// unless a code page is selected.
std::string PrepareFileText(std::string text, FileEncoding encoding);

// Tracked RTF put together from pieces and written with one call.
//
// The pieces stand for what would otherwise be separate writes. Traced at
// -d6, the font monitor quotes the text of each write, so there a piece is
// written as soon as it ends, in its place among the other traces; else
// all of them go out together at Write. A piece holds no NUL.
#pragma once
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "util.h"

class RtfPieces {
 public:
  // Adds text, a character or a decimal number to the piece being made.
  void Add(std::string_view rtf) {
    if (!rtf.empty()) memcpy(Room(rtf.size()), rtf.data(), rtf.size());
  }
  void AddChar(char c) { *Room(1) = c; }
  void AddNumber(int n) {
    char* at = Room(kNumberRoom);
    length_ = static_cast<size_t>(std::to_chars(at, at + kNumberRoom, n).ptr - text_.data());
  }
  // Ends the piece being made; traced, it is written now.
  void EndPiece() {
    if (TraceShown(6)) WriteUnwritten();
  }
  // Writes all that is not written yet and starts again, empty.
  void Write();
  // Write for pieces that the tracking passes as they stand (see
  // WriteRtfInert): no brace, no byte of 0x80 and above, no control word
  // that changes the font, no backslash at the end. Untraced, their bytes
  // are not looked at.
  void WriteInert();

 private:
  static constexpr size_t kNumberRoom = 12;  // "-2147483648"
  // `n` more bytes at the end of the text, and one for the NUL after it.
  char* Room(size_t n) {
    if (length_ + n >= text_.size()) text_.resize(std::max(2 * text_.size(), length_ + n + 64));
    char* at = text_.data() + length_;
    length_ += n;
    return at;
  }

  void WriteUnwritten();

  std::string text_;    // the text is its first length_ bytes; room follows
  size_t length_ = 0;
  size_t written_ = 0;  // traced: how much of the text is written
};

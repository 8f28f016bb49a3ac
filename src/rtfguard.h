// Watches the RTF as it is written for the parts that make a word processor
// fetch or run something when it opens the file: fields that pull in other
// files or programs (INCLUDEPICTURE, INCLUDETEXT, INCLUDE, IMPORT, DDE,
// DDEAUTO, LINK) and embedded objects. The restricted mode refuses an output
// that holds one.
#pragma once
#include <cstddef>
#include <string>

class RtfGuard {
 public:
  // Reads the next `length` bytes of the RTF; they may end anywhere, inside
  // a control word too.
  void Feed(const char* text, size_t length);
  // What was found first ("an INCLUDEPICTURE field", "an object"), or empty.
  const std::string& Finding() const { return finding_; }

 private:
  enum class State { kText, kBackslash, kWord, kParameter, kHex };
  void Byte(char c);
  void EndControlWord();
  void Text(char c);
  void EndInstructionWord();

  State state_ = State::kText;
  std::string word_;        // the control word being read
  std::string parameter_;   // its numeric parameter
  int hex_digits_ = 0;      // of a \'hh escape read so far
  int hex_value_ = 0;
  int depth_ = 0;           // groups open
  int instruction_depth_ = -1;  // depth of the open \fldinst group, or -1
  bool instruction_started_ = false;  // its first word has begun
  std::string instruction_word_;
  std::string finding_;
};

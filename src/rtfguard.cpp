#include "rtfguard.h"

#include <cstdlib>

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr const char* kFetchingFields[] = {"INCLUDEPICTURE", "INCLUDETEXT", "INCLUDE", "IMPORT",
                                           "DDE",            "DDEAUTO",     "LINK"};

}  // namespace

void RtfGuard::Feed(const char* text, size_t length) {
  for (size_t i = 0; i < length && finding_.empty(); ++i) Byte(text[i]);
}

void RtfGuard::Byte(char c) {
  switch (state_) {
    case State::kBackslash:
      if (IsLetter(c)) {
        word_.assign(1, c);
        parameter_.clear();
        state_ = State::kWord;
      } else if (c == '\'') {
        hex_digits_ = 0;
        hex_value_ = 0;
        state_ = State::kHex;
      } else {
        // \\, \{, \} and the other symbols are characters, never letters.
        state_ = State::kText;
        Text(c == '\\' || c == '{' || c == '}' ? c : ' ');
      }
      return;
    case State::kWord:
      if (IsLetter(c)) {
        word_ += c;
        return;
      }
      if (IsDigit(c) || c == '-') {
        parameter_ = c;
        state_ = State::kParameter;
        return;
      }
      EndControlWord();
      if (c != ' ') Byte(c);  // a blank only ends the word
      return;
    case State::kParameter:
      if (IsDigit(c)) {
        parameter_ += c;
        return;
      }
      EndControlWord();
      if (c != ' ') Byte(c);
      return;
    case State::kHex: {
      int value = HexValue(c);
      if (value < 0) {
        state_ = State::kText;
        Byte(c);
        return;
      }
      hex_value_ = hex_value_ * 16 + value;
      if (++hex_digits_ == 2) {
        state_ = State::kText;
        Text(static_cast<char>(hex_value_));
      }
      return;
    }
    case State::kText:
      break;
  }
  if (c == '\\') {
    state_ = State::kBackslash;
  } else if (c == '{') {
    ++depth_;
  } else if (c == '}') {
    if (instruction_depth_ >= 0 && depth_ <= instruction_depth_) EndInstructionWord();
    --depth_;
  } else if (c != '\r' && c != '\n') {
    Text(c);
  }
}

void RtfGuard::EndControlWord() {
  state_ = State::kText;
  if (word_.compare(0, 3, "obj") == 0) {
    finding_ = "an object";
  } else if (word_ == "fldinst") {
    instruction_depth_ = depth_;
    instruction_started_ = false;
    instruction_word_.clear();
  } else if (word_ == "u" && !parameter_.empty()) {
    // A letter may be spelt as its Unicode number.
    long code = strtol(parameter_.c_str(), nullptr, 10);
    Text(code > 0 && code < 128 ? static_cast<char>(code) : ' ');
  }
}

void RtfGuard::Text(char c) {
  if (instruction_depth_ < 0) return;
  if (IsLetter(c)) {
    instruction_started_ = true;
    instruction_word_ += static_cast<char>(c & ~0x20);
  } else if (instruction_started_ || (c != ' ' && c != '\t')) {
    EndInstructionWord();
  }
}

void RtfGuard::EndInstructionWord() {
  for (const char* field : kFetchingFields)
    if (instruction_word_ == field)
      finding_ = std::string(field[0] == 'I' ? "an " : "a ") + field + " field";
  instruction_depth_ = -1;
  instruction_started_ = false;
  instruction_word_.clear();
}

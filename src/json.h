// JSON text for the batch report: flat objects of strings, numbers and
// booleans, one per line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Appends `text` to `out` as a JSON string: quoted, with '"', '\' and the
// control characters escaped. File names are bytes, not always UTF-8: a
// sequence that is not UTF-8 becomes U+FFFD, so the line stays valid JSON.
void AppendJsonString(std::string& out, std::string_view text);

// One JSON object, its members written in the order they are added.
class JsonObject {
 public:
  // A string member; `null_when_empty` writes an empty text as null.
  JsonObject& String(std::string_view key, std::string_view value, bool null_when_empty = false);
  // An integer member.
  JsonObject& Integer(std::string_view key, int64_t value);
  // A number member with three decimals, written the same in every locale.
  JsonObject& Number(std::string_view key, double value);
  // A true or false member.
  JsonObject& Boolean(std::string_view key, bool value);
  // The object's text, braces included, with no line feed.
  std::string Text() const { return text_ + "}"; }

 private:
  void Key(std::string_view key);
  std::string text_ = "{";
};

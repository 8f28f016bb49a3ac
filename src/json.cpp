/*
 * Builds JSON text by appending to strings. A member method of JsonObject has Key write the
 * separator and the quoted name, appends the value in its own form, then returns the object so
 * that calls can be chained.
 */
#include "json.h"

#include <charconv>
#include <cmath>

#include "unicode.h"

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char32_t c : DecodeUtf8(std::string(text))) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += EncodeUtf8(c);
        }
    }
  }
  out += '"';
}

void JsonObject::Key(std::string_view key) {
  // The text starts as a lone "{", so a length above 1 means a member is already there and needs a
  // comma after it.
  if (text_.size() > 1) text_ += ',';
  AppendJsonString(text_, key);
  text_ += ':';
}

JsonObject& JsonObject::String(std::string_view key, std::string_view value,
                               bool null_when_empty) {
  Key(key);
  if (null_when_empty && value.empty())
    text_ += "null";
  else
    AppendJsonString(text_, value);
  return *this;
}

JsonObject& JsonObject::Integer(std::string_view key, int64_t value) {
  Key(key);
  text_ += std::to_string(value);
  return *this;
}

JsonObject& JsonObject::Number(std::string_view key, double value) {
  Key(key);
  // JSON has no infinity or NaN.
  if (!std::isfinite(value)) value = 0;
  // In fixed form a huge value such as 1e100 needs more than 64 characters; the conversion then
  // fails, nothing is taken from the buffer, and 0 is written to keep the member valid.
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::fixed, 3);
  text_.append(buffer, error == std::errc() ? end : buffer);
  if (error != std::errc()) text_ += '0';
  return *this;
}

JsonObject& JsonObject::Boolean(std::string_view key, bool value) {
  Key(key);
  text_ += value ? "true" : "false";
  return *this;
}

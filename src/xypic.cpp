#include "xypic.h"

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads xy-pic's source left to right; what it does not know is copied.
class XyReader {
 public:
  explicit XyReader(std::string_view s) : s_(s) {}

  std::string Matrix() {
    std::string out = "\\begin{matrix}";
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c != '\\') {
        out += c;
        ++pos_;
        continue;
      }
      size_t start = pos_++;
      std::string name = ReadName();
      if (name == "ar") {
        out += Arrow();
      } else if (name == "txt") {
        out += Text();
      } else {
        out.append(s_.substr(start, pos_ - start));
      }
    }
    return out + "\\end{matrix}";
  }

 private:
  std::string_view s_;
  size_t pos_ = 0;

  char Peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }

  void SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\n' || Peek() == '\t' || Peek() == '\r') ++pos_;
  }

  std::string ReadName() {
    size_t start = pos_;
    if (IsLetter(Peek())) {
      while (IsLetter(Peek())) ++pos_;
    } else if (pos_ < s_.size()) {
      ++pos_;
    }
    return std::string(s_.substr(start, pos_ - start));
  }

  // The text up to the character that closes `open` at `close` (the opener
  // already read), nested pairs included; the closer is read.
  std::string ReadUntil(char open, char close) {
    size_t start = pos_;
    int depth = 0;
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '\\') {
        pos_ += 2;
        continue;
      }
      if (c == close && depth == 0) break;
      if (c == open && open != close) ++depth;
      if (c == close) --depth;
      ++pos_;
    }
    if (pos_ > s_.size()) pos_ = s_.size();
    std::string text(s_.substr(start, pos_ - start));
    if (pos_ < s_.size()) ++pos_;
    return text;
  }

  // A braced group's text, or one token.
  std::string ReadItem() {
    SkipBlanks();
    if (Peek() == '{') {
      ++pos_;
      return ReadUntil('{', '}');
    }
    if (Peek() == '\\') {
      size_t start = pos_++;
      ReadName();
      return std::string(s_.substr(start, pos_ - start));
    }
    if (pos_ >= s_.size()) return std::string();
    return std::string(1, s_[pos_++]);
  }

  // The modifiers of an arrow's shape: @{..}, @/../, @<..>, @^{..}, @2, ...
  void SkipShape() {
    for (;;) {
      SkipBlanks();
      if (Peek() != '@') return;
      ++pos_;
      char c = Peek();
      if (c == '{' || c == '/' || c == '<' || c == '(') {
        ++pos_;
        ReadUntil(c, c == '{' ? '}' : c == '<' ? '>' : c == '(' ? ')' : '/');
      } else if (c == '^' || c == '_' || c == '=' || c == '-' || c == '!' || c == '?') {
        ++pos_;
        if (Peek() == '{') {
          ++pos_;
          ReadUntil('{', '}');
        }
      } else if (pos_ < s_.size()) {
        ++pos_;
      }
    }
  }

  // The direction of `[..]` (or a "row,column" target) as an arrow command:
  // the first letter of each axis decides.
  std::string Direction() {
    SkipBlanks();
    std::string hops;
    if (Peek() == '[') {
      ++pos_;
      hops = ReadUntil('[', ']');
    } else if (Peek() == '"') {
      ++pos_;
      ReadUntil('"', '"');
    }
    // an offset of the target, +<5em,-5ex>, draws nothing here
    for (SkipBlanks(); (Peek() == '+' || Peek() == '-') && pos_ + 1 < s_.size() &&
                       s_[pos_ + 1] == '<';
         SkipBlanks()) {
      pos_ += 2;
      ReadUntil('<', '>');
    }
    char across = 0, down = 0;
    for (char c : hops) {
      if ((c == 'l' || c == 'r') && !across) across = c;
      if ((c == 'u' || c == 'd') && !down) down = c;
    }
    if (down == 'd') return across == 'r' ? "\\searrow" : across == 'l' ? "\\swarrow" : "\\downarrow";
    if (down == 'u') return across == 'r' ? "\\nearrow" : across == 'l' ? "\\nwarrow" : "\\uparrow";
    return across == 'l' ? "\\leftarrow" : "\\rightarrow";
  }

  // \ar with its shape, direction and labels, as an arrow with scripts:
  // ^ above, _ below, | (on the arrow) above too.
  std::string Arrow() {
    SkipShape();
    std::string arrow = Direction();
    SkipShape();
    std::string above, below;
    for (;;) {
      SkipBlanks();
      char c = Peek();
      if (c != '^' && c != '_' && c != '|') break;
      ++pos_;
      // the label's place along the arrow: <, >, - (the middle), (0.3)
      SkipBlanks();
      while (Peek() == '<' || Peek() == '>' || Peek() == '-') ++pos_;
      if (Peek() == '(') {
        ++pos_;
        ReadUntil('(', ')');
      }
      std::string& side = c == '_' ? below : above;
      if (!side.empty()) side += "\\;";
      side += ReadItem();
    }
    std::string out = "{" + arrow + "}";
    if (!above.empty()) out += "^{" + above + "}";
    if (!below.empty()) out += "_{" + below + "}";
    return out;
  }

  // \txt<width>{a\\b}: its lines as one text, a space between them.
  std::string Text() {
    SkipBlanks();
    if (Peek() == '<') {
      ++pos_;
      ReadUntil('<', '>');
    }
    std::string body = ReadItem();
    std::string text;
    for (size_t i = 0; i < body.size(); ++i) {
      if (body[i] == '\\' && i + 1 < body.size() && body[i + 1] == '\\') {
        text += ' ';
        ++i;
      } else {
        text += body[i];
      }
    }
    return "\\text{" + text + "}";
  }
};

}  // namespace

std::string XyMatrixLatex(std::string_view body) { return XyReader(body).Matrix(); }

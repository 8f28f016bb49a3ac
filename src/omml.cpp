#include "omml.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace math {

namespace {

// LibreOffice hands the text of each run to its own formula language: these
// names read there as functions; any other name is written as plain text.
constexpr std::string_view kKnownFunctions[] = {
    "sin",    "cos",    "tan",    "cot",    "sinh",   "cosh",   "tanh",
    "coth",   "arcsin", "arccos", "arctan", "arccot", "arsinh", "arcosh",
    "artanh", "ln",     "log",    "exp",    "lim",    "liminf", "limsup"};

// Large operators LibreOffice draws with limits; others are set as stacks.
constexpr char32_t kNaryOperators[] = {0x2211, 0x220F, 0x2210, 0x222B, 0x222C, 0x222D, 0x222E};

bool IsKnownFunction(const std::string& name) {
  for (std::string_view f : kKnownFunctions)
    if (name == f) return true;
  return false;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char32_t FirstCodepoint(const std::string& text) {
  size_t i = 0;
  return text.empty() ? 0 : NextCodepoint(text, i);
}

// The items of a row with nested rows spliced in: a group in braces adds
// nothing a reader sees.
void Flatten(const Node& n, std::vector<const Node*>& items) {
  if (n.kind == NodeKind::kRow) {
    for (const Node& kid : n.kids) Flatten(kid, items);
  } else {
    items.push_back(&n);
  }
}

bool IsBracket(const Node& n, std::string_view chars) {
  return n.kind == NodeKind::kOperator && n.text.size() == 1 &&
         chars.find(n.text[0]) != std::string_view::npos;
}

// Brackets that have no partner in the same row would leave LibreOffice's
// formula text unbalanced: those are written as plain text.
// Marks them in `unpaired` for the items from `begin` on; `open` is room to work.
void MarkUnpairedBrackets(const std::vector<const Node*>& items, size_t begin,
                          std::vector<char>& unpaired, std::vector<size_t>& open) {
  unpaired.resize(items.size());
  std::fill(unpaired.begin() + static_cast<std::ptrdiff_t>(begin), unpaired.end(), false);
  open.clear();
  for (size_t i = begin; i < items.size(); ++i) {
    const Node& n = *items[i];
    if (IsBracket(n, "([{")) {
      open.push_back(i);
    } else if (IsBracket(n, ")]}")) {
      const char partner = n.text[0] == ')' ? '(' : n.text[0] == ']' ? '[' : '{';
      if (!open.empty() && items[open.back()]->text[0] == partner) {
        open.pop_back();
      } else {
        // a mismatched pair such as [0,1): both halves are text
        if (!open.empty()) {
          unpaired[open.back()] = true;
          open.pop_back();
        }
        unpaired[i] = true;
      }
    }
  }
  for (size_t i : open) unpaired[i] = true;
}

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) { items_.reserve(32); }

  // The content of an argument: its runs and objects.
  void Content(const Node& node) {
    // the items of every Content being written share one vector, each
    // call's at its end, and the marks of its brackets another
    std::vector<const Node*>& items = items_;
    const size_t begin = items.size();
    Flatten(node, items);
    const size_t end = items.size();
    MarkUnpairedBrackets(items, begin, unpaired_, open_);
    for (size_t i = begin; i < end; ++i) {
      const Node& n = *items[i];
      const bool last = i + 1 == end;
      switch (n.kind) {
        case NodeKind::kIdent: Ident(n); break;
        case NodeKind::kNumber:
          if (IsPlainAlphabet(n.alphabet))
            Append(n.text);
          else
            Append(StyledText(n.text, n.alphabet));
          break;
        case NodeKind::kSpace: Append(n.text); break;
        case NodeKind::kText: PlainRun(n.text); break;
        case NodeKind::kOperator:
          Operator(n, unpaired_[i] || NeedsText(n, i == begin, last));
          break;
        case NodeKind::kScripts:
          if (n.kids[0].Empty() && !last) {
            // scripts before the next item, as in {}_1^2 X
            Flush();
            PreScripts(n, *items[++i]);
            break;
          }
          Object(n);
          break;
        default: Object(n); break;
      }
    }
    Flush();
    items.resize(begin);
  }

 private:
  std::string& out_;
  std::string run_;             // UTF-8 text of the run being gathered
  std::vector<const Node*> items_;  // see Content
  std::vector<char> unpaired_;
  std::vector<size_t> open_;
  bool function_name_ = false;  // a name the formula language knows is no text

  void Raw(std::string_view text) { out_ += text; }

  void Flush() {
    if (run_.empty()) return;
    Raw("{\\mr ");
    AppendRtfText(out_, run_);
    Raw("}");
    run_.clear();
  }

  // Adjacent letters would read as one word of the formula language
  // ("in", "to", "over"): each stands in a run of its own.
  void Append(const std::string& text) {
    if (text.empty()) return;
    if (!run_.empty() && IsAsciiLetter(run_.back()) && IsAsciiLetter(text[0])) Flush();
    // "<>", "<=", "->" are operators there too
    if (!run_.empty() && text.size() == 1 &&
        std::string_view("<>=-").find(run_.back()) != std::string_view::npos &&
        std::string_view("<>=").find(text[0]) != std::string_view::npos)
      Flush();
    run_ += text;
  }

  // A run of upright text, which the formula language takes literally.
  void PlainRun(std::string text) {
    Flush();
    std::string safe;
    // outer blanks of a run are trimmed on reading: no-break spaces stay
    size_t begin = 0, end = text.size();
    while (begin < end && text[begin] == ' ') {
      AppendUtf8(safe, 0xA0);
      ++begin;
    }
    size_t trailing = 0;
    while (end > begin && text[end - 1] == ' ') {
      --end;
      ++trailing;
    }
    for (size_t i = begin; i < end; ++i) {
      if (text[i] == '"')
        AppendUtf8(safe, 0x201D);
      else
        safe += text[i];
    }
    for (size_t i = 0; i < trailing; ++i) AppendUtf8(safe, 0xA0);
    if (safe.empty()) return;
    Raw("{\\mr\\mnor ");
    AppendRtfText(out_, safe);
    Raw("}");
  }

  // Letters of these alphabets are the source's own.
  static bool IsPlainAlphabet(Alphabet alphabet) {
    return alphabet == Alphabet::kDefault || alphabet == Alphabet::kRoman ||
           alphabet == Alphabet::kItalic;
  }

  static std::string StyledText(const std::string& text, Alphabet alphabet) {
    if (IsPlainAlphabet(alphabet)) return text;
    std::string styled;
    for (size_t i = 0; i < text.size();)
      AppendUtf8(styled, StyledLetter(NextCodepoint(text, i), alphabet));
    return styled;
  }

  void Ident(const Node& n) {
    if (function_name_ && n.alphabet == Alphabet::kRoman && IsKnownFunction(n.text)) {
      Flush();
      Raw("{\\mr ");
      AppendRtfText(out_, n.text);
      Raw("}");
      return;
    }
    if (n.alphabet == Alphabet::kRoman) {
      PlainRun(n.text);
      return;
    }
    if (n.text.size() > 1 && IsAsciiLetter(n.text[0]) && n.alphabet == Alphabet::kDefault) {
      // a name written as one identifier: letter by letter
      for (char c : n.text) Append(std::string(1, c));
      return;
    }
    if (IsPlainAlphabet(n.alphabet))
      Append(n.text);
    else
      Append(StyledText(n.text, n.alphabet));
  }

  // An operator standing alone in an argument, or ending it, breaks the
  // formula in LibreOffice; as text it is drawn all the same.
  static bool NeedsText(const Node& n, bool first, bool last) {
    if (n.op != OpClass::kBinary && n.op != OpClass::kRelation) {
      return n.text.size() == 1 &&
             std::string_view("%&$_\\^~`").find(n.text[0]) != std::string_view::npos;
    }
    if (last) return true;
    return first && n.op == OpClass::kRelation;
  }

  void Operator(const Node& n, bool as_text) {
    if (as_text) {
      PlainRun(n.text);
      return;
    }
    if (n.text == "|") {
      Append("\xE2\x88\xA3");  // U+2223: a bare bar is "or" there
      return;
    }
    Append(n.text);
  }

  // An argument, `open` its group's start ("{\\me").
  void Arg(std::string_view open, const Node& n) {
    Raw(open);
    Content(n);
    Raw("}");
  }

  void EmptyArg(std::string_view open) {
    Raw(open);
    Raw("}");
  }

  void Props(std::string_view open, std::string_view values) {
    Raw(open);
    out_ += values;
    Raw("{\\mctrlPr}}");
  }

  // Props written in place: what comes between the two is the values.
  void OpenProps(std::string_view open) { Raw(open); }
  void CloseProps() { Raw("{\\mctrlPr}}"); }

  // A property with a character's value, such as {\mchr \u8721?}.
  void Value(std::string_view open, const std::string& text) {
    Raw(open);
    AppendRtfText(out_, text);
    out_ += '}';
  }

  void PreScripts(const Node& scripts, const Node& base) {
    Raw("{\\msPre");
    Props("{\\msPrePr", "");
    Arg("{\\msub", scripts.kids[1]);
    Arg("{\\msup", scripts.kids[2]);
    Arg("{\\me", base);
    Raw("}");
  }

  void Scripts(const Node& n) {
    const bool sub = n.Has(kHasSub), sup = n.Has(kHasSup);
    Raw(sub && sup ? "{\\msSubSup" : sub ? "{\\msSub" : "{\\msSup");
    Props(sub && sup ? "{\\msSubSupPr" : sub ? "{\\msSubPr" : "{\\msSupPr", "");
    Arg("{\\me", n.kids[0]);
    if (sub) Arg("{\\msub", n.kids[1]);
    if (sup) Arg("{\\msup", n.kids[2]);
    Raw("}");
  }

  void LargeOp(const Node& n) {
    const char32_t c = FirstCodepoint(n.text);
    bool drawn = false;
    for (char32_t known : kNaryOperators) drawn = drawn || known == c;
    const bool sub = n.Has(kHasSub), sup = n.Has(kHasSup);
    if (!drawn) {
      // an operator only Word draws as one: the sign with its limits as a
      // stack (or scripts), then the body
      Node sign = n;
      sign.kind = NodeKind::kOperator;
      sign.op = OpClass::kOrdinary;
      sign.kids.clear();
      Node stacked = sign;
      if (sub || sup) {
        stacked.kind = NodeKind::kScripts;
        stacked.flags = n.flags & (kHasSub | kHasSup);
        stacked.kids = {sign, n.kids[0], n.kids[1]};
      }
      if (n.Has(kLimits)) {
        stacked = sign;
        if (sub) stacked = Stack(stacked, n.kids[0], false);
        if (sup) stacked = Stack(stacked, n.kids[1], true);
      }
      Object(stacked);
      Content(n.kids[2]);
      return;
    }
    Raw("{\\mnary");
    OpenProps("{\\mnaryPr");
    Value("{\\mchr ", n.text);
    Raw(n.Has(kLimits) ? "{\\*\\mlimLoc undOvr}" : "{\\*\\mlimLoc subSup}");
    if (!sub) Raw("{\\msubHide 1}");
    if (!sup) Raw("{\\msupHide 1}");
    CloseProps();
    if (sub)
      Arg("{\\msub", n.kids[0]);
    else
      EmptyArg("{\\msub");
    if (sup)
      Arg("{\\msup", n.kids[1]);
    else
      EmptyArg("{\\msup");
    // an operator without body (its text follows outside) would draw a placeholder
    if (n.kids[2].Empty())
      Raw("{\\me{\\mr\\mnor \\u160?}}");
    else
      Arg("{\\me", n.kids[2]);
    Raw("}");
  }

  static Node Stack(const Node& base, const Node& limit, bool top) {
    Node s;
    s.kind = NodeKind::kStack;
    if (top) s.flags |= kTop;
    s.kids = {base, limit};
    return s;
  }

  void Function(const Node& n) {
    if (n.kids[1].Empty()) {
      // no argument: the name alone, as text (with its scripts or limits)
      if (n.kids[0].kind == NodeKind::kIdent) {
        PlainRun(n.text);
      } else {
        Node name = n.kids[0];
        ForceText(name);
        Object(name);
      }
      return;
    }
    Raw("{\\mfunc");
    Props("{\\mfuncPr", "");
    Raw("{\\mfName");
    function_name_ = true;
    Content(n.kids[0]);
    function_name_ = false;
    Raw("}");
    Arg("{\\me", n.kids[1]);
    Raw("}");
  }

  // The name inside scripts or limits of a function without argument.
  static void ForceText(Node& n) {
    if (!n.kids.empty() && n.kids[0].kind == NodeKind::kIdent)
      n.kids[0].alphabet = Alphabet::kRoman;
  }

  void Fenced(const Node& n) {
    Raw("{\\md");
    OpenProps("{\\mdPr");
    Value("{\\mbegChr ", n.text);
    if (n.kids.size() > 1) Value("{\\msepChr ", n.text3.empty() ? "|" : n.text3);
    Value("{\\mendChr ", n.text2);
    CloseProps();
    for (const Node& part : n.kids) Arg("{\\me", part);
    Raw("}");
  }

  static bool IsEquationArray(const Node& n) {
    return n.Has(kCases) || n.text == "rlrlrlrl" || n.text == "c";
  }

  void Array(const Node& n) {
    if (IsEquationArray(n)) {
      // rows of aligned parts: LibreOffice cannot read alignment marks, so
      // the parts of a row follow one another
      Raw("{\\meqArr");
      Props("{\\meqArrPr", "");
      for (const Node& line : n.kids) {
        Raw("{\\me");
        for (size_t k = 0; k < line.kids.size(); ++k) {
          if (k > 0 && n.Has(kCases)) {
            Flush();
            Raw("{\\mr \\u160?\\u160?}");
          }
          Content(line.kids[k]);
        }
        Flush();
        Raw("}");
      }
      Raw("}");
      return;
    }
    size_t columns = 0;
    for (const Node& line : n.kids) columns = std::max(columns, line.kids.size());
    Raw("{\\mm");
    std::string props = "{\\*\\mmcs";
    for (size_t k = 0; k < columns; ++k) {
      const char a = k < n.text.size() ? n.text[k] : 'c';
      props += a == 'l'   ? "{\\mmc{\\mmcPr{\\mcount1}{\\mmcJc left}}}"
               : a == 'r' ? "{\\mmc{\\mmcPr{\\mcount1}{\\mmcJc right}}}"
                          : "{\\mmc{\\mmcPr{\\mcount1}{\\mmcJc center}}}";
    }
    props += "}";
    Props("{\\mmPr", props);
    for (const Node& line : n.kids) {
      Raw("{\\mmr");
      for (size_t k = 0; k < columns; ++k) {
        // an empty cell breaks LibreOffice's matrix: a no-break space fills it
        if (k < line.kids.size() && !line.kids[k].Empty())
          Arg("{\\me", line.kids[k]);
        else
          Raw("{\\me{\\mr \\u160?}}");
      }
      Raw("}");
    }
    Raw("}");
  }

  void Object(const Node& n) {
    Flush();
    switch (n.kind) {
      case NodeKind::kFraction:
        Raw("{\\mf");
        Props("{\\mfPr", n.Has(kNoBar) ? "{\\mtype noBar}" : "");
        Arg("{\\mnum", n.kids[0]);
        Arg("{\\mden", n.kids[1]);
        Raw("}");
        break;
      case NodeKind::kRoot:
        Raw("{\\mrad");
        Props("{\\mradPr", n.Has(kHasDegree) ? "" : "{\\mdegHide 1}");
        if (n.Has(kHasDegree))
          Arg("{\\mdeg", n.kids[1]);
        else
          EmptyArg("{\\mdeg");
        Arg("{\\me", n.kids[0]);
        Raw("}");
        break;
      case NodeKind::kScripts: Scripts(n); break;
      case NodeKind::kLargeOp: LargeOp(n); break;
      case NodeKind::kFunction: Function(n); break;
      case NodeKind::kFenced: Fenced(n); break;
      case NodeKind::kArray: Array(n); break;
      case NodeKind::kAccent:
        Raw("{\\macc");
        OpenProps("{\\maccPr");
        Value("{\\mchr ", n.text);
        CloseProps();
        Arg("{\\me", n.kids[0]);
        Raw("}");
        break;
      case NodeKind::kBar:
        Raw("{\\mbar");
        Props("{\\mbarPr", n.Has(kTop) ? "{\\mpos top}" : "{\\mpos bot}");
        Arg("{\\me", n.kids[0]);
        Raw("}");
        break;
      case NodeKind::kGroupChr:
        Raw("{\\mgroupChr");
        OpenProps("{\\mgroupChrPr");
        Value("{\\mchr ", n.text);
        Raw(n.Has(kTop) ? "{\\mpos top}{\\mvertJc bot}" : "{\\mpos bot}{\\mvertJc top}");
        CloseProps();
        Arg("{\\me", n.kids[0]);
        Raw("}");
        break;
      case NodeKind::kBox:
        // Word frames it; LibreOffice draws the content alone
        Raw("{\\mborderBox");
        Props("{\\mborderBoxPr", "");
        Arg("{\\me", n.kids[0]);
        Raw("}");
        break;
      case NodeKind::kStack: {
        Raw(n.Has(kTop) ? "{\\mlimUpp" : "{\\mlimLow");
        Props(n.Has(kTop) ? "{\\mlimUppPr" : "{\\mlimLowPr", "");
        Arg("{\\me", n.kids[0]);
        Arg("{\\mlim", n.kids[1]);
        Raw("}");
        break;
      }
      default: Content(n); break;
    }
  }
};

}  // namespace

namespace {

// Appends \uN? for a UTF-16 unit, N signed as RTF reads it.
void AppendUnicodeEscape(std::string& out, char32_t unit) {
  const int value = static_cast<int16_t>(unit);
  char text[10];
  char* end = text + sizeof text;
  char* p = end;
  *--p = '?';
  unsigned digits = static_cast<unsigned>(value < 0 ? -value : value);
  do {
    *--p = static_cast<char>('0' + digits % 10);
    digits /= 10;
  } while (digits != 0);
  if (value < 0) *--p = '-';
  *--p = 'u';
  *--p = '\\';
  out.append(p, static_cast<size_t>(end - p));
}

// ASCII that RTF text holds as it is.
bool IsPlainAscii(char c) { return c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}'; }

}  // namespace

void AppendRtfText(std::string& out, std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    if (IsPlainAscii(utf8[i])) {
      size_t end = i + 1;
      while (end < utf8.size() && IsPlainAscii(utf8[end])) ++end;
      out.append(utf8.data() + i, end - i);
      i = end;
      continue;
    }
    const char32_t c = NextCodepoint(utf8, i);
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      out += ' ';
    } else if (c < 0x10000) {
      AppendUnicodeEscape(out, c);
    } else {
      const char32_t v = c - 0x10000;
      AppendUnicodeEscape(out, 0xD800 + (v >> 10));
      AppendUnicodeEscape(out, 0xDC00 + (v & 0x3FF));
    }
  }
}

std::string OfficeMath(const Node& root, bool display) {
  std::string out;
  out.reserve(1024);  // most formulas' whole text
  out = display ? "{\\mmath{\\*\\moMathPara{\\*\\moMath" : "{\\mmath{\\*\\moMath";
  Writer writer(out);
  writer.Content(root);
  out += display ? "}}}" : "}}";
  return out;
}

}  // namespace math

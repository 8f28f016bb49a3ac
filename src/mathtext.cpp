/*
 * Turns a formula tree into one line of text in two passes: Linear walks the tree and appends each
 * node's form to one string, and LinearText then drops the surplus blanks. Linear, Grouped and
 * Scripts call one another, so the stack grows with the depth of the tree. Children are picked by
 * position with no check of their number, so a tree needs the layout that mathtree.cpp builds for
 * each kind.
 */
#include "mathtext.h"

namespace math {

namespace {

void Linear(const Node& n, std::string& out);

// One item, or a row of one item: needs no parentheses after "/", "^", "√".
bool IsAtom(const Node& n) {
  // An empty row is no atom, so a missing numerator over x is written as ()/x.
  if (n.kind == NodeKind::kRow) return n.kids.size() == 1 && IsAtom(n.kids[0]);
  switch (n.kind) {
    case NodeKind::kIdent:
    case NodeKind::kNumber:
    case NodeKind::kFenced:
    case NodeKind::kAccent: return true;
    case NodeKind::kOperator: return n.op == OpClass::kOrdinary;
    default: return false;
  }
}

void Grouped(const Node& n, std::string& out) {
  if (IsAtom(n)) {
    Linear(n, out);
    return;
  }
  out += '(';
  Linear(n, out);
  out += ')';
}

void Scripts(bool sub, bool sup, const Node& lower, const Node& upper, std::string& out) {
  if (sub) {
    out += '_';
    Grouped(lower, out);
  }
  if (sup) {
    out += '^';
    Grouped(upper, out);
  }
}

void Linear(const Node& n, std::string& out) {
  switch (n.kind) {
    case NodeKind::kRow:
      for (const Node& kid : n.kids) Linear(kid, out);
      break;
    case NodeKind::kIdent:
    case NodeKind::kNumber:
      if (n.alphabet == Alphabet::kDefault || n.alphabet == Alphabet::kRoman ||
          n.alphabet == Alphabet::kItalic) {
        out += n.text;
      } else {
        // NextCodepoint moves i on by itself, so the loop header must not.
        for (size_t i = 0; i < n.text.size();)
          AppendUtf8(out, StyledLetter(NextCodepoint(n.text, i), n.alphabet));
      }
      break;
    case NodeKind::kOperator:
      if (n.op == OpClass::kPunct) {
        out += n.text + ' ';
      } else {
        out += n.text;
      }
      break;
    case NodeKind::kText: out += n.text; break;
    case NodeKind::kSpace: out += ' '; break;
    case NodeKind::kFraction:
      Grouped(n.kids[0], out);
      out += n.Has(kNoBar) ? "\xC2\xA6" : "/";  // U+00A6 for a binomial
      Grouped(n.kids[1], out);
      break;
    case NodeKind::kRoot:
      if (n.Has(kHasDegree)) {
        out += "\xE2\x88\x9A[";
        Linear(n.kids[1], out);
        out += ']';
      } else {
        out += "\xE2\x88\x9A";
      }
      Grouped(n.kids[0], out);
      break;
    case NodeKind::kScripts:
      Linear(n.kids[0], out);
      // The children are base, lower, upper here, but lower, upper, body for a large operator
      // below.
      Scripts(n.Has(kHasSub), n.Has(kHasSup), n.kids[1], n.kids[2], out);
      break;
    case NodeKind::kLargeOp:
      out += n.text;
      Scripts(n.Has(kHasSub), n.Has(kHasSup), n.kids[0], n.kids[1], out);
      if (!n.kids[2].Empty()) {
        out += ' ';
        Linear(n.kids[2], out);
      }
      break;
    case NodeKind::kFunction:
      Linear(n.kids[0], out);
      if (!n.kids[1].Empty()) {
        out += ' ';
        Linear(n.kids[1], out);
      }
      break;
    case NodeKind::kFenced:
      out += n.text;
      for (size_t k = 0; k < n.kids.size(); ++k) {
        if (k > 0) out += n.text3;
        Linear(n.kids[k], out);
      }
      out += n.text2;
      break;
    case NodeKind::kArray: {
      // Aligned columns are joined with nothing between them, so the cells x and =1 read x=1.
      // Cases get a blank, and other arrays a comma: the rows 1 2 and 3 4 give "1, 2; 3, 4".
      const bool plain = n.Has(kCases) || n.text == "rlrlrlrl" || n.text == "c";
      for (size_t r = 0; r < n.kids.size(); ++r) {
        if (r > 0) out += "; ";
        const Node& line = n.kids[r];
        for (size_t k = 0; k < line.kids.size(); ++k) {
          if (k > 0 && !plain) out += ", ";
          if (k > 0 && n.Has(kCases)) out += ' ';
          Linear(line.kids[k], out);
        }
      }
      break;
    }
    case NodeKind::kAccent:
      // A combining mark follows its base in Unicode, so the child goes first.
      Linear(n.kids[0], out);
      out += n.text;
      break;
    case NodeKind::kBar:
    case NodeKind::kGroupChr: Linear(n.kids[0], out); break;
    case NodeKind::kBox:
      out += "[";
      Linear(n.kids[0], out);
      out += "]";
      break;
    case NodeKind::kStack:
      Linear(n.kids[0], out);
      out += n.Has(kTop) ? '^' : '_';
      Grouped(n.kids[1], out);
      break;
  }
}

}  // namespace

std::string LinearText(const Node& root) {
  std::string out;
  Linear(root, out);
  // relations and punctuation bring their own blanks: none doubled or trailing
  std::string tidy;
  // A blank is kept only after a character that is not one, so leading blanks go too: " a,  b "
  // becomes "a, b".
  for (char c : out)
    if (!(c == ' ' && (tidy.empty() || tidy.back() == ' '))) tidy += c;
  while (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
  return tidy;
}

}  // namespace math

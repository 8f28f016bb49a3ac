#include "lengths.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "converter.h"
#include "parser.h"
#include "util.h"

namespace {

// Real documents define many lengths of their own; the limit only guards
// against a runaway.
constexpr int kMaxLengths = 10000;

struct LengthEntry {
  std::string name;
  int distance;
};

// A name found before, with its position: the key is the index's own, which
// stays where it is while the index lives, since no length is ever removed.
struct RecentLength {
  const std::string* name = nullptr;
  size_t index = 0;
};
constexpr size_t kRecentSlots = 16;

// The slot of `name` among the recent ones: the few lengths the converter
// itself reads at every paragraph (parindent, parskip, textwidth) fall in
// slots of their own.
size_t RecentSlot(std::string_view name) {
  if (name.empty()) return 0;
  return (name.size() * 2 + static_cast<unsigned char>(name.front()) +
          static_cast<unsigned char>(name.back()) * 2) &
         (kRecentSlots - 1);
}

// Whether the `n` bytes at `a` and `b` agree; a name of 4 to 16 bytes, as
// nearly all are, in two overlapping words each, without a call.
template <typename Word>
bool SameWords(const char* a, const char* b, size_t n) {
  Word a_first, a_last, b_first, b_last;
  std::memcpy(&a_first, a, sizeof(Word));
  std::memcpy(&b_first, b, sizeof(Word));
  std::memcpy(&a_last, a + n - sizeof(Word), sizeof(Word));
  std::memcpy(&b_last, b + n - sizeof(Word), sizeof(Word));
  return a_first == b_first && a_last == b_last;
}
bool SameBytes(const char* a, const char* b, size_t n) {
  if (n >= 8 && n <= 16) return SameWords<uint64_t>(a, b, n);
  if (n >= 4 && n < 8) return SameWords<uint32_t>(a, b, n);
  return std::memcmp(a, b, n) == 0;
}

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct LengthsState {
  std::vector<LengthEntry> Lengths;
  // Position of each name in Lengths.
  std::unordered_map<std::string, size_t> LengthsIndex;
  // The names asked last, by RecentSlot: nearly every lookup asks one of
  // them again, and a match there needs neither a string made nor a hash.
  RecentLength recent[kRecentSlots];
};

LengthsState* NewState(LengthsState*) { return new LengthsState(); }
void DeleteState(LengthsState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
LengthsState& S() { return *ActiveConverter().lengths; }

// existsLength past the recent names: out of line, since it makes a string.
__attribute__((noinline)) int FindLength(std::string_view name) {
  LengthsState& s = S();
  auto found = s.LengthsIndex.find(std::string(name));
  if (found == s.LengthsIndex.end()) return -1;
  s.recent[RecentSlot(name)] = {&found->first, found->second};
  return static_cast<int>(found->second);
}

// Lookup is by the whole name: a new length whose name is part of an older
// one (\width, textwidth) must not overwrite that older length.
inline int existsLength(std::string_view name) {
  const RecentLength& recent = S().recent[RecentSlot(name)];
  if (recent.name && recent.name->size() == name.size() &&
      SameBytes(recent.name->data(), name.data(), name.size()))
    return static_cast<int>(recent.index);
  return FindLength(name);
}

void newLength(std::string_view name, int value) {
  if (static_cast<int>(S().Lengths.size()) >= kMaxLengths) {
    diagnostics(1, "Too many lengths, ignoring %s", std::string(name).c_str());
    return;
  }
  S().LengthsIndex.emplace(name, S().Lengths.size());
  S().Lengths.push_back({std::string(name), value});
}

// An optional "=" and blanks, then a dimension; for a skip register (`glue`)
// its natural size, the stretch and shrink read with it.
int getAssignedDimension(bool glue) {
  skipSpaces();
  char c = getTexChar();
  if (c == '=')
    skipSpaces();
  else
    ungetTexChar(c);
  return glue ? ReadTexDimension(true).value_or(0) : getDimension();
}

}  // namespace

void setLength(std::string_view name, int value) {
  int index = existsLength(name);
  if (index >= 0)
    S().Lengths[static_cast<size_t>(index)].distance = value;
  else
    newLength(name, value);
}

namespace {

__attribute__((noinline, cold)) int NoLength(std::string_view name) {
  diagnostics(1, "No length of type %s", std::string(name).c_str());
  return 0;
}

}  // namespace

int getLength(std::string_view name) {
  int index = existsLength(name);
  if (index < 0) return NoLength(name);
  return S().Lengths[static_cast<size_t>(index)].distance;
}

int getLengthAt(int& place, std::string_view name) {
  const std::vector<LengthEntry>& lengths = S().Lengths;
  if (place >= 0 && static_cast<size_t>(place) < lengths.size() &&
      lengths[static_cast<size_t>(place)].name == name)
    return lengths[static_cast<size_t>(place)].distance;
  place = existsLength(name);
  if (place < 0) return NoLength(name);
  return lengths[static_cast<size_t>(place)].distance;
}

void CmdLength(int code) {
  diagnostics(4, "CmdLength code=%d", code);
  if (code == 0) {
    getAssignedDimension(false);
    return;
  }
  if (code < 1 || code > 3) return;

  std::string argument = getBraceParam();
  if (argument.size() < 2) {
    diagnostics(1, "missing argument in \\newlength \\addtolength or \\setlength");
    return;
  }
  // The first character is the backslash of \name.
  std::string name = argument.substr(1);

  if (code == 1) {
    setLength(name, 0);
    return;
  }

  char c = getNonSpace();
  if (c != '{') {
    diagnostics(1, "bad parameter to \\addtolength or \\setlength");
    return;
  }
  // glue has its natural size; a register may stand alone (\baselineskip)
  std::optional<int> value = ReadTexDimension(true);
  if (!value) diagnostics(1, "No length in \\setlength or \\addtolength of \\%s", name.c_str());
  const int dimension = value.value_or(0);
  do {
    c = getTexChar();
  } while (c != '}' && c != '\0');

  if (code == 2)
    setLength(name, dimension);
  else
  {
    long long sum = static_cast<long long>(getLength(name)) + dimension;
    setLength(name, static_cast<int>(sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : sum));
  }
  diagnostics(4, "length %s is now %d", name.c_str(), getLength(name));
}

void CmdSetTexLength(int code) {
  static const char* const names[] = {
      "hoffset",    "voffset", "parindent", "parskip",       "baselineskip",  "topmargin",
      "textheight", "headheight", "headsep", "textwidth", "oddsidemargin", "evensidemargin",
  };
  // \parskip and \baselineskip are skips: "6pt plus 2pt" is one value
  int dimension = getAssignedDimension(code == 4 || code == 5);
  if (code < 1 || code > 12) return;
  setLength(names[code - 1], dimension);
  diagnostics(4, "CmdSetTexLength %s = %d", names[code - 1], dimension);
}

#include "lengths.h"

#include <climits>
#include <optional>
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

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct LengthsState {
  std::vector<LengthEntry> Lengths;
  // Position of each name in Lengths.
  std::unordered_map<std::string, size_t> LengthsIndex;
};

LengthsState* NewState(LengthsState*) { return new LengthsState(); }
void DeleteState(LengthsState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
LengthsState& S() { return *ActiveConverter().lengths; }

// Lookup is by the whole name: a new length whose name is part of an older
// one (\width, textwidth) must not overwrite that older length.
int existsLength(const std::string& name) {
  auto found = S().LengthsIndex.find(name);
  return found == S().LengthsIndex.end() ? -1 : static_cast<int>(found->second);
}

void newLength(const std::string& name, int value) {
  if (static_cast<int>(S().Lengths.size()) >= kMaxLengths) {
    diagnostics(1, "Too many lengths, ignoring %s", name.c_str());
    return;
  }
  S().LengthsIndex.emplace(name, S().Lengths.size());
  S().Lengths.push_back({name, value});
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

void setLength(const std::string& name, int value) {
  int index = existsLength(name);
  if (index >= 0)
    S().Lengths[static_cast<size_t>(index)].distance = value;
  else
    newLength(name, value);
}

int getLength(const std::string& name) {
  int index = existsLength(name);
  if (index < 0) {
    diagnostics(1, "No length of type %s", name.c_str());
    return 0;
  }
  return S().Lengths[static_cast<size_t>(index)].distance;
}

int getLengthAt(int& place, std::string_view name) {
  const std::vector<LengthEntry>& lengths = S().Lengths;
  if (place >= 0 && static_cast<size_t>(place) < lengths.size() &&
      lengths[static_cast<size_t>(place)].name == name)
    return lengths[static_cast<size_t>(place)].distance;
  const std::string key(name);
  place = existsLength(key);
  if (place < 0) {
    diagnostics(1, "No length of type %s", key.c_str());
    return 0;
  }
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

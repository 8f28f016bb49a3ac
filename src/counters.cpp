#include "counters.h"

#include <cctype>
#include <climits>
#include <unordered_map>
#include <vector>

#include "parser.h"
#include "util.h"

namespace {

// Real documents define many counters of their own; the limit only guards
// against a runaway.
constexpr int kMaxCounters = 10000;

struct CounterEntry {
  std::string name;
  int number;
};

std::vector<CounterEntry> Counters;
// Position of each name in Counters.
std::unordered_map<std::string, size_t> CountersIndex;

int Clamp(long long value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// A decimal integer after optional blanks and sign, trailing text ignored;
// false when there are no digits. Values beyond int are held at its limits.
bool ReadInteger(const std::string& text, int& value) {
  size_t i = 0;
  while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !isdigit(static_cast<unsigned char>(text[i]))) return false;
  long long number = 0;
  for (; i < text.size() && isdigit(static_cast<unsigned char>(text[i])); ++i)
    if (number <= INT_MAX) number = number * 10 + (text[i] - '0');
  value = Clamp(negative ? -number : number);
  return true;
}

// Lookup is by the whole name: \newcounter{foot} must not reset footnote.
int existsCounter(const std::string& name) {
  auto found = CountersIndex.find(name);
  return found == CountersIndex.end() ? -1 : static_cast<int>(found->second);
}

void newCounter(const std::string& name, int value) {
  if (static_cast<int>(Counters.size()) >= kMaxCounters) {
    MessageRaw("Too many counters, ignoring %s", name.c_str());
    return;
  }
  CountersIndex.emplace(name, Counters.size());
  Counters.push_back({name, value});
}

}  // namespace

void setCounter(const std::string& name, int value) {
  int index = existsCounter(name);
  if (index >= 0)
    Counters[static_cast<size_t>(index)].number = value;
  else
    newCounter(name, value);
}

void incrementCounter(const std::string& name) {
  int index = existsCounter(name);
  if (index >= 0) {
    int& number = Counters[static_cast<size_t>(index)].number;
    if (number < INT_MAX) ++number;  // a counter set to the largest int stays there
  } else {
    newCounter(name, 1);
  }
}

int getCounter(const std::string& name) {
  int index = existsCounter(name);
  if (index < 0) {
    MessageRaw("No counter of type <%s>", name.c_str());
    return 0;
  }
  return Counters[static_cast<size_t>(index)].number;
}

void CmdCounter(int code) {
  diagnostics(4, "CmdCounter code=%d", code);
  if (code == 1) {
    setCounter(getBraceParam(), 0);
    return;
  }
  if (code == 4) {
    getBraceParam();
    return;
  }
  if (code != 2 && code != 3) return;

  std::string name = getBraceParam();
  std::string argument = getBraceParam();
  int value = 0;
  size_t open = argument.find('{');
  size_t close = open == std::string::npos ? open : argument.find('}', open);
  if (close != std::string::npos) {
    // \value{other}: whatever stands before the brace is not looked at.
    value = getCounter(argument.substr(open + 1, close - open - 1));
  } else if (!ReadInteger(argument, value)) {
    MessageRaw("\nBad parameter in set/addcounter{%s}{%s}\n", name.c_str(), argument.c_str());
    return;
  }
  if (code == 3) value = Clamp(static_cast<long long>(value) + getCounter(name));
  setCounter(name, value);
  diagnostics(4, "counter %s is now %d", name.c_str(), value);
}

void ResetCounters() {
  Counters.clear();
  CountersIndex.clear();
}

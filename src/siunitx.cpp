#include "siunitx.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "convert.h"
#include "converter.h"
#include "parser.h"
#include "util.h"

namespace {

struct SiOptions {
  std::string round_mode = "none";  // none, places, figures
  int round_precision = 2;
  bool per_symbol = false;          // per-mode=symbol: "m/s" instead of "m s⁻¹"
  int group_minimum = 5;            // digits before a number is grouped in threes
  std::string decimal_marker = ".";
  std::string range_phrase = " to ";
  std::string list_final = " and ";
};

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct SiunitxState {
  SiOptions options;
  std::map<std::string, std::string> declared;  // \DeclareSIUnit
};

SiunitxState* NewState(SiunitxState*) { return new SiunitxState(); }
void DeleteState(SiunitxState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
SiunitxState& S() { return *ActiveConverter().siunitx; }

// The symbols in LaTeX text: what the converter writes for them is the
// character the unit's symbol is.
struct Symbol {
  const char* name;
  const char* text;
};
constexpr Symbol kPrefixes[] = {
    {"quecto", "q"}, {"ronto", "r"}, {"yocto", "y"}, {"zepto", "z"},  {"atto", "a"},
    {"femto", "f"},  {"pico", "p"},  {"nano", "n"},  {"micro", "\\textmu{}"}, {"milli", "m"},
    {"centi", "c"},  {"deci", "d"},  {"deca", "da"}, {"deka", "da"},  {"hecto", "h"},
    {"kilo", "k"},   {"mega", "M"},  {"giga", "G"},  {"tera", "T"},   {"peta", "P"},
    {"exa", "E"},    {"zetta", "Z"}, {"yotta", "Y"}, {"ronna", "R"},  {"quetta", "Q"},
    {"kibi", "Ki"},  {"mebi", "Mi"}, {"gibi", "Gi"}, {"tebi", "Ti"},
};
constexpr Symbol kUnits[] = {
    {"metre", "m"},       {"meter", "m"},         {"gram", "g"},        {"kilogram", "kg"},
    {"second", "s"},      {"ampere", "A"},        {"kelvin", "K"},      {"mole", "mol"},
    {"candela", "cd"},    {"hertz", "Hz"},        {"newton", "N"},      {"pascal", "Pa"},
    {"joule", "J"},       {"watt", "W"},          {"coulomb", "C"},     {"volt", "V"},
    {"farad", "F"},       {"ohm", "\\textohm{}"}, {"siemens", "S"},     {"weber", "Wb"},
    {"tesla", "T"},       {"henry", "H"},         {"lumen", "lm"},      {"lux", "lx"},
    {"becquerel", "Bq"},  {"gray", "Gy"},         {"sievert", "Sv"},    {"katal", "kat"},
    {"radian", "rad"},    {"steradian", "sr"},    {"percent", "\\%"},   {"minute", "min"},
    {"hour", "h"},        {"day", "d"},           {"litre", "L"},       {"liter", "L"},
    {"hectare", "ha"},    {"tonne", "t"},         {"electronvolt", "eV"}, {"bel", "B"},
    {"decibel", "dB"},    {"neper", "Np"},        {"bit", "bit"},       {"byte", "B"},
    {"bar", "bar"},       {"angstrom", "\\AA{}"}, {"dalton", "Da"},     {"astronomicalunit", "au"},
    {"atomicmassunit", "u"}, {"arcminute", "\\textquotesingle{}"}, {"arcsecond", "\\textquotedbl{}"},  {"mmHg", "mmHg"},
    {"barn", "b"},        {"knot", "kn"},         {"nauticalmile", "M"}, {"clight", "c"},
};
// Symbols written straight after the number, with no space between.
constexpr const char* kUnspaced[] = {"degree", "arcminute", "arcsecond"};

const char* Find(const Symbol* table, size_t n, const std::string& name) {
  for (size_t i = 0; i < n; ++i)
    if (name == table[i].name) return table[i].text;
  return nullptr;
}
template <size_t N>
const char* Find(const Symbol (&table)[N], const std::string& name) {
  return Find(table, N, name);
}

std::string Trim(const std::string& text) {
  size_t from = text.find_first_not_of(" \t\n");
  if (from == std::string::npos) return "";
  size_t to = text.find_last_not_of(" \t\n");
  return text.substr(from, to - from + 1);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  int depth = 0;
  for (char c : text) {
    if (c == '{') ++depth;
    if (c == '}') --depth;
    if (c == separator && depth == 0) {
      parts.push_back(Trim(part));
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(Trim(part));
  return parts;
}

void ApplyOptions(const std::string& text, SiOptions& options) {
  for (const std::string& option : Split(text, ',')) {
    size_t equals = option.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = Trim(option.substr(0, equals));
    std::string value = Trim(option.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '{' && value.back() == '}')
      value = value.substr(1, value.size() - 2);
    if (key == "round-mode") options.round_mode = value;
    else if (key == "round-precision") options.round_precision = std::atoi(value.c_str());
    else if (key == "per-mode") options.per_symbol = value == "symbol" || value == "fraction";
    else if (key == "group-minimum-digits") options.group_minimum = std::atoi(value.c_str());
    else if (key == "group-digits" && value == "none") options.group_minimum = 1000;
    else if (key == "output-decimal-marker") options.decimal_marker = value;
    else if (key == "range-phrase" || key == "list-pair-separator") options.range_phrase = value;
    else if (key == "list-final-separator") options.list_final = value;
  }
}

// Digits in threes from the decimal point, once there are enough of them.
std::string Grouped(const std::string& digits, bool from_left, const SiOptions& options) {
  if (static_cast<int>(digits.size()) < options.group_minimum) return digits;
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    const size_t place = from_left ? i : digits.size() - i;
    if (i > 0 && place % 3 == 0) text += "\\,";
    text += digits[i];
  }
  return text;
}

// One number in LaTeX text: sign, grouped digits, rounded when asked, and
// an exponent as a power of ten. None when the text is no plain number.
std::optional<std::string> FormatNumber(std::string text, const SiOptions& options) {
  text = Trim(text);
  size_t i = 0;
  std::string sign;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) sign = text[i++];
  std::string whole, fraction, exponent;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      (point ? fraction : whole) += c;
    } else if ((c == '.' || c == ',') && !point) {
      point = true;
    } else if (c == ' ' || c == '{' || c == '}') {
      continue;
    } else {
      break;
    }
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) exponent += text[i++];
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) exponent += text[i++];
    if (exponent.empty() || exponent == "-" || exponent == "+") return std::nullopt;
  }
  if (i != text.size() || (whole.empty() && fraction.empty() && exponent.empty())) return std::nullopt;

  if (options.round_mode == "places" || options.round_mode == "figures") {
    const long double value = std::strtold((whole + "." + fraction + "0").c_str(), nullptr);
    int places = options.round_precision;
    if (options.round_mode == "figures" && value != 0)
      places = options.round_precision - 1 - static_cast<int>(std::floor(std::log10(value)));
    long double rounded_value = value;
    if (places < 0) {
      // figures left of the decimal point: 123456 to three is 123000
      const long double step = std::pow(10.0L, -places);
      rounded_value = std::round(value / step) * step;
      places = 0;
    }
    if (places > 30) places = 30;
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.*Lf", places, rounded_value);
    std::string rounded = buffer;
    size_t dot = rounded.find('.');
    whole = rounded.substr(0, dot);
    fraction = dot == std::string::npos ? "" : rounded.substr(dot + 1);
  }

  std::string out = sign == "-" ? "\\textminus{}" : sign;
  const bool mantissa = !whole.empty() || !fraction.empty();
  if (mantissa) {
    out += Grouped(whole.empty() ? "0" : whole, false, options);
    if (!fraction.empty()) out += options.decimal_marker + Grouped(fraction, true, options);
  }
  if (!exponent.empty()) {
    if (mantissa) out += "\\,\\texttimes\\,";
    std::string power = exponent[0] == '-' ? "\\textminus{}" + exponent.substr(1)
                                           : exponent[0] == '+' ? exponent.substr(1) : exponent;
    out += "10\\textsuperscript{" + power + "}";
  }
  return out;
}

std::string Number(const std::string& text, const SiOptions& options) {
  // an uncertainty with \pm: both numbers formatted
  size_t pm = text.find("\\pm");
  if (pm != std::string::npos) {
    return Number(text.substr(0, pm), options) + "\\,\\textpm\\," +
           Number(text.substr(pm + 3), options);
  }
  std::optional<std::string> formatted = FormatNumber(text, options);
  return formatted ? *formatted : text;
}

struct UnitPart {
  std::string symbol;
  int power = 1;
};

std::string Power(int power) {
  if (power == 1) return "";
  if (power < 0) return "\\textsuperscript{\\textminus{}" + std::to_string(-power) + "}";
  return "\\textsuperscript{" + std::to_string(power) + "}";
}

// A unit argument: the macros of siunitx (prefixes, units, \per, powers) or
// literal text ("kg.m/s^2").
std::string Unit(const std::string& text, const SiOptions& options, bool* unspaced = nullptr) {
  std::vector<UnitPart> parts;
  std::string prefix;
  int next_power = 1;
  bool per = false;
  std::string literal;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size() && std::isalpha(static_cast<unsigned char>(text[i + 1]))) {
      size_t end = i + 1;
      while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
      const std::string name = text.substr(i + 1, end - i - 1);
      i = end;
      // an argument in braces (\tothe{3}, \raiseto{2})
      std::string argument;
      auto take_argument = [&]() {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i < text.size() && text[i] == '{') {
          size_t close = text.find('}', i);
          if (close == std::string::npos) close = text.size();
          argument = text.substr(i + 1, close - i - 1);
          i = close + 1;
        }
      };
      if (const char* p = Find(kPrefixes, name)) {
        prefix += p;
      } else if (name == "per") {
        per = true;
      } else if (name == "square") {
        next_power = 2;
      } else if (name == "cubic") {
        next_power = 3;
      } else if (name == "raiseto") {
        take_argument();
        next_power = std::atoi(argument.c_str());
      } else if ((name == "squared" || name == "cubed" || name == "tothe") && !parts.empty()) {
        int power = name == "squared" ? 2 : 3;
        if (name == "tothe") {
          take_argument();
          power = std::atoi(argument.c_str());
        }
        parts.back().power = parts.back().power < 0 ? -power : power;
      } else {
        std::string symbol;
        if (const char* u = Find(kUnits, name)) {
          symbol = u;
        } else if (name == "degree") {
          symbol = "\\textdegree{}";
        } else if (name == "degreeCelsius") {
          symbol = "\\textdegree{}C";
        } else if (S().declared.count(name)) {
          symbol = S().declared[name];
        } else {
          symbol = "\\" + name + "{}";  // a command of the document's own
        }
        for (const char* u : kUnspaced)
          if (name == u && unspaced && parts.empty() && text.find('\\', i) == std::string::npos)
            *unspaced = true;
        UnitPart part;
        part.symbol = prefix + symbol;
        part.power = per ? -next_power : next_power;
        parts.push_back(part);
        prefix.clear();
        next_power = 1;
        per = false;
      }
    } else {
      literal += c;
      ++i;
    }
  }
  if (parts.empty()) {
    // literal units: "." and "~" are products, "^" a power
    std::string out;
    for (size_t i = 0; i < literal.size(); ++i) {
      const char c = literal[i];
      if (c == '.' || c == '~') {
        out += "\\,";
      } else if (c == '^') {
        std::string power;
        ++i;
        if (i < literal.size() && literal[i] == '{') {
          size_t close = literal.find('}', i);
          if (close == std::string::npos) close = literal.size();
          power = literal.substr(i + 1, close - i - 1);
          i = close;
        } else if (i < literal.size()) {
          power = literal[i];
          if (power == "-" && i + 1 < literal.size()) power += literal[++i];
        }
        if (!power.empty() && power[0] == '-') power = "\\textminus{}" + power.substr(1);
        out += "\\textsuperscript{" + power + "}";
      } else {
        out += c;
      }
    }
    return Trim(out);
  }
  std::string out;
  if (options.per_symbol) {
    std::string over;
    int denominators = 0;
    for (const UnitPart& part : parts) {
      if (part.power < 0) {
        over += (denominators++ ? "\\," : "") + part.symbol + Power(-part.power);
      } else {
        out += (out.empty() ? "" : "\\,") + part.symbol + Power(part.power);
      }
    }
    if (out.empty() && denominators) out = "1";
    if (denominators) out += "/" + (denominators > 1 ? "(" + over + ")" : over);
    return out;
  }
  for (const UnitPart& part : parts)
    out += (out.empty() ? "" : "\\,") + part.symbol + Power(part.power);
  return out;
}

std::string Quantity(const std::string& number, const std::string& unit, const SiOptions& options) {
  bool unspaced = false;
  std::string symbol = Unit(unit, options, &unspaced);
  return Number(number, options) + (unspaced ? "" : "\\,") + symbol;
}

std::string JoinList(const std::vector<std::string>& items, const SiOptions& options) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? options.list_final : ", ";
    out += items[i];
  }
  return out;
}

std::string Angle(const std::string& text, const SiOptions& options) {
  std::vector<std::string> parts = Split(text, ';');
  static const char* const kMarks[] = {"\\textdegree{}", "\\textquotesingle{}", "\\textquotedbl{}"};
  std::string out;
  for (size_t i = 0; i < parts.size() && i < 3; ++i)
    if (!parts[i].empty()) out += Number(parts[i], options) + kMarks[i];
  return out;
}

}  // namespace

void CmdSiunitx(int code) {
  SiOptions options = S().options;
  if (std::optional<std::string> local = getBracketParam()) ApplyOptions(*local, options);
  std::string text;
  using namespace si;
  switch (code) {
    case kNumber:
      text = Number(getBraceParam(), options);
      break;
    case kUnit:
      text = Unit(getBraceParam(), options);
      break;
    case kQuantity: {
      const std::string number = getBraceParam();
      std::optional<std::string> pre = getBracketParam();  // \SI's unit before the number
      const std::string unit = getBraceParam();
      text = (pre ? Unit(*pre, options) + "\\," : "") + Quantity(number, unit, options);
      break;
    }
    case kNumberRange:
    case kQuantityRange: {
      const std::string from = getBraceParam();
      const std::string to = getBraceParam();
      if (code == kNumberRange) {
        text = Number(from, options) + options.range_phrase + Number(to, options);
      } else {
        const std::string unit = getBraceParam();
        text = Quantity(from, unit, options) + options.range_phrase + Quantity(to, unit, options);
      }
      break;
    }
    case kNumberList:
    case kQuantityList: {
      std::vector<std::string> items = Split(getBraceParam(), ';');
      const std::string unit = code == kQuantityList ? getBraceParam() : "";
      for (std::string& item : items)
        item = code == kQuantityList ? Quantity(item, unit, options) : Number(item, options);
      text = JoinList(items, options);
      break;
    }
    case kAngle:
      text = Angle(getBraceParam(), options);
      break;
    default:
      return;
  }
  ConvertString(text);
}

void CmdSisetup(int) { ApplyOptions(getBraceParam(), S().options); }

void CmdDeclareSIUnit(int) {
  getBracketParam();
  std::string name = Trim(getBraceParam());
  if (!name.empty() && name[0] == '\\') name.erase(0, 1);
  const std::string symbol = getBraceParam();
  if (!name.empty()) S().declared[name] = symbol;
}


/*
 * Resolves the colour arguments of the color and xcolor commands and writes the matching RTF. An
 * argument becomes an Rgb through ColorFromModel or ColorFromExpression, which look names up with
 * Named; ColorIndex then turns it into a place in the colour table, and that number goes into the
 * control words. Since the table grows while the text is converted but stands in the header,
 * StartColorTable has to come before the body and FinishColorTable after the last colour is used.
 * Definitions, package options and the table belong to one conversion and are reached through S().
 */
#include "colors.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "convert.h"
#include "converter.h"
#include "parser.h"
#include "util.h"

namespace {

// A table row whose parts run from 0 to 1, as in Rgb, so that Named can return them without any
// scaling.
struct NamedRgb {
  const char* name;
  double r, g, b;
};
// A table row in CMYK, parts from 0 to 1; Named converts it with FromCmyk at each lookup.
struct NamedCmyk {
  const char* name;
  double c, m, y, k;
};

// xcolor's base colours, always known.
constexpr NamedRgb kBaseColors[] = {
    {"red", 1, 0, 0},
    {"green", 0, 1, 0},
    {"blue", 0, 0, 1},
    {"cyan", 0, 1, 1},
    {"magenta", 1, 0, 1},
    {"yellow", 1, 1, 0},
    {"black", 0, 0, 0},
    {"white", 1, 1, 1},
    {"gray", .5, .5, .5},
    {"darkgray", .25, .25, .25},
    {"lightgray", .75, .75, .75},
    {"brown", .75, .5, .25},
    {"lime", .75, 1, 0},
    {"olive", .5, .5, 0},
    {"orange", 1, .5, 0},
    {"pink", 1, .75, .75},
    {"purple", .75, 0, .25},
    {"teal", 0, .5, .5},
    {"violet", .5, 0, .5},
};

// The colours of dvips, defined in CMYK, known with the dvipsnames option.
constexpr NamedCmyk kDvipsColors[] = {
    {"GreenYellow", 0.15, 0, 0.69, 0},
    {"Yellow", 0, 0, 1, 0},
    {"Goldenrod", 0, 0.10, 0.84, 0},
    {"Dandelion", 0, 0.29, 0.84, 0},
    {"Apricot", 0, 0.32, 0.52, 0},
    {"Peach", 0, 0.50, 0.70, 0},
    {"Melon", 0, 0.46, 0.50, 0},
    {"YellowOrange", 0, 0.42, 1, 0},
    {"Orange", 0, 0.61, 0.87, 0},
    {"BurntOrange", 0, 0.51, 1, 0},
    {"Bittersweet", 0, 0.75, 1, 0.24},
    {"RedOrange", 0, 0.77, 0.87, 0},
    {"Mahogany", 0, 0.85, 0.87, 0.35},
    {"Maroon", 0, 0.87, 0.68, 0.32},
    {"BrickRed", 0, 0.89, 0.94, 0.28},
    {"Red", 0, 1, 1, 0},
    {"OrangeRed", 0, 1, 0.50, 0},
    {"RubineRed", 0, 1, 0.13, 0},
    {"WildStrawberry", 0, 0.96, 0.39, 0},
    {"Salmon", 0, 0.53, 0.38, 0},
    {"CarnationPink", 0, 0.63, 0, 0},
    {"Magenta", 0, 1, 0, 0},
    {"VioletRed", 0, 0.81, 0, 0},
    {"Rhodamine", 0, 0.82, 0, 0},
    {"Mulberry", 0.34, 0.90, 0, 0.02},
    {"RedViolet", 0.07, 0.90, 0, 0.34},
    {"Fuchsia", 0.47, 0.91, 0, 0.08},
    {"Lavender", 0, 0.48, 0, 0},
    {"Thistle", 0.12, 0.59, 0, 0},
    {"Orchid", 0.32, 0.64, 0, 0},
    {"DarkOrchid", 0.40, 0.80, 0.20, 0},
    {"Purple", 0.45, 0.86, 0, 0},
    {"Plum", 0.50, 1, 0, 0},
    {"Violet", 0.79, 0.88, 0, 0},
    {"RoyalPurple", 0.75, 0.90, 0, 0},
    {"BlueViolet", 0.86, 0.91, 0, 0.04},
    {"Periwinkle", 0.57, 0.55, 0, 0},
    {"CadetBlue", 0.62, 0.57, 0.23, 0},
    {"CornflowerBlue", 0.65, 0.13, 0, 0},
    {"MidnightBlue", 0.98, 0.13, 0, 0.43},
    {"NavyBlue", 0.94, 0.54, 0, 0},
    {"RoyalBlue", 1, 0.50, 0, 0},
    {"Blue", 1, 1, 0, 0},
    {"Cerulean", 0.94, 0.11, 0, 0},
    {"Cyan", 1, 0, 0, 0},
    {"ProcessBlue", 0.96, 0, 0, 0},
    {"SkyBlue", 0.62, 0, 0.12, 0},
    {"Turquoise", 0.85, 0, 0.20, 0},
    {"TealBlue", 0.86, 0, 0.34, 0.02},
    {"Aquamarine", 0.82, 0, 0.30, 0},
    {"BlueGreen", 0.85, 0, 0.33, 0},
    {"Emerald", 1, 0, 0.50, 0},
    {"JungleGreen", 0.99, 0, 0.52, 0},
    {"SeaGreen", 0.69, 0, 0.50, 0},
    {"Green", 1, 0, 1, 0},
    {"ForestGreen", 0.91, 0, 0.88, 0.12},
    {"PineGreen", 0.92, 0, 0.59, 0.25},
    {"LimeGreen", 0.50, 0, 1, 0},
    {"YellowGreen", 0.44, 0, 0.74, 0},
    {"SpringGreen", 0.26, 0, 0.76, 0},
    {"OliveGreen", 0.64, 0, 0.95, 0.40},
    {"RawSienna", 0, 0.72, 1, 0.45},
    {"Sepia", 0, 0.83, 1, 0.70},
    {"Brown", 0, 0.81, 1, 0.60},
    {"Tan", 0.14, 0.42, 0.56, 0},
    {"Gray", 0, 0, 0, 0.50},
    {"Black", 0, 0, 0, 1},
    {"White", 0, 0, 0, 0},
};

// The colours of SVG 1.1, known with the svgnames option.
constexpr NamedRgb kSvgColors[] = {
    {"AliceBlue", .94, .972, 1},
    {"AntiqueWhite", .98, .92, .844},
    {"Aqua", 0, 1, 1},
    {"Aquamarine", .498, 1, .83},
    {"Azure", .94, 1, 1},
    {"Beige", .96, .96, .864},
    {"Bisque", 1, .894, .77},
    {"Black", 0, 0, 0},
    {"BlanchedAlmond", 1, .92, .804},
    {"Blue", 0, 0, 1},
    {"BlueViolet", .54, .17, .888},
    {"Brown", .648, .165, .165},
    {"BurlyWood", .87, .72, .53},
    {"CadetBlue", .372, .62, .628},
    {"Chartreuse", .498, 1, 0},
    {"Chocolate", .824, .41, .116},
    {"Coral", 1, .498, .312},
    {"CornflowerBlue", .392, .585, .93},
    {"Cornsilk", 1, .972, .864},
    {"Crimson", .864, .08, .235},
    {"Cyan", 0, 1, 1},
    {"DarkBlue", 0, 0, .545},
    {"DarkCyan", 0, .545, .545},
    {"DarkGoldenrod", .72, .525, .044},
    {"DarkGray", .664, .664, .664},
    {"DarkGreen", 0, .392, 0},
    {"DarkGrey", .664, .664, .664},
    {"DarkKhaki", .74, .716, .42},
    {"DarkMagenta", .545, 0, .545},
    {"DarkOliveGreen", .332, .42, .185},
    {"DarkOrange", 1, .55, 0},
    {"DarkOrchid", .6, .196, .8},
    {"DarkRed", .545, 0, 0},
    {"DarkSalmon", .912, .59, .48},
    {"DarkSeaGreen", .56, .736, .56},
    {"DarkSlateBlue", .284, .24, .545},
    {"DarkSlateGray", .185, .31, .31},
    {"DarkSlateGrey", .185, .31, .31},
    {"DarkTurquoise", 0, .808, .82},
    {"DarkViolet", .58, 0, .828},
    {"DeepPink", 1, .08, .576},
    {"DeepSkyBlue", 0, .75, 1},
    {"DimGray", .41, .41, .41},
    {"DimGrey", .41, .41, .41},
    {"DodgerBlue", .116, .565, 1},
    {"FireBrick", .698, .132, .132},
    {"FloralWhite", 1, .98, .94},
    {"ForestGreen", .132, .545, .132},
    {"Fuchsia", 1, 0, 1},
    {"Gainsboro", .864, .864, .864},
    {"GhostWhite", .972, .972, 1},
    {"Gold", 1, .844, 0},
    {"Goldenrod", .855, .648, .125},
    {"Gray", .5, .5, .5},
    {"Green", 0, .5, 0},
    {"GreenYellow", .68, 1, .185},
    {"Grey", .5, .5, .5},
    {"Honeydew", .94, 1, .94},
    {"HotPink", 1, .41, .705},
    {"IndianRed", .804, .36, .36},
    {"Indigo", .294, 0, .51},
    {"Ivory", 1, 1, .94},
    {"Khaki", .94, .9, .55},
    {"Lavender", .9, .9, .98},
    {"LavenderBlush", 1, .94, .96},
    {"LawnGreen", .488, .99, 0},
    {"LemonChiffon", 1, .98, .804},
    {"LightBlue", .68, .848, .9},
    {"LightCoral", .94, .5, .5},
    {"LightCyan", .88, 1, 1},
    {"LightGoldenrod", .933, .867, .51},
    {"LightGoldenrodYellow", .98, .98, .824},
    {"LightGray", .828, .828, .828},
    {"LightGreen", .565, .932, .565},
    {"LightGrey", .828, .828, .828},
    {"LightPink", 1, .712, .756},
    {"LightSalmon", 1, .628, .48},
    {"LightSeaGreen", .125, .698, .668},
    {"LightSkyBlue", .53, .808, .98},
    {"LightSlateBlue", .518, .44, 1},
    {"LightSlateGray", .468, .532, .6},
    {"LightSlateGrey", .468, .532, .6},
    {"LightSteelBlue", .69, .77, .87},
    {"LightYellow", 1, 1, .88},
    {"Lime", 0, 1, 0},
    {"LimeGreen", .196, .804, .196},
    {"Linen", .98, .94, .9},
    {"Magenta", 1, 0, 1},
    {"Maroon", .5, 0, 0},
    {"MediumAquamarine", .4, .804, .668},
    {"MediumBlue", 0, 0, .804},
    {"MediumOrchid", .73, .332, .828},
    {"MediumPurple", .576, .44, .86},
    {"MediumSeaGreen", .235, .7, .444},
    {"MediumSlateBlue", .484, .408, .932},
    {"MediumSpringGreen", 0, .98, .604},
    {"MediumTurquoise", .284, .82, .8},
    {"MediumVioletRed", .78, .084, .52},
    {"MidnightBlue", .098, .098, .44},
    {"MintCream", .96, 1, .98},
    {"MistyRose", 1, .894, .884},
    {"Moccasin", 1, .894, .71},
    {"NavajoWhite", 1, .87, .68},
    {"Navy", 0, 0, .5},
    {"NavyBlue", 0, 0, .5},
    {"OldLace", .992, .96, .9},
    {"Olive", .5, .5, 0},
    {"OliveDrab", .42, .556, .136},
    {"Orange", 1, .648, 0},
    {"OrangeRed", 1, .27, 0},
    {"Orchid", .855, .44, .84},
    {"PaleGoldenrod", .932, .91, .668},
    {"PaleGreen", .596, .985, .596},
    {"PaleTurquoise", .688, .932, .932},
    {"PaleVioletRed", .86, .44, .576},
    {"PapayaWhip", 1, .936, .835},
    {"PeachPuff", 1, .855, .725},
    {"Peru", .804, .52, .248},
    {"Pink", 1, .752, .796},
    {"Plum", .868, .628, .868},
    {"PowderBlue", .69, .88, .9},
    {"Purple", .5, 0, .5},
    {"Red", 1, 0, 0},
    {"RosyBrown", .736, .56, .56},
    {"RoyalBlue", .255, .41, .884},
    {"SaddleBrown", .545, .27, .075},
    {"Salmon", .98, .5, .448},
    {"SandyBrown", .956, .644, .376},
    {"SeaGreen", .18, .545, .34},
    {"Seashell", 1, .96, .932},
    {"Sienna", .628, .32, .176},
    {"Silver", .752, .752, .752},
    {"SkyBlue", .53, .808, .92},
    {"SlateBlue", .415, .352, .804},
    {"SlateGray", .44, .5, .565},
    {"SlateGrey", .44, .5, .565},
    {"Snow", 1, .98, .98},
    {"SpringGreen", 0, 1, .498},
    {"SteelBlue", .275, .51, .705},
    {"Tan", .824, .705, .55},
    {"Teal", 0, .5, .5},
    {"Thistle", .848, .75, .848},
    {"Tomato", 1, .39, .28},
    {"Turquoise", .25, .88, .815},
    {"Violet", .932, .51, .932},
    {"VioletRed", .816, .125, .565},
    {"Wheat", .96, .87, .7},
    {"White", 1, 1, 1},
    {"WhiteSmoke", .96, .96, .96},
    {"Yellow", 1, 1, 0},
    {"YellowGreen", .604, .804, .196},
};

// Where the header's table stands: not reached yet, waiting for the held-back document, or already
// in the output. Only kHeldBack leaves FinishColorTable something to do.
enum class TableState { kAhead, kHeldBack, kWritten };

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct ColorsState {
  // Set by UseColorPackageOptions and not cleared in this module; until then Named passes over the
  // dvips names.
  bool g_dvips_names = false;
  bool g_svg_names = false;
  // The document's own colours, kept as finished RGB values: a name made by \colorlet does not
  // change when the colour it came from is redefined later.
  std::map<std::string, Rgb> g_defined;
  // The table as written: RGB parts from 0 to 255. It starts with the
  // converter's own entries, red, green and blue: -W warnings are written in
  // colour 1.
  std::vector<std::vector<int>> g_table = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  // Moved on by StartColorTable and FinishColorTable alone.
  TableState g_table_state = TableState::kAhead;
};

// The unnamed pointer is not read: its type picks this overload among the modules' NewState
// functions. The caller owns the result and gives it back to DeleteState.
ColorsState* NewState(ColorsState*) { return new ColorsState(); }
void DeleteState(ColorsState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
ColorsState& S() { return *ActiveConverter().colors; }

// Black is added to each ink and the sum capped at 1, so no part falls below 0. Mahogany (0, 0.85,
// 0.87, 0.35) gives red 1 - 0.35 = 0.65, while green and blue reach the cap and become 0.
Rgb FromCmyk(double c, double m, double y, double k) {
  // xcolor's conversion.
  return {1 - std::min(1.0, c + k), 1 - std::min(1.0, m + k), 1 - std::min(1.0, y + k)};
}

// Linear in each part: a share of 0.3 of red on white gives (1, 0.7, 0.7). With a share from 0 to
// 1 the result stays between the two colours.
Rgb Mix(const Rgb& a, const Rgb& b, double share_of_a) {
  return {a.r * share_of_a + b.r * (1 - share_of_a), a.g * share_of_a + b.g * (1 - share_of_a),
          a.b * share_of_a + b.b * (1 - share_of_a)};
}

// Returns at least one part, even for an empty text, so callers may take element 0 unchecked.
// Neighbouring separators give empty parts, which are kept: the places matter to
// ColorFromExpression.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t at = text.find(separator, from);
    // Without a further separator the count is npos, which makes substr take the rest of the text.
    parts.push_back(TrimBlanks(text.substr(from, at == std::string::npos ? at : at - from)));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

// Numbers separated by commas (or blanks), each within [0, top].
std::optional<std::vector<double>> Numbers(const std::string& text, size_t count, double top) {
  // Commas become blanks in a copy, so both separators go through one loop; a doubled comma
  // therefore counts as one.
  std::string spaced = text;
  for (char& c : spaced)
    if (c == ',') c = ' ';
  std::vector<double> values;
  const char* p = spaced.c_str();
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '\n') ++p;
    if (!*p) break;
    char* end = nullptr;
    // strtod stops at the first character that is not part of the number. In "1x" it reads 1, and
    // the next round fails at the x.
    double v = strtod(p, &end);
    // The test for end == p also keeps the loop from standing still on text that is no number.
    // isfinite is needed because strtod accepts "nan" and "inf", and a NaN would pass both range
    // comparisons.
    if (end == p || !std::isfinite(v) || v < 0 || v > top) return std::nullopt;
    values.push_back(v);
    p = end;
  }
  // Too few numbers are as wrong as too many: callers index the result up to count - 1 without
  // checking.
  if (values.size() != count) return std::nullopt;
  return values;
}

// The order of the searches decides which colour wins, and the comparison heeds case: "green" is a
// base colour, "Green" needs a package option.
std::optional<Rgb> Named(const std::string& name) {
  // The document's definitions come first, so that \definecolor can replace a built-in name such
  // as red.
  auto defined = S().g_defined.find(name);
  if (defined != S().g_defined.end()) return defined->second;
  for (const NamedRgb& c : kBaseColors)
    if (name == c.name) return Rgb{c.r, c.g, c.b};
  // With both options given, dvips wins over SVG: "Green" is then (0, 1, 0) and not SVG's (0, 0.5,
  // 0).
  if (S().g_dvips_names)
    for (const NamedCmyk& c : kDvipsColors)
      if (name == c.name) return FromCmyk(c.c, c.m, c.y, c.k);
  if (S().g_svg_names)
    for (const NamedRgb& c : kSvgColors)
      if (name == c.name) return Rgb{c.r, c.g, c.b};
  return std::nullopt;
}

// A colour argument: [model]{values} or {expression}. Warns when unknown.
std::optional<Rgb> ReadColor() {
  // Both arguments are read before the colour is resolved, so an unknown colour still leaves the
  // input at the argument that follows.
  std::optional<std::string> model = getBracketParam();
  std::string spec = getBraceParam();
  std::optional<Rgb> color =
      model ? ColorFromModel(TrimBlanks(*model), spec) : ColorFromExpression(spec);
  if (!color) diagnostics(1, "colour %s is not defined", spec.c_str());
  return color;
}

// Called before a command writes text of its own, which starts a paragraph when TeX is between
// paragraphs; in other modes nothing changes.
void ToHorizontal() {
  if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
}

}  // namespace

std::optional<Rgb> ColorFromModel(const std::string& model_list, const std::string& value_list) {
  // A list of models comes with a list of values: the first pair serves.
  std::string model = TrimBlanks(Split(model_list, '/')[0]);
  // For "rgb/cmyk" with "1,0,0/0,1,1,0" the values are "1,0,0". A single model has no slash and
  // passes through whole.
  std::string values = TrimBlanks(Split(value_list, '/')[0]);
  if (model == "HTML") {
    // Exactly six digits, without a leading '#'; the substr calls below rely on this length.
    if (values.size() != 6) return std::nullopt;
    int parts[3];
    for (int i = 0; i < 3; ++i) {
      char* end = nullptr;
      std::string two = values.substr(2 * i, 2);
      parts[i] = static_cast<int>(strtol(two.c_str(), &end, 16));
      // strtol would take a sign or a leading blank, so "+F" has to be refused by hand. Any other
      // character that is no hex digit stops it early and leaves *end nonzero. "FF8000" gives 255,
      // 128 and 0.
      if (*end != '\0' || two.find_first_of("+- ") != std::string::npos) return std::nullopt;
    }
    return Rgb{parts[0] / 255.0, parts[1] / 255.0, parts[2] / 255.0};
  }
  // The value is then a colour name, found by the same rules as in an expression.
  if (model == "named") return Named(values);
  // How many numbers a model takes and the largest each may be. Names differ by case alone: "rgb"
  // runs to 1, "RGB" to 255. A model added here needs its own return below, or it falls through to
  // the hsb calculation.
  struct Model {
    const char* name;
    size_t count;
    double top;
  } static const kModels[] = {{"rgb", 3, 1},  {"RGB", 3, 255}, {"gray", 1, 1}, {"Gray", 1, 15},
                              {"cmyk", 4, 1}, {"cmy", 3, 1},   {"hsb", 3, 1}};
  for (const Model& m : kModels) {
    if (model != m.name) continue;
    std::optional<std::vector<double>> v = Numbers(values, m.count, m.top);
    if (!v) return std::nullopt;
    const std::vector<double>& x = *v;
    if (model == "rgb") return Rgb{x[0], x[1], x[2]};
    if (model == "RGB") return Rgb{x[0] / 255, x[1] / 255, x[2] / 255};
    if (model == "gray") return Rgb{x[0], x[0], x[0]};
    if (model == "Gray") return Rgb{x[0] / 15, x[0] / 15, x[0] / 15};
    if (model == "cmyk") return FromCmyk(x[0], x[1], x[2], x[3]);
    if (model == "cmy") return Rgb{1 - x[0], 1 - x[1], 1 - x[2]};
    // hsb: the hue in six sectors of the colour wheel
    double h = x[0] * 6, s = x[1], b = x[2];
    // A hue of 1 gives sector 6, which the remainder brings back to 0, the same red as hue 0.
    int sector = static_cast<int>(std::floor(h)) % 6;
    double f = h - std::floor(h);
    // p is the lowest part, q falls and t rises across a sector as f goes from 0 to 1. For 0.5,1,1
    // the hue is 3, so sector 3 with f = 0 gives p = 0 and q = 1: (0, 1, 1), cyan.
    double p = b * (1 - s), q = b * (1 - s * f), t = b * (1 - s * (1 - f));
    switch (sector) {
      case 0: return Rgb{b, t, p};
      case 1: return Rgb{q, b, p};
      case 2: return Rgb{p, b, t};
      case 3: return Rgb{p, q, b};
      case 4: return Rgb{t, p, b};
      default: return Rgb{b, p, q};
    }
  }
  return std::nullopt;
}

// Works from left to right, each percentage applying to the mixture so far. "red!50!blue!20" first
// gives (0.5, 0, 0.5), then 20% of that on white: (0.9, 0.8, 0.9).
std::optional<Rgb> ColorFromExpression(const std::string& expression) {
  std::string text = TrimBlanks(expression);
  bool complement = false;
  // Each '-' toggles the complement, so two of them cancel out.
  while (!text.empty() && text[0] == '-') {
    complement = !complement;
    text = TrimBlanks(text.substr(1));
  }
  std::vector<std::string> parts = Split(text, '!');
  std::optional<Rgb> color = Named(parts[0]);
  if (!color) return std::nullopt;
  // Odd places hold percentages and even ones names, hence the step of two.
  for (size_t i = 1; i < parts.size(); i += 2) {
    char* end = nullptr;
    double percent = strtod(parts[i].c_str(), &end);
    // An empty percentage, as in "red!", has to be caught on its own, since strtod leaves *end at
    // the terminator there. The negated range test refuses NaN as well.
    if (parts[i].empty() || *end != '\0' || !(percent >= 0 && percent <= 100)) return std::nullopt;
    // White stands in when the chain ends with a percentage, as in "red!30".
    Rgb other{1, 1, 1};
    if (i + 1 < parts.size()) {
      std::optional<Rgb> next = Named(parts[i + 1]);
      if (!next) return std::nullopt;
      other = *next;
    }
    color = Mix(*color, other, percent / 100);
  }
  // The complement is taken of the finished mixture, not of the first colour: "-red!50" mixes to
  // (1, 0.5, 0.5) and becomes (0, 0.5, 0.5).
  if (complement) color = Rgb{1 - color->r, 1 - color->g, 1 - color->b};
  return color;
}

// The index of `color` in the document's colour table, added the first time.
static int ColorIndex(const Rgb& color) {
  // Clamps to the range first, then rounds to the nearest whole number: 0.5 gives 127.5 and so
  // 128.
  auto part = [](double v) {
    return static_cast<int>(std::lround(std::min(1.0, std::max(0.0, v)) * 255));
  };
  std::vector<int> entry = {part(color.r), part(color.g), part(color.b)};
  // Compared after rounding, so colours that differ by less than a table step share an entry.
  // Entries are only appended, never moved or removed: indexes already written in the text stay
  // valid.
  for (size_t i = 0; i < S().g_table.size(); ++i)
    if (S().g_table[i] == entry) return static_cast<int>(i);
  S().g_table.push_back(entry);
  return static_cast<int>(S().g_table.size() - 1);
}

void CmdDefineColor(int code) {
  getBracketParam();  // the type (named, ps) changes nothing here
  std::string name = TrimBlanks(getBraceParam());
  std::optional<Rgb> color;
  // \colorlet may carry a second bracket argument after the name; it is read and dropped so that
  // the expression is found in its place.
  if (code == 2) {
    getBracketParam();
    std::string expression = getBraceParam();
    color = ColorFromExpression(expression);
    if (!color) diagnostics(1, "colour %s is not defined", expression.c_str());
  } else {
    std::string model = getBraceParam();
    std::string values = getBraceParam();
    color = ColorFromModel(model, values);
    if (!color)
      diagnostics(1, "colour %s: %s is no %s colour", name.c_str(), values.c_str(), model.c_str());
  }
  // The arguments are all read by now, so a faulty definition leaves nothing of itself in the
  // input. An earlier colour of that name stays as it was.
  if (!color || name.empty()) return;
  // \providecolor yields to any known name, including the base colours and those of the package
  // options in force.
  if (code == 1 && Named(name)) return;
  S().g_defined[name] = *color;
}

// The colour is confined to an RTF group around the text. An unknown colour still gets a group, so
// the text is kept and the closing brace has its partner.
void CmdTextColor(int) {
  std::optional<Rgb> color = ReadColor();
  std::string text = getBraceParam();
  ToHorizontal();
  if (color)
    fprintRTF("{\\cf%d ", ColorIndex(*color));
  else
    fprintRTF("{");
  ConvertString(text);
  fprintRTF("}");
}

// Opens no group: the colour lasts until the RTF group around it closes. An unknown colour writes
// nothing, and the text keeps the colour it had.
void CmdColor(int) {
  std::optional<Rgb> color = ReadColor();
  if (color) fprintRTF("\\cf%d ", ColorIndex(*color));
}

void CmdColorBox(int code) {
  std::optional<Rgb> frame;
  // The arguments are read in source order, the frame before the background; a bracketed model is
  // looked for before each of them.
  if (code == 1) frame = ReadColor();
  std::optional<Rgb> background = ReadColor();
  std::string text = getBraceParam();
  ToHorizontal();
  fprintRTF("{");
  if (code == 1) {
    fprintRTF("\\chbrdr\\brdrs\\brdrw10\\brsp20");
    // An unknown frame colour leaves the border in place without a colour of its own.
    if (frame) fprintRTF("\\brdrcf%d", ColorIndex(*frame));
  }
  // Word shows the shading pattern, other readers the highlight.
  if (background) {
    int index = ColorIndex(*background);
    fprintRTF("\\chshdng0\\chcbpat%d\\highlight%d", index, index);
  }
  // The blank ends the last control word, so that a letter or digit at the start of the text is
  // not taken as part of it.
  fprintRTF(" ");
  ConvertString(text);
  fprintRTF("}");
}

// Options other than these two are passed over. The flags are only ever set, so the options of
// several calls add up.
void UseColorPackageOptions(const std::string& options) {
  for (const std::string& option : Split(options, ','))
    if (option == "dvipsnames")
      S().g_dvips_names = true;
    else if (option == "svgnames")
      S().g_svg_names = true;
}

namespace {

// Entries stand in index order, each closed by a semicolon, as readers count them: the first is
// \red255\green0\blue0; and has index 0.
std::string ColorTableText() {
  std::string table = "{\\colortbl";
  for (const std::vector<int>& e : S().g_table)
    table += "\\red" + std::to_string(e[0]) + "\\green" + std::to_string(e[1]) + "\\blue" +
             std::to_string(e[2]) + ";";
  return table + "}\n";
}

}  // namespace

void StartColorTable() {
  if (HoldBackRtf()) {
    S().g_table_state = TableState::kHeldBack;
    return;
  }
  // Nothing can be put in front of text already written, so the table has to go out now, with the
  // entries known at this point.
  diagnostics(1, "no temporary file: the colour table holds only the first colours");
  std::string table = ColorTableText();
  WriteRtfRaw(table.data(), table.size());
  S().g_table_state = TableState::kWritten;
}

bool FinishColorTable() {
  // Nothing is held back when StartColorTable was not called or wrote the table itself; that
  // counts as success.
  if (S().g_table_state != TableState::kHeldBack) return true;
  // Set before the release, so a second call does not write the table again.
  S().g_table_state = TableState::kWritten;
  return ReleaseHeldBackRtf(ColorTableText());
}

/*
 * Turns each \includegraphics into an RTF picture. CmdIncludeGraphics reads the options,
 * FindGraphicsFile looks for the name in the search directories, and ShowPicture judges the kind
 * from the bytes: PNG and JPEG go straight to EmbedRaster, while PDF and PostScript pass through
 * RenderToPng and a scratch directory first. EmbedRaster takes its size from LayOutPicture and
 * copies the bytes as hexadecimal digits. A picture that cannot be shown ends in Refuse, which
 * leaves a framed name in its place. The search lists and the conversion switch belong to the
 * running conversion, so the commands that set them affect only the pictures after them.
 */
#include "graphics.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "body.h"
#include "bounds.h"
#include "convert.h"
#include "converter.h"
#include "driver.h"
#include "files.h"
#include "fonts.h"
#include "images.h"
#include "lengths.h"
#include "parser.h"
#include "platform.h"
#include "preamble.h"
#include "runreport.h"
#include "subprocess.h"
#include "util.h"

namespace {

// The order is the priority: with both fig.png and fig.pdf in one directory, "fig" finds the PNG.
// Upper-case forms are listed because names are compared as the file system does.
constexpr const char* kDefaultExtensions[] = {".png", ".jpg", ".jpeg", ".pdf", ".eps", ".ps",
                                              ".PNG", ".JPG", ".JPEG", ".PDF", ".EPS", ".PS"};

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct GraphicsState {
  std::vector<std::string> g_extensions{std::begin(kDefaultExtensions),
                                        std::end(kDefaultExtensions)};
  std::vector<std::string> g_graphics_path;
  bool g_conversion_enabled = true;
};

// The unnamed pointer argument only selects this overload, so that each module can have its own
// NewState.
GraphicsState* NewState(GraphicsState*) { return new GraphicsState(); }
void DeleteState(GraphicsState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
GraphicsState& S() { return *ActiveConverter().graphics; }

// What the helpers render PDF and PostScript at, and how long they may take.
constexpr int kConversionDpi = 150;
constexpr int kConversionTimeoutSeconds = 60;
// A picture shown larger than this (about 17 m) has a broken size.
constexpr long long kMaxGoalTwips = 1000000;
constexpr double kTwipsPerInch = 1440;
// A bp is 1/72 inch, so 1440 / 72 = 20 twips.
constexpr double kTwipsPerBp = 20;

// A key given without a value counts as switched on, so "clip" means the same as "clip=true";
// other values, such as "clip=1", read as false.
bool IsTrue(const std::string& value) { return value.empty() || value == "true"; }

// The width of one column: in a two-column document, a text width of 10000 with a columnsep of 200
// gives (10000 - 200) / 2 = 4900.
double TextWidthTwips() {
  double width = getLength("textwidth");
  if (DocumentClassOptions().twocolumn) width = (width - getLength("columnsep")) / 2;
  return width;
}

// The twips of one unit of a TeX length: a two-letter unit or a length
// command; 0 when unknown.
double UnitTwips(const std::string& unit) {
  // TeX's own ratios: 72.27pt to the inch, 1157dd to 1238pt, 65536sp to 1pt. So 1cm is 1440 /
  // 2.54, about 567 twips.
  static const struct {
    const char* name;
    double twips;
  } kUnits[] = {
      {"pt", kTwipsPerInch / 72.27},
      {"bp", kTwipsPerBp},
      {"in", kTwipsPerInch},
      {"cm", kTwipsPerInch / 2.54},
      {"mm", kTwipsPerInch / 25.4},
      {"pc", 12 * kTwipsPerInch / 72.27},
      {"dd", 1238.0 / 1157 * kTwipsPerInch / 72.27},
      {"cc", 12 * 1238.0 / 1157 * kTwipsPerInch / 72.27},
      {"sp", kTwipsPerInch / 72.27 / 65536},
  };
  for (const auto& u : kUnits)
    if (unit == u.name) return u.twips;
  // The factor takes the font size in half-points: a size of 20 makes 1em 200 twips, which is 10
  // points. An ex is taken as half an em.
  if (unit == "em") return CurrentFontSize() * 10.0;
  if (unit == "ex") return CurrentFontSize() * 5.0;
  if (unit == "\\textwidth" || unit == "\\linewidth" || unit == "\\columnwidth" ||
      unit == "\\hsize")
    return TextWidthTwips();
  if (unit == "\\textheight" || unit == "\\vsize") return getLength("textheight");
  if (unit == "\\paperwidth") return getLength("pagewidth");
  if (unit == "\\paperheight") return getLength("pageheight");
  // ParseGraphicsLength takes 0 as a failure, so an unknown unit is reported instead of giving a
  // picture no size.
  return 0;
}

// Reads the values of trim and viewport, with bare numbers in bp: "10 0 10 0" gives 200, 0, 200, 0
// twips. One unreadable part, or a count other than four, rejects the whole value.
std::optional<std::vector<double>> ParseFourLengths(const std::string& text) {
  std::vector<double> values;
  for (const std::string& part : SplitOutsideBraces(TrimBlanks(text), " \t\n")) {
    // Several blanks in a row give empty parts, which must not count towards the four.
    if (part.empty()) continue;
    std::optional<double> v = ParseGraphicsLength(part, kTwipsPerBp);
    if (!v) return std::nullopt;
    values.push_back(*v);
  }
  if (values.size() != 4) return std::nullopt;
  return values;
}

// graphics' [llx,lly][urx,ury] (or [urx,ury] alone): a viewport in bp.
std::optional<std::vector<double>> ParseBoundingBox(const std::string& first,
                                                    const std::optional<std::string>& second) {
  std::vector<std::string> a = SplitOutsideBraces(first, ",");
  if (a.size() != 2) return std::nullopt;
  // With one pair the lower left corner is the origin: [100,50] becomes 0, 0, 2000, 1000 twips.
  std::vector<std::string> corners = {"0", "0", a[0], a[1]};
  if (second) {
    std::vector<std::string> b = SplitOutsideBraces(*second, ",");
    if (b.size() != 2) return std::nullopt;
    corners = {a[0], a[1], b[0], b[1]};
  }
  std::vector<double> values;
  for (const std::string& c : corners) {
    std::optional<double> v = ParseGraphicsLength(c, kTwipsPerBp);
    if (!v) return std::nullopt;
    values.push_back(*v);
  }
  return values;
}

void WritePlaceholder(const std::string& shown_name) {
  // The frame is text, so a paragraph must be under way before it is written.
  if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
  // A character frame keeps the placeholder valid anywhere text may stand.
  fprintRTF("{\\chbrdr\\brdrs\\brdrw10\\brsp20 [figure: ");
  for (char c : shown_name) putRtfSourceChar(c);
  fprintRTF("]}");
}

// The common end of every failure: it enters the picture in the run report, warns, and writes the
// placeholder. It returns nothing, so callers can leave with "return Refuse(...)".
void Refuse(const std::string& shown_name, const std::string& reason) {
  NoteSkipped(Skipped::kPicture, shown_name);
  diagnostics(1, "picture %s not shown: %s", shown_name.c_str(), reason.c_str());
  WritePlaceholder(shown_name);
}

// Writes the picture group of a checked PNG or JPEG file; `dpi` overrides
// the file's own resolution when positive.
void EmbedRaster(const std::string& shown_name, FILE* file, const RasterInfo& info,
                 double dpi, const GraphicsOptions& options) {
  // A file may carry no resolution or an absurd one, and a zero would divide the size by zero.
  // Each axis outside 1 to 100000 falls back to 72 dpi, where 144 pixels make 2 inches, or 2880
  // twips.
  auto sane = [](double d) { return d >= 1 && d <= 100000; };
  double dpi_x = dpi > 0 ? dpi : sane(info.dpi_x) ? info.dpi_x : 72;
  double dpi_y = dpi > 0 ? dpi : sane(info.dpi_y) ? info.dpi_y : 72;
  PictureLayout layout = LayOutPicture(info.width / dpi_x * kTwipsPerInch,
                                       info.height / dpi_y * kTwipsPerInch, options);
  // The refusals all stand before the first RTF is written, since a placeholder inside a
  // half-written picture group would leave its braces open.
  if (layout.goal_width <= 0 || layout.goal_height <= 0)
    return Refuse(shown_name, "its size comes out as nothing");
  if (layout.goal_width > kMaxGoalTwips || layout.goal_height > kMaxGoalTwips)
    return Refuse(shown_name, "its size comes out too large");
  // Reading the kind and the header has moved the file position, and the picture data must be
  // copied from its first byte.
  if (fseek(file, 0, SEEK_SET) != 0) return Refuse(shown_name, "the file cannot be read");
  // fmod keeps the sign: 450 becomes 90 and -450 becomes -90. A full turn becomes 0 and takes the
  // plain path without a shape.
  double angle = std::fmod(options.angle, 360);
  // A rotation needs a drawing shape, which cannot stand inside a field.
  if (angle != 0 && Flags().processing_fields) {
    diagnostics(1, "picture %s: the rotation by %g degrees is not kept in a formula",
                shown_name.c_str(), options.angle);
    angle = 0;
  }

  if (GetTexMode() == MODE_VERTICAL) SetTexMode(MODE_HORIZONTAL);
  if (angle != 0) {
    // The shape turns about its centre (clockwise, in 1/65536 degree); it is
    // placed so that the turned picture starts where the paragraph does.
    const double radians = angle * 3.14159265358979323846 / 180;
    const double w = static_cast<double>(layout.goal_width);
    const double h = static_cast<double>(layout.goal_height);
    // The box that encloses the turned picture. At 90 degrees a 2000 x 1000 picture needs 1000 x
    // 2000, so left is -500 and top is 500; turning about the centre then brings its upper left
    // corner to 0, 0.
    const double turned_w = std::fabs(w * std::cos(radians)) + std::fabs(h * std::sin(radians));
    const double turned_h = std::fabs(w * std::sin(radians)) + std::fabs(h * std::cos(radians));
    const long long left = std::llround((turned_w - w) / 2);
    const long long top = std::llround((turned_h - h) / 2);
    // LaTeX's angles run counterclockwise, hence the minus sign: 90 degrees is written as
    // -5898240. Four groups stay open here for the picture to stand in.
    fprintRTF(
        "{\\shp{\\*\\shpinst\\shpleft%lld\\shptop%lld\\shpright%lld\\shpbottom%lld"
        "\\shpbxcolumn\\shpbypara\\shpwr1\\shpz0{\\sp{\\sn shapeType}{\\sv 75}}"
        "{\\sp{\\sn rotation}{\\sv %lld}}{\\sp{\\sn fLine}{\\sv 0}}{\\sp{\\sn pib}{\\sv ",
        left, top, left + layout.goal_width, top + layout.goal_height,
        std::llround(-angle * 65536));
  } else {
    // This branch leaves one group open where the shape leaves four, which is why the closing
    // braces below differ.
    fprintRTF("{\\*\\shppict");
  }
  fprintRTF("{\\pict%s\\picw%u\\pich%u\\picwgoal%lld\\pichgoal%lld",
            info.kind == PictureKind::kPng ? "\\pngblip" : "\\jpegblip", info.width, info.height,
            layout.goal_width, layout.goal_height);
  static const char* const kCrop[] = {"l", "t", "r", "b"};
  for (int i = 0; i < 4; ++i)
    if (layout.crop[i] != 0) fprintRTF("\\piccrop%s%lld", kCrop[i], layout.crop[i]);
  fprintRTF("\n");
  WriteHexLines(file, 64);
  // Closes the pict group and whatever was opened around it: five groups for a shape, two for a
  // plain picture. A change to either opening needs the same change here.
  fprintRTF(angle != 0 ? "}}}}}" : "}}");
}

// Renders the page of a PDF or PostScript file into a PNG in `dir` with the
// installed helper; returns the PNG's path, or "" with the reason set.
std::string RenderToPng(const std::string& path, PictureKind kind, int page, const std::string& dir,
                        std::string* reason) {
  const char* program = kind == PictureKind::kPdf ? "pdftoppm" : "gs";
  std::string executable = FindProgram(program);
  if (executable.empty()) {
    *reason = std::string("the converter ") + program + " is not installed";
    return std::string();
  }
  // The name reaches the helper as one argument; a leading '-' must not
  // read as an option.
  std::string input = path[0] == '-' ? "./" + path : path;
  // Both helpers count pages from 1, so a smaller number is raised to 1.
  std::string page_text = std::to_string(page < 1 ? 1 : page);
  std::string dpi = std::to_string(kConversionDpi);
  std::string output = dir + "/picture.png";
  // The first entry is the program's name, as argv[0] is by convention; the executable's path is
  // passed separately.
  std::vector<std::string> args;
  if (kind == PictureKind::kPdf) {
    // pdftoppm adds ".png" to the name it is given, and -singlefile keeps the page number out of
    // it, so "/picture" ends up as the path in `output`.
    args = {program, "-png",          "-r", dpi, "-f", page_text, "-l", page_text, "-singlefile",
            input,   dir + "/picture"};
  } else {
    std::string escaped;  // gs reads '%' in an output name as a page number
    // Only the argument is doubled, "a%b" to "a%%b"; `output` keeps the real name for the check
    // after the run.
    for (char c : output) escaped += c == '%' ? std::string("%%") : std::string(1, c);
    args = {program,
            "-q",
            "-dSAFER",
            "-dBATCH",
            "-dNOPAUSE",
            "-dNOPROMPT",
            "-dEPSCrop",
            "-sDEVICE=png16m",
            "-r" + dpi,
            "-dTextAlphaBits=4",
            "-dGraphicsAlphaBits=4",
            "-dFirstPage=" + page_text,
            "-dLastPage=" + page_text,
            "-sOutputFile=" + escaped,
            input};
  }
  std::string failure = RunProgram(executable, args, kConversionTimeoutSeconds);
  if (!failure.empty()) {
    *reason = std::string(program) + " could not convert it: " + failure;
    return std::string();
  }
  // A run without a reported failure does not prove that a picture was written, so the file itself
  // is checked.
  if (!FileReadable(output)) {
    *reason = std::string(program) + " wrote no picture";
    return std::string();
  }
  return output;
}

// stat follows symbolic links, so a link to a regular file passes, while directories, pipes and
// devices do not.
bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Where a picture's bytes are: a file, or the text a file resolver gave.
struct PictureData {
  std::string path;
  std::optional<std::string> contents;
};

// The handle reads the resolver's text in place, without a copy, so `data` must outlive it and
// stay unchanged. Opening it for reading only is what makes the const_cast acceptable.
FileHandle OpenPicture(const PictureData& data) {
  if (!data.contents) return FileHandle(fopen(data.path.c_str(), "rb"));
  // fmemopen may refuse a size of zero, so empty text gives a null handle here, as a file that
  // cannot be opened does.
  if (data.contents->empty()) return nullptr;
  return FileHandle(
      fmemopen(const_cast<char*>(data.contents->data()), data.contents->size(), "rb"));
}

void ShowPicture(const std::string& shown_name, const PictureData& data,
                 const GraphicsOptions& options) {
  FileHandle file = OpenPicture(data);
  // A null handle stays kUnknown and is refused by the format check below.
  PictureKind kind = file ? SniffPictureKind(file.get()) : PictureKind::kUnknown;
  RasterInfo info;
  if (kind == PictureKind::kPng || kind == PictureKind::kJpeg) {
    std::string problem = ReadRasterInfo(file.get(), &info);
    if (!problem.empty()) return Refuse(shown_name, problem);
    // A dpi of 0 leaves the choice to the file's own resolution.
    return EmbedRaster(shown_name, file.get(), info, 0, options);
  }
  file.reset();
  if (kind != PictureKind::kPdf && kind != PictureKind::kPostScript)
    return Refuse(shown_name, "its format is not PNG, JPEG, PDF or PostScript");
  if (!S().g_conversion_enabled) return Refuse(shown_name, "converting pictures is turned off");
  // Declared before `rendered`, so that the PNG's handle is closed before the scratch directory
  // object is destroyed.
  ScratchDir scratch;
  if (scratch.path().empty()) return Refuse(shown_name, "no temporary directory can be made");
  std::string input = data.path;
  if (data.contents) {
    // The helper reads files: the resolver's text is put beside its output.
    input = scratch.path() + (kind == PictureKind::kPdf ? "/input.pdf" : "/input.eps");
    FileHandle out(fopen(input.c_str(), "wb"));
    bool written = out && fwrite(data.contents->data(), 1, data.contents->size(), out.get()) ==
                              data.contents->size();
    // Buffered bytes may reach the disk only at fclose, so its failure counts as a failed write.
    // release() gives up the handle first, so that it does not close the file a second time.
    if (out && fclose(out.release()) != 0) written = false;
    if (!written) return Refuse(shown_name, "it cannot be put in the temporary directory");
  } else if (!IsRegularFile(input)) {
    return Refuse(shown_name, "it is not a regular file");
  }
  std::string reason;
  std::string png = RenderToPng(input, kind, options.page, scratch.path(), &reason);
  if (png.empty()) return Refuse(shown_name, reason);
  FileHandle rendered(fopen(png.c_str(), "rb"));
  std::string problem = rendered ? ReadRasterInfo(rendered.get(), &info) : "it cannot be read";
  if (!problem.empty()) return Refuse(shown_name, "the converted picture is unusable: " + problem);
  // The pixels were made at kConversionDpi, so that value and not the PNG's own sets the size: 300
  // pixels at 150 dpi are 2 inches, or 2880 twips.
  EmbedRaster(shown_name, rendered.get(), info, kConversionDpi, options);
}

// The trailing separator is kept: "docs/main.tex" gives "docs/". CmdIncludeGraphics compares it as
// a prefix, and without the separator it would also match "docs2/fig.png".
std::string MainDirectory() {
  auto sep = LastDirSeparator(Flags().input_name);
  return sep == std::string::npos ? std::string() : Flags().input_name.substr(0, sep + 1);
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// The dot must come after the last separator and have something behind it, so "a.b/fig" and "fig."
// have no extension, but "fig.v2" has one.
bool HasExtension(const std::string& name) {
  auto sep = LastDirSeparator(name);
  auto dot = name.rfind('.');
  return dot != std::string::npos && (sep == std::string::npos || dot > sep) &&
         dot + 1 < name.size();
}

}  // namespace

std::optional<double> ParseGraphicsLength(const std::string& text, double bare_unit_twips) {
  std::string t;
  // Blanks are dropped wherever they stand, so "3 cm" reads as "3cm".
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') t += c;
  if (t.size() >= 2 && t.front() == '{' && t.back() == '}') t = t.substr(1, t.size() - 2);
  size_t i = 0;
  double sign = 1;
  // Signs multiply, as in TeX: "--3cm" is 3cm.
  while (i < t.size() && (t[i] == '-' || t[i] == '+')) {
    if (t[i] == '-') sign = -sign;
    ++i;
  }
  size_t start = i;
  while (i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.' || t[i] == ',')) ++i;
  std::string number = t.substr(start, i - start);
  // TeX takes a comma as a decimal sign too: "2,5cm" is 2.5cm.
  for (char& c : number)
    if (c == ',') c = '.';
  std::string unit = t.substr(i);
  double value = 1;
  if (!number.empty()) {
    if (number == ".") return std::nullopt;
    char* end = nullptr;
    value = strtod(number.c_str(), &end);
    // strtod must use up the whole number; "1.2.3" stops at the second point and is rejected.
    if (*end != '\0') return std::nullopt;
  } else if (unit.empty() || unit[0] != '\\') {
    return std::nullopt;
  }
  double twips = unit.empty() ? bare_unit_twips : UnitTwips(unit);
  if (twips == 0) return std::nullopt;
  return sign * value * twips;
}

GraphicsOptions ParseGraphicsOptions(const std::string& text) {
  GraphicsOptions o;
  // Commas inside braces do not split, so a braced value may hold them.
  for (const std::string& item : SplitOutsideBraces(text, ",")) {
    std::string entry = TrimBlanks(item);
    if (entry.empty()) continue;
    size_t eq = entry.find('=');
    std::string key = TrimBlanks(entry.substr(0, eq));
    std::string value = eq == std::string::npos ? std::string() : Unbrace(entry.substr(eq + 1));
    // A length read after scale cancels scale_last, since the order decides: "scale=2,width=3cm"
    // is 3cm wide, "width=3cm,scale=2" is 6cm. A value that cannot be read leaves the slot as it
    // was and is noted for a warning.
    auto length = [&](std::optional<double>* slot) {
      if (std::optional<double> v = ParseGraphicsLength(value, kTwipsPerBp)) {
        *slot = *v;
        o.scale_last = false;
      } else {
        o.problems.push_back(entry);
      }
    };
    if (key == "width") {
      length(&o.width);
    } else if (key == "height" || key == "totalheight") {
      length(&o.height);
      o.height_is_total = key == "totalheight";
    } else if (key == "scale") {
      char* end = nullptr;
      double s = strtod(value.c_str(), &end);
      // Written as !(s > 0) so that NaN is rejected along with zero and negative factors. Infinity
      // passes here and is caught by the clamp in LayOutPicture.
      if (value.empty() || *end != '\0' || !(s > 0)) {
        o.problems.push_back(entry);
      } else {
        o.scale = s;
        o.scale_last = o.width || o.height;
      }
    } else if (key == "keepaspectratio") {
      o.keep_aspect = IsTrue(value);
    } else if (key == "clip") {
      o.clip = IsTrue(value);
    } else if (key == "angle") {
      char* end = nullptr;
      double a = strtod(value.c_str(), &end);
      if (value.empty() || *end != '\0' || !std::isfinite(a))
        o.problems.push_back(entry);
      else
        o.angle = a;
    } else if (key == "trim" || key == "viewport") {
      std::optional<std::vector<double>> v = ParseFourLengths(value);
      if (!v)
        o.problems.push_back(entry);
      else if (key == "trim")
        for (int k = 0; k < 4; ++k) o.trim[k] = (*v)[k];
      else
        o.viewport = v;
    } else if (key == "draft" || key == "final") {
      // The two keys are opposites, so "final" and "draft=false" both turn the draft off, and
      // "final=false" turns it on.
      o.draft = (key == "draft") == IsTrue(value);
    } else if (key == "page") {
      char* end = nullptr;
      long p = strtol(value.c_str(), &end, 10);
      // An overflowing number comes back from strtol as its largest or smallest value, which the
      // range check rejects as well.
      if (value.empty() || *end != '\0' || p < 1 || p > 1000000)
        o.problems.push_back(entry);
      else
        o.page = static_cast<int>(p);
    }
    // The other keys (bb, natwidth, origin, type, ...) change nothing
    // a word processor shows.
  }
  return o;
}

PictureLayout LayOutPicture(double nw, double nh, const GraphicsOptions& o) {
  // Left, bottom, right, top cut from the natural picture.
  double cut[4] = {o.trim[0], o.trim[1], o.trim[2], o.trim[3]};
  // A viewport replaces the trim. Its corners are measured from the lower left, so the right and
  // top cuts are what remains: a right edge at 1500 in a width of 2000 cuts 500.
  if (o.viewport) {
    const std::vector<double>& v = *o.viewport;
    cut[0] = v[0];
    cut[1] = v[1];
    cut[2] = nw - v[2];
    cut[3] = nh - v[3];
  }
  double box_w = nw - cut[0] - cut[2];
  double box_h = nh - cut[1] - cut[3];
  // Cuts that leave nothing are dropped altogether, and the whole picture is shown.
  if (box_w <= 0 || box_h <= 0) {
    for (double& c : cut) c = 0;
    box_w = nw;
    box_h = nh;
  }
  double fx = 1, fy = 1;
  // Width and height apply to the trimmed box, but the factors scale the whole picture. With 500
  // cut from each side of a width of 2000, width=3000 gives a factor of 3: the goal is 6000 wide,
  // and clipping takes 1500 from each side, which leaves 3000.
  if (o.width && o.height && box_w > 0 && box_h > 0) {
    fx = *o.width / box_w;
    fy = *o.height / box_h;
    // The smaller factor fits the picture within both limits without distorting it.
    if (o.keep_aspect) fx = fy = std::min(fx, fy);
  } else if (o.width && box_w > 0) {
    fx = fy = *o.width / box_w;
  } else if (o.height && box_h > 0) {
    fx = fy = *o.height / box_h;
  }
  // A scale counts on its own or on top of a width or height given before it; one given before
  // them is ignored.
  if (o.scale && (o.scale_last || (!o.width && !o.height))) {
    fx *= *o.scale;
    fy *= *o.scale;
  }
  PictureLayout layout;
  // Values out of range or not finite become one past the limit, so llround never gets a number it
  // cannot represent, and EmbedRaster refuses a goal size that exceeds the limit.
  auto clamp = [](double v) {
    if (!std::isfinite(v)) return kMaxGoalTwips + 1;
    if (v > static_cast<double>(kMaxGoalTwips)) return kMaxGoalTwips + 1;
    if (v < -static_cast<double>(kMaxGoalTwips)) return -kMaxGoalTwips - 1;
    return std::llround(v);
  };
  layout.goal_width = clamp(nw * fx);
  layout.goal_height = clamp(nh * fy);
  // Without clipping LaTeX draws the whole picture over its trimmed box.
  if (o.clip) {
    // The order changes here: cut runs left, bottom, right, top, but crop runs left, top, right,
    // bottom.
    layout.crop[0] = clamp(cut[0] * fx);
    layout.crop[1] = clamp(cut[3] * fy);
    layout.crop[2] = clamp(cut[2] * fx);
    layout.crop[3] = clamp(cut[1] * fy);
  }
  return layout;
}

// The file for `name` as LaTeX would find it ("" when there is none): each
// extension of the list (or the name itself when it has one), in the main
// file's directory and then in the \graphicspath directories.
// With a file resolver (a library caller's) the names are asked of it, and
// `contents` receives the file's bytes.
static std::string FindGraphicsFile(const std::string& name, std::string* contents) {
  if (name.empty()) return std::string();
  std::vector<std::string> candidates;
  // The name as written comes first, but the extensions are still added to it afterwards, so
  // "fig.v2" can find "fig.v2.png".
  if (HasExtension(name)) candidates.push_back(name);
  for (const std::string& ext : S().g_extensions) candidates.push_back(name + ext);
  // The empty entry stands for the main file's directory, which is searched before the others.
  std::vector<std::string> dirs = {std::string()};
  dirs.insert(dirs.end(), S().g_graphics_path.begin(), S().g_graphics_path.end());
  const std::string main_dir = MainDirectory();
  // The extension is the outer loop, so it outranks the directory: fig.png in the last directory
  // wins over fig.pdf in the first when .png is listed earlier.
  for (const std::string& candidate : candidates) {
    for (const std::string& dir : dirs) {
      std::string path = IsAbsolute(candidate) ? candidate : JoinPath(dir, candidate);
      if (!IsAbsolute(path)) path = JoinPath(main_dir, path);
      const std::string host = HostPath(path);
      // With a resolver the disk is not tried here; a name the resolver does not give counts as
      // not found.
      if (HasFileResolver()) {
        std::string text;
        if (ReadSourceFile(host, text)) {
          if (contents) *contents = std::move(text);
          return host;
        }
      } else if (IsRegularFile(host) && FileReadable(host)) {
        return host;
      }
      // An absolute name is the same in every directory, so one try is enough.
      if (IsAbsolute(candidate)) break;
    }
  }
  return std::string();
}

void WriteHexLines(FILE* file, int bytes_per_line) {
  static const char kHex[] = "0123456789abcdef";
  unsigned char block[32768];
  std::string text;
  // The column carries over from block to block, so lines keep their length whatever number of
  // bytes a read returns.
  int column = 0;
  size_t n;
  while ((n = fread(block, 1, sizeof block, file)) > 0) {
    text.clear();
    for (size_t i = 0; i < n; ++i) {
      // The high half of the byte comes first: 0x4f becomes "4f".
      text += kHex[block[i] >> 4];
      text += kHex[block[i] & 0xf];
      if (++column == bytes_per_line) {
        text += '\n';
        column = 0;
      }
    }
    writeRTF(text);
  }
}

void CmdIncludeGraphics(int code) {
  std::optional<std::string> first = getBracketParam();
  std::optional<std::string> second = getBracketParam();
  std::string name = TrimBlanks(getBraceParam());
  // The PICT files of old Macintosh documents keep their own path.
  if (name.find(".pict") != std::string::npos || name.find(".PICT") != std::string::npos) {
    if (auto refusal = RestrictedModeRefusal(name, name))
      return Refuse(name, "restricted mode: " + *refusal);
    NoteFileRead(name);
    EmbedPictFile(name);
    return;
  }
  GraphicsOptions options;
  if (first) {
    std::optional<std::vector<double>> box;
    // An equals sign marks a list of keys. Text without one may still be keys, as in [clip], so
    // whatever does not read as a bounding box goes to ParseGraphicsOptions.
    if (first->find('=') == std::string::npos) box = ParseBoundingBox(*first, second);
    if (box)
      options.viewport = box;
    else
      options = ParseGraphicsOptions(*first);
  }
  // Set after the options are read, since the assignment above replaces the whole structure.
  if (code == 1) options.clip = true;
  for (const std::string& problem : options.problems)
    diagnostics(1, "picture %s: the option %s cannot be read", name.c_str(), problem.c_str());

  // A draft picture is not looked for, so a missing file brings no warning.
  if (options.draft) return WritePlaceholder(name);
  std::string contents;
  std::string path = FindGraphicsFile(name, &contents);
  if (path.empty()) return Refuse(name, "the file is not found");
  // The check needs the path that was found, so it follows the search, but it comes before the
  // picture is handed on to be shown.
  if (auto refusal = RestrictedModeRefusal(name, path))
    return Refuse(name, "restricted mode: " + *refusal);
  NoteFileRead(path);
  std::string main_dir = MainDirectory();
  std::string shown = path.compare(0, main_dir.size(), main_dir) == 0 && !main_dir.empty()
                          ? path.substr(main_dir.size())
                          : path;
  PictureData data{path, std::nullopt};
  // Set even when the text is empty, so that OpenPicture does not turn to the disk for a name the
  // resolver answered.
  if (HasFileResolver()) data.contents = std::move(contents);
  ShowPicture(shown, data, options);
}

void CmdGraphicsPath(int) {
  std::string text = getBraceParam();
  std::vector<std::string> dirs;
  size_t i = 0;
  bool grouped = false;
  while (i < text.size()) {
    // Text between the groups is skipped, so "{figs/} {img/}" gives two directories.
    if (text[i] != '{') {
      ++i;
      continue;
    }
    grouped = true;
    // Counting the depth lets a directory name hold braces of its own. A group that is never
    // closed runs to the end of the text.
    int depth = 0;
    size_t start = i + 1;
    for (; i < text.size(); ++i) {
      if (text[i] == '{') ++depth;
      if (text[i] == '}' && --depth == 0) break;
    }
    std::string dir = TrimBlanks(text.substr(start, i - start));
    if (!dir.empty()) dirs.push_back(dir);
    ++i;
  }
  // Without any group the whole argument is one directory.
  if (!grouped && !TrimBlanks(text).empty()) dirs.push_back(TrimBlanks(text));
  // The new list replaces the earlier one, so an empty argument clears it.
  S().g_graphics_path = dirs;
}

void CmdDeclareGraphicsExtensions(int) {
  std::string text = getBraceParam();
  // The defaults go too. With an empty list only names written with their extension can be found.
  S().g_extensions.clear();
  for (const std::string& part : SplitOutsideBraces(text, ",")) {
    std::string ext = TrimBlanks(part);
    if (!ext.empty()) S().g_extensions.push_back(ext);
  }
}

// ShowPicture asks this only for PDF and PostScript; PNG and JPEG are embedded either way.
void SetPictureConversion(bool enabled) { S().g_conversion_enabled = enabled; }

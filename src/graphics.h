// \includegraphics: the file found as LaTeX finds it, PNG and JPEG pictures
// embedded, PDF and PostScript turned into PNG by an installed helper, and a
// framed placeholder with a warning for whatever cannot be shown.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// \includegraphics[options]{name} (0) and \includegraphics* (1, clipped).
// graphics' bounding-box form [llx,lly][urx,ury] is read too.
void CmdIncludeGraphics(int code);
// \graphicspath{{dir1/}{dir2/}}: directories searched after the main one.
void CmdGraphicsPath(int code);
// \DeclareGraphicsExtensions{.pdf,.png}: the extensions tried, in order.
void CmdDeclareGraphicsExtensions(int code);

// Whether PDF and PostScript pictures may be handed to a helper program
// (on by default; --no-convert and restricted runs turn it off).
void SetPictureConversion(bool enabled);

// The options of one \includegraphics, lengths in twips.
struct GraphicsOptions {
  std::optional<double> width, height, scale;
  bool height_is_total = false;
  bool keep_aspect = false;
  bool scale_last = false;  // scale came after width or height: it applies on top
  bool clip = false;
  double angle = 0;
  // Trimmed away from the left, bottom, right and top; a viewport is turned
  // into these once the natural size is known.
  double trim[4] = {0, 0, 0, 0};
  std::optional<std::vector<double>> viewport;  // llx lly urx ury
  int page = 1;
  bool draft = false;                 // LaTeX draws only a frame with the name
  std::vector<std::string> problems;  // values that could not be read
};

// Reads graphicx's key=value list.
GraphicsOptions ParseGraphicsOptions(const std::string& text);

// A TeX length such as "3cm", "0.5\textwidth" or "12" (then in
// `bare_unit_twips` units), in twips; nullopt when it cannot be read.
std::optional<double> ParseGraphicsLength(const std::string& text, double bare_unit_twips);

// How a picture of natural size w x h (twips) is shown.
struct PictureLayout {
  long long goal_width = 0, goal_height = 0;  // the whole picture, scaled
  long long crop[4] = {0, 0, 0, 0};           // left, top, right, bottom, scaled
};
// The shown size and, with clip, the crop, from the options' trim or
// viewport, width, height, keepaspectratio and scale (in the order given).
PictureLayout LayOutPicture(double natural_width, double natural_height,
                            const GraphicsOptions& options);

// Copies the rest of `file` to the RTF as hexadecimal digits, `bytes_per_line`
// bytes a line, in small blocks.
void WriteHexLines(FILE* file, int bytes_per_line);

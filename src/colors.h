// xcolor and color: named and defined colours, tints and mixtures, the
// colour commands, and the RTF colour table of the colours the document uses.
#pragma once
#include <optional>
#include <string>

// A colour, each part from 0 to 1.
struct Rgb {
  double r = 0, g = 0, b = 0;
};

// The colour given in `model` (rgb, RGB, HTML, gray, Gray, cmyk, cmy, hsb)
// by `values`; nullopt when they do not fit the model.
std::optional<Rgb> ColorFromModel(const std::string& model, const std::string& values);

// An xcolor expression: a name, "name!30" (30% of it on white),
// "a!30!b" (30% of a, the rest b), chains of these, and a leading '-' for
// the complement; nullopt when a name is unknown.
std::optional<Rgb> ColorFromExpression(const std::string& expression);

// \definecolor[type]{name}{model}{values} (0), \providecolor (1) and
// \colorlet[type]{name}{expression} (2).
void CmdDefineColor(int code);
// \textcolor[model]{colour}{text}.
void CmdTextColor(int code);
// \color[model]{colour}: the rest of the group in that colour.
void CmdColor(int code);
// \colorbox[model]{colour}{text} (0) and \fcolorbox[model]{frame}{background}{text} (1).
void CmdColorBox(int code);

// The options of \usepackage{xcolor} or {color}: dvipsnames adds the 68
// colours of dvips by name, svgnames the 151 of SVG.
void UseColorPackageOptions(const std::string& options);

// Called where the header's colour table belongs: the rest of the document
// is held back until FinishColorTable, which writes the table of every
// colour used and then the document. Without a temporary file the table of
// the three colours the converter itself uses is written at once.
void StartColorTable();
// Returns false when the held-back document could not be written whole.
bool FinishColorTable();

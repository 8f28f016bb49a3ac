// The Office Math writer: a formula tree as the RTF mathematics destination
// ({\mmath{\*\moMath ...}}), which Word opens as an editable equation and
// LibreOffice as a formula object.
#pragma once
#include <string>
#include <string_view>

#include "mathtree.h"

namespace math {

// The math zone for `root`: inline ({\mmath{\*\moMath ...}}) or, with
// `display`, a display zone ({\mmath{\*\moMathPara{\*\moMath ...}}}). Runs
// hold all text, symbols are \uN? escapes, and every group is balanced.
std::string OfficeMath(const Node& root, bool display);

// The document setting written once in the header of a document with math.
inline constexpr char kMathProperties[] = "{\\mmathPr\\mdispDef1}";

// Appends UTF-8 text as RTF text: ASCII as it is (\, { and } escaped),
// everything else as \uN? (surrogate pairs above U+FFFF). A byte that is
// not UTF-8 is taken as the Latin-1 character of that value.
void AppendRtfText(std::string& out, std::string_view utf8);

}  // namespace math

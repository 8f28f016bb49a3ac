// xy-pic's \xymatrix, read as a matrix: its cells and rows stay, each arrow
// (\ar) becomes an arrow symbol carrying its labels, each \txt its text.
#pragma once
#include <string>
#include <string_view>

// The LaTeX of a matrix that draws the \xymatrix whose braced body is `body`.
std::string XyMatrixLatex(std::string_view body);

// A formula tree as one line of Unicode text ("a/b", "√(x+1)",
// "∑_(i=1)^n i"), for places where a formula object cannot stand.
#pragma once
#include <string>

#include "mathtree.h"

namespace math {

// The linear text of `root`, in UTF-8.
std::string LinearText(const Node& root);

}  // namespace math

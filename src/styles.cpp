#include "styles.h"

#include "util.h"

namespace {

// The size (half points) each heading style has: what the headings write
// explicitly, so a reader that applies the style sees the same heading.
constexpr int kHeadingSize[] = {40, 32, 24, 24, 24, 24};
constexpr int kHeadingStyles = 6;

}  // namespace

int HeadingOutlineLevel(int section_level) {
  if (section_level <= 2) return 1;
  return section_level - 1 > kHeadingStyles ? kHeadingStyles : section_level - 1;
}

void WriteHeadingStyles(int font_family) {
  for (int n = 1; n <= kHeadingStyles; ++n)
    fprintRTF("{\\s%d\\outlinelevel%d\\b\\f%d\\fs%d\\lang1024 \\sbasedon0\\snext0 heading %d;}\n",
              n, n - 1, font_family, kHeadingSize[n - 1], n);
}

void WriteHeadingStyle(int outline) {
  if (outline < 1 || outline > kHeadingStyles) return;
  fprintRTF("\\s%d\\outlinelevel%d ", outline, outline - 1);
}

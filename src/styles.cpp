#include "styles.h"

#include "util.h"

namespace {

// The size (half points) each heading style has: what the headings write
// explicitly, so a reader that applies the style sees the same heading.
constexpr int kHeadingSize[] = {40, 32, 24, 24, 24, 24};
constexpr int kHeadingStyles = 6;

// The names word processors know these styles by.
constexpr struct {
  ParagraphStyle style;
  const char* name;
} kOtherStyles[] = {
    {ParagraphStyle::kCaption, "caption"},         {ParagraphStyle::kFootnoteText, "footnote text"},
    {ParagraphStyle::kQuote, "quote"},             {ParagraphStyle::kQuotation, "quotation"},
    {ParagraphStyle::kVerbatim, "HTML Preformatted"}, {ParagraphStyle::kTitle, "title"},
    {ParagraphStyle::kAbstract, "abstract"},       {ParagraphStyle::kBibliography, "bibliography"},
};

}  // namespace

int HeadingOutlineLevel(int section_level) {
  if (section_level <= 2) return 1;
  return section_level - 1 > kHeadingStyles ? kHeadingStyles : section_level - 1;
}

void WriteParagraphStyles(int font_family, int font_size) {
  for (int n = 1; n <= kHeadingStyles; ++n)
    fprintRTF("{\\s%d\\outlinelevel%d\\b\\f%d\\fs%d\\lang1024 \\sbasedon0\\snext0 heading %d;}\n",
              n, n - 1, font_family, kHeadingSize[n - 1], n);
  for (const auto& other : kOtherStyles)
    fprintRTF("{\\s%d\\fs%d\\lang1024 \\sbasedon0\\snext0 %s;}\n", static_cast<int>(other.style),
              font_size, other.name);
}

void WriteHeadingStyle(int outline) {
  if (outline < 1 || outline > kHeadingStyles) return;
  fprintRTF("\\s%d\\outlinelevel%d ", outline, outline - 1);
}

void WriteParagraphStyle(ParagraphStyle style) { fprintRTF("\\s%d ", static_cast<int>(style)); }

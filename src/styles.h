// Paragraph styles: the style sheet's entries and the references that put
// a paragraph in its style, so that word processors list the headings in
// their navigator, can build a contents from them, and know a caption, a
// quotation or a footnote for what it is.
#pragma once

// The outline level of a sectioning level (1 part, 2 chapter, 3 section ...
// 7 subparagraph): part and chapter are heading 1, section heading 2, down
// to subparagraph as heading 6.
int HeadingOutlineLevel(int section_level);

// Writes the style sheet's paragraph styles: "heading 1" ... "heading 6",
// in the body font `font_family`, with their outline levels and no
// numbering (the number stays text of the heading), and those of
// ParagraphStyle, which are the Normal style (body size `font_size`, half
// points) under another name: the paragraphs in them keep their own
// formatting.
void WriteParagraphStyles(int font_family, int font_size);

// Writes the paragraph properties that put the paragraph being written into
// heading style `outline` (1 to 6). They hold to the end of the group.
void WriteHeadingStyle(int outline);

// The other paragraph styles; the values are their style numbers.
enum class ParagraphStyle {
  kNormal = 0,
  kCaption = 20,
  kFootnoteText,
  kQuote,
  kQuotation,
  kVerbatim,
  kTitle,
  kAbstract,
  kBibliography,
};

// Writes the reference that puts the paragraph being written into `style`.
// It holds to the end of the group.
void WriteParagraphStyle(ParagraphStyle style);

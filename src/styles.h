// Paragraph styles: the style sheet's heading entries and the references
// that put a heading paragraph in its style, so that word processors list
// the headings in their navigator and can build a contents from them.
#pragma once

// The outline level of a sectioning level (1 part, 2 chapter, 3 section ...
// 7 subparagraph): part and chapter are heading 1, section heading 2, down
// to subparagraph as heading 6.
int HeadingOutlineLevel(int section_level);

// Writes the style sheet's heading styles "heading 1" ... "heading 6", in
// the body font `font_family`, with their outline levels and no numbering:
// the number stays text of the heading.
void WriteHeadingStyles(int font_family);

// Writes the paragraph properties that put the paragraph being written into
// heading style `outline` (1 to 6). They hold to the end of the group.
void WriteHeadingStyle(int outline);

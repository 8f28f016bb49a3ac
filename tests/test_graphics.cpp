// Pictures: the PNG and JPEG header readers, graphicx's options and sizes,
// finding the file, the embedded picture groups, PDF and PostScript through
// their helpers, and the placeholder for everything that cannot be shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "convert.h"
#include "graphics.h"
#include "harness.h"
#include "images.h"
#include "lorvane.h"
#include "subprocess.h"

namespace {

// Builds small PNG, JPEG, PDF and EPS files in memory and follows them from the header readers to
// the finished RTF. The first tests call the readers, the length and option parsers and the layout
// directly. The later ones convert whole documents and search the RTF for the picture group, or
// for the bordered placeholder and the message with its reason. Sizes in the results are twips,
// 1440 to the inch and 20 to the PostScript point (bp). Tests that need pdftoppm or gs skip that
// part when the program is not installed.
std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}
std::string Be16(uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }

// The length counts the data alone, so a chunk takes 12 bytes more than its data. Tests below that
// cut or splice files at fixed offsets rely on this.
std::string Chunk(const std::string& type, const std::string& data) {
  return Be32(static_cast<uint32_t>(data.size())) + type + data + "CRC!";  // CRCs are not read
}

// A PNG file of w x h pixels; dpi 0 writes no pHYs chunk.
std::string Png(uint32_t w, uint32_t h, double dpi = 0) {
  std::string file = "\x89PNG\r\n\x1a\n";
  // The explicit length of 5 is needed because the bytes include NULs, at which a plain literal
  // would end. With the 8-byte signature this chunk fills the first 33 bytes of the file.
  file += Chunk("IHDR", Be32(w) + Be32(h) + std::string("\x08\x02\x00\x00\x00", 5));
  if (dpi > 0) {
    // The chunk stores whole pixels per metre: 96 dpi is 3779.5, stored as 3780, which reads back
    // as 96.012. This is why the tests compare resolutions with a tolerance.
    uint32_t ppm = static_cast<uint32_t>(dpi / 0.0254 + 0.5);
    file += Chunk("pHYs", Be32(ppm) + Be32(ppm) + "\x01");
  }
  file += Chunk("IDAT", std::string(40, 'x'));
  return file + Chunk("IEND", "");
}

// A JPEG file's markers around a dummy scan; units 1 = dots per inch, 2 per cm.
std::string Jpeg(uint32_t w, uint32_t h, int units = 0, uint32_t density = 1) {
  // The start marker and the JFIF segment take 20 bytes and the frame header the next 13. The
  // broken files below are cut at these places.
  std::string file = "\xff\xd8";
  file += "\xff\xe0" + Be16(16) + std::string("JFIF\0\x01\x02", 7) + static_cast<char>(units) +
          Be16(density) + Be16(density) + std::string(2, '\0');
  // A JPEG frame stores the height before the width, the reverse of the PNG header.
  file += "\xff\xc0" + Be16(11) + "\x08" + Be16(h) + Be16(w) + std::string("\x01\x01\x11\x00", 4);
  file += "\xff\xda" + Be16(8) + std::string("\x01\x01\x00\x00\x3f\x00", 6);
  return file + std::string(30, '\x55') + "\xff\xd9";
}

// A one-page PDF of w x h points, painted blue.
std::string Pdf(int w, int h) {
  std::string content = "0 0 1 rg 0 0 " + std::to_string(w) + " " + std::to_string(h) + " re f\n";
  std::vector<std::string> objects = {
      "<</Type/Catalog/Pages 2 0 R>>",
      "<</Type/Pages/Kids[3 0 R]/Count 1>>",
      "<</Type/Page/Parent 2 0 R/MediaBox[0 0 " + std::to_string(w) + " " + std::to_string(h) +
          "]/Contents 4 0 R/Resources<<>>>>",
      "<</Length " + std::to_string(content.size()) + ">>stream\n" + content + "endstream",
  };
  std::string file = "%PDF-1.4\n";
  // The cross-reference table needs the byte offset of each object, so it is noted just before the
  // object is appended.
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  size_t xref = file.size();
  file += "xref\n0 5\n0000000000 65535 f \n";
  char line[32];
  for (size_t o : offsets) {
    // Each entry must be exactly 20 bytes long, which the blank before the line end completes.
    // With the free entry for object 0, four objects make the five that the table and trailer
    // announce.
    snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    file += line;
  }
  return file + "trailer\n<</Size 5/Root 1 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// An EPS picture of 72 x 36 points.
const char kEps[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n"
    "1 0 0 setrgbcolor 0 0 72 36 rectfill\nshowpage\n";

std::string Document(const std::string& body) {
  return "\\documentclass{article}\n\\usepackage{graphicx}\n\\begin{document}\n" + body +
         "\n\\end{document}\n";
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Moves on by one character after a hit, so overlapping hits would be counted too.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// ---------------------------------------------------------------- headers

TEST(RasterHeaders, SizeAndResolutionAreRead) {
  // JPEG densities per centimetre are converted, so 100 becomes 254 dpi. A file that gives no real
  // resolution reports 0 and leaves the choice to the caller.
  struct Case {
    const char* what;
    std::string file;
    PictureKind kind;
    uint32_t width, height;
    double dpi;
  } cases[] = {
      {"PNG with pHYs", Png(40, 20, 96), PictureKind::kPng, 40, 20, 96},
      {"PNG without pHYs", Png(3, 7), PictureKind::kPng, 3, 7, 0},
      {"JPEG in dots per inch", Jpeg(640, 480, 1, 300), PictureKind::kJpeg, 640, 480, 300},
      {"JPEG in dots per cm", Jpeg(10, 20, 2, 100), PictureKind::kJpeg, 10, 20, 254},
      {"JPEG with an aspect ratio only", Jpeg(5, 5, 0, 1), PictureKind::kJpeg, 5, 5, 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    dir.Write("f", c.file);
    RasterInfo info;
    EXPECT_EQ(ReadRasterInfo(dir.File("f"), &info), "") << c.what;
    EXPECT_EQ(info.kind, c.kind) << c.what;
    EXPECT_EQ(info.width, c.width) << c.what;
    EXPECT_EQ(info.height, c.height) << c.what;
    EXPECT_NEAR(info.dpi_x, c.dpi, 0.05) << c.what;
    EXPECT_NEAR(info.dpi_y, c.dpi, 0.05) << c.what;
  }
}

TEST(RasterHeaders, BrokenFilesAreRefusedWithAReason) {
  const std::string png = Png(40, 20);
  const std::string jpeg = Jpeg(40, 20);
  // Each row breaks one thing in an otherwise whole file, so the reason has a single cause.
  // Joining bytes 0 to 19 with those from 33 on takes out just the frame header, and substr(8, 25)
  // of the PNG is its IHDR chunk.
  struct Case {
    const char* what;
    std::string file;
    const char* reason;
  } cases[] = {
      {"PNG cut in its data", png.substr(0, png.size() - 20), "truncated"},
      {"PNG cut in its header", png.substr(0, 20), "truncated"},
      {"PNG of zero width", Png(0, 20), "no size"},
      {"PNG of an enormous size", Png(4000000, 3), "too large"},
      {"PNG without data", "\x89PNG\r\n\x1a\n" + png.substr(8, 25) + Chunk("IEND", ""),
       "no picture data"},
      {"JPEG without its end marker", jpeg.substr(0, jpeg.size() - 2), "truncated"},
      {"JPEG cut in its headers", jpeg.substr(0, 25), "truncated"},
      {"JPEG without a frame", jpeg.substr(0, 20) + jpeg.substr(33), "no frame"},
      {"neither", "GIF89a......", "neither PNG nor JPEG"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    dir.Write("f", c.file);
    RasterInfo info;
    std::string reason = ReadRasterInfo(dir.File("f"), &info);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": \"" << reason << "\"";
  }
}

TEST(RasterHeaders, KindComesFromTheSignature) {
  TempDir dir;
  struct Case {
    std::string file;
    PictureKind kind;
  } cases[] = {{Png(1, 1), PictureKind::kPng},
               {Jpeg(1, 1), PictureKind::kJpeg},
               {Pdf(10, 10), PictureKind::kPdf},
               {kEps, PictureKind::kPostScript},
               {"\xc5\xd0\xd3\xc6 binary EPS", PictureKind::kPostScript},
               {"text", PictureKind::kUnknown},
               {"", PictureKind::kUnknown}};
  for (const Case& c : cases) {
    dir.Write("f.png", c.file);  // the name says nothing
    EXPECT_EQ(SniffPictureKind(dir.File("f.png")), c.kind) << c.file;
  }
  // A file that cannot be opened is reported as unknown, just like one with unfamiliar contents.
  EXPECT_EQ(SniffPictureKind(dir.File("none")), PictureKind::kUnknown);
}

// ------------------------------------------------------- options and sizes

class GraphicsLengths : public ModuleTest {};

TEST_F(GraphicsLengths, TexLengthsBecomeTwips) {
  // The rows also fix what is tolerated: a comma as decimal sign, blanks around number and unit,
  // braces around the whole, and a text dimension with or without a factor. The text width here is
  // 6900 twips, so half of it is 3450.
  struct Case {
    const char* text;
    double twips;
  } cases[] = {
      {"1in", 1440},         {"2.54cm", 1440},
      {"10mm", 566.93},      {"72bp", 1440},
      {"72.27pt", 1440},     {"12", 240},  // bare numbers are bp
      {"-1in", -1440},       {"1,5in", 2160},
      {" 3 cm ", 1700.79},   {"0.5\\textwidth", 3450},
      {"\\linewidth", 6900}, {".5\\columnwidth", 3450},
      {"{2in}", 2880},       {"0.25\\textheight", 2750},
  };
  for (const Case& c : cases) {
    // The second argument is the number of twips that a bare number stands for, so "12" gives 12 *
    // 20 = 240.
    std::optional<double> v = ParseGraphicsLength(c.text, 20);
    ASSERT_TRUE(v) << c.text;
    EXPECT_NEAR(*v, c.twips, 0.01) << c.text;
  }
  // None of these may yield a length: each lacks a number, has an unknown unit or command, or has
  // a malformed number.
  for (const char* bad : {"", "cm", "1zz", "\\foo", "1..2in", "."})
    EXPECT_FALSE(ParseGraphicsLength(bad, 20)) << bad;
}

TEST_F(GraphicsLengths, OptionsScaleTheNaturalSize) {
  // A natural size of 2000 x 1000 twips.
  struct Case {
    // Width and height are those of the whole picture, while crop tells how much of it is hidden.
    // For a viewport of 50 x 25 bp shown 100 bp wide, the visible 1000 twips must become 2000. The
    // factor 2 turns the whole into 4000 x 2000, and the hidden 500 at the top and 1000 at the
    // right into 1000 and 2000.
    const char* options;
    long long width, height;
    long long crop[4];  // left, top, right, bottom
  } cases[] = {
      {"", 2000, 1000, {0, 0, 0, 0}},
      {"width=1in", 1440, 720, {0, 0, 0, 0}},
      {"height=1in", 2880, 1440, {0, 0, 0, 0}},
      {"totalheight=1in", 2880, 1440, {0, 0, 0, 0}},
      {"width=1in,height=1in", 1440, 1440, {0, 0, 0, 0}},  // distorted
      {"width=1in,height=1in,keepaspectratio", 1440, 720, {0, 0, 0, 0}},
      {"height=1in,width=4in,keepaspectratio", 2880, 1440, {0, 0, 0, 0}},
      {"scale=0.5", 1000, 500, {0, 0, 0, 0}},
      {"scale=2,width=1in", 1440, 720, {0, 0, 0, 0}},  // the later key wins
      {"width=1in,scale=2", 2880, 1440, {0, 0, 0, 0}},
      {"width=0.5\\textwidth", 3450, 1725, {0, 0, 0, 0}},
      // trim is left bottom right top in bp; only clip cuts the picture
      {"trim=10 20 30 40", 2000, 1000, {0, 0, 0, 0}},
      {"trim=10 5 30 15,clip", 2000, 1000, {200, 300, 600, 100}},
      {"trim=0 0 50 0,clip,width=50bp", 2000, 1000, {0, 0, 1000, 0}},
      {"viewport=0 0 50 25,clip", 2000, 1000, {0, 500, 1000, 0}},
      {"viewport=0 0 50 25,clip,width=100bp", 4000, 2000, {0, 1000, 2000, 0}},
      // a trim that leaves nothing is ignored
      {"trim=100 0 100 0,clip", 2000, 1000, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // With keepaspectratio the smaller factor wins: a width of 1in asks for 0.72 and a height of
    // 1in for 1.44, so 2000 x 1000 becomes 1440 x 720. Without it the two factors are used
    // separately.
    GraphicsOptions o = ParseGraphicsOptions(c.options);
    EXPECT_TRUE(o.problems.empty()) << c.options;
    PictureLayout layout = LayOutPicture(2000, 1000, o);
    EXPECT_EQ(layout.goal_width, c.width) << c.options;
    EXPECT_EQ(layout.goal_height, c.height) << c.options;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(layout.crop[i], c.crop[i]) << c.options << " crop " << i;
  }
}

TEST_F(GraphicsLengths, UnreadableOptionsAreReported) {
  GraphicsOptions o = ParseGraphicsOptions(
      "width=wide, scale=-1, angle=x, trim=1 2 3, viewport={a b c d}, height={1in}, page=2, "
      "draft, bb=0 0 1 1, page=99999999999");
  // The unreadable keys are listed as they were written and in their order. Keys that are
  // understood or may be ignored, such as draft and bb, do not appear.
  EXPECT_EQ(o.problems, (std::vector<std::string>{"width=wide", "scale=-1", "angle=x", "trim=1 2 3",
                                                  "viewport={a b c d}", "page=99999999999"}));
  ASSERT_TRUE(o.height);
  EXPECT_DOUBLE_EQ(*o.height, 1440);
  // The later page number is too large to read, so it is reported and the earlier 2 stays in
  // force.
  EXPECT_EQ(o.page, 2);
}

// ---------------------------------------------------------- finding files

TEST(GraphicsFiles, FoundAsLatexFindsThem) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::string preamble, name, found;
  } cases[] = {
      {"extensions in order", {"a.pdf", "a.png", "a.jpg"}, "", "a", "a.png"},
      {"jpg before pdf", {"a.pdf", "a.jpg"}, "", "a", "a.jpg"},
      {"the extension given", {"a.pdf", "a.png"}, "", "a.pdf", "a.pdf"},
      {"declared extensions",
       {"a.pdf", "a.png"},
       "\\DeclareGraphicsExtensions{.pdf,.png}",
       "a",
       "a.pdf"},
      {"graphicspath", {"figs/b.png"}, "\\graphicspath{{figs/}{other/}}", "b", "figs/b.png"},
      {"second path dir", {"other/b.png"}, "\\graphicspath{{figs/}{other/}}", "b", "other/b.png"},
      {"main dir first", {"b.png", "figs/b.png"}, "\\graphicspath{{figs/}}", "b", "b.png"},
      {"extension before directory",
       {"b.pdf", "figs/b.png"},
       "\\graphicspath{{figs/}}",
       "b",
       "figs/b.png"},
      {"subdirectory in the name", {"img/c.jpeg"}, "", "img/c", "img/c.jpeg"},
      {"dots in the name", {"v1.2.png"}, "", "v1.2", "v1.2.png"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Each file is told apart by its width.
    size_t found_width = 0;
    for (size_t i = 0; i < c.files.size(); ++i) {
      // All files hold PNG data whatever their extension, since the kind is read from the
      // signature. So a row that expects a .pdf name needs no helper program, and the width 10 + i
      // tells which file was picked.
      dir.Write("doc/" + c.files[i], Png(static_cast<uint32_t>(10 + i), 2));
      if (c.files[i] == c.found) found_width = 10 + i;
    }
    dir.Write("doc/doc.tex", "\\documentclass{article}\n" + c.preamble +
                                 "\n\\begin{document}\n\\includegraphics{" + c.name +
                                 "}\n\\end{document}\n");
    // Run from the parent: names are relative to the main file, not here.
    RunResult r = RunIn(dir, {"doc/doc.tex"});
    ASSERT_EQ(r.status, 0) << c.what << r.messages;
    std::string rtf = dir.Read("doc/doc.rtf");
    // The backslash after the number keeps a width of 11 from matching 110.
    EXPECT_NE(rtf.find("\\pngblip\\picw" + std::to_string(found_width) + "\\"), std::string::npos)
        << c.what << "\n"
        << r.messages;
    EXPECT_EQ(r.messages.find("not shown"), std::string::npos) << c.what << "\n" << r.messages;
  }
}

// ------------------------------------------------------------- embedding

TEST(GraphicsEmbedding, PngBecomesAPictureGroupWithItsBytesInHex) {
  std::string png = Png(40, 20, 96);
  RunResult r = ConvertTex(Document("\\includegraphics{pic}"), {}, {{"pic.png", png}});
  ASSERT_EQ(r.status, 0) << r.messages;
  // 40 px at 96 dpi are 600 twips.
  std::string expected =
      "{\\*\\shppict{\\pict\\pngblip\\picw40\\pich20\\picwgoal600\\pichgoal300\n";
  static const char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < png.size(); ++i) {
    // The cast is needed because a char may be negative, and shifting it would then index outside
    // the table.
    expected += kHex[static_cast<unsigned char>(png[i]) >> 4];
    expected += kHex[png[i] & 0xf];
    // A line holds 64 bytes, that is 128 hex digits; the rest follows without a line end before
    // the closing braces.
    if (i % 64 == 63) expected += '\n';
  }
  expected += "}}";
  EXPECT_NE(r.rtf.find(expected), std::string::npos) << r.rtf;
  EXPECT_TRUE(BracesBalanced(r.rtf));
}

TEST(GraphicsEmbedding, JpegSizeScaleAndCropReachThePicture) {
  // The star form clips: a right trim of 36 bp hides 720 twips, while a viewport without star or
  // clip hides nothing. In the last row the corners 18,0 and 54,36 lie in a picture 72 bp wide, so
  // 18 bp, or 360 twips, disappear on each side.
  struct Case {
    const char* command;
    const char* group;
  } cases[] = {
      // 300 x 150 px at 300 dpi: 1440 x 720 twips.
      {"\\includegraphics{photo}",
       "\\pict\\jpegblip\\picw300\\pich150\\picwgoal1440\\pichgoal720\n"},
      {"\\includegraphics[width=2in]{photo}", "\\picwgoal2880\\pichgoal1440\n"},
      {"\\includegraphics[scale=0.5]{photo.jpg}", "\\picwgoal720\\pichgoal360\n"},
      {"\\includegraphics*[trim=0 0 36 0]{photo}", "\\picwgoal1440\\pichgoal720\\piccropr720\n"},
      {"\\includegraphics[viewport=0 0 36 18]{photo}", "\\picwgoal1440\\pichgoal720\n"},
      {"\\includegraphics*[18,0][54,36]{photo}",
       "\\picwgoal1440\\pichgoal720\\piccropl360\\piccropr360\n"},
  };
  for (const Case& c : cases) {
    RunResult r = ConvertTex(Document(c.command), {}, {{"photo.jpg", Jpeg(300, 150, 1, 300)}});
    ASSERT_EQ(r.status, 0) << r.messages;
    EXPECT_NE(r.rtf.find(c.group), std::string::npos) << c.command << "\n" << r.rtf;
  }
}

TEST(GraphicsEmbedding, LongFilesKeepFullLinesAcrossReadBlocks) {
  std::string png = Png(10, 10);
  // The extra chunk goes in front of the closing IEND chunk, which is 12 bytes long. Its 70000
  // bytes make the file large enough to be read in several blocks, and a block's end must not
  // break a line of hex early.
  png.insert(png.size() - 12, Chunk("tEXt", std::string(70000, 'a')));
  RunResult r = ConvertTex(Document("\\includegraphics{big}"), {}, {{"big.png", png}});
  ASSERT_EQ(r.status, 0) << r.messages;
  // The 13 added is the length of the text searched for, so the count starts at the first hex
  // digit. Ten pixels without a stated resolution are taken at 72 dpi, hence 200 twips.
  size_t start = r.rtf.find("\\pichgoal200\n") + 13;
  size_t end = r.rtf.find("}}", start);
  size_t lines = 0;
  for (size_t at = start; at < end;) {
    size_t nl = r.rtf.find('\n', at);
    // The last line ends at the closing braces instead of a line break, and it alone may be
    // shorter than 128 digits.
    if (nl == std::string::npos || nl > end) nl = end;
    if (nl != end) {
      EXPECT_EQ(nl - at, 128u) << "line " << lines;
    }
    ++lines;
    at = nl + 1;
  }
  // Rounds up to count the last, partly filled line: 70109 bytes are 140218 digits, which makes
  // 1096 lines.
  EXPECT_EQ(lines, (png.size() * 2 + 127) / 128);
}

TEST(GraphicsEmbedding, BadPicturesGiveAPlaceholderAndTheConversionGoesOn) {
  std::string png = Png(40, 20);
  // The last column is a part of the message. An empty file and plain text fail on their format;
  // the others are recognised and then fail on their contents.
  struct Case {
    const char* name;
    std::string file;
    const char* reason;
  } cases[] = {
      {"cut.png", png.substr(0, png.size() - 10), "truncated"},
      {"empty.png", "", "format is not PNG"},
      {"zero.png", Png(0, 0), "no size"},
      {"huge.jpg", Jpeg(65535, 65535, 1, 1), "too large"},
      {"text.jpg", "not a picture", "format is not PNG"},
  };
  for (const Case& c : cases) {
    RunResult r =
        ConvertTex(Document("A \\includegraphics[width=1cm]{" + std::string(c.name) + "} B"), {},
                   {{c.name, c.file}});
    ASSERT_EQ(r.status, 0) << r.messages;
    // The B straight after the placeholder shows that the text around the picture goes on.
    EXPECT_NE(
        r.rtf.find(std::string("{\\chbrdr\\brdrs\\brdrw10\\brsp20 [figure: ") + c.name + "]} B"),
        std::string::npos)
        << c.name << "\n"
        << AfterHeader(r.rtf);
    EXPECT_NE(r.messages.find(std::string("picture ") + c.name + " not shown: "), std::string::npos)
        << r.messages;
    EXPECT_NE(r.messages.find(c.reason), std::string::npos) << c.name << ": " << r.messages;
    // A picture that fails must leave no opened picture group behind, not even an empty one.
    EXPECT_EQ(r.rtf.find("\\pict"), std::string::npos) << c.name;
    EXPECT_TRUE(BracesBalanced(r.rtf)) << c.name;
  }
  // draft asks for the frame with the name, silently.
  RunResult draft =
      ConvertTex(Document("\\includegraphics[width=1cm,draft]{p}"), {}, {{"p.png", Png(4, 4)}});
  EXPECT_NE(draft.rtf.find("[figure: p]"), std::string::npos);
  EXPECT_EQ(draft.rtf.find("\\pict"), std::string::npos);
  EXPECT_EQ(draft.messages, "");
  // A missing file, unlike draft, is reported, but it gets the same kind of placeholder.
  RunResult missing = ConvertTex(Document("\\includegraphics{nowhere}"));
  EXPECT_NE(missing.rtf.find("[figure: nowhere]"), std::string::npos);
  EXPECT_NE(missing.messages.find("picture nowhere not shown: the file is not found"),
            std::string::npos);
}

// \centering centres the rest of its float and ends with it; outside a
// float it would never end, so it does nothing there.
TEST(GraphicsEmbedding, CenteringCentresTheFloatOnly) {
  RunResult r = ConvertTex(Document("Before.\n\\begin{figure}\\centering\n"
                                    "\\includegraphics{p}\\caption{C}\\end{figure}\nAfter.\n\n"
                                    "{\\centering Plain.}"),
                           {}, {{"p.png", Png(4, 4)}});
  ASSERT_EQ(r.status, 0) << r.messages;
  std::string body = AfterHeader(r.rtf);
  size_t picture = body.find("{\\*\\shppict");
  ASSERT_NE(picture, std::string::npos);
  // The last alignment word before the picture must be \qc: if any other followed it, the search
  // for the shorter \q would find a later place.
  EXPECT_EQ(body.rfind("\\qc", picture), body.rfind("\\q", picture)) << body;
  size_t after = body.find("After.");
  EXPECT_EQ(body.compare(body.rfind("\\q", after), 3, "\\qj"), 0) << body;
  size_t plain = body.find("Plain.");
  EXPECT_EQ(body.compare(body.rfind("\\q", plain), 3, "\\qj"), 0) << body;
  EXPECT_EQ(r.messages.find("centering"), std::string::npos) << r.messages;
}

// A turned picture is a picture shape turned about its centre, placed so
// that what shows starts at the paragraph; LaTeX turns counterclockwise.
TEST(GraphicsEmbedding, RotationTurnsAPictureShape) {
  // The shape's box is given as it lies before turning. For 90 degrees the visible area is 1000 x
  // 2000 with its centre at 500, 1000, so the box reaches from 500 - 1000 = -500 to 1500 across
  // and from 500 to 1500 down. RTF counts clockwise in units of 1/65536 degree: 90 * 65536 =
  // 5898240, negative for a counterclockwise turn. An angle of -450 is first reduced to -90.
  struct Case {
    const char* options;
    const char* shape;
  } cases[] = {
      // 2000 x 1000 twips turned by 90 degrees cover 1000 x 2000.
      {"angle=90",
       "{\\shp{\\*\\shpinst\\shpleft-500\\shptop500\\shpright1500\\shpbottom1500"
       "\\shpbxcolumn\\shpbypara\\shpwr1\\shpz0{\\sp{\\sn shapeType}{\\sv 75}}"
       "{\\sp{\\sn rotation}{\\sv -5898240}}{\\sp{\\sn fLine}{\\sv 0}}"
       "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw100\\pich50\\picwgoal2000\\pichgoal1000\n"},
      {"angle=-450", "{\\sv 5898240}"},
      {"angle=180,width=1000bp", "\\shpleft0\\shptop0\\shpright20000\\shpbottom10000"},
  };
  for (const Case& c : cases) {
    // 100 x 50 px at 72 dpi: 2000 x 1000 twips.
    RunResult r = ConvertTex(Document(std::string("\\includegraphics[") + c.options + "]{p}"), {},
                             {{"p.png", Png(100, 50)}});
    ASSERT_EQ(r.status, 0) << r.messages;
    EXPECT_NE(r.rtf.find(c.shape), std::string::npos) << c.options << "\n" << AfterHeader(r.rtf);
    EXPECT_EQ(r.rtf.find("\\shppict"), std::string::npos) << c.options;
    EXPECT_TRUE(BracesBalanced(r.rtf)) << c.options;
    EXPECT_EQ(r.messages, "") << c.options;
  }
  // A full turn is no turn.
  RunResult r = ConvertTex(Document("\\includegraphics[angle=360]{p}"), {}, {{"p.png", Png(4, 4)}});
  // With nothing to turn, the plain picture group is used instead of a shape.
  EXPECT_NE(r.rtf.find("{\\*\\shppict{\\pict\\pngblip"), std::string::npos);
}

// ----------------------------------------------------- PDF and PostScript

// PATH set to `value` for the object's lifetime.
class PathSetting {
 public:
  explicit PathSetting(const std::string& value) {
    const char* old = getenv("PATH");
    // The value is copied at once, because the text that getenv points to may change with the
    // setenv below.
    old_ = old ? old : "";
    setenv("PATH", value.c_str(), 1);
  }
  // Restoring in the destructor also covers a test that leaves early, so later tests can still
  // find the helpers.
  ~PathSetting() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

const std::map<std::string, std::string> kVectorFiles = {{"plot.pdf", Pdf(144, 72)},
                                                         {"diagram.eps", kEps}};
const char kVectorBody[] = "\\includegraphics{plot}\\includegraphics[width=2in]{diagram}";

TEST(GraphicsConversion, PdfAndEpsBecomePngAtTheirOwnSize) {
  // Both programs are needed, as the document holds one file of each kind; without either one the
  // test is skipped, not failed.
  for (const char* program : {"pdftoppm", "gs"})
    if (FindProgram(program).empty()) GTEST_SKIP() << program << " is not installed";
  RunResult r = ConvertTex(Document(kVectorBody), {}, kVectorFiles);
  ASSERT_EQ(r.status, 0) << r.messages;
  // 144 x 72 pt rendered at 150 dpi: 300 x 150 px, shown at 2 x 1 in.
  EXPECT_NE(r.rtf.find("\\pict\\pngblip\\picw300\\pich150\\picwgoal2880\\pichgoal1440\n"),
            std::string::npos)
      << r.messages;
  // The EPS picture is 72 x 36 points, so 150 dpi gives 150 x 75 pixels. The requested width of
  // 2in doubles the size shown but not the pixels.
  EXPECT_NE(r.rtf.find("\\pict\\pngblip\\picw150\\pich75\\picwgoal2880\\pichgoal1440\n"),
            std::string::npos)
      << r.messages;
  EXPECT_EQ(r.messages.find("not shown"), std::string::npos) << r.messages;
}

TEST(GraphicsConversion, WithoutConversionPdfAndEpsArePlaceholders) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string path;  // "" leaves PATH alone
    const char* reason;
  } cases[] = {
      {"--no-convert", {"--no-convert"}, "", "converting pictures is turned off"},
      {"no helpers installed", {}, "/nonexistent", "is not installed"},
  };
  for (const Case& c : cases) {
    // Held by a pointer so that a row can leave PATH alone; the changed PATH ends with its own
    // turn of the loop.
    std::unique_ptr<PathSetting> path;
    if (!c.path.empty()) path = std::make_unique<PathSetting>(c.path);
    RunResult r =
        ConvertTex(Document(std::string(kVectorBody) + "\\includegraphics{p}"), c.args,
                   {{"plot.pdf", Pdf(144, 72)}, {"diagram.eps", kEps}, {"p.png", Png(4, 4)}});
    ASSERT_EQ(r.status, 0) << r.messages;
    EXPECT_NE(r.rtf.find("[figure: plot.pdf]"), std::string::npos) << c.what;
    EXPECT_NE(r.rtf.find("[figure: diagram.eps]"), std::string::npos) << c.what;
    EXPECT_EQ(Count(r.rtf, "\\pngblip"), 1u) << c.what;  // the PNG still shows
    EXPECT_NE(r.messages.find("picture plot.pdf not shown: "), std::string::npos) << c.what;
    EXPECT_NE(r.messages.find("picture diagram.eps not shown: "), std::string::npos) << c.what;
    // The reason must appear twice, once for the PDF and once for the EPS file.
    EXPECT_EQ(Count(r.messages, c.reason), 2u) << c.what << "\n" << r.messages;
  }
}

TEST(GraphicsConversion, ARejectedPdfIsAPlaceholderAndLeavesNoFiles) {
  if (FindProgram("pdftoppm").empty()) GTEST_SKIP() << "pdftoppm is not installed";
  TempDir scratch;
  // Sends temporary files to an empty directory of this test's own, where anything left behind can
  // be seen.
  setenv("TMPDIR", scratch.path().c_str(), 1);
  RunResult r = ConvertTex(Document("\\includegraphics{bad.pdf} \\includegraphics{-x.pdf}"), {},
                           {{"bad.pdf", "%PDF-1.4\ngarbage\n"}, {"-x.pdf", Pdf(10, 10)}});
  // Comes before the first ASSERT, which would otherwise leave the function with TMPDIR still set
  // for later tests.
  unsetenv("TMPDIR");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.rtf.find("[figure: bad.pdf]"), std::string::npos);
  EXPECT_NE(r.messages.find("picture bad.pdf not shown: pdftoppm could not convert it"),
            std::string::npos)
      << r.messages;
  // A name that starts with a dash is a file for the helper, not an option.
  EXPECT_EQ(Count(r.rtf, "\\pngblip"), 1u) << r.messages;
  // Every scratch directory is gone.
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

// A library caller's resolver answers for pictures too: each name tried is
// asked of it, and a PDF reaches its helper through a temporary file.
TEST(GraphicsLibrary, PicturesComeFromTheResolver) {
  const std::map<std::string, std::string> files = {{"/d/pic.png", Png(40, 20, 96)},
                                                    {"/d/plot.pdf", Pdf(144, 72)}};
  // The resolver below refers to this list and to the map by reference, so both must outlive the
  // call to Convert.
  std::vector<std::string> asked;
  lorvane::Options options;
  options.input_name = "/d/doc.tex";
  options.read_file = [&](const std::string& path, std::string& contents) {
    asked.push_back(path);
    auto found = files.find(path);
    if (found != files.end()) contents = found->second;
    // Under /d/ the map has the last word: a name it lacks is reported as absent and the disk is
    // not asked. Other paths fall through and are read from disk.
    if (found != files.end() || path.rfind("/d/", 0) == 0) return found != files.end();
    std::ifstream in(path, std::ios::binary);  // the configuration files
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in);
  };
  options.on_message = [](const lorvane::Message&) {};
  lorvane::Result result =
      lorvane::Convert(Document("\\includegraphics{pic}\\includegraphics{plot}\\includegraphics{no}"),
                       options);
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.rtf.find("\\pngblip\\picw40\\pich20\\picwgoal600\\pichgoal300\n"),
            std::string::npos);
  EXPECT_NE(result.rtf.find("[figure: no]"), std::string::npos);
  // The extensions are tried in their order.
  EXPECT_NE(std::find(asked.begin(), asked.end(), "/d/plot.png"), asked.end());
  // The other checks hold without the helper; only the converted PDF depends on it.
  if (!FindProgram("pdftoppm").empty()) {
    EXPECT_NE(result.rtf.find("\\pngblip\\picw300\\pich150\\picwgoal2880"), std::string::npos);
  }
}

}  // namespace

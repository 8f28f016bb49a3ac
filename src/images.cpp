/*
 * Recognises a picture by its first bytes and takes the pixel size and resolution of PNG and JPEG
 * files from their headers. The functions given a path open the file and hand it to those given a
 * FILE*, where ReadRasterInfo clears the result, finds the kind and passes on to ReadPng or
 * ReadJpeg. Both walk the file by absolute offsets, filling the result as they go, and finish with
 * CheckSides. Failure travels back as a reason in words, so the sizes count only when the returned
 * string is empty.
 */
#include "images.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "files.h"

namespace {

using File = FileHandle;

// Beyond these a header is broken or hostile rather than a photo: a word
// processor would try to hold all those pixels in memory.
constexpr uint32_t kMaxSide = 65535;
// Applies along with the side limit: 20000 x 10000 just passes, while 65535 x 65535 does not.
constexpr double kMaxPixels = 200e6;

// At most 4 bytes fit the result; 00 00 01 2C gives 300.
uint32_t BigEndian(const unsigned char* p, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
}

bool ReadExactly(FILE* f, unsigned char* buffer, size_t n) { return fread(buffer, 1, n, f) == n; }

// By seeking, so that a picture held in memory (fmemopen) serves too.
long long FileSize(FILE* f) {
  // Leaves the position at the end, so a caller must seek before it reads again.
  if (fseek(f, 0, SEEK_END) != 0) return -1;
  return static_cast<long long>(ftell(f));
}

std::string CheckSides(const RasterInfo& info) {
  if (info.width == 0 || info.height == 0) return "the picture has no size";
  if (info.width > kMaxSide || info.height > kMaxSide ||
      static_cast<double>(info.width) * info.height > kMaxPixels)
    return "the declared size is too large";
  return std::string();
}

// Chunks are length, type, data, CRC; pHYs gives pixels per metre when its
// unit is 1.
std::string ReadPng(FILE* f, RasterInfo* info) {
  const long long size = FileSize(f);
  // The first chunk follows the 8-byte signature, which SniffPictureKind has already matched.
  long long offset = 8;
  bool seen_header = false, seen_data = false;
  for (;;) {
    unsigned char head[8];
    // 12 bytes are the least a chunk takes: length, type and CRC around no data. A file without
    // IEND ends here too, since offset grows by at least 12 each round.
    if (offset + 12 > size || fseek(f, static_cast<long>(offset), SEEK_SET) != 0 ||
        !ReadExactly(f, head, 8))
      return "the PNG file is truncated";
    // Held in 64 bits, as a length near 2^32 would wrap round when added to the offset.
    const long long length = BigEndian(head, 4);
    const char* type = reinterpret_cast<const char*>(head + 4);
    if (offset + 12 + length > size) return "the PNG file is truncated";
    if (!seen_header) {
      unsigned char ihdr[13];
      if (memcmp(type, "IHDR", 4) != 0 || length != 13 || !ReadExactly(f, ihdr, 13))
        return "the PNG file has no header chunk";
      info->width = BigEndian(ihdr, 4);
      info->height = BigEndian(ihdr + 4, 4);
      seen_header = true;
    } else if (memcmp(type, "pHYs", 4) == 0 && length == 9) {
      unsigned char phys[9];
      if (!ReadExactly(f, phys, 9)) return "the PNG file is truncated";
      if (phys[8] == 1) {
        // An inch is 0.0254 m, so 11811 pixels per metre give about 300 dpi.
        info->dpi_x = BigEndian(phys, 4) * 0.0254;
        info->dpi_y = BigEndian(phys + 4, 4) * 0.0254;
      }
    } else if (memcmp(type, "IDAT", 4) == 0) {
      seen_data = true;
    } else if (memcmp(type, "IEND", 4) == 0) {
      if (!seen_data) return "the PNG file holds no picture data";
      return CheckSides(*info);
    }
    // The CRC is stepped over, not checked.
    offset += 12 + length;
  }
}

bool IsFrameMarker(int marker) {
  // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Segments are FF, marker, 2-byte length (counting itself), data. APP0 JFIF
// gives the density; the frame header the size.
std::string ReadJpeg(FILE* f, RasterInfo* info) {
  if (fseek(f, 2, SEEK_SET) != 0) return "the JPEG file is truncated";
  bool seen_frame = false;
  for (;;) {
    int c = fgetc(f);
    if (c == EOF) return "the JPEG file is truncated";
    if (c != 0xFF) return "the JPEG file is damaged";
    int marker;
    do {
      marker = fgetc(f);  // fill bytes
    } while (marker == 0xFF);
    if (marker == EOF) return "the JPEG file is truncated";
    // These markers stand alone; reading a length after them would lose the segment boundaries.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD9) return "the JPEG file ends before its picture";
    unsigned char len[2];
    if (!ReadExactly(f, len, 2)) return "the JPEG file is truncated";
    const uint32_t length = BigEndian(len, 2);
    if (length < 2) return "the JPEG file is damaged";
    const long start = ftell(f);
    // 16 is the 2 length bytes plus the 14 read here. With a unit other than 1 or 2 the resolution
    // stays 0.
    if (marker == 0xE0 && length >= 16) {
      unsigned char app[14];
      if (!ReadExactly(f, app, 14)) return "the JPEG file is truncated";
      if (memcmp(app, "JFIF\0", 5) == 0) {
        const double x = BigEndian(app + 8, 2), y = BigEndian(app + 10, 2);
        if (app[7] == 1) {
          info->dpi_x = x;
          info->dpi_y = y;
        } else if (app[7] == 2) {
          // Dots per centimetre: 118 becomes 299.72 dpi.
          info->dpi_x = x * 2.54;
          info->dpi_y = y * 2.54;
        }
      }
    } else if (IsFrameMarker(marker)) {
      unsigned char frame[5];
      // After the length come one byte of sample precision, then the height before the width.
      if (length < 7 || !ReadExactly(f, frame, 5)) return "the JPEG file is truncated";
      info->height = BigEndian(frame + 1, 2);
      info->width = BigEndian(frame + 3, 2);
      seen_frame = true;
    } else if (marker == 0xDA) {
      if (!seen_frame) return "the JPEG file has no frame header";
      break;  // entropy-coded data follows up to the end marker
    }
    // The length counts its own 2 bytes, already read: with length 16 the next marker is 14 bytes
    // after start.
    if (fseek(f, start + static_cast<long>(length) - 2, SEEK_SET) != 0)
      return "the JPEG file is truncated";
  }
  // A cut-off download loses its end-of-image marker; padding after it is
  // harmless.
  const long long scan_start = ftell(f);
  const long long size = FileSize(f);
  unsigned char tail[64];
  const long long from = size > 64 ? size - 64 : 0;
  if (fseek(f, static_cast<long>(from), SEEK_SET) != 0) return "the JPEG file is truncated";
  size_t end = fread(tail, 1, sizeof tail, f);
  while (end > 0 && (tail[end - 1] == 0 || tail[end - 1] == ' ' || tail[end - 1] == '\n')) --end;
  // The marker must end beyond the scan's start, so an FF D9 among the headers does not count. In
  // a 1000-byte file with two trailing newlines, from is 936 and end 62, so it ends at 998. More
  // than 62 bytes of padding push the marker out of the window, and the file counts as truncated.
  if (end < 2 || tail[end - 2] != 0xFF || tail[end - 1] != 0xD9 ||
      from + static_cast<long long>(end) <= scan_start)
    return "the JPEG file is truncated";
  return CheckSides(*info);
}

}  // namespace

PictureKind SniffPictureKind(FILE* f) {
  // A short file fills only part of this, hence the check of n before each comparison.
  unsigned char head[8] = {};
  if (fseek(f, 0, SEEK_SET) != 0) return PictureKind::kUnknown;
  const size_t n = fread(head, 1, sizeof head, f);
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  static const unsigned char kDosEps[4] = {0xC5, 0xD0, 0xD3, 0xC6};
  if (n >= 8 && memcmp(head, kPng, 8) == 0) return PictureKind::kPng;
  if (n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return PictureKind::kJpeg;
  if (n >= 4 && memcmp(head, "%PDF", 4) == 0) return PictureKind::kPdf;
  if (n >= 4 && (memcmp(head, "%!PS", 4) == 0 || memcmp(head, kDosEps, 4) == 0))
    return PictureKind::kPostScript;
  return PictureKind::kUnknown;
}

PictureKind SniffPictureKind(const std::string& path) {
  File f(fopen(path.c_str(), "rb"));
  return f ? SniffPictureKind(f.get()) : PictureKind::kUnknown;
}

std::string ReadRasterInfo(FILE* f, RasterInfo* info) {
  *info = RasterInfo();
  // The kind stays set when reading fails, so a caller can still tell a PDF from an unknown file.
  info->kind = SniffPictureKind(f);
  switch (info->kind) {
    case PictureKind::kPng: return ReadPng(f, info);
    case PictureKind::kJpeg: return ReadJpeg(f, info);
    default: return "the file is neither PNG nor JPEG";
  }
}

std::string ReadRasterInfo(const std::string& path, RasterInfo* info) {
  File f(fopen(path.c_str(), "rb"));
  if (!f) {
    *info = RasterInfo();
    return "the file cannot be read";
  }
  return ReadRasterInfo(f.get(), info);
}

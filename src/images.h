// Readers of picture file headers: the kind of a file from its first bytes,
// and the pixel size and resolution of PNG and JPEG files, read without
// decoding the picture.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

enum class PictureKind { kUnknown, kPng, kJpeg, kPdf, kPostScript };

struct RasterInfo {
  PictureKind kind = PictureKind::kUnknown;
  uint32_t width = 0;  // pixels
  uint32_t height = 0;
  double dpi_x = 0;  // 0: the file gives no resolution
  double dpi_y = 0;
};

// The kind of the file at `path` from its signature; kUnknown when it cannot
// be read or is none of the known kinds.
PictureKind SniffPictureKind(const std::string& path);
// The same for an open file, read from its start.
PictureKind SniffPictureKind(FILE* file);

// Reads the size and resolution of the PNG or JPEG file at `path` and checks
// that the file is whole (every PNG chunk up to IEND lies inside the file; a
// JPEG reaches its frame header and ends with the end-of-image marker).
// Returns an empty string on success, else the reason the file cannot be used.
std::string ReadRasterInfo(const std::string& path, RasterInfo* info);
// The same for an open file (one in memory too).
std::string ReadRasterInfo(FILE* file, RasterInfo* info);

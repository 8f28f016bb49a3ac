#include "rtfpieces.h"

#include "writer.h"

void RtfPieces::WriteUnwritten() {
  if (length_ == written_) return;
  text_[length_] = '\0';
  WriteRtfText(text_.data() + written_, length_ - written_);
  written_ = length_;
}

void RtfPieces::Write() {
  WriteUnwritten();
  length_ = 0;
  written_ = 0;
}

void RtfPieces::WriteInert() {
  // traced, the pieces went out as they ended, each quoted by the font monitor
  if (TraceShown(6)) {
    Write();
    return;
  }
  WriteRtfInert(text_.data() + written_, length_ - written_);
  length_ = 0;
  written_ = 0;
}

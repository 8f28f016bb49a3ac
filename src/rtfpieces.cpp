#include "rtfpieces.h"

#include "writer.h"

void RtfPieces::WriteUnwritten() {
  if (length_ == written_) return;
  text_[length_] = '\0';
  fprintRTF("%s", text_.c_str() + written_);
  written_ = length_;
}

void RtfPieces::Write() {
  WriteUnwritten();
  length_ = 0;
  written_ = 0;
}

#pragma once
// Reading the bitmap part of TFT and bitmap files from a ByteSource, shared by the TFT
// reader and the picture readers. The checks, messages and the bzip2 loop are the tft
// module's; this adds the image memory budget and the sequential road over a source.

#include "imaging/byte_source.h"
#include "imaging/dib.h"
#include "rastio/tft_format.h"

#include <stdexcept>

namespace kestrix {

// A read that failed in the system (not a short read): carries errno.
struct SystemReadError : std::runtime_error {
  explicit SystemReadError(int code) : std::runtime_error("read failed"), code(code) {}
  int code;
};

// Reads a ByteSource from an offset onward; knows how many bytes remain.
class SourceCursor : public tft::Source {
 public:
  SourceCursor(ByteSource& source, uint64_t offset);
  size_t Read(uint8_t* out, size_t n) override;  // throws SystemReadError
  std::optional<uint64_t> Remaining() const override;
  uint64_t position() const { return pos_; }

 private:
  ByteSource& source_;
  uint64_t pos_;
  std::optional<uint64_t> size_;
};

enum class SizeField { Checked, Ignored };

// The bitmap part (file header, info header, colour table, rows) as a Dib, with the tft
// module's messages (thrown as tft::Error). A picture larger than the image memory budget
// fails with "Low memory" before anything is allocated. With SizeField::Ignored the file
// size field is not compared (bitmap files of other programs, the preview readers).
Dib ReadBitmapPartWithin(tft::Source& src, SizeField sizeField);

}  // namespace kestrix

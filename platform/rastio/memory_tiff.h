// libtiff on memory buffers, so TIFF and DNG are encoded and decoded without files.
// Warnings and errors of libtiff are kept per handle instead of printed.
#pragma once

#include "rastio/dib_block.h"

#include <tiffio.h>

#include <memory>
#include <string>

namespace rastio {

// Tag of the measurement block, in the private range: bytes stored as they are.
inline constexpr ttag_t kTiffBlockTag = 65000;

class MemoryTiff {
 public:
  // Reads `bytes` (which must outlive the handle).
  static std::unique_ptr<MemoryTiff> OpenForReading(ByteView bytes);
  // `expectedBytes`: about the size of the file to come (the output grows past it).
  static std::unique_ptr<MemoryTiff> OpenForWriting(size_t expectedBytes = 0);
  ~MemoryTiff();

  TIFF* tiff() const { return tiff_; }
  // Ends writing and hands out the encoded bytes.
  Bytes Finish();
  // The last error libtiff reported on this handle, for error texts.
  const std::string& lastError() const { return error_; }

  MemoryTiff(const MemoryTiff&) = delete;
  MemoryTiff& operator=(const MemoryTiff&) = delete;

 private:
  MemoryTiff() = default;
  static tmsize_t Read(thandle_t h, void* buf, tmsize_t n);
  static tmsize_t Write(thandle_t h, void* buf, tmsize_t n);
  static toff_t Seek(thandle_t h, toff_t off, int whence);
  static int Close(thandle_t h);
  static toff_t Size(thandle_t h);
  static int ErrorHandler(TIFF* tif, void* user, const char* module, const char* fmt, va_list ap);

  TIFF* tiff_ = nullptr;
  ByteView in_;
  Bytes out_;
  uint64_t pos_ = 0;
  bool writing_ = false;
  std::string error_;
};

}  // namespace rastio

// The TFT picture file: one bitmap with the measurement block of the image, in three
// forms. This module holds the form detection, the bitmap-part reader and the bzip2
// reading loop once, for Rastio and for the viewer's own TFT reader.
//
//   form 0  "BM" file header (file size = 54 + colour table + rows, reserved 0) +
//           40-byte header + full colour table + rows, then the measurement block to
//           the end of the file.
//   form 1  one bzip2 stream of the same bitmap part, then u32 L and L block bytes.
//   form 2  0x70 0x6A five times, u32 P, a P-byte JPEG file, then the block to the end.
#pragma once

#include "rastio/dib_block.h"

#include <bzlib.h>

#include <cstdio>
#include <optional>
#include <stdexcept>

namespace tft {

using rastio::ByteView;
using rastio::Bytes;

// Messages of the TFT reader, shown as they stand.
inline constexpr const char* kBadSyntax = "Bad syntax";
inline constexpr const char* kBadHeader = "Bad BITMAPINFOHEADER";
inline constexpr const char* kBitCountNotSupported = "BitCount not supported";
inline constexpr const char* kInvalidFileSize = "Invalid file size";
inline constexpr const char* kLowMemory = "Low memory";
inline constexpr const char* kFailedToRead = "Failed to read file";

// A reading failure whose what() is one of the messages above.
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Form : uint32_t { Plain = 0, Packed = 1, Jpeg = 2 };
inline constexpr size_t kLeadSize = 14;
inline constexpr uint8_t kJpegMagic[10] = {0x70, 0x6A, 0x70, 0x6A, 0x70, 0x6A, 0x70, 0x6A, 0x70, 0x6A};

// The form of a file from its first 14 bytes (fewer bytes: Packed, which then fails).
Form DetectForm(ByteView lead);

// A source of bytes: a C stream or a memory range.
class Source {
 public:
  virtual ~Source() = default;
  // Up to n bytes; fewer only at the end; throws Error(kFailedToRead) on a read error.
  virtual size_t Read(uint8_t* out, size_t n) = 0;
  // Exactly n bytes or Error(kFailedToRead).
  void ReadExactly(uint8_t* out, size_t n);
  // Bytes left when the source knows (memory), so a header cannot make the reader
  // allocate more than the bytes present.
  virtual std::optional<uint64_t> Remaining() const { return std::nullopt; }
};

class MemorySource : public Source {
 public:
  explicit MemorySource(ByteView bytes) : bytes_(bytes) {}
  size_t Read(uint8_t* out, size_t n) override;
  std::optional<uint64_t> Remaining() const override { return bytes_.size() - pos_; }
  size_t position() const { return pos_; }

 private:
  ByteView bytes_;
  size_t pos_ = 0;
};

class FileSource : public Source {
 public:
  explicit FileSource(std::FILE* f) : f_(f) {}
  size_t Read(uint8_t* out, size_t n) override;

 private:
  std::FILE* f_;
};

// The decompressed content of a bzip2 stream read from `input`, refilled in pieces of
// up to 5000 bytes: nothing is decompressed into an intermediate copy. A damaged
// stream, an early end or an input error: Error(kFailedToRead).
class Bzip2Source : public Source {
 public:
  explicit Bzip2Source(Source& input);
  ~Bzip2Source() override;
  size_t Read(uint8_t* out, size_t n) override;
  Bzip2Source(const Bzip2Source&) = delete;
  Bzip2Source& operator=(const Bzip2Source&) = delete;

 private:
  Source& input_;
  bz_stream bz_{};
  uint8_t buffer_[5000];
  bool ended_ = false;
};

// Reads the bitmap part (file header, info header, colour table, rows) with the checks
// and messages of the TFT reader; the bitmap is allocated only after the header passed.
rastio::DibPtr ReadBitmapPart(Source& src);

struct File {
  Form form = Form::Plain;
  rastio::DibPtr dib;        // forms 0 and 1
  ByteView jpeg;             // form 2: the embedded JPEG file
  std::optional<Bytes> block;  // when asked for and present (not empty)
};
// A whole TFT file held in memory.
File Read(ByteView file, bool wantBlock);

// Writes a 1-, 4-, 8- or 24-bit bitmap in the given form (other bit counts: an error
// naming them). `ratio` is the JPEG quality of form 2 (0 taken as 1).
Bytes Write(const BITMAPINFOHEADER* dib, Form form, uint32_t ratio, ByteView block);

}  // namespace tft

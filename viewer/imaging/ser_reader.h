#pragma once
// Reads SER videos (178-byte header, frames one after another, an optional trailer of
// time stamps) frame by frame into Dibs, and deletes frames in place. Colour-filter-array
// frames are demosaiced by the camera library's export bound with BindDemosaic; without
// it SerOpen answers -3.

#include "imaging/byte_source.h"
#include "imaging/dib.h"

#include <array>
#include <vector>
#include <cstdint>
#include <memory>
#include <string>

namespace kestrix {

inline constexpr size_t kSerHeaderSize = 178;

// Open-file state, owned by one SER view and used by one thread at a time.
struct SerFile {
  std::unique_ptr<ByteSource> file;
  std::array<uint8_t, kSerHeaderSize> header{};
  int32_t index = 0;
  // The last frame's samples, kept so that stepping through a recording does not
  // fault in a fresh buffer for every frame. Owned here; only SerReadFrame uses it.
  std::vector<uint8_t> frameBuffer;

  uint32_t colourId() const { return Field(18); }
  uint32_t byteOrder() const { return Field(22); }
  uint32_t width() const { return Field(26); }
  uint32_t height() const { return Field(30); }
  uint32_t bits() const { return Field(34); }
  uint32_t frameCount() const { return Field(38); }
  // Bytes of one frame: width x height samples of 1 (up to 8 bits) or 2 bytes.
  uint64_t frameSize() const;
  void SetFrameCount(uint32_t n);

 private:
  uint32_t Field(size_t at) const;
};

// SerOpen's answers.
inline constexpr int kSerOk = 0;
inline constexpr int kSerCannotOpen = -1;
inline constexpr int kSerBadFile = -2;
inline constexpr int kSerUnsupported = -3;

// Opens a file for reading and writing, held with an exclusive lock (a second open of a
// held file answers -1). A file that cannot be written is opened read-only; deleting
// frames then fails. Without a bound demosaic function the answer is -3.
int SerOpen(const std::string& path, SerFile& ser);
// The same over any byte source (which the SerFile then owns).
int SerOpen(std::unique_ptr<ByteSource> source, SerFile& ser);

// Frame requests: 0 first, 1 next, INT32_MIN previous, other negative n the frame ~n
// (a slider's 1-based position p is passed as -p), other positive values the current.
inline constexpr int32_t kSerFirst = 0;
inline constexpr int32_t kSerNext = 1;
inline constexpr int32_t kSerPrevious = INT32_MIN;

// The requested frame as a new Dib (24-bit up to 8 bits per sample, else the deep form
// that holds the samples), or empty.
Dib SerReadFrame(SerFile& ser, int32_t request);
Dib SerReadFirstFrame(const std::string& path);

// Removes the current frame from the file (and its time stamp, when a trailer of one
// stamp per frame follows the frames). On a failed read or write the header and the
// length are left as they were and the answer is false.
bool SerDeleteCurrentFrame(SerFile& ser);

}  // namespace kestrix

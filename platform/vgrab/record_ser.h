// Our SER writer: the 178-byte header, frames of little-endian samples top row
// first, and a trailer of one time stamp per frame (100-ns ticks since 0001-01-01
// UTC). The header's frame count is rewritten on demand (the recorder does it every
// second), so a file cut off by a crash opens with the frames counted up to then.
//
// Ownership: one SerWriter per recording, used by the recorder's writer thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vgrab {

inline constexpr size_t kSerHeaderBytes = 178;
inline constexpr int32_t kSerMinSide = 8;
inline constexpr int32_t kSerMaxSide = 8192;

// The colour id of a raw stream's library code (cells named column by column, see
// kernels/bayer_arrangement.h): the file names its first row, then its second, 8 RGGB,
// 9 GRBG, 10 GBRG, 11 BGGR; 0 for anything else (a mono sensor).
uint32_t SerColourId(uint32_t fourcc);
// Wall time as the platform clock gives it (100-ns ticks since 1970) in the form of
// the trailer's stamps.
int64_t SerStamp(int64_t system_ticks);
// A trailer-form UTC stamp as the local time of the process's time zone at that moment
// (the header's first date field).
int64_t SerLocalStamp(int64_t utc_stamp);

struct SerFormat {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits = 8;  // 1..16; above 8 two bytes a sample
  uint32_t colour_id = 0;
};

class SerWriter {
 public:
  // Creates (truncating) `path`; null with errno-style `*error` on failure, or
  // EINVAL for a format outside the sizes a reader accepts.
  static std::unique_ptr<SerWriter> Create(const std::string& path, const SerFormat& format, int* error);
  ~SerWriter();
  SerWriter(const SerWriter&) = delete;
  SerWriter& operator=(const SerWriter&) = delete;

  size_t FrameBytes() const { return frame_bytes_; }
  // One frame of FrameBytes() bytes, top row first; false (and nothing counted) when
  // the write failed: Error() tells why (ENOSPC for a full disk).
  bool Write(const uint8_t* samples, int64_t stamp);
  // Writes the header with the frames written so far.
  bool WriteCount();
  // The trailer and the final header; the file is closed either way. False when
  // a write failed (the frames before it stay readable).
  bool Close();
  uint32_t Frames() const { return frames_; }
  uint64_t Bytes() const { return bytes_; }
  int Error() const { return error_; }

 private:
  SerWriter(int fd, const SerFormat& format);
  bool WriteAll(uint64_t at, const uint8_t* data, size_t size);

  int fd_ = -1;
  SerFormat format_;
  size_t frame_bytes_ = 0;
  uint32_t frames_ = 0;
  uint64_t bytes_ = 0;
  int error_ = 0;
  std::vector<int64_t> stamps_;
};

}  // namespace vgrab

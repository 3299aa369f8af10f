// Dark- and flat-field correction of an engine handle's received frames: a source
// stage that subtracts a dark field (floor 0) and multiplies by a flat field's gain
// (mean / flat, clamped to the sample range) before the frame is converted, and
// captures either field by averaging a number of frames.
//
// What a field covers, per received form (fields are in picture coordinates, top-down,
// on the 8-bit scale; 16-bit samples use them times 257):
// - BGR24, BGR48: three samples a pixel (blue, green, red), each corrected.
// - GREY: the one sample.
// - YUYV, NV12: the luma samples only; chroma is left alone, since a dark offset or a
//   vignette is a brightness effect and shifting chroma would tint the picture.
// - MJPEG: the compressed bytes cannot be corrected before decoding, so such frames
//   pass unchanged; a capture running when one arrives is abandoned (its end is posted
//   as (0, 0) and no field is kept). Switch the device to an uncompressed format to
//   use the correction.
// A three-sample field on a luma form uses the mean of its three samples; a one-sample
// field on a colour form applies the same value to all three. A field whose size
// differs from the frame's is kept but not applied.
//
// Threads and ownership: the engine handle owns the stage (SetStage). The
// user-interface thread asks for captures, switches the correction and imports or
// exports fields; the handle's frame thread runs Apply. Fields are immutable and
// handed over as shared pointers under `mu_`; the switches are atomics; the capture's
// running sums belong to the frame thread, which takes a new request under `mu_`.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine_parts.h"
#include "frame.h"

namespace vgrab {

// A dark field (values to subtract) or a flat field (gains), `channels` 1 or 3 values
// a pixel, top-down rows.
struct Field {
  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 0;
  std::vector<float> values;
};
using FieldPtr = std::shared_ptr<const Field>;

enum class FieldKind : uint8_t { kDark = 0, kFlat = 1 };

// Field files. The readers check every size against `bytes` and against the expected
// picture size before allocating; they answer false for anything else than a whole,
// well-formed file of that size (width or height 0: any size up to 8192 x 8192).
// Dark fields travel as 24-bit bitmap files ("BM", bottom-up or top-down rows).
bool ReadDarkBitmap(std::span<const uint8_t> bytes, int32_t width, int32_t height, Field& out);
std::vector<uint8_t> WriteDarkBitmap(const Field& field);
// Flat fields travel as "KXFFC\0\1\0", width, height, channels (little-endian 32-bit),
// a 32-bit float gain per sample and the CRC-32 of everything before it.
bool ReadFlatFile(std::span<const uint8_t> bytes, int32_t width, int32_t height, Field& out);
std::vector<uint8_t> WriteFlatFile(const Field& field);
// The longest file either reader accepts for a picture of that size.
uint64_t LongestFieldFile(FieldKind kind, int32_t width, int32_t height);

class FieldCorrection final : public SourceStage {
 public:
  // Progress of a capture: (kind, frames so far, frames needed), (kind, 0, 0) at the
  // end. Called on the frame thread.
  using Progress = std::function<void(FieldKind, uint32_t, uint32_t)>;
  explicit FieldCorrection(Progress progress) : progress_(std::move(progress)) {}

  void Apply(SourceFrame& frame) override;

  // User-interface thread.
  // Averages the next `frames` (1..99) uncompressed frames into the field and switches
  // its correction on; a flat field is taken after the dark field's correction. A new
  // request replaces one still running.
  int32_t Once(FieldKind kind, int32_t frames);
  bool Enabled(FieldKind kind) const { return enabled_[size_t(kind)].load(); }
  // Switching on without a field answers E_FAIL and leaves it off.
  int32_t Enable(FieldKind kind, bool on);
  FieldPtr Get(FieldKind kind) const;
  void Put(FieldKind kind, FieldPtr field);
  // The size of the last frame seen (0 x 0 before the first one).
  void LastSize(int32_t& width, int32_t& height) const;

 private:
  struct Capture {
    uint32_t needed = 0;
    uint32_t done = 0;
    int32_t width = 0, height = 0, channels = 0;
    std::vector<double> sums;
  };
  struct Request {
    uint32_t frames = 0;
    uint64_t serial = 0;
  };

  struct Adapted {
    FieldPtr from;
    FieldPtr to;
  };

  void Collect(FieldKind kind, const SourceFrame& frame, const Field* dark);
  void Finish(FieldKind kind);
  void Abandon(FieldKind kind);
  // `field` with `channels` values a pixel (cached per kind); null when its size
  // differs from the frame's.
  FieldPtr Matching(FieldKind kind, const FieldPtr& field, const SourceFrame& frame, int32_t channels);

  const Progress progress_;
  mutable std::mutex mu_;
  FieldPtr fields_[2];
  Request requests_[2];
  std::atomic<bool> enabled_[2] = {false, false};
  std::atomic<int32_t> last_width_{0}, last_height_{0};

  // Frame thread only.
  Capture captures_[2];
  uint64_t taken_serial_[2] = {0, 0};
  Adapted adapted_[2];
};

}  // namespace vgrab

// The raw frame read of the model drivers: how many bytes a frame request
// asks for, how long the read may wait, and what the frame's trailer says (frame
// counter and time stamp, by a per-model trailer description).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "base/plbase/frame_step.h"

namespace ostrel {

// Where a model's trailer keeps its fields and the clock of its time stamp.
struct TrailerSpec {
  uint32_t length = 0;       // bytes at the end of every frame
  uint32_t counter_at = 0;   // unsigned 32-bit frame counter
  uint32_t stamp_at = 0;     // unsigned 64-bit tick count
  double ticks_per_us = 1;   // clock of the tick count
};

// The trailers of family A (by clock: 180, 100.41, 100, 102.86 ticks per microsecond).
inline constexpr TrailerSpec kTrailer180 = {68, 48, 56, 180.0};
inline constexpr TrailerSpec kTrailer10041 = {68, 48, 56, 100.41};
inline constexpr TrailerSpec kTrailer100 = {68, 48, 56, 100.0};
inline constexpr TrailerSpec kTrailer100Gps = {132, 48, 56, 100.0};
inline constexpr TrailerSpec kTrailer10286 = {60, 56, 48, 102.86};

// The bytes one frame request asks for: the region's pixels when `region` is given,
// else width x height, in `pixel_format`, plus the trailer. The region must lie
// inside width x height with right > left and bottom > top; nothing otherwise.
std::optional<uint64_t> RawFrameBytes(uint8_t pixel_format, const RoiRect* region, uint32_t width,
                                      uint32_t height, uint32_t trailer_length);

inline constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

// How long one frame read may wait, in ms: without limit in trigger mode, else the
// exposure bound (microseconds) plus 3 s for the readout and transfer.
uint32_t FrameWaitLimitMs(bool trigger_mode, uint32_t exposure_bound_us);

// Fills the frame counter and time stamp from `trailer` (spec.length bytes) and sets
// flag bits 0x1 and 0x2.
void DecodeTrailer(const TrailerSpec& spec, std::span<const uint8_t> trailer, PlbFrameInfo& info);

// Moves the 12 significant bits of every 16-bit sample, sent in the low bits with the
// nibbles turned, to the top: new = (old << 4) | (old >> 12).
void RotateSamples12(uint8_t* data, uint64_t samples);

// How a model reads its raw frames.
struct FrameReadPlan {
  const TrailerSpec* trailer = nullptr;  // null: frames without a trailer
  uint32_t wait_ms = kWaitForever;
  uint64_t capacity = 0;                 // bytes of the buffer the frame goes to; 0: not known
  bool rotate12 = false;                 // samples deeper than 8 bits come with turned nibbles
  uint32_t gps_at = 0;                   // trailer byte of the position block; 0: none
};

// Reads `bytes` into `buffer` waiting at most `wait_ms`: the USB frame read's answer
// (1 frame, 0 none, negative errors).
using RawRead = std::function<int32_t(uint8_t* buffer, uint32_t bytes, uint32_t wait_ms)>;

// One raw frame of width x height (or of the record's region when it is active).
// Answers -1 without reading when the region does not lie in the frame or the frame
// would not fit the buffer; otherwise the read's answer, and for 1 the frame's
// counter, time stamp and position from its trailer.
int32_t ReadRawFrameWith(const RawRead& read, PlbFrame& frame, uint32_t width, uint32_t height,
                         const FrameReadPlan& plan);

}  // namespace ostrel

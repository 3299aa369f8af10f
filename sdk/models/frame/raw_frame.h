// The raw frame read of the model drivers: how many bytes a frame request asks for,
// how long the read may wait, how often it reads, and what the frame's trailer says
// (frame counter, time stamp, further words, position block), all by data: a model's
// trailer forms (trailer_form.h) and the plan its driver hands to the one reader.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "base/plbase/frame_step.h"
#include "models/frame/trailer_form.h"

namespace ostrel {

inline constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

// How long one frame read may wait, in ms: the row's trigger-mode wait (no limit as a
// rule) in trigger mode, else the exposure bound (microseconds) / 1000 plus the row's
// allowance for readout and transfer (3 s as a rule).
uint32_t FrameWaitLimitMs(bool trigger_mode, uint32_t exposure_bound_us, const FrameWait& wait = {});

// Bytes of `pixels` pixels in `pixel_format`: index 12 by `packed12`, the three-sample
// formats x 3, formats deeper than 8 bits x 2, the others x 1.
uint64_t PixelBytes(uint8_t pixel_format, uint64_t pixels, Packed12 packed12);

// The form a model's FPGA version word chooses: the last row whose `from_version` the
// version reaches; null when there is none (no rows, or the first row starts above it).
const TrailerForm* TrailerFor(std::span<const VersionedTrailer> forms, uint16_t version);

// The most a model's trailer forms add after the pixels (length and further bytes): the
// bound of a trailer length a request may carry into a form that adds it.
uint32_t LargestTrailer(std::span<const VersionedTrailer> forms);

// How a model reads its raw frames.
struct FrameReadPlan {
  const TrailerForm* trailer = nullptr;  // null: frames without a trailer
  uint32_t wait_ms = kWaitForever;
  uint64_t capacity = 0;                 // bytes of the buffer the frame goes to; 0: not known
  bool rotate12 = false;                 // samples deeper than 8 bits come with turned nibbles
  Packed12 packed12 = Packed12::kDown;
  bool plain = false;                    // one byte per pixel of width x height: no region, format or trailer
  uint8_t still_reads = 1;               // reads of a still request (its still flag set); the last answers
  uint8_t overclock = 0;                 // the overclock level: a form's overclock divisor applies when not 0
  uint32_t preset_limit = 0;             // the largest request trailer length a preset-adding form accepts
};

// The trailer part of a model's plan: the form `version` chooses, the overclock level
// and the bound of a preset trailer length (the model's largest trailer).
FrameReadPlan TrailerPlan(std::span<const VersionedTrailer> forms, uint16_t version, uint8_t overclock = 0);

// The extent of one read: all bytes read, and where the trailer starts in them (after
// the pixels, the rows the form adds and the request's preset trailer length).
struct RawFrameSize {
  uint64_t bytes = 0;
  uint64_t trailer_at = 0;
  uint64_t pixel_bytes = 0;  // the image part at the start
  friend bool operator==(const RawFrameSize&, const RawFrameSize&) = default;
};

// What one request reads by `plan`, in 64 bits. Nothing when the counted region is
// empty or does not lie inside width x height, when a preset-adding form meets a
// request trailer length above the plan's bound, or when a field of the trailer form
// would lie outside the bytes read. A preset-adding form reads the request's trailer
// length as it stands.
std::optional<RawFrameSize> RawFrameBytes(const PlbFrame& frame, uint32_t width, uint32_t height,
                                          const FrameReadPlan& plan);

// Whether every field `form` decodes lies inside `bytes_read` bytes whose trailer starts
// at `trailer_at` (and, for a decoding form, its divisor can divide).
bool TrailerFits(const TrailerForm& form, uint64_t bytes_read, uint64_t trailer_at);

// Fills the frame counter, time stamp and the form's further fields from the bytes of
// one read (`read`, the trailer starting at `trailer_at`) and sets their flag bits.
// False, with `info` untouched, for a form that does not decode or does not fit.
bool DecodeTrailer(const TrailerForm& form, std::span<const uint8_t> read, uint64_t trailer_at, uint8_t overclock,
                   PlbFrameInfo& info);

// The time stamp of a tick count: ticks / divisor as a double truncated to an unsigned
// 64-bit value (saturating), or in integer arithmetic where the form says so.
uint64_t TicksToMicroseconds(uint64_t ticks, const TrailerForm& form, uint8_t overclock);

// Moves the 12 significant bits of every 16-bit sample, sent in the low bits with the
// nibbles turned, to the top: new = (old << 4) | (old >> 12).
void RotateSamples12(uint8_t* data, uint64_t samples);

// Reads `bytes` into `buffer` waiting at most `wait_ms`: the USB frame read's answer
// (1 frame, 0 none, negative errors).
using RawRead = std::function<int32_t(uint8_t* buffer, uint32_t bytes, uint32_t wait_ms)>;

// One raw frame of width x height (or of the request's effective region when it is
// active), read once, or `still_reads` times for a still request. Answers -1 without
// reading when RawFrameBytes has no answer or the frame would not fit the buffer (the
// plan's capacity and the request's own, each where known); otherwise the read's
// answer: a read of 0 or less ends the call with it, and each read of 1 decodes the
// trailer (anything else leaves flags, counter and time stamp as they were). Before
// reading, a storing form sets the request's trailer length (0 without a
// trailer); a refused request is left as it was.
int32_t ReadRawFrameWith(const RawRead& read, PlbFrame& frame, uint32_t width, uint32_t height,
                         const FrameReadPlan& plan);

}  // namespace ostrel

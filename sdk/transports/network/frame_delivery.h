// The network camera's frame checks before a frame reaches the pipeline: whether a
// received length fits the frame's format and region (and how many trailer bytes it
// carries), and the trailer reader that fills the frame header from the camera's
// frameinfo items. Both take outside input and read nothing past the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "network/discovery_record.h"
#include "ostrel.h"

namespace ostrel {

struct FrameGeometry {
  int32_t width = 0, height = 0;  // the current resolution's entry
  uint32_t hbin = 1, vbin = 1;    // the device part's binning factors
  bool roi = false;               // with a region: its rectangle gives the pixels
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  uint8_t pixel_format = 0;
};

struct FrameLength {
  uint32_t length = 0;   // the length to use, 0: a bad length (the frame is dropped)
  uint32_t trailer = 0;  // trailer bytes after the image
};

// Image bytes of the geometry (64-bit; an inverted rectangle gives none).
uint64_t FrameImageBytes(const FrameGeometry& g, bool& valid);

// A received frame of `received` bytes: image bytes plus `trailer_in` plus the
// camera's extrabytes, or plus at most 8192 bytes; anything else is a bad length
// (its debug line written here).
FrameLength fix_extrabytes(const FrameGeometry& g, uint32_t trailer_in, int32_t extrabytes, uint32_t received);

// Fills `info` from the items whose value lies wholly inside the `length` bytes at
// `data`; flag bits are added. A tsclock of 0 or less keeps the raw time stamp.
void ReadFrameTrailer(FrameInfo& info, const std::vector<FrameInfoItem>& items, double tsclock,
                      const uint8_t* data, size_t length);

}  // namespace ostrel

// Test support: received frames of every form built from known pixels, a JPEG writer
// (libavcodec's encoder, kept apart from the decoder under test), and the byte form
// in which the frame converter's fuzz target and its seeds carry a claimed frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frame.h"

namespace vgrab::testing {

struct Yuv {
  uint8_t y, u, v;
};
struct Bgr {
  uint8_t b, g, r;
};

// Colours as BT.601 limited-range webcams send them, with the BGR they stand for.
struct ColourCase {
  const char* name;
  Yuv yuv;
  Bgr bgr;
};
std::span<const ColourCase> KnownColours();

// The colour of a pixel pair (YUYV) or a 2 x 2 block (NV12) in the test frames.
size_t ColourIndexAt(int32_t x, int32_t y);

// An empty frame of that form and geometry (GCC warns on designated initialisers that
// leave the frame's vectors out).
SourceFrame Shaped(PixelForm form, int32_t width, int32_t height, size_t stride = 0, bool bottom_up = false);

// Frames of width x height whose pixels take the known colours by ColourIndexAt;
// `stride` 0 packs the rows, otherwise padding bytes are filled with 0xEE.
SourceFrame YuyvFrame(int32_t width, int32_t height, size_t stride = 0);
SourceFrame Nv12Frame(int32_t width, int32_t height, size_t stride = 0);
// Grey level (x * 5 + y * 3) & 255.
SourceFrame GreyFrame(int32_t width, int32_t height, size_t stride = 0);
uint8_t GreyAt(int32_t x, int32_t y);

// Top-down packed BGR24 picture of flat 16 x 16 tiles (JPEG keeps those nearly exact).
std::vector<uint8_t> TilePicture(int32_t width, int32_t height);
Bgr TileAt(int32_t x, int32_t y);
// `bgr24` (top-down, packed) as one baseline JPEG (4:2:2 as webcams send); empty with
// *error on failure.
std::vector<uint8_t> EncodeJpeg(const uint8_t* bgr24, int32_t width, int32_t height, std::string* error);
SourceFrame MjpegFrame(int32_t width, int32_t height, std::string* error);

// The fuzz input: a 16-byte header (form, bottom-up flag, two spare bytes, width,
// height, stride, each little-endian 32-bit) and the frame's bytes.
std::vector<uint8_t> ToFuzzInput(const SourceFrame& frame);
std::optional<SourceFrame> FromFuzzInput(std::span<const uint8_t> bytes);

}  // namespace vgrab::testing

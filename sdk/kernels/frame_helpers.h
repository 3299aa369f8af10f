// Frame helpers shared by the USB frame read and the raw export: 4:2:2 to 24-bit
// conversion in its two byte orders, moving a window's rows to the front of a frame,
// and the 4-bit rotation of 16-bit samples some sensors deliver.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel {

// The order of a converted pixel's three bytes. Blue first is the pipeline's default
// and every DIB's; red first serves a pipeline set to the RGB byte order. The order has
// to be the one the image's reader takes, or red and blue trade places.
enum class ColourOrder : uint8_t { kBlueFirst, kRedFirst };

// width x height / 2 groups of four bytes, each giving two pixels of three bytes,
// BT.601 video range: red = luma + 1.596 V, green = luma - 0.813 V - 0.391 U, blue =
// luma + 2.018 U, each clamped to 0..255, in `order`.
// Form A, group (V, U, luma 2, luma 1): the pipeline base's VUYY frames.
void ConvertYuv422A(const uint8_t* source, uint8_t* destination, uint32_t width, uint32_t height,
                    ColourOrder order);
// Form B, group (U, luma 1, V, luma 2): UYVY frames.
void ConvertYuv422B(const uint8_t* source, uint8_t* destination, uint32_t width, uint32_t height,
                    ColourOrder order);
// Group (luma 1, U, luma 2, V): the stand-alone demosaic export's "YUY2"/"YUYV" input.
void ConvertYuyv(const uint8_t* source, uint8_t* destination, uint32_t width, uint32_t height,
                 ColourOrder order);

// Moves the rows of the window (left, top, window width x window height) of a frame of
// full width x full height to the start of the buffer, one after the other, in place,
// then appends the `trailer` bytes that followed the full frame. False (nothing moved)
// when the window does not lie inside the frame.
bool CopyRoiRows(uint8_t* frame, uint32_t full_width, uint32_t full_height, uint32_t window_width,
                 uint32_t window_height, uint32_t left, uint32_t top, uint8_t bytes_per_pixel, uint32_t trailer);

// Rotates every 16-bit sample left by 4 bits, in place.
void Rotate16Left4(uint16_t* samples, uint32_t width, uint32_t height);

}  // namespace ostrel

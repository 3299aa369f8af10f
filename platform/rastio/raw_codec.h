// DNG and camera raw files: read through LibRaw (demosaiced to a 48-bit bitmap),
// DNG written through libtiff as a linear (already demosaiced) DNG.
#pragma once

#include "rastio/dib_block.h"

namespace rastio {

DibPtr ReadWithLibRaw(ByteView file);

// A linear DNG of a 24-bit, 32-bit, grey or deep bitmap, 16 bits per sample; deep
// samples are scaled to the full range.
Bytes WriteLinearDng(const BITMAPINFOHEADER* dib);

// Whether `dib` is a camera's raw frame: its compression a Bayer FourCC ("RGGB",
// "GRBG", "GBRG", "BGGR") or "YYYY" (monochrome), 8 to 16 bits a sample, the samples
// (one or two bytes, little-endian) right after the header, top row first.
bool IsRawFrame(const BITMAPINFOHEADER* dib);
// The raw frame as a DNG of the sensor's samples (a colour filter array, or linear
// monochrome), white level the frame's bit depth.
Bytes WriteRawFrameDng(const BITMAPINFOHEADER* raw);

}  // namespace rastio

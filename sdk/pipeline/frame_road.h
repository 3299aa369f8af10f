// The frame drivers: one call turns one frame into the output image. Colour raw
// frames go to PL_ProcessColor / PL_ProcessColor16, frames of monochrome models to
// PL_ProcessMono / PL_ProcessMono16, YUV-type and RGB888 frames (already converted into
// the RGB output image) to PL_ProcessRgb; the grab path uses the reduced
// PL_ConvertFrame / PL_ConvertFrame16. All run on one thread per pipeline, one frame at
// a time (the camera's pipeline thread, or the grab caller for the conversions).
//
// Buffers: raw frames are dense (width x height samples) and changed in place. Output
// images have the pipeline's layout (OutChannels samples per pixel, rows padded to 4
// bytes, bottom-up unless UpsideDown) and must hold the image after a quarter turn
// when rotation is on (QuarterTurnBytes).
#pragma once

#include <cstdint>

#include "pipeline/pipeline.h"

namespace ostrel {

// rect: left, top, right, bottom of the frame's region, or null for the full frame.
// factor: reduction of a binned frame (0 and 1: none). info may be null.
void PL_ProcessColor(Pipeline* p, uint8_t* raw, uint8_t* out, uint16_t* out16, const int32_t* rect,
                     uint8_t factor, bool snap, const PlFrameHeader* info);
void PL_ProcessColor16(Pipeline* p, uint16_t* raw16, uint8_t* out, uint16_t* out16, const int32_t* rect,
                       uint8_t factor, bool snap, const PlFrameHeader* info);
void PL_ProcessMono(Pipeline* p, uint8_t* raw, uint8_t* out, uint16_t* out16, const int32_t* rect,
                    uint8_t factor, bool snap, const PlFrameHeader* info);
void PL_ProcessMono16(Pipeline* p, uint16_t* raw16, uint8_t* out, uint16_t* out16, const int32_t* rect,
                      uint8_t factor, bool snap, const PlFrameHeader* info);
// image: the RGB output image, processed in place; raw: the frame as received.
void PL_ProcessRgb(Pipeline* p, uint8_t* image, const int32_t* rect, uint8_t factor, const uint8_t* raw,
                   const PlFrameHeader* info);

// bits: 24 or 48 run the output stage on out as an 8-bit or a 16-bit image. An 8-bit
// pipeline has no 16-bit result: it refuses 48 and 64 (answers false, out untouched).
bool PL_ConvertFrame(Pipeline* p, uint8_t* raw, uint8_t* out, uint32_t bits, int32_t width, int32_t height);
bool PL_ConvertFrame16(Pipeline* p, uint16_t* raw16, uint8_t* out, uint32_t bits, int32_t width,
                       int32_t height);

}  // namespace ostrel

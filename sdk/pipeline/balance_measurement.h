// One-shot and continuous white balance and one-shot black balance: the mean red,
// green and blue of a rectangle of the current frame (or the camera's own sums from
// the frame's trailer), handed to the finishing steps that set gains or levels.
// Pipeline thread only, on the whole frame before it is cut into bands.
#pragma once

#include <cstdint>

#include "pipeline/pipeline.h"

namespace ostrel {

// A frame as a measurement sees it.
struct PlBalanceFrame {
  const void* Samples = nullptr;    // raw (8/16-bit), grey, or the converted RGB image
  const uint8_t* Trailer = nullptr; // the camera's statistics block, or null
  const int32_t* Roi = nullptr;     // left, top, right, bottom in full-frame pixels
  uint8_t Factor = 0;               // skip factor (0, 1 none)
  uint8_t Pattern = 0;              // Bayer pattern of raw frames
};

// Whether the white-balance measurement runs on this frame (a request, or the
// continuous interval / frame count has come round).
bool AwbDue(Pipeline& p);

// Raw Bayer frames: 8-bit or 16-bit samples by the pipeline's form.
void WBInitRaw(Pipeline& p, const PlBalanceFrame& f);
void BBInitRaw(Pipeline& p, const PlBalanceFrame& f);
// The converted RGB image (8-bit, OutChannels per pixel, padded rows).
void WBInitBmp(Pipeline& p, const PlBalanceFrame& f);
void BBInitBmp(Pipeline& p, const PlBalanceFrame& f);
// Grey frames: one level for all three colours.
void BBInitMono(Pipeline& p, const PlBalanceFrame& f);

// Levels from sums and counts (a colour without samples gets 0); with a camera-side
// black balance the camera is told.
void FinishAbbOnce(Pipeline& p, double sum_r, double sum_g, double sum_b, uint32_t n_r, uint32_t n_g, uint32_t n_b);

}  // namespace ostrel

// The demosaic step of a colour frame: the caller's hooks, then one method by kind.
#pragma once

#include <cstdint>

#include "kernels/demosaic_ahd.h"
#include "kernels/demosaic_args.h"

namespace ostrel {

// Caller's replacement demosaic: gets the arrangement's four-character code (see
// bayer_arrangement.h) and must fill `out` completely.
using DemosaicCallbackFn = void (*)(uint32_t fourcc, int32_t width, int32_t height,
                                    const void* raw, void* out, uint8_t bit_depth, void* context);
// Caller's per-stage hook; the demosaic step calls it with stage 'D' and code "YYYY".
// Its result is ignored.
using ProcessCallbackFn = int32_t (*)(char stage, int32_t is_still, uint32_t fourcc,
                                      int32_t width, int32_t height, const void* raw,
                                      uint8_t pixel_format, void* context);

inline constexpr uint32_t kFourccYyyy = 0x59595959;  // "YYYY"
inline constexpr char kStageDemosaic = 'D';

// Demosaic kinds (VideoDemosaic / StillDemosaic); any other value is bilinear.
inline constexpr uint8_t kDemosaicBilinear = 0;
inline constexpr uint8_t kDemosaicVng = 1;
inline constexpr uint8_t kDemosaicEdge = 2;
inline constexpr uint8_t kDemosaicAhd = 3;
inline constexpr uint8_t kDemosaicCfa = 4;

// What the step reads of its pipeline, passed in by the pipeline for each frame.
struct DemosaicSettings {
  uint8_t BitDepth = 8;
  uint8_t PixelFormat = 0;
  bool UpsideDown = false;
  bool ColorBGR = true;
  uint8_t OutChannels = 3;
  DemosaicCallbackFn DemosaicCallback = nullptr;
  void* DemosaicContext = nullptr;
  ProcessCallbackFn ProcessCallback = nullptr;
  void* ProcessContext = nullptr;
};

// Runs the process hook (stage 'D'), then the caller's demosaic if one is installed
// (and nothing else), else the method of `kind`:
//   1  gradients (VNG); 2  edge-directed; 3  homogeneity (AHD, with `ahd`'s buffers);
//   0, 4 and any other value  bilinear.
// Kinds 1, 3 and 4 are the ones an imaging kit could serve; here they always run our own
// kernels: kind 1 computes the gradient method, kind 3 the homogeneity method and kind 4
// the bilinear method, exactly as documented at those kernels (a stored use-kit switch
// changes nothing). `arrangement` is the pipeline's 16-entry table for its byte order.
// The output has the pipeline's standard layout (demosaic_args.h).
void DemosaicFrame(const DemosaicSettings& settings, AhdWorkBuffers8& ahd, bool is_still,
                   uint8_t bayer_index, const uint8_t* arrangement, uint8_t kind, int32_t width,
                   int32_t height, const uint8_t* raw, uint8_t* out);
void DemosaicFrame16(const DemosaicSettings& settings, AhdWorkBuffers16& ahd, bool is_still,
                     uint8_t bayer_index, const uint8_t* arrangement, uint8_t kind,
                     int32_t width, int32_t height, const uint16_t* raw, uint16_t* out);

}  // namespace ostrel

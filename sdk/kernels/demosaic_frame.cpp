/*
 * Both public entries forward to one template, which calls the process hook, then either the
 * installed callback or a single kernel picked by kind. The two sample types share that control
 * flow and differ only in stride helper and kernel names, both settled at compile time. The work
 * buffers are passed on to the homogeneity kernels alone.
 */
#include "kernels/demosaic_frame.h"

#include "kernels/bayer_arrangement.h"
#include "kernels/demosaic_bilinear.h"
#include "kernels/demosaic_edge.h"
#include "kernels/demosaic_vng.h"

namespace ostrel {
namespace {

template <typename T>
void Dispatch(const DemosaicSettings& s, AhdWorkBuffers<T>& ahd, bool is_still,
              uint8_t bayer_index, const uint8_t* arrangement, uint8_t kind, int32_t width,
              int32_t height, const T* raw, T* out) {
  if (s.ProcessCallback != nullptr)
    s.ProcessCallback(kStageDemosaic, is_still ? 1 : 0, kFourccYyyy, width, height, raw,
                      s.PixelFormat, s.ProcessContext);
  if (s.DemosaicCallback != nullptr) {
    // The mask keeps the lookup inside the four codes for an index above 3: 6 selects code 2. The
    // kernels below receive the index unmasked.
    s.DemosaicCallback(kBayerFourcc[bayer_index & 3], width, height, raw, out, s.BitDepth,
                       s.DemosaicContext);
    return;
  }
  DemosaicArgs<T> a;
  a.raw = raw;
  // A negative width would turn into a huge size_t, so empty and negative widths get stride 0 here
  // and for the output.
  a.raw_stride = width > 0 ? size_t(width) : 0;
  a.out = out;
  a.out_stride = width > 0 ? (sizeof(T) == 1 ? DemosaicOutStride8(size_t(width), s.OutChannels)
                                             : DemosaicOutStride16(size_t(width), s.OutChannels))
                           : 0;
  a.width = width;
  a.height = height;
  a.bayer_index = bayer_index;
  a.arrangement = arrangement;
  a.bit_depth = s.BitDepth;
  a.out_channels = s.OutChannels;
  a.upside_down = s.UpsideDown;
  // Inside a template, the branch that if constexpr discards is not instantiated, so each kernel
  // only has to accept its own sample type.
  constexpr bool wide = sizeof(T) == 2;
  switch (kind) {
    case kDemosaicVng:
      if constexpr (wide) DemosaicVng16(a); else DemosaicVng(a);
      break;
    case kDemosaicEdge:
      if constexpr (wide) DemosaicEdge16(a); else DemosaicEdge(a);
      break;
    case kDemosaicAhd:
      if constexpr (wide) DemosaicAhd16(a, s.ColorBGR, ahd); else DemosaicAhd(a, s.ColorBGR, ahd);
      break;
    default:
      if constexpr (wide) DemosaicBilinear16(a); else DemosaicBilinear(a);
      break;
  }
}

}  // namespace

void DemosaicFrame(const DemosaicSettings& settings, AhdWorkBuffers8& ahd, bool is_still,
                   uint8_t bayer_index, const uint8_t* arrangement, uint8_t kind, int32_t width,
                   int32_t height, const uint8_t* raw, uint8_t* out) {
  Dispatch(settings, ahd, is_still, bayer_index, arrangement, kind, width, height, raw, out);
}

void DemosaicFrame16(const DemosaicSettings& settings, AhdWorkBuffers16& ahd, bool is_still,
                     uint8_t bayer_index, const uint8_t* arrangement, uint8_t kind,
                     int32_t width, int32_t height, const uint16_t* raw, uint16_t* out) {
  Dispatch(settings, ahd, is_still, bayer_index, arrangement, kind, width, height, raw, out);
}

}  // namespace ostrel

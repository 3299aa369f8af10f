// The kernels of each pipeline form, by sample type, so every frame driver is written
// once for the 8-bit and the 16-bit pipeline. Members that exist per byte order take
// `bgr` and answer the blue-first or red-first kernel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/demosaic_frame.h"
#include "kernels/unsharp_mask.h"
#include "pipeline/colour_tone.h"
#include "pipeline/frame_common.h"
#include "pipeline/histogram.h"
#include "pipeline/output_domain.h"
#include "pipeline/pipeline.h"
#include "pipeline/raw_stage.h"

namespace ostrel {

// Declared without a body, so a driver instantiated for a sample type other than uint8_t or
// uint16_t does not compile. Drivers name the members through S, so both specialisations must
// offer the same names with matching calls.
template <typename S>
struct FormKernels;

template <>
struct FormKernels<uint8_t> {
  // The 8-bit road subtracts the low 8 bits of each level.
  static void Black(uint8_t pattern, const PlSettings& s, int32_t w, int32_t h, uint8_t* raw) {
    // The cast keeps the remainder by 256: a level of 260 is subtracted as 4.
    const uint8_t levels[3] = {uint8_t(s.BlackBalance[0]), uint8_t(s.BlackBalance[1]), uint8_t(s.BlackBalance[2])};
    SubtractBlackRaw(pattern, levels, w, h, raw);
  }
  // A constant pointer to the kernel, called like a function. The auto type can be deduced only
  // while the kernel has a single overload, and default arguments of the kernel do not carry over
  // to calls made through it.
  static constexpr auto WbRaw = &ApplyWbLutRaw;
  static constexpr auto Sensor = &ApplySensorLut;
  static void Demosaic(Pipeline& p, bool snap, uint8_t pattern, uint8_t kind, int32_t w, int32_t h,
                       const uint8_t* raw, uint8_t* out) {
    // The arrangement is copied out of the pipeline's atomics first, so the kernel reads one local
    // table for the whole frame. The work area AhdWork8 belongs to the pipeline and is shared by
    // its 8-bit demosaic calls.
    uint8_t arrangement[16];
    BayerArrangement(p, arrangement);
    DemosaicFrame(DemosaicSettingsOf(p), p.AhdWork8, snap, pattern, arrangement, kind, w, h, raw, out);
  }
  static constexpr auto HotMono = &FilterHotPixelsMono;
  static constexpr auto Grey = &GreyToOutput;
  // Returns the kernel, so a call reads Vignet(bgr)(...). Both branches must have the same
  // signature. Use one bgr value for all stages of a frame, or a red-first kernel would work on a
  // blue-first image.
  static constexpr auto Vignet(bool bgr) { return bgr ? &CorrectVignet : &CorrectVignetRgb; }
  static constexpr auto GreyLut = &ApplyGreyLut;
  static constexpr auto LevelGrey = &ApplyLevelLutGrey;
  static constexpr auto Level(bool bgr) { return bgr ? &ApplyLevelLut : &ApplyLevelLutRgb; }
  static constexpr auto Tone(bool bgr) { return bgr ? &ColorToneStage : &ColorToneStageRgb; }
  static constexpr auto ToneTable = &ApplyToneTable;
  static constexpr auto Hist(bool bgr) { return bgr ? &CalcHistogram : &CalcHistogramRgb; }
  static constexpr auto UserHist(bool bgr) { return bgr ? &UserHistogram : &UserHistogramRgb; }
  static constexpr auto Usm = &UnsharpMask;
  static constexpr auto Hot = &RemoveHotPixelsOut;
  static constexpr auto Mark = &MarkAeRect;
  static size_t Row(int32_t w, uint8_t ch) { return OutputRowSamples8(w, ch); }
};

template <>
struct FormKernels<uint16_t> {
  // The levels are passed on whole, without the cut to 8 bits: 260 stays 260.
  static void Black(uint8_t pattern, const PlSettings& s, int32_t w, int32_t h, uint16_t* raw) {
    SubtractBlackRaw16(pattern, s.BlackBalance, w, h, raw);
  }
  static constexpr auto WbRaw = &ApplyWbLutRaw16;
  static constexpr auto Sensor = &ApplySensorLut16;
  static void Demosaic(Pipeline& p, bool snap, uint8_t pattern, uint8_t kind, int32_t w, int32_t h,
                       const uint16_t* raw, uint16_t* out) {
    uint8_t arrangement[16];
    BayerArrangement(p, arrangement);
    // Uses its own work area, AhdWork16, so the 8-bit and 16-bit forms do not disturb each other's
    // buffers.
    DemosaicFrame16(DemosaicSettingsOf(p), p.AhdWork16, snap, pattern, arrangement, kind, w, h, raw, out);
  }
  static constexpr auto HotMono = &FilterHotPixelsMono16;
  static constexpr auto Grey = &GreyToOutput16;
  static constexpr auto Vignet(bool bgr) { return bgr ? &CorrectVignet16 : &CorrectVignet16Rgb; }
  static constexpr auto GreyLut = &ApplyGreyLut16;
  static constexpr auto LevelGrey = &ApplyLevelLutGrey16;
  static constexpr auto Level(bool bgr) { return bgr ? &ApplyLevelLut16 : &ApplyLevelLut16Rgb; }
  static constexpr auto Tone(bool bgr) { return bgr ? &ColorToneStage16 : &ColorToneStage16Rgb; }
  static constexpr auto ToneTable = &ApplyToneTable16;
  static constexpr auto Hist(bool bgr) { return bgr ? &CalcHistogram16 : &CalcHistogram16Rgb; }
  static constexpr auto UserHist(bool bgr) { return bgr ? &UserHistogram16 : &UserHistogram16Rgb; }
  static constexpr auto Usm = &UnsharpMask16;
  static constexpr auto Hot = &RemoveHotPixelsOut16;
  static constexpr auto Mark = &MarkAeRect16;
  // Each form has its own row function, so a driver should take the row length from here and not
  // carry the 8-bit result over to 16-bit frames.
  static size_t Row(int32_t w, uint8_t ch) { return OutputRowSamples16(w, ch); }
};

}  // namespace ostrel

// Pieces every frame driver shares: the frame size of a region and a reduction, the
// caller's stage hook, the sensor table, black level, the demosaic and output-stage
// settings of this pipeline, and the final 16-to-8-bit narrowing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/demosaic_frame.h"
#include "kernels/output_stage.h"
#include "kernels/unsharp_mask.h"
#include "pipeline/pipeline.h"

namespace ostrel {

struct PlFrameSize {
  int32_t Width = 0;
  int32_t Height = 0;
  uint8_t Pattern = 0;  // Bayer pattern of the frame's first row and column
  bool HasRect = false;
  int32_t Left = 0;     // region origin in the full frame
  int32_t Top = 0;
};

// w x h of the full frame or of the region; a factor of 2 or more divides each and
// lowers an odd result by 1. Records rect and factor in the pipeline for its helpers.
PlFrameSize BeginFrame(Pipeline& p, const int32_t* rect, uint8_t factor);

// The caller's stage hook, with the FourCC "YYYY".
void CallProcessHook(const Pipeline& p, char stage, bool snap, int32_t width, int32_t height, const void* raw);
// The raw-frame hook, when the frame is one it asked for (FrameHookBits).
void CallFrameHook(Pipeline& p, bool snap, int32_t width, int32_t height, const void* raw,
                   const PlFrameHeader* header);

// SensorLut over `count` samples when it is on (bit 0x4 of SettingsMark).
void ApplySensorLut(const Pipeline& p, const PlSettings& s, uint8_t* samples, size_t count);
void ApplySensorLut16(const Pipeline& p, const PlSettings& s, uint16_t* samples, size_t count);

// The low 8 bits of each black level (8-bit road) or the full values.
bool BlackLevelsSet(const Pipeline& p, const PlSettings& s);

DemosaicSettings DemosaicSettingsOf(const Pipeline& p);
void BayerArrangement(const Pipeline& p, uint8_t* out16);
OutputStageSettings OutputSettingsOf(const Pipeline& p, const PlSettings& s);
OutputStageTables OutputTablesOf(Pipeline& p, const PseudoColourTables* pseudo);
UsmSettings UsmSettingsOf(const Pipeline& p);

// Bytes an output image of w x h needs, including a quarter turn.
size_t OutputBufferBytes(uint32_t width, uint32_t height, uint8_t channels, uint32_t sample_bytes);

// Hot pixels of a finished colour image (3 or 4 samples per pixel).
void RemoveHotPixelsOut(const Pipeline& p, const PlSettings& s, uint8_t* image, int32_t w, int32_t h);
void RemoveHotPixelsOut16(const Pipeline& p, const PlSettings& s, uint16_t* image, int32_t w, int32_t h);

// The 16-bit pipeline's destination: out16, else Work16 when the pipeline has it (and
// the frame fits), else out itself.
uint16_t* Dest16(Pipeline& p, uint8_t* out, uint16_t* out16, int32_t w, int32_t h);

// The last step of a frame: the output stage, after narrowing a 16-bit image into the
// 8-bit out unless the output mode is a 16-bit one (RgbMode 1, 4, 5: `dest` is then the
// output image). out16, when given, is the 16-bit image of the same frame.
void FinishOutput(Pipeline& p, const PlSettings& s, const PseudoColourTables* pseudo, uint8_t* dest,
                  uint16_t* out16, int32_t w, int32_t h, bool grey);
void FinishOutput16(Pipeline& p, const PlSettings& s, const PseudoColourTables* pseudo, uint16_t* dest,
                    uint8_t* out, uint16_t* out16, int32_t w, int32_t h, bool grey);
// The same after the 16-bit result was narrowed into out.
void FinishNarrowed16(Pipeline& p, const PlSettings& s, const PseudoColourTables* pseudo, uint8_t* out,
                      uint16_t* out16, int32_t w, int32_t h, bool grey);

}  // namespace ostrel

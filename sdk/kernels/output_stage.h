// The output stage: the last steps of every processed frame, in place on the
// finished output image, in a fixed order: mirror, pseudo colour, negative,
// rotation.
//
// The stage keeps no state. It reads the pipeline's settings and tables through
// the records below; the pseudo-colour tables and the rotation scratch belong to
// the pipeline, and only one frame of a pipeline may be in the stage at a time
// because the scratch is shared by its frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "kernels/mirror_rotation.h"
#include "kernels/pseudo_colour.h"

namespace ostrel {

// `Flags` bits the stage reads.
inline constexpr uint32_t kFlagNegative = 0x1;
inline constexpr uint32_t kFlagRotate90 = 0x8;
inline constexpr uint32_t kFlagRotate180 = 0x10;
inline constexpr uint32_t kFlagRotate270 = 0x20;

// The pipeline's settings as the stage reads them for one frame.
struct OutputStageSettings {
  uint8_t MirrorDirection = 0;  // bit 0 left-right, bit 1 top-bottom
  uint32_t Flags = 0;
  uint8_t BitDepth = 8;         // 8 in the 8-bit pipeline
  uint8_t ColorBGR = 1;         // samples 0, 1, 2 are blue, green, red when set
  uint8_t UseIpp = 0;           // stored switch, no effect on the result
  uint8_t UseSimd = 0;          // vector form of the negative
  uint32_t RgbMode = 0;         // 0 RGB24, 1 RGB48, 2 RGB32, 3 grey 8, 4 grey 16, 5 RGB64
  uint8_t OutChannels = 3;
  // Set: the image's top row is the buffer's first (the library's default); clear: its
  // last. A quarter turn of the buffer turns a bottom-up image the other way.
  uint8_t UpsideDown = 1;
  // The model's largest frame: the first quarter turn sizes the scratch for it in
  // both orientations, so later resolutions reuse it.
  uint32_t MaxWidth = 0;
  uint32_t MaxHeight = 0;
};

// `GreyWeight`: entry i of each table is i x 0.299, i x 0.587, i x 0.114; 256
// entries in the 8-bit pipeline, 65536 in the 16-bit pipeline.
struct GreyWeightTables {
  std::span<const double> red;
  std::span<const double> green;
  std::span<const double> blue;
};

// The pipeline-owned tables and buffers the stage uses. A null scratch skips the
// quarter turns.
struct OutputStageTables {
  const PseudoColourTables* pseudo = nullptr;
  GreyWeightTables greyWeight;
  RotateScratch* rotateScratch = nullptr;
};

// One output image: its buffer and the buffer's size in bytes. A null buffer is
// skipped. A quarter turn needs QuarterTurnBytes() of it.
struct OutputImage {
  void* data = nullptr;
  size_t bytes = 0;
};

// `OutputStage` (8-bit pipeline): `image8` has 8-bit samples, `image16` 16-bit
// samples (the same frame in two widths); either may be null. `grey`: the frame is
// a grey image (three equal colour samples per pixel). Answers false when a step
// was refused for an image (buffer smaller than the image: image left alone;
// rotation without room in the buffer or scratch: image left unrotated, so still
// width x height); true when every step asked for was done.
bool OutputStage(const OutputStageSettings& settings, const OutputStageTables& tables,
                 OutputImage image8, OutputImage image16, uint32_t width, uint32_t height,
                 bool grey);

// `OutputStage16` (16-bit pipeline): in `RgbMode` 1, 4 and 5 `first` is the 16-bit
// output image and `second` is ignored; otherwise `first` is the 8-bit output image
// and `second` (may be null) the 16-bit image of the same frame.
bool OutputStage16(const OutputStageSettings& settings, const OutputStageTables& tables,
                   OutputImage first, OutputImage second, uint32_t width, uint32_t height,
                   bool grey);

// Pseudo-colour kernels: every pixel's colour samples (positions by channel order)
// become red[g], green[g], blue[g]; a fourth sample stays. Need 3 or more channels
// (fewer: nothing is done). The grey-input kernels take g from sample 0 (16-bit:
// used as the index directly, so the tables need 65536 entries); the colour-input
// kernels take g = trunc(wr[R] + wg[G] + wb[B]), summed in that order, limited to
// 255 (8-bit) or `limit` (16-bit).
// Channel order: `GrayToColorLut`, `GrayThroughLut` and their 16-bit members for
// blue-first images; `GrayToColorLut2`, `GrayToColorLut16_2`, `GrayThroughLutRgb`,
// `GrayThroughLut16Rgb` for red-first images.
void GrayToColorLut(uint32_t width, uint32_t height, uint8_t* image, uint32_t channels,
                    const uint8_t* red, const uint8_t* green, const uint8_t* blue);
void GrayToColorLut2(uint32_t width, uint32_t height, uint8_t* image, uint32_t channels,
                     const uint8_t* red, const uint8_t* green, const uint8_t* blue);
void GrayToColorLut16(uint32_t width, uint32_t height, uint16_t* image, uint32_t channels,
                      const uint16_t* red, const uint16_t* green, const uint16_t* blue);
void GrayToColorLut16_2(uint32_t width, uint32_t height, uint16_t* image, uint32_t channels,
                        const uint16_t* red, const uint16_t* green, const uint16_t* blue);
void GrayThroughLut(uint32_t width, uint32_t height, uint8_t* image, uint32_t channels,
                    const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                    const double* weightRed, const double* weightGreen,
                    const double* weightBlue);
void GrayThroughLutRgb(uint32_t width, uint32_t height, uint8_t* image, uint32_t channels,
                       const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                       const double* weightRed, const double* weightGreen,
                       const double* weightBlue);
void GrayThroughLut16(uint32_t width, uint32_t height, uint16_t* image, uint32_t channels,
                      const uint16_t* red, const uint16_t* green, const uint16_t* blue,
                      const double* weightRed, const double* weightGreen,
                      const double* weightBlue, uint16_t limit);
void GrayThroughLut16Rgb(uint32_t width, uint32_t height, uint16_t* image, uint32_t channels,
                         const uint16_t* red, const uint16_t* green, const uint16_t* blue,
                         const double* weightRed, const double* weightGreen,
                         const double* weightBlue, uint16_t limit);

}  // namespace ostrel

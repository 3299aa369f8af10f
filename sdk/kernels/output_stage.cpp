/*
 * Applies the last treatments to a finished picture in place, with one shared path for 8-bit and
 * 16-bit samples. Both entry points end in Run, which sends two images through Treat; Treat checks
 * the buffer, then mirrors, colours, inverts and turns the picture. The sample type picks the
 * Pseudo, Negative, Mirror and QuarterTurn overloads, while templates on sample type and channel
 * order hold the pixel loops behind the exported colour kernels. Null, size and range checks sit
 * in Treat, and the internal helpers it calls rely on them.
 */
#include "kernels/output_stage.h"

#include <algorithm>
#include <climits>

#include "base/log/trace_log.h"
#include "kernels/vector_routines.h"

namespace ostrel {
namespace {

// Turns the padded row size from bytes into samples, because the pixel loops step with T pointers.
// One pixel of three 16-bit samples is 6 bytes, stored as 8, so its stride is 4 samples, not 3.
template <typename T>
size_t StrideSamples(uint32_t width, uint32_t channels) {
  return OutputRowBytes(width, channels, sizeof(T)) / sizeof(T);
}

// Red and blue positions of a pixel by channel order; green is always sample 1.
template <bool Bgr>
constexpr uint32_t kRed = Bgr ? 2 : 0;
template <bool Bgr>
constexpr uint32_t kBlue = Bgr ? 0 : 2;

// Looks up three colours for each pixel from its sample 0 alone. The tables are indexed without a
// bounds check, so they must cover the whole range of T: 256 entries for 8-bit samples, 65536 for
// 16-bit ones.
template <typename T, bool Bgr>
void GreyToColour(uint32_t width, uint32_t height, T* image, uint32_t channels, const T* red,
                  const T* green, const T* blue) {
  if (image == nullptr || channels < 3) return;
  const size_t stride = StrideSamples<T>(width, channels);
  for (uint32_t y = 0; y < height; ++y) {
    T* px = image + y * stride;
    for (uint32_t x = 0; x < width; ++x, px += channels) {
      // Copied before any write: sample 0 is itself replaced by blue or red, and the later lookups
      // still need the old grey level.
      const T g = px[0];
      px[kRed<Bgr>] = red[g];
      px[1] = green[g];
      px[kBlue<Bgr>] = blue[g];
    }
  }
}

// Reduces each colour pixel to one grey level by adding three table entries, then colours it as
// the grey kernel does. The weight tables are indexed by raw samples, so they need full-range
// size; the colour tables need only limit + 1 entries.
template <typename T, bool Bgr>
void ColourThroughGrey(uint32_t width, uint32_t height, T* image, uint32_t channels,
                       const T* red, const T* green, const T* blue, const double* weightRed,
                       const double* weightGreen, const double* weightBlue, uint32_t limit) {
  if (image == nullptr || channels < 3) return;
  const size_t stride = StrideSamples<T>(width, channels);
  for (uint32_t y = 0; y < height; ++y) {
    T* px = image + y * stride;
    for (uint32_t x = 0; x < width; ++x, px += channels) {
      // Truncated, not rounded: the same grey level as the histogram's, so a sum
      // just below a whole number lands one level down.
      const double sum =
          weightRed[px[kRed<Bgr>]] + weightGreen[px[1]] + weightBlue[px[kBlue<Bgr>]];
      // The conversion comes before the limit, so the weights must keep the sum non-negative and
      // within uint32_t. With limit 4095, a sum of 60000 becomes level 4095. All three samples
      // have been read by now, so the writes below cannot disturb the sum.
      const uint32_t g = std::min(uint32_t(sum), limit);
      px[kRed<Bgr>] = red[g];
      px[1] = green[g];
      px[kBlue<Bgr>] = blue[g];
    }
  }
}

// Largest sample value for a bit depth, by shifting 16 one-bits down: depth 12 gives 0xFFFF >> 4 =
// 4095, depth 8 gives 255. The clamp keeps the shift between 0 and 15, so depth 0 counts as 1 and
// anything above 16 as 16.
uint32_t DepthMax(uint32_t bitDepth) {
  return 0xFFFFu >> (16 - std::clamp<uint32_t>(bitDepth, 1, 16));
}

// Picks the 8-bit kernel by input kind and channel order. Dereferences t.pseudo unchecked, so
// Treat must have tested it first.
void Pseudo(const OutputStageSettings& s, const OutputStageTables& t, uint8_t* image,
            uint32_t width, uint32_t height, bool grey) {
  const PseudoColourTables& lut = *t.pseudo;
  const uint8_t *r = lut.Plane8(0), *g = lut.Plane8(1), *b = lut.Plane8(2);
  const uint32_t c = s.OutChannels;
  if (grey) {
    if (s.ColorBGR) GrayToColorLut(width, height, image, c, r, g, b);
    else GrayToColorLut2(width, height, image, c, r, g, b);
    return;
  }
  const GreyWeightTables& w = t.greyWeight;
  // Short weight tables leave the picture uncoloured instead of being read past their end. Nothing
  // is reported: Treat goes on with the negative and the turn. Grey frames never get here, as they
  // use no weights.
  if (w.red.size() < 256 || w.green.size() < 256 || w.blue.size() < 256) return;
  if (s.ColorBGR)
    GrayThroughLut(width, height, image, c, r, g, b, w.red.data(), w.green.data(), w.blue.data());
  else
    GrayThroughLutRgb(width, height, image, c, r, g, b, w.red.data(), w.green.data(),
                      w.blue.data());
}

// The 16-bit counterpart, chosen by the type of the image pointer. Grey frames use their samples
// as they are, with no limit by bit depth; only the weighted level of colour frames is limited.
void Pseudo(const OutputStageSettings& s, const OutputStageTables& t, uint16_t* image,
            uint32_t width, uint32_t height, bool grey) {
  const PseudoColourTables& lut = *t.pseudo;
  // Every 16-bit sample indexes the tables directly: only full-size tables will do
  // (the 8-bit pipeline has none).
  if (lut.PseudoLut16.size() < 3 * kPseudoLut16Plane) return;
  const uint16_t *r = lut.Plane16(0), *g = lut.Plane16(1), *b = lut.Plane16(2);
  const uint32_t c = s.OutChannels;
  if (grey) {
    if (s.ColorBGR) GrayToColorLut16(width, height, image, c, r, g, b);
    else GrayToColorLut16_2(width, height, image, c, r, g, b);
    return;
  }
  const GreyWeightTables& w = t.greyWeight;
  // A weight table is indexed by the raw sample, which can reach 65535 even when BitDepth is
  // smaller, so the full 65536 entries are required at every depth.
  if (w.red.size() < 65536 || w.green.size() < 65536 || w.blue.size() < 65536) return;
  const uint16_t limit = uint16_t(DepthMax(s.BitDepth));
  if (s.ColorBGR)
    GrayThroughLut16(width, height, image, c, r, g, b, w.red.data(), w.green.data(),
                     w.blue.data(), limit);
  else
    GrayThroughLut16Rgb(width, height, image, c, r, g, b, w.red.data(), w.green.data(),
                        w.blue.data(), limit);
}

// The casts to int32_t keep their value because Treat has already refused sizes above INT32_MAX.
void Negative(const OutputStageSettings& s, uint8_t* image, uint32_t width, uint32_t height) {
  Negative8(image, int32_t(width), int32_t(height), s.OutChannels, s.UseSimd != 0);
}

// Unlike the 8-bit form this one passes the bit depth on, since the inversion is taken from the
// depth's maximum: at 12 bits, 100 becomes 4095 - 100 = 3995.
void Negative(const OutputStageSettings& s, uint16_t* image, uint32_t width, uint32_t height) {
  Negative16(image, int32_t(width), int32_t(height), s.OutChannels, s.BitDepth, s.UseSimd != 0);
}

// Called for every picture that passes the checks in Treat; a MirrorDirection of 0 leaves the
// samples where they are.
void Mirror(const OutputStageSettings& s, uint8_t* image, uint32_t width, uint32_t height) {
  MirrorImage(s.MirrorDirection, width, height, image, s.OutChannels, s.UseIpp != 0);
}

void Mirror(const OutputStageSettings& s, uint16_t* image, uint32_t width, uint32_t height) {
  MirrorImage16(s.MirrorDirection, width, height, image, s.OutChannels, s.UseIpp != 0);
}

// The two overloads let the Rotate template call one name for both sample widths. The buffer size
// goes along because the turned picture can need more bytes than the upright one; false means the
// turn was refused.
bool QuarterTurn(uint8_t* image, size_t bytes, const RotateScratch* scratch, uint32_t width,
                 uint32_t height, uint32_t channels, bool ccw) {
  return ccw ? Rotate90Ccw(image, bytes, scratch, width, height, channels)
             : Rotate90Cw(image, bytes, scratch, width, height, channels);
}

bool QuarterTurn(uint16_t* image, size_t bytes, const RotateScratch* scratch, uint32_t width,
                 uint32_t height, uint32_t channels, bool ccw) {
  return ccw ? Rotate90Ccw16(image, bytes, scratch, width, height, channels)
             : Rotate90Cw16(image, bytes, scratch, width, height, channels);
}

// The first of 0x8, 0x10, 0x20 that is set chooses the turn. A quarter turn first
// makes sure the scratch holds the model's largest frame and this one, for the
// sample width of the image being turned.
template <typename T>
bool Rotate(const OutputStageSettings& s, const OutputStageTables& t, T* image, size_t bytes,
            uint32_t width, uint32_t height) {
  const uint32_t c = s.OutChannels;
  // A half turn keeps the row length and the picture size, so it needs neither scratch nor extra
  // room and cannot fail here. It is taken only when 0x8 is clear, and it wins over 0x20.
  if (!(s.Flags & kFlagRotate90) && (s.Flags & kFlagRotate180)) {
    if constexpr (sizeof(T) == 1) Rotate180(image, width, height, c);
    else Rotate180_16(image, width, height, c);
    return true;
  }
  if (!(s.Flags & (kFlagRotate90 | kFlagRotate270))) return true;
  // The turn is the picture's: a buffer that holds it bottom row first turns the other way.
  const bool ccw = ((s.Flags & kFlagRotate90) != 0) == (s.UpsideDown != 0);
  RotateScratch* scratch = t.rotateScratch;
  // The && chain below keeps the allocation from being called with a null scratch. A missing
  // scratch and a failed allocation both end as not ready, and both are logged as "no scratch".
  bool ready = scratch != nullptr;
  if constexpr (sizeof(T) == 1)
    ready = ready && AllocRotateBuffer(*scratch, s.MaxWidth, s.MaxHeight, width, height, c);
  else
    ready = ready && AllocRotateBuffer16(*scratch, s.MaxWidth, s.MaxHeight, width, height, c);
  // After success the buffer holds a picture of height x width with a new row stride. The caller
  // gets no new sizes back and has to swap them itself.
  if (ready && QuarterTurn(image, bytes, scratch, width, height, c, ccw)) return true;
  OSTREL_TRACE_ERROR("%s: %u x %u image of %u-bit samples left unrotated (%s)", "OutputStage",
                     width, height, unsigned(8 * sizeof(T)),
                     ready ? "buffer too small" : "no scratch");
  return false;
}

// Runs the whole sequence on one image. A missing or empty image counts as done, so a caller with
// a single output still gets true.
template <typename T>
bool Treat(const OutputStageSettings& s, const OutputStageTables& t, OutputImage out,
           uint32_t width, uint32_t height, bool grey) {
  if (out.data == nullptr || width == 0 || height == 0 || s.OutChannels == 0) return true;
  // Tested before the first step, so a refused image is not changed at all. The INT32_MAX tests
  // stand first and keep oversized dimensions out of OutputImageBytes and out of the int32_t casts
  // in Negative.
  if (width > INT32_MAX || height > INT32_MAX ||
      out.bytes < OutputImageBytes(width, height, s.OutChannels, sizeof(T))) {
    OSTREL_TRACE_ERROR("%s: %u x %u image does not fit its %zu-byte buffer", "OutputStage",
                       width, height, out.bytes);
    return false;
  }
  T* image = static_cast<T*>(out.data);
  Mirror(s, image, width, height);
  // Needs three colour samples to write; a two-sample image is left grey.
  if (t.pseudo != nullptr && t.pseudo->PseudoActive && s.OutChannels >= 3)
    Pseudo(s, t, image, width, height, grey);
  // Inverts the colours just looked up, not the grey level: grey 100 coloured as (100, 155, 50)
  // ends as (155, 100, 205).
  if (s.Flags & kFlagNegative) Negative(s, image, width, height);
  // The turn has to be last, because width and height no longer describe the buffer after a
  // quarter turn. If it is refused, the earlier steps stay applied.
  return Rotate(s, t, image, out.bytes, width, height);
}

bool Run(const OutputStageSettings& s, const OutputStageTables& t, OutputImage image8,
         OutputImage image16, uint32_t width, uint32_t height, bool grey) {
  // Both results are stored before they are combined; a direct && of the calls would skip the
  // 16-bit image whenever the 8-bit one failed.
  const bool done8 = Treat<uint8_t>(s, t, image8, width, height, grey);
  const bool done16 = Treat<uint16_t>(s, t, image16, width, height, grey);
  return done8 && done16;
}

}  // namespace

// The exported kernels only fix sample type, channel order and, for colour input, the limit. They
// are also what Pseudo calls, so direct callers and the stage share the same loops.
void GrayToColorLut(uint32_t width, uint32_t height, uint8_t* image, uint32_t channels,
                    const uint8_t* red, const uint8_t* green, const uint8_t* blue) {
  GreyToColour<uint8_t, true>(width, height, image, channels, red, green, blue);
}

void GrayToColorLut2(uint32_t width, uint32_t height, uint8_t* image, uint32_t channels,
                     const uint8_t* red, const uint8_t* green, const uint8_t* blue) {
  GreyToColour<uint8_t, false>(width, height, image, channels, red, green, blue);
}

void GrayToColorLut16(uint32_t width, uint32_t height, uint16_t* image, uint32_t channels,
                      const uint16_t* red, const uint16_t* green, const uint16_t* blue) {
  GreyToColour<uint16_t, true>(width, height, image, channels, red, green, blue);
}

void GrayToColorLut16_2(uint32_t width, uint32_t height, uint16_t* image, uint32_t channels,
                        const uint16_t* red, const uint16_t* green, const uint16_t* blue) {
  GreyToColour<uint16_t, false>(width, height, image, channels, red, green, blue);
}

// The limit of 255 keeps the level inside the 256-entry colour tables, whatever weights the caller
// supplies.
void GrayThroughLut(uint32_t width, uint32_t height, uint8_t* image, uint32_t channels,
                    const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                    const double* weightRed, const double* weightGreen,
                    const double* weightBlue) {
  ColourThroughGrey<uint8_t, true>(width, height, image, channels, red, green, blue, weightRed,
                                   weightGreen, weightBlue, 255);
}

void GrayThroughLutRgb(uint32_t width, uint32_t height, uint8_t* image, uint32_t channels,
                       const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                       const double* weightRed, const double* weightGreen,
                       const double* weightBlue) {
  ColourThroughGrey<uint8_t, false>(width, height, image, channels, red, green, blue, weightRed,
                                    weightGreen, weightBlue, 255);
}

// Here the caller chooses the limit, and the colour tables must reach at least that index; Pseudo
// passes the maximum of the bit depth.
void GrayThroughLut16(uint32_t width, uint32_t height, uint16_t* image, uint32_t channels,
                      const uint16_t* red, const uint16_t* green, const uint16_t* blue,
                      const double* weightRed, const double* weightGreen,
                      const double* weightBlue, uint16_t limit) {
  ColourThroughGrey<uint16_t, true>(width, height, image, channels, red, green, blue, weightRed,
                                    weightGreen, weightBlue, limit);
}

void GrayThroughLut16Rgb(uint32_t width, uint32_t height, uint16_t* image, uint32_t channels,
                         const uint16_t* red, const uint16_t* green, const uint16_t* blue,
                         const double* weightRed, const double* weightGreen,
                         const double* weightBlue, uint16_t limit) {
  ColourThroughGrey<uint16_t, false>(width, height, image, channels, red, green, blue,
                                     weightRed, weightGreen, weightBlue, limit);
}

bool OutputStage(const OutputStageSettings& settings, const OutputStageTables& tables,
                 OutputImage image8, OutputImage image16, uint32_t width, uint32_t height,
                 bool grey) {
  return Run(settings, tables, image8, image16, width, height, grey);
}

// The buffers arrive as untyped pointers, so RgbMode alone decides how `first` is read. It must
// match the real sample width of that buffer.
bool OutputStage16(const OutputStageSettings& settings, const OutputStageTables& tables,
                   OutputImage first, OutputImage second, uint32_t width, uint32_t height,
                   bool grey) {
  const bool sixteenBitOutput =
      settings.RgbMode == 1 || settings.RgbMode == 4 || settings.RgbMode == 5;
  // The empty OutputImage makes the 8-bit pass return true at once, so the answer depends on the
  // 16-bit image alone.
  if (sixteenBitOutput) return Run(settings, tables, OutputImage{}, first, width, height, grey);
  return Run(settings, tables, first, second, width, height, grey);
}

}  // namespace ostrel

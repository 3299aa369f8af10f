// The per-pixel stages that follow demosaic, run on one horizontal band of the output
// image: vignetting, colour and tone, histogram counts, level range and tone mapping.
// The frame driver runs them on its own band and each helper thread on its band, all
// from one `PlBandJob` the driver fills once per frame.
#pragma once

#include <array>
#include <cstdint>

#include "pipeline/pipeline.h"

namespace ostrel {

inline constexpr uint64_t kModelLevelInCamera = 1ULL << 41;

struct PlRoad;

struct PlBandJob {
  PlFrameTables<uint8_t> T8;    // the 8-bit pipeline's snapshot
  PlFrameTables<uint16_t> T16;  // the 16-bit pipeline's snapshot
  PlSettings Settings{};        // as they stood when the frame began
  int32_t Width = 0;            // samples per row are derived from it
  int32_t Height = 0;
  bool Grey = false;            // MonochromeEnable
  bool Vignette = false;        // no region, VignetEnable, tables of this frame size
  bool Histogram = false;       // HistogramRequest
  bool ColourStage = false;     // the global "PipelineMatrix" option
  PlRoad* Road = nullptr;  // the frame's band road (band_road.h), or null: band stages only
};

template <typename S>
const PlFrameTables<S>& FormTables(const PlBandJob& job) {
  if constexpr (sizeof(S) == 1) return job.T8; else return job.T16;
}

// The level range changes the image (grey: the grey bounds only; colour: any bound).
bool PlLevelRangeSet(const PlSettings& s, bool grey);
// The model offers tone mapping and the pipeline, not the camera, applies tone.
bool PlToneMappingOn(const Pipeline& p);

// The colour level range: LevelLut tables 1..3 on output sample positions 0..2.
template <typename S>
void ApplyLevelTables(bool bgr, const std::array<Lut<S>, 4>& lut, int32_t w, int32_t rows, S* image, uint8_t ch);

// Fills the parts of a job that depend only on the pipeline and the frame size.
void PrepareBandJob(Pipeline& p, PlBandJob& job, const PlSettings& s, int32_t width, int32_t height,
                    bool has_rect, bool histogram);

// Vignetting alone on `rows` rows from buffer row `first_row` (the first band stage).
template <typename S>
void VignetteBand(Pipeline& p, const PlBandJob& job, S* start, int32_t first_row, int32_t rows);

// Runs the band stages on `rows` rows of the output image starting at buffer row
// `first_row`; counts the histogram into `counts` (4 x 256) without publishing.
void RunBandStages8(Pipeline& p, const PlBandJob& job, uint8_t* start, int32_t first_row, int32_t rows,
                    int32_t (*counts)[256]);
void RunBandStages16(Pipeline& p, const PlBandJob& job, uint16_t* start, int32_t first_row,
                     int32_t rows, int32_t (*counts)[256]);

// Publishes the driver's counts plus every helper's under FrameMutex (grey: all four
// tables take the luminance sum).
void PublishBandHistogram(Pipeline& p, bool grey, int32_t (*own)[256], uint32_t helpers);

}  // namespace ostrel

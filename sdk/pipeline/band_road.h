// The colour frame road by bands. After the whole-frame raw steps (hooks, corrections,
// black level, balance measurements) a frame whose remaining steps all work row by row
// goes through raw white balance and the sensor table, bilinear demosaic, the band
// stages and the narrowing to 8 bits one band of rows at a time, so each band is still
// in cache for its next step. The frame's rows are split into one run of bands per
// thread (the frame thread and its helpers). Frames that need a whole-frame step in
// between take the whole-frame road; both give the same bytes. Where a 16-bit frame's
// colour step is the matrix and the table alone, its rows go from the balanced raw rows
// through the demosaic, the matrix and the table into the 8-bit rows in one kernel,
// without 16-bit pixels in between.
//
// Ownership during a frame: each part balances its own raw rows in place and writes its
// own output rows and its own band buffer; the raw rows just outside its run are read
// from copies the frame thread balanced before handing the parts out.
#pragma once

#include <cstdint>

#include "kernels/cpu_dispatch.h"
#include "pipeline/band_stages.h"
#include "pipeline/frame_common.h"

namespace ostrel {

// Four rows: a band of a 1920-pixel 8-bit frame (23 KB) stays in the first-level cache
// from the demosaic to the colour step; bands of 16 rows made that frame 15 % slower.
inline constexpr int32_t kRoadBandRows = 4;
inline constexpr uint32_t kRoadParts = 4;  // the frame thread and up to 3 helpers

struct PlRoad {
  void* Raw = nullptr;            // the dense raw frame (samples of the form)
  void* Dest = nullptr;           // whole image the band stages work in; null: each part's band
  uint8_t* Out8 = nullptr;        // 8-bit image a 16-bit result is narrowed into, or null
  const void* Wb[3] = {};         // raw white-balance tables red, green, blue, or null
  // Multipliers that give the tables' entries, where the set has them: the rows are
  // then balanced by multiplying, in the vector form of WbLevel.
  bool WbByMultiplier = false;
  uint32_t WbMultiplier[3] = {};
  uint8_t WbShift = 0;
  uint32_t WbTop = 0;
  SimdLevel WbLevel = SimdLevel::kPlain;
  const void* Sensor = nullptr;   // the sensor table, or null
  int32_t Width = 0;
  int32_t Height = 0;
  uint8_t Pattern = 0;
  uint8_t Arrangement[16] = {};
  uint8_t BitDepth = 8;
  uint8_t Channels = 3;
  bool UpsideDown = false;
  uint32_t Parts = 1;
  int32_t Begin[kRoadParts] = {};  // image rows [Begin, End) of each part
  int32_t End[kRoadParts] = {};
  const void* Above[kRoadParts] = {};  // balanced raw row Begin - 1, or null
  const void* Below[kRoadParts] = {};  // balanced raw row End, or null
  // The colour stage, the tone map and the narrowing as one matrix and one table lookup
  // per sample, where nothing between them looks at the samples (histogram, level
  // range, grey image, camera-side processing) and the output has 8-bit samples.
  bool Fused = false;
  bool Matrix = false;            // the colour matrix runs before the table
  bool Bgr = true;
  int32_t Q[9] = {};              // the matrix in 2^-14 units
  uint32_t Top = 0;               // largest sample of the pipeline's depth
  const uint8_t* Table = nullptr;  // curve, tone map and narrowing composed
};

// Whether this frame may take the band road: bilinear demosaic, no caller's demosaic or
// stage hook, no whole-frame step between demosaic and the output stage, and a frame
// the demosaic can work on.
bool RoadApplies(const Pipeline& p, const PlSettings& s, uint8_t kind, uint8_t pattern, int32_t width,
                 int32_t height);

// Fills the frame's road (tables from the job's snapshot). dest: the whole image the
// stages work in, or null for per-part bands; out8: the narrowing target, or null.
void PrepareRoad(Pipeline& p, const PlBandJob& job, PlRoad& road, uint8_t pattern, void* raw, void* dest,
                 uint8_t* out8);

// Frame thread, before the parts run: splits the rows into `parts` runs (the last one
// the frame thread's, the others helper i's, as the helpers' bands were) and balances
// the rows at their edges.
void SplitRoad(Pipeline& p, PlRoad& road, uint32_t parts);

// One part's run of bands; the histogram counts (4 x 256) are the part's own.
void RunRoadPart(Pipeline& p, const PlBandJob& job, uint32_t part, int32_t (*counts)[256]);

}  // namespace ostrel

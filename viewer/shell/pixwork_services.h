// The stitching and HDR services of the processing commands, over pixwork, and
// pixwork's start-up.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/dib.h"
#include "process_selected.h"

namespace kestrix {

struct AppState;

// A StitchFunction: the options in pixwork's order, the copies as packed bitmaps. Each
// progress call first copies the job's cancel answer into the flag pixwork reads, so
// a Cancel ends the stitch at its next checkpoint.
Dib PixworkStitch(const StitchOptions& options, std::vector<Dib>& copies, const std::function<void(int)>& progress,
                  const std::function<bool()>& cancelled);

// Exposure fusion of the chosen pictures; empty when pixwork gives nothing or a block
// the viewer refuses.
Dib PixworkHdr(const std::vector<const Dib*>& pictures);

struct ViewServices;

// Sets the image view's segmentation hooks to pixwork's segmentation engine: start
// (with `globalOptions`, the four values {scene, outline style, fill holes, clean
// borders}; empty: the profile defaults {0, 1, 0, 0}), end, the start mark and the
// strokes of the split pen, the split pen's line and the colour under the pointer.
void InstallSegmentationHooks(ViewServices& services,
                              std::function<std::array<int32_t, 4>()> globalOptions = {});

// pixwork's start-up: the program's allocation function (malloc, so the viewer frees
// pixwork's pictures with free) and the frame feeds kept in the state.
void StartPixwork(AppState& state);

}  // namespace kestrix

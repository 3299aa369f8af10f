// The stitching and HDR services of the processing commands, over pixwork, and
// pixwork's start-up.
#pragma once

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

// pixwork's start-up: the program's allocation function (malloc, so the viewer frees
// pixwork's pictures with free) and the frame feeds kept in the state.
void StartPixwork(AppState& state);

}  // namespace kestrix

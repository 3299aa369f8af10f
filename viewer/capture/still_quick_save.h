#pragma once
// The quick save of a captured still: the quick-save folder (made when missing), an
// automatic name, the rename dialog and the picture written with its record and
// measurement block. Qt-free: the program hands in its namer, dialogs and writer.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "auto_save_path.h"
#include "imaging/dib.h"
#include "rastio/image_info.h"
#include "view/save_road.h"

namespace kestrix {

// The still's quick save takes the view's quick-save road.
using StillQuickSave = QuickSaveRoad;

// Writes `picture` with `info` and `block` (may be empty) under an automatic name;
// the path written, or none (no folder, no name, cancelled or failed). A reserved
// name the user renamed or cancelled is not left behind as an empty file.
std::optional<std::string> QuickSaveStill(Dib& picture, ImageInfo& info, std::vector<uint8_t>& block,
                                          const StillQuickSave& q);

}  // namespace kestrix

#pragma once
// The save road of the image view: which file extension carries the view's
// measurement block.
#include <cstdint>
#include <string>

namespace kestrix {

// The extensions (without dots) the choice starts from: the format the user saved
// last ("titleext" "save") and the application's current save format.
struct MeasurementExtensionChoice {
  bool astronomy = false;
  std::string savedExtension;
  std::string currentExtension;
};

// An extension, with its dot, that can carry a measurement block of `size` bytes: the
// saved format's (when `useSavedFormat`, else the current one's), then the current
// format's, the first that carries the block; when neither does, ".png" in the
// astronomy edition, else ".jpg" while the block fits in JPEG and ".tif" beyond, so
// a large block is never dropped.
std::string ChooseMeasurementExtension(uint32_t size, bool useSavedFormat, const MeasurementExtensionChoice& choice);

}  // namespace kestrix

/*
 * Passes a still to the shared automatic-name save, with an empty fourth argument and `true`
 * fifth.
 */
#include "capture/still_quick_save.h"

namespace kestrix {

std::optional<std::string> QuickSaveStill(Dib& picture, ImageInfo& info, std::vector<uint8_t>& block,
                                          const StillQuickSave& q) {
  return QuickSaveUnderAutomaticName(picture, info, block, {}, true, q);
}

}  // namespace kestrix

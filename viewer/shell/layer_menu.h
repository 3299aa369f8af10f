// The Layer menu of the standard edition: the layer dialogs, the arrangement of
// combinations, the ".msm" export and import, and Merge to Image. The active image
// view answers every item (view/layer_commands.h).
#pragma once

#include "imaging/edition.h"

namespace kestrix {

class CMainFrame;

// The menu bar's position the Layer popup takes.
inline constexpr int kLayerPopupPosition = 6;

// Gives the commands their texts and keys (Ctrl+N, F2) and fills the Layer popup,
// shown while an image window is active; nothing in the astronomy edition.
void AddLayerMenu(CMainFrame* frame, Edition edition);

}  // namespace kestrix

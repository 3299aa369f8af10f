#pragma once
// What the picture dialogs may ask of the image windows without knowing them: the
// undo steps of a view and a new window for a result. Start-up installs the record
// once, on the user-interface thread; until then every entry is empty.

#include <functional>
#include <string>

#include "imaging/dib.h"

namespace kestrix {

struct ProcessingHooks {
  // Puts the view's current undo step back as its picture; non-zero on success.
  std::function<int(void* view)> revertToCurrentUndoStep{};
  // Records the picture as a new step of the view; non-zero when recorded.
  std::function<int(void* view, const std::string& name, const Dib& picture)> pushUndoStep{};
  // Drops the view's newest step (a preview's).
  std::function<void(void* view)> dropLastUndoStep{};
  // Opens a copy of the picture in a new image window; false when none was made.
  std::function<bool(const Dib& picture)> openDibInNewFrame{};
};

const ProcessingHooks& TheProcessingHooks();
void InstallProcessingHooks(ProcessingHooks hooks);

}  // namespace kestrix

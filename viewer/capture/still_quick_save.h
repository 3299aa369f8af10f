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

struct StillQuickSave {
  std::string folderSetting;  // "QuickSave" "Path"
  std::string documents;      // the user's Documents folder; empty when unknown
  std::string productFolder;  // the product's folder name under it
  // BuildAutoSavePath: the reserved path, or none.
  std::function<std::optional<std::string>(const AutoSaveRequest& request)> buildPath{};
  bool showRename = false;  // "QuickSave" "ShowRenameDlg"
  QuickSaveRenameAsk rename{};
  SaveDibRoad road;
  std::function<void(const std::string& path)> saved{};  // the recent list and the notice
};

// The folder quick saves go to, made with its parents when missing: the setting, else
// the product's folder in the Documents folder, else the current folder. Empty when
// it cannot be made (the road's warning "ids_savefilefail3" was shown).
std::string QuickSaveFolder(const StillQuickSave& q);

// Writes `picture` with `info` and `block` (may be empty) under an automatic name;
// the path written, or none (no folder, no name, cancelled or failed). A reserved
// name the user renamed or cancelled is not left behind as an empty file.
std::optional<std::string> QuickSaveStill(Dib& picture, ImageInfo& info, std::vector<uint8_t>& block,
                                          const StillQuickSave& q);

}  // namespace kestrix

#include "capture/still_quick_save.h"

#include <filesystem>
#include <system_error>

namespace kestrix {

namespace fs = std::filesystem;

std::string QuickSaveFolder(const StillQuickSave& q) {
  std::string folder = q.folderSetting;
  if (folder.empty()) folder = q.documents.empty() ? std::string(".") : q.documents + "/" + q.productFolder;
  std::error_code error;
  fs::create_directories(folder, error);  // an existing folder is no error
  if (error || !fs::is_directory(folder, error)) {
    if (q.road.warn) q.road.warn(q.road.text ? q.road.text("ids_savefilefail3") : std::string());
    return {};
  }
  return folder;
}

std::optional<std::string> QuickSaveStill(Dib& picture, ImageInfo& info, std::vector<uint8_t>& block,
                                          const StillQuickSave& q) {
  if (!picture || !q.buildPath) return std::nullopt;
  const std::string folder = QuickSaveFolder(q);
  if (folder.empty()) return std::nullopt;
  AutoSaveRequest request;
  request.folder = folder;
  request.measurement_size = uint32_t(block.size());
  request.deep_colour = DibIsDeep(picture);
  const std::optional<std::string> reserved = q.buildPath(request);
  if (!reserved) return std::nullopt;
  std::string path = *reserved;
  const auto dropReserved = [&reserved] {
    std::error_code error;
    if (fs::exists(*reserved, error) && fs::file_size(*reserved, error) == 0) fs::remove(*reserved, error);
  };
  if (!ConfirmQuickSaveName(path, q.showRename, q.rename)) {
    dropReserved();
    return std::nullopt;
  }
  if (path != *reserved) dropReserved();
  info.measurementBlock = block.empty() ? nullptr : block.data();
  info.measurementSize = uint32_t(block.size());
  info.saveFlag = 1;
  const int result = SaveDibToFile(path, picture, &info,
                                   {.exposureFromCapture = true, .keepName = true, .automatic = true}, q.road);
  info.measurementBlock = nullptr;
  info.measurementSize = 0;
  if ((result & kSavedPicture) == 0) {
    if (path == *reserved) dropReserved();
    return std::nullopt;
  }
  if (q.saved) q.saved(path);
  return path;
}

}  // namespace kestrix

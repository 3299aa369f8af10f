// The "Preset" menu button of the region-of-interest group: its menu holds the
// default command, saving the camera's region as a preset, one load command per
// preset of the list and the manager.
#pragma once

#include <QPushButton>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "roi_presets.h"

class QMenu;
struct ModelInfo;

namespace kestrix {
class CameraCalls;
}

namespace kestrix::camera {

inline constexpr int kCmdRoiDefaults = 31410;
inline constexpr int kCmdRoiSave = 31630;
inline constexpr int kCmdRoiManage = 31635;
inline constexpr int kCmdRoiLoadFirst = 30270;

// The camera's region of interest as an unnamed preset, when it has one: smaller
// than its current resolution (of the model's table) in width or height.
std::optional<RoiPreset> CameraRegion(CameraCalls& camera, const ModelInfo& model);
inline bool CameraRegionIsSet(CameraCalls& camera, const ModelInfo& model) {
  return CameraRegion(camera, model).has_value();
}
// A preset's menu text: the name with every '&' doubled, "[<w> <sep> <h>]" and a "*"
// for the default.
QString RoiPresetMenuText(const RoiPreset& preset);
// The whole menu, translated: "&Defaults", "&Save..." (greyed without a region),
// "&Load" with one item per preset (one greyed "none" item for an empty list) and
// "&Management..."; each action's data is its command.
void FillRoiPresetMenu(QMenu& menu, std::span<const RoiPreset> list, bool regionSet);

class CMFCMenuButtonPreset : public QPushButton {
  Q_OBJECT
 public:
  explicit CMFCMenuButtonPreset(QWidget* parent = nullptr);

  // Builds the menu from what `prepare` fills, shows it and answers the chosen
  // command (0: dismissed); tests answer with `choose` in place of the menu's run.
  int ShowMenu();
  std::function<void(QMenu& menu)> prepare;
  std::function<int(QMenu& menu)> choose;

 signals:
  void commandChosen(int command);
};

}  // namespace kestrix::camera

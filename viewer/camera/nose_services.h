// What the nosepiece group needs of the program beyond the pane: the application's
// nosepiece table with its current objective, the table dialog's presence, the
// calibration dialog of the live view, the main toolbar's calibration list and the
// system's error texts. Empty members do nothing.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace kestrix {
struct NosepieceState;
struct NosepieceTable;
}  // namespace kestrix

namespace kestrix::camera {

struct NoseServices {
  NosepieceState* nosepiece = nullptr;  // the application's; null without a table
  std::function<bool()> tableDialogOpen;
  std::function<void(int objective, NosepieceTable& table)> openCalibrateDialog;
  // The main toolbar selects the current calibration and shows its name.
  std::function<void()> selectCurrentCalibration;
  std::function<QString(uint32_t code)> systemErrorText;
};

}  // namespace kestrix::camera

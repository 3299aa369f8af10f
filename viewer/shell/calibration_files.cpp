/*
 * Chooses by edition which per-user calibration file is read at start-up or written at shut-down,
 * builds its path from the user's place, and leaves the magnification file alone when that path is
 * empty.
 */
#include "calibration_files.h"

#include "app_paths.h"

namespace kestrix {

std::string CalibrationFilePath(const UserFilePlace& place, const char* extension) {
  return GetAppDataFilePath(place.data_home, place.company, place.product, QString::fromLatin1(extension))
      .toStdString();
}

void LoadCalibrationFiles(Edition edition, const UserFilePlace& place, MagnificationTable& magnifications, TargetList& targets) {
  if (edition == Edition::kStandard) {
    if (const std::string path = CalibrationFilePath(place, "magn"); !path.empty())
      ReadMagnificationFile(magnifications, path);
    return;
  }
  // The new list replaces the caller's and must hold its path before it loads.
  targets = TargetList(CalibrationFilePath(place, "tgt"));
  targets.LoadTargets();
}

bool SaveCalibrationFiles(Edition edition, const UserFilePlace& place, const MagnificationTable& magnifications) {
  if (edition != Edition::kStandard) return false;
  const std::string path = CalibrationFilePath(place, "magn");
  return !path.empty() && WriteMagnificationFile(magnifications, magnifications.current, path);
}

}  // namespace kestrix

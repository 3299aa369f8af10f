// The calibration lists' per-user files at start-up and shut-down: the standard
// edition keeps its magnification table in ".magn", the astronomy edition its target
// list in ".tgt" (written whenever the list changes). A file that cannot be read
// leaves the empty table or the default targets; nothing is reported.
#pragma once

#include <QString>

#include "app_paths.h"
#include "magnification_table.h"
#include "settings_table.h"
#include "target_list.h"

namespace kestrix {

// The per-user path of a calibration file ("magn", "tgt"); empty when it cannot be had.
std::string CalibrationFilePath(const UserFilePlace& place, const char* extension);

// Start-up: the standard edition reads its table (a failed read: empty, index -1);
// the astronomy edition's list is bound to its file and read (a failed read keeps the
// default names).
void LoadCalibrationFiles(Edition edition, const UserFilePlace& place, MagnificationTable& magnifications, TargetList& targets);

// Shut-down: the standard edition writes its table with its current index. False when
// nothing was written.
bool SaveCalibrationFiles(Edition edition, const UserFilePlace& place, const MagnificationTable& magnifications);

}  // namespace kestrix

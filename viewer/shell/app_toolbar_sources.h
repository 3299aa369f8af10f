// The main toolbar's view of the application's calibration, units and target tables.
// The tables belong to the application object and outlive the toolbar; all use is on
// the user-interface thread.
#pragma once

#include "magnification_table.h"
#include "main_toolbar.h"
#include "target_list.h"

namespace kestrix {

// The units table until the measurement settings bring theirs: entry 0 (pixels) only.
UnitsTable PixelOnlyUnits();

class AppToolbarSources : public ToolbarSources {
 public:
  AppToolbarSources(MagnificationTable& magnifications, TargetList& targets, UnitsTable& units)
      : magnifications_(magnifications), targets_(targets), units_(units) {}

  // The named magnification records; no nosepiece table exists yet, so it is never in use.
  CalibrationTables Calibration() const override;
  UnitsTable Units() const override { return units_; }
  QStringList Targets() const override;
  QString CurrentTarget() const override { return current_target_; }
  QStringList CustomMeasurementObjects() const override { return {}; }
  void SetCurrentObjective(int) override {}
  // -1 (not available) or a named record; anything else is ignored.
  void SetCurrentMagnification(int index) override;
  // Only a unit in use becomes current.
  void SetCurrentUnit(int index) override;
  void SetCurrentTarget(const QString& name) override { current_target_ = name; }

 private:
  MagnificationTable& magnifications_;
  TargetList& targets_;
  UnitsTable& units_;
  QString current_target_ = QString::fromLatin1(kNoTarget);
};

}  // namespace kestrix

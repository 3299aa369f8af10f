// The main toolbar's view of the application's calibration, units and target tables.
// The tables belong to the application object and outlive the toolbar; all use is on
// the user-interface thread.
#pragma once

#include <functional>
#include <optional>

#include "magnification_table.h"
#include "measurement_module.h"
#include "main_toolbar.h"
#include "target_list.h"

namespace kestrix {

// The toolbar's view of the live units table.
UnitsTable UnitsTableOf(const UnitSettings& units);
// The current objective's calibration, when the nosepiece table is active and the
// index is valid.
std::optional<ObjectiveCalibration> CurrentObjectiveCalibration(const NosepieceState& nosepiece);

// A measurement state with the built-in units named and nothing read (tests and the
// astronomy edition's toolbar).
MeasurementState BuiltInUnitsOnly();

class AppToolbarSources : public ToolbarSources {
 public:
  AppToolbarSources(MagnificationTable& magnifications, TargetList& targets, MeasurementState& measure)
      : magnifications_(magnifications), targets_(targets), measure_(measure) {}

  // The objectives of an active nosepiece table, then the named magnification records.
  CalibrationTables Calibration() const override;
  UnitsTable Units() const override { return UnitsTableOf(measure_.units); }
  QStringList Targets() const override;
  QString CurrentTarget() const override { return current_target_; }
  // Start-up connects the menu to the image views' measurements; until then it is
  // left as it is.
  void FillCustomMeasurementMenu(QMenu& menu) override {
    if (fill_custom_menu_) fill_custom_menu_(menu);
  }
  void SetCustomMeasurementMenu(std::function<void(QMenu&)> fill) { fill_custom_menu_ = std::move(fill); }
  // Also tells the hook (the nosepiece group turns a motorised nosepiece).
  void SetCurrentObjective(int index) override;
  void SetObjectiveChosen(std::function<void(int index)> chosen) { objective_chosen_ = std::move(chosen); }
  // -1 (not available) or a named record; anything else is ignored.
  void SetCurrentMagnification(int index) override;
  // Only a unit in use becomes current.
  void SetCurrentUnit(int index) override;
  void SetCurrentTarget(const QString& name) override { current_target_ = name; }

 private:
  MagnificationTable& magnifications_;
  TargetList& targets_;
  MeasurementState& measure_;
  QString current_target_ = QString::fromLatin1(kNoTarget);
  std::function<void(QMenu&)> fill_custom_menu_;
  std::function<void(int)> objective_chosen_;
};

}  // namespace kestrix

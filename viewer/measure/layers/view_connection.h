// The image views' layer containers: one for every view the program makes, and the
// view hooks that reach them (drawing, the measurement block of a picture, the
// resolution, the Layer and Edit commands, the scale bar). Made once by start-up.
#pragma once

#include <QWidget>
#include <QMenu>
#include <QPointer>
#include <map>
#include <memory>
#include <set>

#include "layer_container.h"
#include "mouse_tools.h"

namespace kestrix {

class CScopeView;
struct ViewServices;

class MeasurementViews;

// Records a measurement edit in the view's undo history once it has settled: no mouse
// button held and no object half built (a drag or a drawing is one step, not one per
// move). An edit that leaves the measurements as the current step holds them (a
// selection, an undo or redo itself) records nothing.
class MeasurementUndo : public QObject {
 public:
  explicit MeasurementUndo(MeasurementViews& views) : views_(views) {}
  void Changed(QWidget* view);
  void Forget(const QWidget* view) { pending_.erase(view); }
  // A step is recorded now if one is due; false when none is (or it must wait).
  bool Settle(QWidget* view);

 private:
  void SettleLater(QPointer<QWidget> view, int delayMs);

  MeasurementViews& views_;
  std::set<const QWidget*> pending_;
};

class MeasurementViews {
 public:
  explicit MeasurementViews(MeasurementState& state);
  ~MeasurementViews();
  MeasurementViews(const MeasurementViews&) = delete;
  MeasurementViews& operator=(const MeasurementViews&) = delete;

  // The view's container, made with its change callback; null for a view the program
  // has not announced.
  CLayerContainer* Of(const QWidget* view) const;
  CLayerContainer& Attach(QWidget* view);
  // The view is going: its container goes with it, telling nobody.
  void Detach(const QWidget* view);

  LayerServices services;
  MouseTools tools{services};

 private:
  std::map<const QWidget*, std::unique_ptr<CLayerContainer>> containers_;
  // The cancel-mode message and the keys the tools take, ahead of the view.
  std::unique_ptr<QObject> cancelMode_;
  // Turns settled measurement edits into undo steps.
  std::unique_ptr<class MeasurementUndo> undo_;
};

// The measure-object button's menu of user types: the active view's (items grey without
// its current layer, the running type ticked while the view measures), or the main
// frame's without a view (every item grey, none ticked).
void FillCustomMeasurementMenu(QMenu& menu, MeasurementViews& views, const CScopeView* active);

// Sets the measurement, layer and tool hooks; every view made, live ones too, gets
// its container.
void InstallMeasurementViewHooks(ViewServices& hooks, MeasurementViews& views);

}  // namespace kestrix

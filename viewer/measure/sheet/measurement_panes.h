// The measurement pane (the measurement list with its export toolbar) and the glue
// that keeps the panes in step with the layer containers: the pane notifier, unit
// selection, the "ShowSubobj" switch, and combining selected objects.
#pragma once

#include <QWidget>

#include "layer_panes.h"
#include "measurement_module.h"

class QAction;
class QToolBar;

namespace kestrix {

class CLayer;
class CLayerList;
class CMeasureList;
class SegmentExportHost;
struct LayerServices;

// Command ids of the measurement pane's toolbar.
inline constexpr int kExportExcelCommand = 31565;
inline constexpr int kExportCsvCommand = 31566;
inline constexpr int kHtmlReportCommand = 30327;
inline constexpr int kDeletionLogCommand = 31567;
inline constexpr int kShowSubobjCommand = 31584;
inline constexpr int kMeasureOptionsCommand = 30338;

class CMeasurementPane final : public QWidget {
  Q_OBJECT
 public:
  // `host` asks for files, shows errors and opens written files; it outlives the pane.
  CMeasurementPane(LayerServices& services, SegmentExportHost& host, QWidget* parent = nullptr);
  CMeasureList& List() { return *list_; }
  QToolBar& Toolbar() { return *toolbar_; }
  // The exports need objects in the active container; the checks follow their flags.
  void UpdateCommands();

  void OnExportExcel();
  void OnExportCsv();
  void OnHtmlReport();
  void OnToggleDeletionLog();

  QAction* exportExcel;
  QAction* exportCsv;
  QAction* htmlReport;
  QAction* deletionLog;
  QAction* showSubobj;
  QAction* options;

 private:
  LayerServices& services_;
  SegmentExportHost& host_;
  QToolBar* toolbar_;
  CMeasureList* list_;
};

// The panes as the objects, layers and settings reach them.
class MeasurementPaneSet final : public LayerPanes, public MeasurementPanes {
 public:
  // Either pane may be null (not created).
  MeasurementPaneSet(LayerServices& services, CMeasurementPane* measurement, CLayerList* layers);

  // LayerPanes.
  void NotifyMeasurementPanes(CLayerContainer& container, int event, const void* payload) override;
  bool MeasureListExists() const override;
  void RedrawRow(int row) override;
  void RedrawRowsFrom(int row) override;
  bool PropertyPaneVisible() const override;
  void RefreshGeometry(bool tracking) override;

  // MeasurementPanes.
  void ResetLayerRows() override;
  void ResetMeasureRows() override;
  void ShowSelectedObject() override;
  void RedrawAllRows() override;
  void CreateColumns() override;
  void SaveColumnWidths() override;
  void ShowSelection() override;
  void RefreshAfterUnitChange() override;
  void RefreshAttributes() override;

 private:
  LayerServices& services_;
  CMeasurementPane* measurement_;
  CLayerList* layers_;
};

// The current length unit becomes `index` when it is a unit in use and not the current
// one: the list is redrawn and event 18 raised. False when nothing changed.
bool SetCurrentUnit(LayerServices& services, int index);
// Inverts "ShowSubobj", stores it at once, resets the list's rows and raises 28.
void ToggleShowSubobj(LayerServices& services);

// Combine: the selected objects, in selection order, become a combination without a
// user type (which has no row). Uncombine: every combination whose first member is
// selected is removed. Nothing is redrawn or told.
void CombineSelection(CLayer& layer, bool combine);
// The selection is exactly a combination without a user type.
bool CanUncombine(const CLayer& layer);

}  // namespace kestrix

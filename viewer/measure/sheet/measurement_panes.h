// The measurement pane (the measurement list with its export toolbar), the property
// grid's host over the measurement state, and the glue that keeps the panes in step
// with the layer containers: the pane notifier and the "ShowSubobj" switch.
#pragma once

#include <QWidget>
#include <memory>

#include "colorref.h"
#include "layer_panes.h"
#include "measurement_module.h"
#include "property_list_host.h"

class CPropertyList;
class CPropertyPane;
class QAction;
class QDockWidget;
class QMainWindow;
class QToolBar;

namespace kestrix {

class CLayer;
class CLayerList;
class CLayerPane;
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

// What the property grid asks of the measurement side, answered from the active
// container, its objects and layers, and the measurement settings.
class MeasurementGridHost final : public PropertyListHost {
 public:
  // `exports` takes the segment value exports.
  MeasurementGridHost(LayerServices& services, SegmentExportHost& exports);

  std::vector<IPropertyObject*> Selection() const override;
  // The combination of the first selected object's layer holding that object, when the
  // selection is exactly its members.
  std::optional<CCombination> FindGroupOfSelection() const override;
  QRect ImageRect(const IPropertyObject* object) const override;
  bool AddRelationRows(CPropertySet& set, IPropertyObject* a, IPropertyObject* b) override;
  void ExportObjectValues(IPropertyObject* object, bool lengths, int entry) override;
  std::vector<int> GetLabelItemsForKind(int kind) const override;
  QString LabelItemName(int bit) const override;
  std::vector<CalculationLabel> CalculationLabels() const override;
  bool FindCombinationPreset(const std::string& key) const override;
  // The calculation `typeKey` run over the stored combination (its cache takes the value).
  std::optional<QString> EvaluateLuaColumn(const CCombination& combination, const std::string& typeKey) override;
  QString AbbreviateText(const QString& text) const override;
  COLORREF DefaultLabelColour() const override;
  // Label keys (17), label colour (38) and member labels (37) of the stored combination.
  void ApplyCombinationRow(const CCombination& combination, const CPropertyRow& row) override;
  void RenameCombination(const CCombination& combination, const QString& name) override;
  bool RunLayerNameDlg(QString& name) override;
  bool MeasurementsLoading() const override;
  bool NoMeasurementModules() const override;
  void MeasurementEventHook(int event) override;
  int DecimalsIndex() const override;
  int AngleUnit() const override;

  // The grid told of applied rows; null until the property pane exists.
  CPropertyList* list = nullptr;
  QWidget* dialogParent = nullptr;

 private:
  // The combination of `copy` as its first member's layer stores it (equal member
  // list), with that layer; null when it is gone.
  CCombination* Stored(const CCombination& copy, CLayer** layer) const;
  LayerServices& services_;
  SegmentExportHost& exports_;
};

// The panes as the objects, layers and settings reach them.
class MeasurementPaneSet final : public LayerPanes, public MeasurementPanes {
 public:
  // Any pane may be null (not created).
  MeasurementPaneSet(LayerServices& services, CMeasurementPane* measurement, CLayerList* layers,
                     CPropertyList* property = nullptr);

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

  // The theme's colours: both lists on `background` (cells and text background) in
  // `text`; the grid the same, its group rows on `group` (a colour, or -1 for the
  // palette's) in `text`; then the grid is repainted.
  void SetPaneColors(COLORREF text, COLORREF background, int group);

 private:
  // The grid's pane is shown (a grid without a pane counts while it is visible).
  bool GridShown() const;
  LayerServices& services_;
  CMeasurementPane* measurement_;
  CLayerList* layers_;
  CPropertyList* property_;
};

// The docking panes' ids (their object names in the frame's saved state) and the View
// menu's toggles of them.
inline constexpr int kSheetPaneId = 541;
inline constexpr int kLayerPaneId = 520;
inline constexpr int kPropertyPaneId = 535;
inline constexpr int kSheetPaneToggle = 30860;
inline constexpr int kLayerPaneToggle = 30859;
inline constexpr int kPropertyPaneToggle = 30989;

// The three docking panes of the measurements and what they share. The frame owns the
// docks; this owns the grid's host and the pane set, which the containers and the
// settings tell of every change while the panes are connected.
class MeasurementPaneDocks {
 public:
  MeasurementPaneDocks(LayerServices& services, std::unique_ptr<SegmentExportHost> exports);
  ~MeasurementPaneDocks();
  MeasurementPaneDocks(const MeasurementPaneDocks&) = delete;
  MeasurementPaneDocks& operator=(const MeasurementPaneDocks&) = delete;
  // Nothing is told to the panes any more (their frame is going). The first dock to
  // be destroyed does it too.
  void Disconnect();
  // The panes take the style's colours now and again whenever the style changes: its
  // text and background, and a black group colour under the dark style.
  void FollowThemeColours();

  QDockWidget* sheet = nullptr;  // holds `measurement`
  QDockWidget* layers = nullptr;  // holds `layerPane`
  CPropertyPane* property = nullptr;
  CMeasurementPane* measurement = nullptr;
  CLayerPane* layerPane = nullptr;
  SegmentExportHost& Exports() { return *exports_; }
  MeasurementGridHost& GridHost() { return grid_; }
  MeasurementPaneSet* Set() { return set_.get(); }

 private:
  friend std::unique_ptr<MeasurementPaneDocks> CreateMeasurementPanes(LayerServices&, QMainWindow&, QDockWidget*, bool,
                                                                       std::unique_ptr<SegmentExportHost>);
  LayerServices& services_;
  std::unique_ptr<SegmentExportHost> exports_;
  MeasurementGridHost grid_;
  std::unique_ptr<MeasurementPaneSet> set_;
  std::vector<QMetaObject::Connection> watches_;
  std::unique_ptr<QObject> themeWatch_;
};

// Makes the panes in `frame` and connects them: the measurement pane docked at the
// bottom (hidden on a first start: it cannot auto-hide), the layer pane
// and the property pane tabs beside `join` (or on the left without it), shown with the
// property pane in front. The frame registers them under their ids.
std::unique_ptr<MeasurementPaneDocks> CreateMeasurementPanes(LayerServices& services, QMainWindow& frame,
                                                             QDockWidget* join, bool firstStart,
                                                             std::unique_ptr<SegmentExportHost> exports);

// Inverts "ShowSubobj", stores it at once, resets the list's rows and raises 28.
void ToggleShowSubobj(LayerServices& services);

}  // namespace kestrix

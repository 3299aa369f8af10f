#include "measurement_panes.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolBar>
#include <algorithm>

#include "layer.h"
#include "layer_container.h"
#include "layer_pane.h"
#include "measure_list.h"
#include "measure_type_defaults.h"
#include "measurement_exports.h"
#include "mobj.h"
#include "profile_store.h"
#include "segment_export.h"
#include "statistic_rows.h"
#include "units_table.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

bool PanesQuiet(const MeasurementState& s) { return s.PaneSuspended || s.astronomy; }

QAction* AddCommand(QToolBar* bar, int id, const char* tooltipKey, bool checkable) {
  QAction* a = bar->addAction(QString());
  a->setObjectName(QString::number(id));
  a->setToolTip(xlate_qstring(tooltipKey));
  a->setText(a->toolTip());
  a->setCheckable(checkable);
  return a;
}

}  // namespace

// ---- The measurement pane.

CMeasurementPane::CMeasurementPane(LayerServices& services, SegmentExportHost& host, QWidget* parent)
    : QWidget(parent), services_(services), host_(host) {
  toolbar_ = new QToolBar(this);
  toolbar_->setOrientation(Qt::Vertical);
  exportExcel = AddCommand(toolbar_, kExportExcelCommand, "ids_exportexcel", false);
  exportCsv = AddCommand(toolbar_, kExportCsvCommand, "ids_exportcsv", false);
  htmlReport = AddCommand(toolbar_, kHtmlReportCommand, "ids_toolbarhtml", false);
  toolbar_->addSeparator();
  deletionLog = AddCommand(toolbar_, kDeletionLogCommand, "ids_csvplus", true);
  toolbar_->addSeparator();
  showSubobj = AddCommand(toolbar_, kShowSubobjCommand, "ids_showsub", true);
  toolbar_->addSeparator();
  options = AddCommand(toolbar_, kMeasureOptionsCommand, "ids_settings", false);
  list_ = new CMeasureList(services, this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 1, 1, 1);
  layout->setSpacing(1);
  layout->addWidget(toolbar_);
  layout->addWidget(list_, 1);
  connect(exportExcel, &QAction::triggered, this, &CMeasurementPane::OnExportExcel);
  connect(exportCsv, &QAction::triggered, this, &CMeasurementPane::OnExportCsv);
  connect(htmlReport, &QAction::triggered, this, &CMeasurementPane::OnHtmlReport);
  connect(deletionLog, &QAction::triggered, this, &CMeasurementPane::OnToggleDeletionLog);
  connect(showSubobj, &QAction::triggered, this, [this] {
    ToggleShowSubobj(services_);
    UpdateCommands();
  });
  connect(options, &QAction::triggered, this, [this] {
    if (list_->showMeasurementOptions) list_->showMeasurementOptions(3);
  });
  list_->CreateColumns();
  UpdateCommands();
}

void CMeasurementPane::UpdateCommands() {
  const bool objects = services_.active != nullptr && services_.active->GetObjectTotal() > 0;
  for (QAction* a : {exportExcel, exportCsv, htmlReport}) a->setEnabled(objects);
  deletionLog->setChecked(services_.deletionLog);
  showSubobj->setChecked(services_.state != nullptr && services_.state->defaults.ShowSubobj != 0);
  options->setEnabled(bool(list_->showMeasurementOptions));
}

void CMeasurementPane::OnExportExcel() {
  CLayerContainer* c = services_.active;
  if (c == nullptr || c->currentLayer == nullptr || c->currentLayer->objects.empty() || services_.state == nullptr) {
    return;
  }
  MeasurementSheet sheet;
  CollectLayerSheet(*c->currentLayer, sheet);
  const UnitSettings& units = services_.state->units;
  const double ratio = units.table[size_t(std::clamp(units.CurrentUnit, 0, kUnitCount - 1))].ratio;
  sheet.calibrated = c->resolution > 2.220446049250313e-16 && ratio > 0 ? 1 : 0;
  QString error;
  if (!ExportSheetsToExcel(std::span(&sheet, 1), *services_.state, host_.WorkbookFolder(),
                           [this](const QString& path) { return host_.OpenWorkbook(path); }, &error)) {
    host_.ShowError(this, error);
  }
}

void CMeasurementPane::OnExportCsv() {
  CLayerContainer* c = services_.active;
  if (c == nullptr) return;
  const std::optional<QString> path = host_.AskCsvPath(this);
  if (!path) return;
  QString error;
  if (!ExportCsvFile(*c, *path, &error)) host_.ShowError(this, error);
}

void CMeasurementPane::OnHtmlReport() {
  CLayerContainer* c = services_.active;
  if (c == nullptr) return;
  // Like the system's own, a report that cannot be made ends silently.
  const QString path = WriteHtmlReportFile(*c, host_.WorkbookFolder());
  if (!path.isEmpty()) host_.OpenWorkbook(path);
}

void CMeasurementPane::OnToggleDeletionLog() {
  if (services_.deletionLog) {
    services_.deletionLog = false;
  } else if (const std::optional<QString> path = host_.AskCsvPath(this)) {
    services_.deletionLogPath = *path;
    services_.deletionLog = true;
  }
  UpdateCommands();
}

// ---- The pane set.

MeasurementPaneSet::MeasurementPaneSet(LayerServices& services, CMeasurementPane* measurement, CLayerList* layers)
    : services_(services), measurement_(measurement), layers_(layers) {}

void MeasurementPaneSet::NotifyMeasurementPanes(CLayerContainer& container, int event, const void* payload) {
  if (event == 2) services_.SetCurrentContainer(&container);
  if (layers_ != nullptr) layers_->Model().OnContainerEvent(&container, event);
  if (measurement_ != nullptr) {
    measurement_->List().OnMeasurementEvent(container, event, payload);
    measurement_->UpdateCommands();
  }
}

bool MeasurementPaneSet::MeasureListExists() const { return measurement_ != nullptr; }

void MeasurementPaneSet::RedrawRow(int row) {
  if (measurement_ != nullptr) measurement_->List().Model().RedrawRows(row, row);
}

void MeasurementPaneSet::RedrawRowsFrom(int row) {
  if (measurement_ != nullptr) measurement_->List().Model().RedrawRows(row, measurement_->List().Model().rowCount() - 1);
}

// The property pane joins the set with the property grid's host.
bool MeasurementPaneSet::PropertyPaneVisible() const { return false; }
void MeasurementPaneSet::RefreshGeometry(bool) {}
void MeasurementPaneSet::ShowSelection() {}
void MeasurementPaneSet::RefreshAttributes() {}

void MeasurementPaneSet::ResetLayerRows() {
  if (layers_ != nullptr) layers_->Model().ResetRows();
}

void MeasurementPaneSet::ResetMeasureRows() {
  if (measurement_ != nullptr) measurement_->List().ResetRows();
}

void MeasurementPaneSet::ShowSelectedObject() {
  if (measurement_ != nullptr) measurement_->List().ShowSelectedObject();
}

void MeasurementPaneSet::RedrawAllRows() {
  if (measurement_ != nullptr) measurement_->List().RedrawAllRows();
}

void MeasurementPaneSet::CreateColumns() {
  if (measurement_ != nullptr) measurement_->List().CreateColumns();
}

void MeasurementPaneSet::SaveColumnWidths() {
  if (measurement_ != nullptr) measurement_->List().SaveColumnWidths();
}

void MeasurementPaneSet::RefreshAfterUnitChange() { RedrawAllRows(); }

// ---- Program-wide switches.

bool SetCurrentUnit(LayerServices& services, int index) {
  MeasurementState* s = services.state;
  if (s == nullptr) return false;
  int inUse = 0;
  while (inUse < 24 && inUse < kUnitCount && s->units.table[size_t(inUse)].inUse != 0) ++inUse;
  if (index < 0 || index >= inUse || index == s->units.CurrentUnit) return false;
  s->units.CurrentUnit = index;
  if (PanesQuiet(*s)) return true;
  if (s->panes != nullptr) s->panes->RefreshAfterUnitChange();
  s->Raise(kCurrentUnitChangedEvent);
  return true;
}

void ToggleShowSubobj(LayerServices& services) {
  MeasurementState* s = services.state;
  if (s == nullptr) return;
  s->defaults.ShowSubobj = s->defaults.ShowSubobj != 0 ? 0 : 1;
  if (s->store != nullptr && s->store_open) {
    s->store->WriteProfileInt(kMeasureSection, "ShowSubobj", int(s->defaults.ShowSubobj));
  }
  if (PanesQuiet(*s)) return;
  if (s->panes != nullptr) s->panes->ResetMeasureRows();
  s->Raise(28);
}

void CombineSelection(CLayer& layer, bool combine) {
  if (layer.container == nullptr) return;
  const CSelection& selection = layer.container->selection;
  if (combine) {
    CCombination c;
    c.bLabel = true;
    for (Mobj* o : selection.selected) c.members.push_back(o);
    layer.combinations.push_back(std::move(c));
    return;
  }
  std::erase_if(layer.combinations, [&selection](const CCombination& c) {
    const auto* first = c.members.empty() ? nullptr : dynamic_cast<const Mobj*>(c.members.front());
    return first != nullptr && selection.Contains(first);
  });
}

bool CanUncombine(const CLayer& layer) {
  if (layer.container == nullptr || layer.container->selection.selected.empty()) return false;
  const std::vector<Mobj*>& selected = layer.container->selection.selected;
  const IPropertyObject* first = selected.front();
  const auto c = std::find_if(layer.combinations.begin(), layer.combinations.end(), [first](const CCombination& k) {
    return std::find(k.members.begin(), k.members.end(), first) != k.members.end();
  });
  if (c == layer.combinations.end() || c->HasKey()) return false;
  std::vector<const IPropertyObject*> a(c->members.begin(), c->members.end());
  std::vector<const IPropertyObject*> b(selected.begin(), selected.end());
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

}  // namespace kestrix

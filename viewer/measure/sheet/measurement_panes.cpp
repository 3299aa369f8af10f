/*
 * Builds the dockable measurement panes of a main window and keeps them in step with the active
 * layer container and the shared measurement state. CreateMeasurementPanes constructs the widgets,
 * places the docks, and then publishes one pane set through both the services and the state.
 * Container events then enter at NotifyMeasurementPanes and fan out to the layer list, the
 * measurement list and the property grid. Edits go the other way: the grid hands them to its host,
 * which finds the stored combination, changes it, and reports the change. The active container,
 * the state and the current pane set are shared through LayerServices, and Disconnect withdraws
 * the set from there before the panes go.
 */
#include "measurement_panes.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QToolBar>
#include <algorithm>
#include <functional>

#include "calculation_labels.h"
#include "column_preset_dialogs.h"
#include "label_items.h"
#include "layer.h"
#include "layer_container.h"
#include "layer_dialogs.h"
#include "layer_pane.h"
#include "measure_list.h"
#include "measure_type_defaults.h"
#include "measurement_exports.h"
#include "mobj.h"
#include "mouse_tools.h"
#include "shape_tools.h"
#include "profile_store.h"
#include "property_list.h"
#include "property_rows.h"
#include "relations.h"
#include "script_columns.h"
#include "segment_export.h"
#include "statistic_rows.h"
#include "units_table.h"
#include "visual_style.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// ToggleShowSubobj asks this after storing the setting: in either condition the value is kept but
// no pane is reset and no event is raised.
bool PanesQuiet(const MeasurementState& s) { return s.PaneSuspended || s.astronomy; }

// The bar owns the returned action. The command id becomes the object name in decimal, so 31565 is
// found as "31565", and the visible text is a copy of the translated tooltip.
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
  // While the measure-object tool builds a preset combination, its pieces get no rows
  // of their own until the combination is whole.
  list_->assemblingPreset = [this] {
    // Looked up afresh on every call, so the tools may be absent now and appear later; without a
    // measure-object tool the answer is false and pieces get their rows as usual.
    const CMeaobjTool* tool = services_.mouseTools != nullptr ? services_.mouseTools->MeasureObjectTool() : nullptr;
    return tool != nullptr && tool->Running();
  };
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 1, 1, 1);
  layout->setSpacing(1);
  layout->addWidget(toolbar_);
  layout->addWidget(list_, 1);
  // The handlers hang on triggered, not toggled: setChecked emits only toggled, so UpdateCommands
  // can correct the check marks without running a command.
  connect(exportExcel, &QAction::triggered, this, &CMeasurementPane::OnExportExcel);
  connect(exportCsv, &QAction::triggered, this, &CMeasurementPane::OnExportCsv);
  connect(htmlReport, &QAction::triggered, this, &CMeasurementPane::OnHtmlReport);
  connect(deletionLog, &QAction::triggered, this, &CMeasurementPane::OnToggleDeletionLog);
  connect(showSubobj, &QAction::triggered, this, [this] {
    ToggleShowSubobj(services_);
    // The click has already flipped the check mark. Setting it again from the stored flag undoes
    // the flip when there was no state to change.
    UpdateCommands();
  });
  connect(options, &QAction::triggered, this, [this] {
    // The callback is tested at click time as well, because the button's enabled state is only as
    // recent as the last UpdateCommands.
    if (list_->showMeasurementOptions) list_->showMeasurementOptions(3);
  });
  // The preset hooks are installed only if a state exists at construction. Both dereference
  // services_.state when they run, so the state has to stay set for as long as the list can call
  // them.
  if (services.state != nullptr) {
    list_->savePreset = [this] { SaveColumnPresetCommand(*services_.state, *list_, this); };
    list_->managePresets = [this] { ManageColumnPresetsCommand(*services_.state, this); };
  }
  list_->CreateColumns();
  UpdateCommands();
}

// Recomputes everything from the services and keeps no state of its own, so it can be called after
// any change. Without an active container the three exports are disabled.
void CMeasurementPane::UpdateCommands() {
  const bool objects = services_.active != nullptr && services_.active->GetObjectTotal() > 0;
  for (QAction* a : {exportExcel, exportCsv, htmlReport}) a->setEnabled(objects);
  deletionLog->setChecked(services_.deletionLog);
  showSubobj->setChecked(services_.state != nullptr && services_.state->defaults.ShowSubobj != 0);
  options->setEnabled(bool(list_->showMeasurementOptions));
}

void CMeasurementPane::OnExportExcel() {
  CLayerContainer* c = services_.active;
  // Only the current layer is exported, while the button is enabled by the objects of the whole
  // container. With five objects on another layer and none on this one, the button is live but the
  // click ends here without a message.
  if (c == nullptr || c->currentLayer == nullptr || c->currentLayer->objects.empty() || services_.state == nullptr) {
    return;
  }
  MeasurementSheet sheet;
  CollectLayerSheet(*c->currentLayer, sheet);
  const UnitSettings& units = services_.state->units;
  // The unit index is forced into the table before use: -1 reads entry 0, and kUnitCount or more
  // reads the last entry.
  const double ratio = units.table[size_t(std::clamp(units.CurrentUnit, 0, kUnitCount - 1))].ratio;
  // A sheet counts as calibrated only with a real resolution and a positive unit ratio. The limit
  // is the machine epsilon of a double, so a resolution of 0 or mere rounding residue gives 0.
  sheet.calibrated = c->resolution > 2.220446049250313e-16 && ratio > 0 ? 1 : 0;
  QString error;
  // The exporter takes a range of sheets; here it is a range of one, viewing the local variable,
  // which lives until the call returns. The error text is shown only on failure.
  if (!ExportSheetsToExcel(std::span(&sheet, 1), *services_.state, host_.WorkbookFolder(),
                           [this](const QString& path) { return host_.OpenWorkbook(path); }, &error)) {
    host_.ShowError(this, error);
  }
}

void CMeasurementPane::OnExportCsv() {
  CLayerContainer* c = services_.active;
  if (c == nullptr) return;
  const std::optional<QString> path = host_.AskCsvPath(this);
  // No path means the user gave none, which ends the command without an error message.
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
    // Switching off needs no question. Switching on happens only once a path is given, and the
    // path is stored before the flag, so a set flag comes with the path just chosen.
    services_.deletionLog = false;
  } else if (const std::optional<QString> path = host_.AskCsvPath(this)) {
    services_.deletionLogPath = *path;
    services_.deletionLog = true;
  }
  // Needed even when nothing changed: the click has already checked the button, and after a
  // cancelled file question this unchecks it again.
  UpdateCommands();
}

// ---- The grid host.

MeasurementGridHost::MeasurementGridHost(LayerServices& services, SegmentExportHost& exports)
    : services_(services), exports_(exports) {}

// Returns the selected objects in selection order as borrowed pointers; the container's selection
// stays their holder. Without an active container the result is empty.
std::vector<IPropertyObject*> MeasurementGridHost::Selection() const {
  if (services_.active == nullptr) return {};
  const std::vector<Mobj*>& selected = services_.active->selection.selected;
  return {selected.begin(), selected.end()};
}

std::optional<CCombination> MeasurementGridHost::FindGroupOfSelection() const {
  if (services_.active == nullptr || services_.active->selection.selected.empty()) return std::nullopt;
  const CSelection& selection = services_.active->selection;
  Mobj* first = selection.selected.front();
  CCombination* c = first->layer != nullptr ? first->layer->FindCombinationOf(first) : nullptr;
  // Equal size plus every member being selected makes the two sets the same. With a combination of
  // three, selecting two fails here, and selecting three with one outsider fails in the loop
  // below.
  if (c == nullptr || c->members.size() != selection.selected.size()) return std::nullopt;
  for (const IPropertyObject* m : c->members) {
    const auto* o = dynamic_cast<const Mobj*>(m);
    if (o == nullptr || !selection.Contains(o)) return std::nullopt;
  }
  // The caller gets a copy, so edits made to it do not reach the layer. ApplyCombinationRow and
  // RenameCombination find the original again through Stored.
  return *c;
}

QRect MeasurementGridHost::ImageRect(const IPropertyObject* object) const {
  const auto* o = dynamic_cast<const Mobj*>(object);
  // The active container stands in only when there is no measurement object. An object that has no
  // container gives an empty rectangle instead.
  const CLayerContainer* c = o != nullptr ? o->Container() : services_.active;
  if (c == nullptr) return {};
  // QRect built from two points counts both corners as inside: left 0 and right 99 give a width of
  // 100.
  return QRect(QPoint(c->imageRect.left, c->imageRect.top), QPoint(c->imageRect.right, c->imageRect.bottom));
}

bool MeasurementGridHost::AddRelationRows(CPropertySet& set, IPropertyObject* a, IPropertyObject* b) {
  const auto* x = dynamic_cast<const Mobj*>(a);
  const auto* y = dynamic_cast<const Mobj*>(b);
  // The namespace has to be spelled out, here and in the other forwarding methods, because the
  // plain name would find the member function itself.
  return x != nullptr && y != nullptr && kestrix::AddRelationRows(set, *x, *y);
}

void MeasurementGridHost::ExportObjectValues(IPropertyObject* object, bool lengths, int entry) {
  if (const auto* o = dynamic_cast<const Mobj*>(object)) kestrix::ExportObjectValues(*o, lengths, entry, exports_);
}

std::vector<int> MeasurementGridHost::GetLabelItemsForKind(int kind) const {
  const std::span<const uint8_t> items = kestrix::GetLabelItemsForKind(kind);
  return {items.begin(), items.end()};
}

QString MeasurementGridHost::LabelItemName(int bit) const { return LabelFlagCaption(bit); }

std::vector<CalculationLabel> MeasurementGridHost::CalculationLabels() const {
  if (services_.state == nullptr) return {};
  const MeasurementPresets& p = services_.state->presets;
  return CalculationLabelsOf(p.CustomCalculationList, p.CustomColumnList);
}

bool MeasurementGridHost::FindCombinationPreset(const std::string& key) const {
  const UserMeasureTypeList* types = services_.state != nullptr ? &services_.state->presets.UserMeasureTypeList : nullptr;
  // Two tests: the first covers a missing state, the second a preset list that was never set.
  if (types == nullptr || !*types) return false;
  return std::any_of((*types)->begin(), (*types)->end(), [&key](const UserMeasureType& t) { return t.guid == key; });
}

// Runs the calculation on the layer's own combination rather than on the copy passed in, so the
// computed value stays cached there. A missing list, an unknown key, a combination that is gone or
// a failed evaluation all give no value.
std::optional<QString> MeasurementGridHost::EvaluateLuaColumn(const CCombination& combination,
                                                              const std::string& typeKey) {
  const CustomCalculationList* list =
      services_.state != nullptr ? &services_.state->presets.CustomCalculationList : nullptr;
  if (list == nullptr || !*list) return std::nullopt;
  const auto definition = std::find_if((*list)->begin(), (*list)->end(),
                                       [&typeKey](const CustomCalculation& c) { return c.guid == typeKey; });
  CCombination* stored = Stored(combination, nullptr);
  if (definition == (*list)->end() || stored == nullptr) return std::nullopt;
  if (!kestrix::EvaluateLuaColumn(*stored, *definition)) return std::nullopt;
  // The evaluation reports only success; its text is read back from the cache under the
  // definition's guid, which equals typeKey.
  return stored->valueCache[definition->guid].text;
}

QString MeasurementGridHost::AbbreviateText(const QString& text) const { return kestrix::AbbreviateText(text, false); }

COLORREF MeasurementGridHost::DefaultLabelColour() const {
  return services_.state != nullptr ? services_.state->defaults.Label_Color : COLORREF(0);
}

// Matches by the member list alone, so a copy with an outdated name or colour still finds its
// original, while one whose members have since changed does not. The result points into the
// layer's container: use it at once and do not keep it across changes to the combinations.
CCombination* MeasurementGridHost::Stored(const CCombination& copy, CLayer** layerOut) const {
  const auto* first = copy.members.empty() ? nullptr : dynamic_cast<const Mobj*>(copy.members.front());
  CLayer* layer = first != nullptr ? first->layer : nullptr;
  // Written before any early return, so the caller's variable is set even when no combination is
  // found.
  if (layerOut != nullptr) *layerOut = layer;
  if (layer == nullptr) return nullptr;
  const auto it = std::find_if(layer->combinations.begin(), layer->combinations.end(),
                               [&copy](const CCombination& c) { return c.members == copy.members; });
  return it == layer->combinations.end() ? nullptr : &*it;
}

void MeasurementGridHost::ApplyCombinationRow(const CCombination& combination, const CPropertyRow& row) {
  CLayer* layer = nullptr;
  CCombination* c = Stored(combination, &layer);
  if (c == nullptr) return;
  bool changed = false;
  // Each branch tests the row kind together with a real difference, so applying an unchanged value
  // falls through all three and leaves changed false.
  if (row.kind == 17 && c->labelKeys != row.keys) {
    c->labelKeys = row.keys;
    changed = true;
  } else if (row.kind == 38 && c->labelColor != uint32_t(row.value)) {
    c->labelColor = uint32_t(row.value);
    changed = true;
  } else if (row.kind == 37 && c->bMemberLabels != (row.value != 0)) {
    c->bMemberLabels = row.value != 0;
    changed = true;
  }
  // An unchanged row stops here, before the redraw and the change report.
  if (!changed) return;
  CLayerContainer* container = layer->container;
  if (layer->bVisible != 0) layer->Invalidate();
  if (container == nullptr) return;
  container->CallChanged();
  // NoMeasurementModules is true without a state, so the use of services_.state below is reached
  // only when one is set.
  if (MeasurementsLoading() || NoMeasurementModules() || container->selection.selected.empty()) return;
  // A colour change goes through the notifier. Label keys and member labels refresh the visible
  // grid directly and then call the event hook themselves.
  if (row.kind == 38) NotifyMeasurementPanes(*container, kStyleChangedEvent, nullptr);
  else {
    if (list != nullptr && list->isVisible()) list->RefreshAttributes();
    if (services_.state->event_hook) services_.state->event_hook(kStyleChangedEvent, container->view, nullptr);
  }
}

void MeasurementGridHost::RenameCombination(const CCombination& combination, const QString& name) {
  CLayer* layer = nullptr;
  CCombination* c = Stored(combination, &layer);
  if (c == nullptr) return;
  // The name is stored without comparing, so confirming the same name still counts as a change and
  // is reported.
  c->name = name;
  CLayerContainer* container = layer->container;
  if (container == nullptr) return;
  if (layer->bVisible != 0) {
    layer->Invalidate();
    container->modified = true;
  }
  container->CallChanged();
  // The middle test also covers a missing state, which is why the state can be dereferenced right
  // after it; changing the order would break that.
  if (!MeasurementsLoading() && !NoMeasurementModules() && services_.state->panes != nullptr)
    services_.state->panes->RedrawAllRows();
}

// The parameter is both the proposed text and the result; when the dialog ends with anything but
// OK it is left untouched.
bool MeasurementGridHost::RunLayerNameDlg(QString& name) {
  CLayerNameDlg dialog(services_.active, nullptr, dialogParent);
  dialog.name = name;
  if (CLayerNameDlg::Runner()(dialog) != IDOK) return false;
  name = dialog.name;
  return true;
}

// Without a state this answers false while NoMeasurementModules answers true, so callers test both
// before they notify panes.
bool MeasurementGridHost::MeasurementsLoading() const {
  return services_.state != nullptr && services_.state->PaneSuspended;
}

bool MeasurementGridHost::NoMeasurementModules() const {
  return services_.state == nullptr || services_.state->astronomy;
}

void MeasurementGridHost::MeasurementEventHook(int event) {
  if (services_.state != nullptr)
    services_.state->Raise(event, services_.active != nullptr ? services_.active->view : nullptr);
}

int MeasurementGridHost::DecimalsIndex() const {
  // The setting is limited to 0 to 6, so a stored 9 gives 6; without a state the index is 2.
  return services_.state != nullptr ? std::clamp(int(services_.state->defaults.Decimal), 0, 6) : 2;
}

int MeasurementGridHost::AngleUnit() const { return services_.state != nullptr ? services_.state->units.AngleUnit : 0; }

// ---- The pane set.

MeasurementPaneSet::MeasurementPaneSet(LayerServices& services, CMeasurementPane* measurement, CLayerList* layers,
                                       CPropertyList* property)
    : services_(services), measurement_(measurement), layers_(layers), property_(property) {}

bool MeasurementPaneSet::GridShown() const { return property_ != nullptr && property_->isVisible(); }

// The order matters: the current container is switched first, then the layer list and the
// measurement list follow, and the grid comes last. The event number decides how much of the grid
// is redone, from a fresh showing of the selection down to attributes only.
void MeasurementPaneSet::NotifyMeasurementPanes(CLayerContainer& container, int event, const void* payload) {
  if (event == 2) services_.SetCurrentContainer(&container);
  if (layers_ != nullptr) layers_->Model().OnContainerEvent(&container, event);
  if (measurement_ != nullptr) {
    measurement_->List().OnMeasurementEvent(container, event, payload);
    // Runs on every event, so the export buttons follow objects being added or removed without a
    // signal of their own.
    measurement_->UpdateCommands();
  }
  if (property_ == nullptr) return;
  // The grid is rebuilt on a new, reset or cleared container even while hidden.
  if (event < 3 || event == kAllClearedEvent) {
    property_->ShowSelection();
    return;
  }
  // From here on only a visible grid is served. Events that arrive while it is hidden are dropped,
  // not queued.
  if (!GridShown()) return;
  switch (event) {
    case 3: case 17: case 18: case 19: case 20:
      property_->RefreshAfterUnitChange();
      break;
    case 5: case 6: case 8: case 10: case 11: case 14: case 27:
      property_->ShowSelection();
      break;
    case 12:
      // For this event a payload must point to a PaneEvent, since the cast cannot check it. No
      // payload counts as tracking; a payload with tracking 0 gives false.
      property_->RefreshGeometry(payload == nullptr || static_cast<const PaneEvent*>(payload)->tracking != 0);
      break;
    case 24: case 25:
      property_->RefreshGeometry(true);
      break;
    case 13: case 16:
      property_->RefreshAttributes();
      break;
    case 21:
      // The shown object's rows change their set: shown afresh.
      property_->ClearAllGroups();
      property_->ForgetObject();
      property_->Clear();
      property_->ShowSelection();
      break;
    case 22:
      property_->RefreshAfterUnitChange();
      property_->RefreshResults();
      break;
    default:
      break;
  }
}

bool MeasurementPaneSet::MeasureListExists() const { return measurement_ != nullptr; }

void MeasurementPaneSet::SetPaneColors(COLORREF text, COLORREF background, int group) {
  const QColor ink = ToQColor(text);
  const QColor paper = ToQColor(background);
  for (QAbstractItemView* list : {static_cast<QAbstractItemView*>(measurement_ ? &measurement_->List() : nullptr),
                                  static_cast<QAbstractItemView*>(layers_)}) {
    if (list == nullptr) continue;
    // Starts from the list's present palette, so roles not set below keep their colours.
    QPalette palette = list->palette();
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::AlternateBase, QPalette::Window})
      palette.setColor(role, paper);
    palette.setColor(QPalette::Text, ink);
    list->setPalette(palette);
  }
  if (property_ == nullptr) return;
  // Any negative group gives an invalid QColor, which leaves the choice to the palette; 0 is a
  // real colour, black.
  const QColor groupColour = group < 0 ? QColor() : ToQColor(COLORREF(group));
  property_->SetCustomColors(paper, ink, groupColour, ink);
  property_->viewport()->repaint();
}

void MeasurementPaneSet::RedrawRow(int row) {
  if (measurement_ != nullptr) measurement_->List().Model().RedrawRows(row, row);
}

void MeasurementPaneSet::RedrawRowsFrom(int row) {
  // The range includes its last row: with 10 rows and row 4 it covers 4 to 9.
  if (measurement_ != nullptr) measurement_->List().Model().RedrawRows(row, measurement_->List().Model().rowCount() - 1);
}

bool MeasurementPaneSet::PropertyPaneVisible() const { return GridShown(); }

// Unlike the notifier, this and the next two methods do not check visibility; a caller that wants
// to spare a hidden grid asks PropertyPaneVisible first.
void MeasurementPaneSet::RefreshGeometry(bool tracking) {
  if (property_ != nullptr) property_->RefreshGeometry(tracking);
}

void MeasurementPaneSet::ShowSelection() {
  if (property_ != nullptr) property_->ShowSelection();
}

void MeasurementPaneSet::RefreshAttributes() {
  if (property_ != nullptr) property_->RefreshAttributes();
}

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

void MeasurementPaneSet::RefreshAfterUnitChange() {
  RedrawAllRows();
  // The measurement rows are redrawn in any case, the grid only while visible. GridShown is also
  // the null check for the two calls below.
  if (!GridShown()) return;
  property_->RefreshAfterUnitChange();
  property_->RefreshResults();
}

// ---- The docks.

MeasurementPaneDocks::MeasurementPaneDocks(LayerServices& services, std::unique_ptr<SegmentExportHost> exports)
    : services_(services), exports_(std::move(exports)), grid_(services, *exports_) {}

MeasurementPaneDocks::~MeasurementPaneDocks() { Disconnect(); }

// Can run more than once: from the frame's side, from the first dock destroyed, and from the
// destructor. Later calls find no set and return. It never touches the docks, since one of them
// may be in the middle of its destruction.
void MeasurementPaneDocks::Disconnect() {
  // The watches capture a plain pointer to this object, so they must be cut before it goes;
  // otherwise a dock destroyed later would call into freed memory.
  for (const QMetaObject::Connection& c : watches_) QObject::disconnect(c);
  watches_.clear();
  themeWatch_.reset();
  if (set_ == nullptr) return;
  // The shared pointers are cleared only while they still name this set, so a set installed since
  // by someone else stays connected.
  if (services_.panes == set_.get()) services_.panes = nullptr;
  if (services_.state != nullptr && services_.state->panes == set_.get()) services_.state->panes = nullptr;
  // The grid host outlives the set, so its list pointer is cleared too; ApplyCombinationRow then
  // skips the grid refresh.
  grid_.list = nullptr;
  set_.reset();
}

namespace {

// Every style choice sets the application's palette, which the application object is
// told of.
class ThemeWatch final : public QObject {
 public:
  explicit ThemeWatch(std::function<void()> apply) : apply_(std::move(apply)) {
    // A filter on the application sees the events of all objects in its thread, so an application
    // object must exist by now. Qt drops the filter when this object is destroyed.
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The second test keeps it to one call per style change, even if other objects receive the
    // same event. Setting the panes' palettes sends them PaletteChange, a different type, so
    // applying colours does not start this again.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()) apply_();
    // The event is only observed; returning true would keep it from the application.
    return false;
  }

 private:
  std::function<void()> apply_;
};

}  // namespace

// May be called again: the new watch replaces the old one. The captured pointer stays valid
// because this object owns the watch, and after Disconnect there is no set left to colour.
void MeasurementPaneDocks::FollowThemeColours() {
  auto apply = [this] {
    if (set_ != nullptr) set_->SetPaneColors(GetThemeTextColor(), GetThemeBackColor(), GetDarkStyleCode());
  };
  apply();
  themeWatch_ = std::make_unique<ThemeWatch>(apply);
}

// The panes keep references to the exports and the grid host inside the returned object, while the
// frame owns the widgets. Keep the result alive for as long as the panes can be used.
std::unique_ptr<MeasurementPaneDocks> CreateMeasurementPanes(LayerServices& services, QMainWindow& frame,
                                                             QDockWidget* join, bool firstStart,
                                                             std::unique_ptr<SegmentExportHost> exports) {
  auto docks = std::make_unique<MeasurementPaneDocks>(services, std::move(exports));
  const auto features =
      QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable;
  docks->sheet = new QDockWidget(xlate_qstring("ids_sheet"), &frame);
  // QMainWindow saves and restores dock layouts by object name, so this has to stay the same
  // between runs.
  docks->sheet->setObjectName(QString::number(kSheetPaneId));
  docks->sheet->setFeatures(features);
  docks->measurement = new CMeasurementPane(services, docks->Exports(), docks->sheet);
  docks->sheet->setWidget(docks->measurement);
  frame.addDockWidget(Qt::BottomDockWidgetArea, docks->sheet);
  if (firstStart) docks->sheet->hide();

  docks->layers = new QDockWidget(xlate_qstring("ids_layer"), &frame);
  docks->layers->setObjectName(QString::number(kLayerPaneId));
  docks->layers->setFeatures(features);
  docks->layerPane = new CLayerPane(services, docks->layers);
  docks->layers->setWidget(docks->layerPane);
  docks->property = new CPropertyPane(&docks->GridHost(), &frame);
  docks->property->setFeatures(features);
  // Lets the host refresh the grid after a row is applied; the host was built before the grid
  // existed, so the pointer is filled in here.
  docks->GridHost().list = docks->property->List();
  docks->GridHost().dialogParent = &frame;
  if (join != nullptr) {
    frame.tabifyDockWidget(join, docks->layers);
  } else {
    frame.addDockWidget(Qt::LeftDockWidgetArea, docks->layers);
  }
  // Tabbing needs the layer dock already placed in the frame, so this follows both branches above.
  frame.tabifyDockWidget(docks->layers, docks->property);
  // The order decides the front tab: the property pane is raised last and covers the layer pane.
  for (QDockWidget* d : {static_cast<QDockWidget*>(docks->layers), static_cast<QDockWidget*>(docks->property)}) {
    d->show();
    d->raise();
  }

  docks->set_ = std::make_unique<MeasurementPaneSet>(services, docks->measurement, &docks->layerPane->List(),
                                                     docks->property->List());
  // Published only now, when all panes exist, so no notification can reach a half-built set. Both
  // pointers name the same object, and Disconnect clears both.
  services.panes = docks->set_.get();
  if (services.state != nullptr) services.state->panes = docks->set_.get();
  // Whichever dock is destroyed first disconnects the whole set, because the set holds plain
  // pointers into all three.
  for (QDockWidget* d : {docks->sheet, docks->layers, static_cast<QDockWidget*>(docks->property)})
    docks->watches_.push_back(QObject::connect(d, &QObject::destroyed, [owner = docks.get()] { owner->Disconnect(); }));
  return docks;
}

// ---- Program-wide switches.

void ToggleShowSubobj(LayerServices& services) {
  MeasurementState* s = services.state;
  if (s == nullptr) return;
  // Any nonzero value counts as on, so a stored 5 becomes 0 and the next call makes it 1.
  s->defaults.ShowSubobj = s->defaults.ShowSubobj != 0 ? 0 : 1;
  // Written before the quiet check below, so the choice is kept even while the panes are
  // suspended. Without an open store it lasts only in memory.
  if (s->store != nullptr && s->store_open) {
    s->store->WriteProfileInt(kMeasureSection, "ShowSubobj", int(s->defaults.ShowSubobj));
  }
  if (PanesQuiet(*s)) return;
  if (s->panes != nullptr) s->panes->ResetMeasureRows();
  s->Raise(28);
}

}  // namespace kestrix

/*
 * Shows the result of counting objects in a picture as a table beside a vertical toolbar, and
 * exports that table as CSV or a workbook. Records come from the pxop_ calls, are copied into the
 * list, filtered against the view's classes, sorted, and turned into rows; the exports read the
 * same sorted data. The pane owns the object/category switch, which the list reads through a
 * pointer. InstallCountPane connects views to the pane through hooks, so a view has to be attached
 * before records are loaded. Column widths are saved as shares before the columns change and
 * restored afterwards.
 */
#include "count_result_pane.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QSaveFile>
#include <QDockWidget>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <cstdlib>
#include <string>

#include "message_box_sink.h"
#include "office/xlsx_workbook.h"
#include "profile_store.h"
#include "screen_dpi.h"
#include "view/hand_on.h"
#include "view/scope_view.h"
#include "view/segmentation_display.h"
#include "view/view_mouse.h"
#include "view/view_services.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// The view keeps its segmentation as an integer, while the pxop_ calls take a pointer. Going
// through intptr_t gives the number pointer width before the cast.
void* Handle(const CScopeView& v) { return reinterpret_cast<void*>(intptr_t(v.Segmentation())); }

CountLabelOptions LabelOptions(const CountGlobalOptions& g) { return {g.label, g.labeltype}; }

// The column count is part of the key, so 5 columns use "CountResult5". Table views with the same
// number of columns share one stored set, and the name has to be built while the columns it
// describes are still in place.
std::string WidthsValueName(int columns) { return "CountResult" + std::to_string(columns); }

// Converts a length at 96 DPI to the screen's: at 144 DPI, 16 becomes 24.
int Scaled(int pixels) { return MulDiv(pixels, ScreenDpiX, 96); }

// Win32 codes of the error boxes: no temporary folder, a workbook not written.
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorWriteFault = 29;

}  // namespace

// ---- The list ------------------------------------------------------------------------

CMFCListCtrlCountResult::CMFCListCtrlCountResult(CountPaneServices& services, bool* objectMode, QWidget* parent)
    : QTableWidget(parent), services_(services), objectMode_(objectMode) {
  setObjectName(QStringLiteral("1"));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  setSortingEnabled(false);
  setWordWrap(false);
  verticalHeader()->hide();
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A click on a new column sorts ascending. A click on the current column reverses it, because
  // the second test is true only while the order is descending.
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { Sort(column, column != current_.column || !current_.ascending); });
  // A divider the user dragged keeps its new share.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
    // The signal also fires for widths set in code. The flag keeps those from being written to the
    // profile as the user's choice.
    if (!applyingWidths_) SaveColumnWidths();
  });
  connect(this, &QTableWidget::itemSelectionChanged, this, [this] {
    // Clearing and refilling the rows can change the selection many times. FillList syncs once
    // itself when it has finished.
    if (!filling_) SyncToView();
  });
}

// The mode is read through the pane's pointer at each call, so a switch takes effect here without
// being passed on. With no global options the scene counts as 0.
CountTableView CMFCListCtrlCountResult::CurrentView() const {
  return ChosenTableView(services_.global ? services_.global->scene : 0, *objectMode_);
}

void CMFCListCtrlCountResult::Attach(CScopeView* view) {
  if (view == view_) return;
  view_ = view;
  if (view_) {
    LoadSegmentationResult();
    return;
  }
  result_.clear();
  display_.clear();
  FillList();
}

// The argument is only compared by address, never called into. view_ is cleared before FillList,
// which then empties the table and whose closing sync does nothing without a view.
void CMFCListCtrlCountResult::Release(const QWidget* view) {
  if (!view || view != view_) return;
  view_ = nullptr;
  result_.clear();
  display_.clear();
  stats_.clear();
  displayClasses_.clear();
  FillList();
}

// Reloads everything from the segmentation, then sorts and refills. Call it after anything that
// changes the records; SortRows alone works on the copy held in result_.
void CMFCListCtrlCountResult::LoadSegmentationResult() {
  if (!view_) return;
  result_.clear();
  displayClasses_.clear();
  double total = 0;
  SegmObject* records = nullptr;
  const int32_t n = pxop_segm_result(Handle(*view_), &total, &records);
  // The records arrive in a block that this method must release with free. They are copied first,
  // and the release also covers a count of zero or less, where result_ stays empty; free accepts
  // null.
  if (n > 0 && records) result_.assign(records, records + n);
  std::free(records);
  totalArea_ = total;
  const CountClassList& classes = ViewCountClasses(view_);
  // Filtering comes before the statistics, so that both the rows and the class figures are made
  // from the same records, limited to the classes the view has.
  DropUnknownClasses(result_, classes.size());
  stats_ = classes.empty() ? std::vector<SegmClassStats>{} : ComputeClassStats(result_, classes.size());
  SortRows();
}

// Each sort starts from a fresh copy in load order, not from the previous sort. The direction is
// not used here: it travels as the descending field of TableInput, so display_ and displayClasses_
// do not show it by themselves.
void CMFCListCtrlCountResult::SortRows() {
  const CountTableView view = CurrentView();
  if (view == CountTableView::kCategory) {
    displayClasses_ = stats_;
    SortDisplayClasses(displayClasses_, current_.column);
  } else {
    display_ = result_;
    SortDisplayObjects(display_, view, current_.column);
  }
  FillList();
}

// Single source for the table and both exports, which therefore agree in view, order, scale and
// decimals. Decimals are held to 0 to 6, so a setting of 9 gives 6; without the callback they are
// 2.
CountTableInput CMFCListCtrlCountResult::TableInput() const {
  CountTableInput in;
  in.view = CurrentView();
  in.objects = display_;
  in.classes = displayClasses_;
  in.descending = !current_.ascending;
  in.totalArea = totalArea_;
  in.scale = view_ ? SegmentUnitScale(*view_) : 1.0;
  in.decimals = services_.decimals ? std::clamp(services_.decimals(), 0, 6) : 2;
  return in;
}

// Names are listed in the order of the view's classes, so a position in this list matches a class
// index. The decimals are taken from TableInput to get the same clamped value.
CountTextContext CMFCListCtrlCountResult::TextContext() const {
  QStringList names;
  if (view_)
    for (const CountClass& c : ViewCountClasses(view_)) names << c.name;
  return MakeCountTextContext(names, TableInput().decimals,
                              services_.separator ? services_.separator() : QLatin1Char('.'));
}

void CMFCListCtrlCountResult::FillList() {
  // An attached view without records and a table already empty leave nothing to do, so even the
  // sync is skipped. Without a view the method carries on and clears what is left.
  if (view_ && result_.empty() && rowCount() == 0) return;
  filling_ = true;
  setUpdatesEnabled(false);
  clearContents();
  setRowCount(0);
  if (view_ && !result_.empty()) {
    const CountTextContext context = TextContext();
    std::vector<CountRow> rows;
    ForEachCountRow(TableInput(), CountRowsFor::kTable, [&rows](const CountRow& r) { rows.push_back(r); });
    setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
      const CountRow& r = rows[size_t(i)];
      // Both limits matter: a row may hold fewer cells than the table has columns, and cells
      // beyond the last column are dropped.
      for (int k = 0; k < r.columns && k < columnCount(); ++k) {
        auto* item = new QTableWidgetItem(CountCellText(r.cells[size_t(k)], context));
        // The row's identity is stored on the first cell alone. SelectedItemData reads it from
        // column 0, so the two have to stay in step.
        if (k == 0) item->setData(Qt::UserRole, qlonglong(r.itemData));
        setItem(i, k, item);
      }
    }
  }
  setUpdatesEnabled(true);
  viewport()->update();
  filling_ = false;
  // One sync replaces the selection signals that were held back during the fill.
  SyncToView();
}

void CMFCListCtrlCountResult::SyncToView() {
  if (view_ && *objectMode_ && services_.global) SyncSegmentSelection(*view_, LabelOptions(*services_.global));
}

std::vector<int32_t> CMFCListCtrlCountResult::SelectedItemData() const {
  std::vector<int32_t> ids;
  // Asking for column 0 gives one index per selected row, so an id is not repeated for each cell
  // of the row.
  for (const QModelIndex& index : selectionModel()->selectedRows(0))
    ids.push_back(int32_t(index.data(Qt::UserRole).toLongLong()));
  return ids;
}

bool CMFCListCtrlCountResult::HasExportRows() const {
  return *objectMode_ ? !display_.empty() : !displayClasses_.empty();
}

// Column -1 means no sort column and hides the indicator. The pair is kept twice: in current_ for
// the sort now, and in the slot of the active mode, from which SwitchView takes it back.
void CMFCListCtrlCountResult::Sort(int column, bool ascending) {
  QHeaderView* header = horizontalHeader();
  header->setSortIndicatorShown(column >= 0);
  if (column >= 0) header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  current_ = {column, ascending};
  (*objectMode_ ? objectPair_ : categoryPair_) = current_;
  SortRows();
}

// The remembered object column is a position in the old column set and may mean something else in
// the new one. The category pair is kept. Nothing is sorted or refilled here; the caller does
// that.
void CMFCListCtrlCountResult::ResetSortAfterSceneChange() {
  if (current_.column >= 0) {
    horizontalHeader()->setSortIndicatorShown(false);
    current_.column = -1;
  }
  objectPair_ = {-1, false};
}

void CMFCListCtrlCountResult::BuildColumns() {
  const CountTableView view = CurrentView();
  // New sections get default sizes: that is no width the user chose.
  applyingWidths_ = true;
  setColumnCount(ColumnCount(view));
  setHorizontalHeaderLabels(CountHeaderTexts(view));
  applyingWidths_ = false;
}

int CMFCListCtrlCountResult::ClientWidth() const { return viewport()->width(); }

void CMFCListCtrlCountResult::SaveColumnWidths() {
  const int client = ClientWidth();
  // Until widths have been applied once, the sections have default sizes, and saving them would
  // overwrite the stored shares. The width test also keeps the division below away from zero. A
  // 200 pixel column in an 800 pixel viewport is stored as 0.25.
  if (!widthsApplied_ || client <= Scaled(16) || !services_.profile) return;
  std::vector<double> ratios;
  for (int i = 0; i < columnCount(); ++i) ratios.push_back(double(columnWidth(i)) / client);
  services_.profile->WriteProfileBinary("Workspace", WidthsValueName(columnCount()), ColumnRatioBytes(ratios));
}

void CMFCListCtrlCountResult::RestoreColumnWidths(bool force) {
  const int client = ClientWidth();
  // With an unchanged viewport width the present columns stay as they are. Callers that have just
  // rebuilt the columns pass force, since the width alone would not show that.
  if (!force && client == appliedWidth_) return;
  // Room for a vertical scroll bar is set aside whether or not one is showing. At 96 DPI, an 800
  // pixel viewport and a 17 pixel bar leave 767. If nothing is left, the method returns before
  // recording the width, so a later layout tries again.
  const int available = client - Scaled(16) - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  if (available <= 0) return;
  const int n = columnCount();
  std::optional<std::vector<uint8_t>> stored;
  if (services_.profile) stored = services_.profile->GetProfileBinary("Workspace", WidthsValueName(n));
  const std::vector<int> widths = ColumnWidthsFromRatios(ReadColumnRatios(stored, n), available, Scaled(8));
  applyingWidths_ = true;
  for (int i = 0; i < n && i < int(widths.size()); ++i) setColumnWidth(i, widths[size_t(i)]);
  applyingWidths_ = false;
  appliedWidth_ = client;
  widthsApplied_ = true;
}

// Expects the mode to be flipped already, while the columns are still those of the old mode.
// Saving has to come first, because BuildColumns changes the column count that forms the profile
// key.
void CMFCListCtrlCountResult::SwitchView() {
  if (!view_) return;
  SaveColumnWidths();
  BuildColumns();
  RestoreColumnWidths(true);
  const SortPair pair = *objectMode_ ? objectPair_ : categoryPair_;
  Sort(pair.column, pair.ascending);
  FillList();
  // Called directly instead of through SyncToView, which does nothing in category mode. The view
  // is thus also brought up to date when object mode is left.
  if (services_.global) SyncSegmentSelection(*view_, LabelOptions(*services_.global));
}

bool CMFCListCtrlCountResult::event(QEvent* event) {
  // Lets other code ask for a refill by event. The rows are rebuilt from the data already sorted,
  // without reading the segmentation again.
  if (event->type() == QEvent::Type(kCountFillListMessage)) {
    FillList();
    return true;
  }
  return QTableWidget::event(event);
}

// ---- The toolbar and the pane --------------------------------------------------------

namespace {

// The order here is the order of the buttons, and the loops stop at the entry with command 0, so
// that entry has to stay last. Each key serves as both button text and tooltip.
constexpr TooltipTextEntry kPaneCommands[] = {
    {kCmdCountAuto, "ids_auto"},           {kCmdCountSplit, "ids_objsplit"},      {kCmdCountRoi, "ids_roi"},
    {kCmdCountObjectView, "ids_object"},   {kCmdCountCategoryView, "ids_cate"},   {kCmdCountExportSheet, "ids_exportexcel"},
    {kCmdCountExportCsv, "ids_exportcsv"}, {kCmdCountSettings, "ids_settings"},   {0, nullptr},
};

// The groups end after these commands.
bool EndsGroup(unsigned command) {
  return command == kCmdCountRoi || command == kCmdCountCategoryView || command == kCmdCountExportCsv;
}

}  // namespace

CCountPaneToolBar::CCountPaneToolBar(QWidget* parent) : CMFCToolBarEx(QString(), parent) {
  setObjectName(QStringLiteral("2"));
  setOrientation(Qt::Vertical);
  setMovable(false);
  setFloatable(false);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  SetOwner(parent);
  std::vector<QAction*> buttons;
  for (const TooltipTextEntry* t = kPaneCommands; t->commandId != 0; ++t) {
    auto* action = new QAction(xlate_qstring(t->key), this);
    action->setObjectName(QString::number(t->commandId));
    action->setToolTip(xlate_qstring(t->key));
    const bool checkable = t->commandId == kCmdCountSplit || t->commandId == kCmdCountRoi ||
                           t->commandId == kCmdCountObjectView || t->commandId == kCmdCountCategoryView;
    action->setCheckable(checkable);
    actions_[int(t->commandId)] = action;
    buttons.push_back(action);
    // A null entry marks the end of a group. The eight commands give eleven entries, with Settings
    // alone in the last group.
    if (EndsGroup(t->commandId)) buttons.push_back(nullptr);
  }
  LoadToolBarWithTexts(buttons, true, kPaneCommands);
}

// Gives null for a command that is not in kPaneCommands. The constructor and UpdateCommandStates
// use the result unchecked, so a command they name needs an entry in that table.
QAction* CCountPaneToolBar::Action(int command) const {
  const auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

CCountResultPane::CCountResultPane(CountPaneServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  // Object mode is the default, both without a profile and without a stored value. It has to be
  // known before BuildColumns, which picks the columns by it.
  objectMode_ = !services_.profile || services_.profile->GetProfileInt("CountResult", "Object", 1) != 0;
  list_ = new CMFCListCtrlCountResult(services_, &objectMode_, this);
  toolBar_ = new CCountPaneToolBar(this);
  for (const TooltipTextEntry* t = kPaneCommands; t->commandId != 0; ++t) {
    const int command = int(t->commandId);
    // Uses triggered and not toggled: setChecked does not emit triggered, so the regular state
    // update cannot run a command.
    connect(toolBar_->Action(command), &QAction::triggered, this, [this, command] { OnCommand(command); });
  }
  list_->BuildColumns();
  list_->FillList();
  UpdateCommandStates();
  // The view's own commands (split pen, counting windows) change what the buttons
  // show: the update pass runs while the pane is shown, as an idle pass would.
  auto* idle = new QTimer(this);
  idle->setInterval(250);
  connect(idle, &QTimer::timeout, this, [this] {
    if (isVisible()) UpdateCommandStates();
  });
  idle->start();
}

void CCountResultPane::AdjustLayout() {
  const int bar = toolBar_->sizeHint().width();
  toolBar_->setGeometry(0, 0, bar, height());
  // Leaves one pixel free around the list. With a pane 300 wide and a bar of 60, the list starts
  // at 61 and is 238 wide. In a very small pane the size stops at 0.
  list_->setGeometry(bar + 1, 1, std::max(0, width() - bar - 2), std::max(0, height() - 2));
  // Comes after the list has its geometry, as the column widths are worked out from its viewport.
  // While the main window is reported hidden, the widths are left alone.
  if (!services_.mainWindowVisible || services_.mainWindowVisible()) list_->RestoreColumnWidths(false);
}

void CCountResultPane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  AdjustLayout();
}

void CCountResultPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  UpdateCommandStates();
}

// Derives every button from the view, the options and the mode. A click on a checkable action
// flips its check mark by itself, so OnCommand ends here to restore the true state, for example
// after a click on the mode already active. A query without an answer counts as false.
void CCountResultPane::UpdateCommandStates() {
  CScopeView* v = list_->AttachedView();
  const bool notArea = !services_.global || services_.global->scene != 2;
  auto set = [this](int command, bool enabled, bool checked = false) {
    QAction* a = toolBar_->Action(command);
    a->setEnabled(enabled);
    if (a->isCheckable()) a->setChecked(checked);
  };
  set(kCmdCountAuto, v && !IsLiveKind(v->Kind()) && SegmentationCommandEnabled(*v, kCmdAutoCount).value_or(false));
  set(kCmdCountSplit, v && SegmentationCommandEnabled(*v, kCmdSplitPen).value_or(false),
      v && SegmentationCommandChecked(*v, kCmdSplitPen).value_or(false));
  set(kCmdCountRoi, v != nullptr, v && (v->Flags() & CScopeView::kCountRoiFlag));
  set(kCmdCountObjectView, notArea, objectMode_);
  set(kCmdCountCategoryView, notArea, !objectMode_);
  set(kCmdCountExportSheet, v && list_->HasExportRows());
  set(kCmdCountExportCsv, v && list_->HasExportRows());
  set(kCmdCountSettings, true);
}

void CCountResultPane::OnCommand(int command) {
  CScopeView* v = list_->AttachedView();
  switch (command) {
    case kCmdCountAuto:
      if (v && !IsLiveKind(v->Kind())) RunSegmentationCommand(*v, kCmdAutoCount);
      break;
    case kCmdCountSplit:
      if (v) RunSegmentationCommand(*v, kCmdSplitPen);
      break;
    case kCmdCountRoi:
      if (v) {
        // The flag is flipped before the update, which reads it to decide between the selected
        // area and no limit.
        v->SetFlag(CScopeView::kCountRoiFlag, !(v->Flags() & CScopeView::kCountRoiFlag));
        if (services_.global) UpdateSegmentationRoi(*v, list_, *services_.global);
      }
      break;
    case kCmdCountObjectView:
    case kCmdCountCategoryView: {
      // In scene 2 the mode is fixed; the buttons are disabled for it too.
      if (services_.global && services_.global->scene == 2) break;
      const bool object = command == kCmdCountObjectView;
      if (objectMode_ == object) break;
      objectMode_ = object;
      if (services_.profile) services_.profile->WriteProfileInt("CountResult", "Object", object ? 1 : 0);
      list_->SwitchView();
      break;
    }
    case kCmdCountExportSheet: ExportCountSpreadsheet(*this); break;
    case kCmdCountExportCsv: ExportCountCsv(*this); break;
    case kCmdCountSettings: OnGlobalSettings(); break;
    default: break;
  }
  UpdateCommandStates();
}

void CCountResultPane::OnGlobalSettings() {
  if (!services_.global || !services_.runGlobalSettings) return;
  CountGlobalOptions& g = *services_.global;
  // The dialog edits the shared options in place, so the old scene has to be copied before it
  // runs.
  const int oldScene = g.scene;
  if (!services_.runGlobalSettings(this, g)) return;
  if (g.scene != oldScene) {
    list_->clearContents();
    list_->setRowCount(0);
    // Still the old column set: its widths are kept under its own column count.
    list_->SaveColumnWidths();
    list_->ResetSortAfterSceneChange();
    list_->BuildColumns();
    list_->RestoreColumnWidths(true);
  }
  CScopeView* v = list_->AttachedView();
  // The new options are applied to the existing segmentation. The selection is cleared before the
  // labels are drawn, and the image caches are dropped so that the repaint does not show the old
  // labels. The list is reloaded last, from the updated records.
  if (v && v->Segmentation() != 0) {
    pxop_segm_global(Handle(*v), &v->MutablePicture().header(), g.scene, g.os, g.withholes, g.border);
    v->SegmentSelection().clear();
    DrawSegmentLabels(*v, LabelOptions(g));
    v->DropImageCaches();
    v->viewport()->update();
    if (!services_.astronomy) list_->LoadSegmentationResult();
  }
}

// Limits counting to the selected rectangle while the ROI flag is set. Four zeros are sent
// whenever no part of the picture is singled out: flag off, empty selection, or a selection at
// least as large as the picture. The pane may be null; the view is then updated without a list.
void UpdateSegmentationRoi(CScopeView& view, CMFCListCtrlCountResult* pane, const CountGlobalOptions& global) {
  if (view.Segmentation() == 0) return;
  Dib& picture = view.MutablePicture();
  BITMAPINFOHEADER* header = &picture.header();
  bool empty = false;
  int32_t changed = 0;
  if (view.Flags() & CScopeView::kCountRoiFlag) {
    int left = 0, top = 0, right = 0, bottom = 0;
    if (view.Flags() & CScopeView::kSelectionFlag) {
      const AreaRect& r = view.Mouse().Selection();
      // Adding 0.5 before the cut to int rounds to the nearest pixel: 10.4 becomes 10 and 10.6
      // becomes 11.
      left = int(r.left + 0.5f), top = int(r.top + 0.5f), right = int(r.right + 0.5f), bottom = int(r.bottom + 0.5f);
    }
    const int w = int(picture.width()), h = int(picture.height());
    if (right - left <= 0 || bottom - top <= 0) {
      changed = pxop_segm_roi(Handle(view), header, 0, 0, 0, 0);
      empty = true;
    } else if (right - left >= w && bottom - top >= h) {
      changed = pxop_segm_roi(Handle(view), header, 0, 0, 0, 0);
    } else {
      // The vertical axis is turned over, so bottom and top change places. With a height of 1000,
      // a selection from 100 to 300 is sent as 700 to 900.
      changed = pxop_segm_roi(Handle(view), header, left, h - bottom, right, h - top);
    }
  } else {
    changed = pxop_segm_roi(Handle(view), header, 0, 0, 0, 0);
  }
  // A result of 0 means that labels, caches and list still fit, so the redraw and reload are
  // skipped.
  if (changed != 0) {
    view.SegmentSelection().clear();
    DrawSegmentLabels(view, LabelOptions(global));
    view.DropImageCaches();
    view.viewport()->update();
    if (pane && view.Services().edition != Edition::kAstronomy && pane->AttachedView() == &view)
      pane->LoadSegmentationResult();
  }
  // The flag is on but there is no area to count in, so the mouse is switched to image selection,
  // unless it is in that mode already.
  if (empty && view.MouseMode() != CScopeView::kMouseModeImageSelect) view.OnImageSelect();
}

namespace {

// The guarded pointer turns null when the pane is destroyed, so TheCountResultPane does not hand
// out a dangling one.
QPointer<CCountResultPane>& ProgramPane() {
  static QPointer<CCountResultPane> pane;
  return pane;
}

}  // namespace

CCountResultPane* TheCountResultPane() { return ProgramPane().data(); }

CCountResultPane* InstallCountPane(QDockWidget* dock, CountPaneServices services, ViewServices& views) {
  // Taken out before services is moved into the pane. The ROI hook keeps this raw pointer, so the
  // options have to outlive the hooks.
  CountGlobalOptions* global = services.global;
  ViewServices::Counting& c = views.counting;
  c.classLabelColour = [](const CScopeView* view, int classIndex) -> std::optional<uint32_t> {
    const CountClassList& classes = ViewCountClasses(view);
    if (classIndex < 0 || size_t(classIndex) >= classes.size()) return std::nullopt;
    return classes[size_t(classIndex)].extra.labelColor;
  };
  CCountResultPane* pane = dock && !services.astronomy ? new CCountResultPane(std::move(services), dock) : nullptr;
  // The hooks outlive neither the pane nor its list: a view closed after the main
  // frame's pane is gone finds nothing to release.
  QPointer<CMFCListCtrlCountResult> list = pane ? pane->List() : nullptr;
  c.updateSegmentationRoi = [list, global](CScopeView* view) {
    if (view && global) UpdateSegmentationRoi(*view, list.data(), *global);
  };
  ProgramPane() = pane;
  // Without a dock or in the astronomy setting there is no pane. The colour and ROI hooks above
  // are in place even then; the ones below are not set.
  if (!pane) return nullptr;
  dock->setWidget(pane);
  QPointer<CCountResultPane> guarded = pane;
  c.pointCountPane = [guarded](CScopeView* view) {
    if (!guarded) return;
    guarded->List()->Attach(view);
    guarded->UpdateCommandStates();
  };
  c.releaseCountPane = [guarded](CScopeView* view) {
    if (!guarded) return;
    guarded->List()->Release(view);
    guarded->UpdateCommandStates();
  };
  c.segmentationChanged = [list](CScopeView* view) {
    // A change in a view other than the attached one is ignored; its records are read when it is
    // attached.
    if (list && view && view == list->AttachedView()) list->LoadSegmentationResult();
  };
  c.selectedObjectIds = [list](const CScopeView* view) {
    return list && view == list->AttachedView() ? list->SelectedItemData() : std::vector<int32_t>{};
  };
  return pane;
}

// ---- Exports -------------------------------------------------------------------------

void ExportCountCsv(CCountResultPane& pane) {
  CMFCListCtrlCountResult* list = pane.List();
  CountPaneServices& s = pane.Services();
  if (!list->AttachedView() || !list->HasExportRows() || !s.askCsvPath) return;
  const QString path = s.askCsvPath(&pane);
  // An empty path ends the export without writing or reporting anything.
  if (path.isEmpty()) return;
  const bool utf8 = s.profile && s.profile->GetProfileInt("Settings", "CSVUTF8", 0) != 0;
  if (!WriteCountCsv(path, list->TableInput(), list->TextContext(), utf8) && s.showLastError) s.showLastError();
}

void ExportCountSpreadsheet(CCountResultPane& pane) {
  CMFCListCtrlCountResult* list = pane.List();
  CountPaneServices& s = pane.Services();
  CScopeView* view = list->AttachedView();
  if (!view || !list->HasExportRows()) return;
  office::XlsxWorkbook book;
  // The workbook gets the picture only if the view has one; otherwise null is passed.
  FillCountWorkbook(book, list->TableInput(), list->TextContext(), view->HasImage() ? &view->Picture() : nullptr);
  const std::optional<QString> folder = MakeTempFolderPath(view->Services());
  if (!folder) {
    if (s.showSystemError) s.showSystemError(kErrorPathNotFound);
    return;
  }
  const QString path = QDir(*folder).filePath(QStringLiteral("CountResult.xlsx"));
  QSaveFile file(path);
  const QByteArray bytes = book.Package();
  // Each step runs only if the one before succeeded. QSaveFile puts the file in place on commit,
  // so a failed write leaves an earlier file of that name untouched, and the file is complete
  // before it is opened below.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    if (s.showSystemError) s.showSystemError(kErrorWriteFault);
    return;
  }
  const bool opened = s.openUrl ? s.openUrl(QUrl::fromLocalFile(path)) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  // The workbook has been written by now and stays in the folder; the warning concerns only
  // opening it.
  if (!opened) ShowMessageBox(&pane, xlate_qstring("ids_noexcel"), MessageIcon::Warning);
}

}  // namespace kestrix

/*
 * Runs the one manual counting window and lends it the class list of the view it works for. The
 * installed hooks open it, move it to another view and close it, and they give mouse handling and
 * painting access to its state only for that view. TakeList() swaps the view's list into the
 * window and StoreClassesInView() swaps it back, so every way of letting go of a view has to pass
 * through the latter. Changes to the classes are followed by a refill of the table, an update of
 * the buttons and a repaint of the view as needed.
 */
#include "manual_count_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

#include "count_presets.h"
#include "manual_count_add_dialog.h"
#include "manual_count_exports.h"
#include "manual_count_list.h"
#include "manual_count_marks.h"
#include "profile_store.h"
#include "screen_dpi.h"
#include "view/scope_view.h"
#include "xlate_qt.h"

// Q_INIT_RESOURCE declares a function of the global namespace, so this wrapper has to stand
// outside kestrix.
static void InitManualCountIcons() { Q_INIT_RESOURCE(count_manual); }

namespace kestrix {
namespace {

// The QPointer turns null by itself when the window is deleted, so callers never see a dangling
// address.
QPointer<CCountManualDlg>& TheDialog() {
  static QPointer<CCountManualDlg> dialog;
  return dialog;
}

// The view's own list; it goes when the view goes, live views included, so a later
// view at the same address never finds old marks.
ManualCountList& ListOf(CScopeView* view) {
  static std::unordered_set<const void*> watched;
  // insert() reports true only for a view not yet watched, which gives one connection per view
  // however often the list is asked for. The handler uses the pointer just as a key, since the
  // view is already being destroyed when it runs.
  if (watched.insert(view).second) {
    QObject::connect(view, &QObject::destroyed, [view] {
      watched.erase(view);
      DropViewManualCountClasses(view);
    });
  }
  return ViewManualCountClasses(view);
}

// The buttons carry these numbers as object names, and Button() finds them by that.
constexpr int kAdd = 1092, kDelete = 1101, kReset = 1120, kErase = 1063, kSequence = 1059, kExport = 1097,
              kClose = 2;

}  // namespace

CMFCButtonCountManualErase::CMFCButtonCountManualErase(QWidget* parent) : QPushButton(parent) {
  setCheckable(true);
  // Keeps Enter in the dialog from pressing the button and switching the mode.
  setAutoDefault(false);
}

// Takes over the classes at once but leaves translation, presets and the table to the first show.
// The list behind viewClasses must stay at its address until StoreClassesInView() has run, because
// only a pointer to it is kept. The profile may be null.
CCountManualDlg::CCountManualDlg(CScopeView* view, ManualCountList& viewClasses, ProfileStore* profile)
    : QDialog(view ? view->window() : nullptr), view_(view), updates_(view), profile_(profile) {
  InitManualCountIcons();
  setObjectName(QStringLiteral("1595"));
  setWindowTitle(QStringLiteral("Manual Count"));
  TheDialog() = this;
  TakeList(viewClasses);
  showSequence_ = profile_ && profile_->GetProfileInt("CountManual", "showSeq", 0) != 0;
  eraseOn_ = QIcon(QStringLiteral(":/count/manual_erase_on.svg"));
  eraseOff_ = QIcon(QStringLiteral(":/count/manual_erase_off.svg"));
  // The callback reads list_ when it is called, so it can be set before the list exists but must
  // not run until then.
  state_.changed = [this] { list_->viewport()->update(); };

  list_ = new CCountManualListCtrl(this);
  list_->setObjectName(QStringLiteral("1136"));
  auto button = [this](int id, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::number(id));
    b->setAutoDefault(false);
    return b;
  };
  QPushButton* add = button(kAdd, "Add...");
  QPushButton* remove = button(kDelete, "Delete");
  QPushButton* reset = button(kReset, "Reset");
  presetButton_ = new CCountPresetMenuButton(this);
  presetButton_->setObjectName(QStringLiteral("1131"));
  presetButton_->setText(QStringLiteral("Preset"));
  presetButton_->prepare = [this](QMenu& menu) { FillManualPresetMenu(menu, presets_, !Classes().empty()); };
  connect(presetButton_, &CCountPresetMenuButton::commandChosen, this, &CCountManualDlg::OnPresetMenu);
  erase_ = new CMFCButtonCountManualErase(this);
  erase_->setObjectName(QString::number(kErase));
  erase_->setText(QStringLiteral("Erase"));
  sequence_ = new QCheckBox(QStringLiteral("Show the sequence"), this);
  sequence_->setObjectName(QString::number(kSequence));
  QPushButton* exportButton = button(kExport, "Export");
  auto* exportMenu = new QMenu(exportButton);
  connect(exportMenu, &QMenu::aboutToShow, this, [exportMenu] { FillManualExportMenu(*exportMenu); });
  // The chosen action carries its command number in its data.
  connect(exportMenu, &QMenu::triggered, this, [this](QAction* a) { OnExportCommand(a->data().toInt()); });
  exportButton->setMenu(exportMenu);
  QPushButton* close = button(kClose, "Close");

  auto* side = new QVBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{add, remove, reset, presetButton_, erase_, sequence_, exportButton})
    side->addWidget(w);
  side->addStretch(1);
  side->addWidget(close);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(side);

  connect(add, &QPushButton::clicked, this, &CCountManualDlg::OnAdd);
  connect(remove, &QPushButton::clicked, this, &CCountManualDlg::OnDelete);
  connect(reset, &QPushButton::clicked, this, &CCountManualDlg::OnReset);
  // clicked, unlike toggled, is not emitted by setChecked(), so the setters can update their own
  // button without being called again.
  connect(erase_, &QPushButton::clicked, this, [this](bool checked) { SetEraseMode(checked); });
  connect(sequence_, &QCheckBox::clicked, this, [this](bool checked) { SetShowSequence(checked); });
  connect(close, &QPushButton::clicked, this, &CCountManualDlg::reject);
  resize(ScaleX(500), ScaleY(250));
}

CCountManualDlg::~CCountManualDlg() {
  // Whatever ends the window, the classes and marks go back to their view.
  StoreClassesInView();
  // After reject() a new window may already be registered while this one waits for deletion; the
  // comparison keeps that entry.
  if (TheDialog() == this) TheDialog() = nullptr;
}

// Swaps instead of copying, so state_.classes has to be empty beforehand or its content would land
// in the view's list. A view without classes starts with the default definitions and no marks.
void CCountManualDlg::TakeList(ManualCountList& viewClasses) {
  viewClasses_ = &viewClasses;
  std::swap(state_.classes, viewClasses);
  FillFromDefaultManualCountClasses(state_.classes);
}

// A window can be shown more than once; the flag limits the setup to the first time.
void CCountManualDlg::showEvent(QShowEvent* event) {
  if (!initialised_) OnInitDialog();
  QDialog::showEvent(event);
}

void CCountManualDlg::OnInitDialog() {
  initialised_ = true;
  xlate_dialog(this, "IDD_COUNT_MANUAL");
  sequence_->setChecked(showSequence_);
  LoadManualPresets(profile_, presets_);
  const QStringList titles = {xlate_qstring("ids_current"), xlate_qstring("ids_type"), xlate_qstring("ids_color"),
                              xlate_qstring("ids_count"), xlate_qstring("ids_perct")};
  list_->Rows()->SetTitles(titles);
  // The name column takes what the four fixed columns leave of the list's width.
  const int fixed[kManualListColumns] = {ScaleX(50), 0, ScaleX(50), ScaleX(64), ScaleX(64)};
  for (int i = 0; i < kManualListColumns; ++i) list_->setColumnWidth(i, fixed[i]);
  list_->horizontalHeader()->setSectionResizeMode(kManualColumnName, QHeaderView::Stretch);
  erase_->setIcon(eraseOff_);
  RefillList();
  UpdateButtons();
}

// Callers use the result unchecked, so the id must belong to a button that is a direct child of
// the dialog.
QPushButton* CCountManualDlg::Button(int id) const {
  return findChild<QPushButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CCountManualDlg::UpdateButtons() {
  // The sign is tested first because -1 cast to size_t would be a huge index.
  const bool current = state_.currentClass >= 0 && size_t(state_.currentClass) < Classes().size();
  Button(kDelete)->setEnabled(current);
  Button(kReset)->setEnabled(current);
  Button(kExport)->setEnabled(!Classes().empty());
}

void CCountManualDlg::RefillList() {
  list_->RefillRows();
  Button(kExport)->setEnabled(!Classes().empty());
}

void CCountManualDlg::RepaintView() {
  list_->viewport()->update();
  if (view_) view_->viewport()->update();
}

// Letting go of the old list first also stores its definitions as the defaults, so a new view with
// no classes receives the same classes without their marks. The chosen row is kept where the new
// list has it: with row 4 chosen and two classes, row 1 becomes current, while -1 stays -1.
void CCountManualDlg::SetView(CScopeView* view, ManualCountList& viewClasses) {
  if (view == view_) return;
  // A list still held goes back to its own view first; none is ever handed on.
  StoreClassesInView();
  view_ = view;
  updates_ = ViewUpdatesFlag(view);
  TakeList(viewClasses);
  if (Classes().empty()) state_.currentClass = -1;
  else if (size_t(state_.currentClass) >= Classes().size() && state_.currentClass >= 0)
    state_.currentClass = int(Classes().size()) - 1;
  RefillList();
  UpdateButtons();
  RepaintView();
}

// A null viewClasses_ means that the list has already gone back, which makes repeated calls
// harmless: reject() and the destructor both come here.
void CCountManualDlg::StoreClassesInView() {
  if (!viewClasses_) return;
  // Has to come before the swap, while state_.classes still holds the user's list.
  StoreDefaultManualCountClasses(state_.classes);
  std::swap(state_.classes, *viewClasses_);
  state_.classes.clear();
  viewClasses_ = nullptr;
  // update() only queues the paint. By the time it happens view_ is null, so the marks vanish from
  // the view.
  if (view_) view_->viewport()->update();
  view_ = nullptr;
}

// A row outside the list means no current class. A valid one ends erase mode, so that the next
// click places a mark instead of removing some.
void CCountManualDlg::ChooseCurrentClass(int row) {
  state_.currentClass = row >= 0 && size_t(row) < Classes().size() ? row : -1;
  if (state_.currentClass >= 0 && state_.eraseMode) {
    state_.eraseMode = false;
    erase_->setChecked(false);
    erase_->setIcon(eraseOff_);
  }
  UpdateButtons();
  list_->viewport()->update();
}

// Switching on drops the current class; switching off does not bring it back, so the user has to
// choose a row again before marking.
void CCountManualDlg::SetEraseMode(bool on) {
  state_.eraseMode = on;
  erase_->setChecked(on);
  erase_->setIcon(on ? eraseOn_ : eraseOff_);
  if (on) {
    state_.currentClass = -1;
    list_->viewport()->update();
  }
  UpdateButtons();
}

void CCountManualDlg::SetShowSequence(bool on) {
  showSequence_ = on;
  sequence_->setChecked(on);
  // Stored at once rather than on closing, so the next window opens with this setting.
  if (profile_) profile_->WriteProfileInt("CountManual", "showSeq", on ? 1 : 0);
  RepaintView();
}

// The new class goes to the end and becomes current: the third one gets index 2.
void CCountManualDlg::AddClass(const QString& name, uint32_t colour, int size, int shape) {
  Classes().push_back({name.trimmed(), colour, ClampManualSize(size), ClampManualShape(shape), {}});
  RefillList();
  state_.currentClass = int(Classes().size()) - 1;
  UpdateButtons();
  RepaintView();
}

void CCountManualDlg::OnAdd() {
  const std::optional<ManualCountClass> c =
      AskManualCountClass(this, UpdatesFlag(), profile_, ManualDefaultColour(Classes().size()));
  if (c) AddClass(c->name, c->colour, c->size, c->shape);
}

void CCountManualDlg::OnExportCommand(int command) {
  if (view_ && !Classes().empty()) RunManualExportCommand(command, *view_, Classes(), this);
}

void CCountManualDlg::OnDelete() {
  const int current = state_.currentClass;
  if (current >= 0 && size_t(current) < Classes().size()) Classes().erase(Classes().begin() + current);
  // The classes behind the deleted one move up by one, so keeping the index would silently select
  // the next class.
  state_.currentClass = -1;
  RefillList();
  UpdateButtons();
  RepaintView();
}

// Removes the marks but keeps the class and its row, so a repaint is enough to show the new count.
void CCountManualDlg::OnReset() {
  const int current = state_.currentClass;
  if (current < 0 || size_t(current) >= Classes().size()) return;
  Classes()[size_t(current)].marks.clear();
  RepaintView();
}

void CCountManualDlg::OnPresetMenu(int command) {
  if (command == kCmdPresetSave) {
    SaveManualPreset(this, UpdatesFlag(), profile_, presets_, Classes());
    return;
  }
  if (command == kCmdPresetManage) {
    ManageManualPresets(this, UpdatesFlag(), profile_, presets_);
    return;
  }
  const std::optional<size_t> i = PresetOfCommand(command);
  if (!i || *i >= presets_.size()) return;
  LoadManualPreset(Classes(), presets_[*i]);
  // The cast turns -1 into a huge number, so this one test covers both no current class and a row
  // that the loaded preset no longer has.
  if (size_t(state_.currentClass) >= Classes().size()) state_.currentClass = -1;
  RefillList();
  UpdateButtons();
  RepaintView();
}

void CCountManualDlg::DrawMarks(QPainter& painter, ZoomRatio zoom, int fontWeight, int sizePercent) const {
  DrawManualMarks(painter, Classes(), zoom, fontWeight, sizePercent, showSequence_);
}

// The dialog's close event ends here too, since QDialog turns it into reject().
void CCountManualDlg::reject() {
  // Close and Escape end the window: the view gets its classes back at once, the
  // object goes with the next turn of the event loop.
  QDialog::reject();
  StoreClassesInView();
  // Cleared now and not in the destructor alone, so that a new window can be opened before this
  // one is deleted.
  if (TheDialog() == this) TheDialog() = nullptr;
  // The call may come from the Close button's own signal, so the window cannot be deleted on the
  // spot.
  deleteLater();
}

CCountManualDlg* ManualCountDialog() { return TheDialog().data(); }

// The hooks keep the bare profile pointer, so the profile has to outlive them.
void InstallManualCountHooks(ViewServices& views, ProfileStore* profile) {
  ViewServices::Counting& c = views.counting;
  c.openManualCount = [profile](CScopeView* view) {
    // One window serves the whole program; a second request is refused with false, whichever view
    // it comes from.
    if (!view || ManualCountDialog()) return false;
    auto* dialog = new CCountManualDlg(view, ListOf(view), profile);
    const QRect area = view->window()->geometry();
    dialog->move(area.center() - dialog->rect().center());
    dialog->show();
    return true;
  };
  // The handler installed before is captured and called afterwards, so several windows can chain
  // onto this hook. The dialog is deleted directly because its destructor must return the classes
  // while the view still exists.
  c.closeWindows = [previous = c.closeWindows](CScopeView* view) {
    CCountManualDlg* dialog = ManualCountDialog();
    if (dialog && dialog->View() == view) delete dialog;
    if (previous) previous(view);
  };
  c.moveManualCount = [](CScopeView* view) {
    CCountManualDlg* dialog = ManualCountDialog();
    if (!dialog || !view || dialog->View() == view) return;
    // This leaves the window without a view, so the same step inside SetView() then does nothing.
    dialog->StoreClassesInView();
    dialog->SetView(view, ListOf(view));
  };
  ViewServices::MouseCounting& m = views.mouseCounting;
  m.manual = [](const CScopeView* view) -> ManualCount* {
    CCountManualDlg* dialog = ManualCountDialog();
    // The view is tested for null as well, because View() is null once the window has let go and
    // two nulls would match.
    return dialog && view && dialog->View() == view ? dialog->State() : nullptr;
  };
  m.drawManualMarks = [](CScopeView* view, QPainter& painter, ZoomRatio zoom) {
    const CCountManualDlg* dialog = ManualCountDialog();
    if (dialog && dialog->View() == view) dialog->DrawMarks(painter, zoom, 400, 100);
  };
  // Here the zoom is fixed at 1:1 and the caller's percentage scales the marks, whereas the hook
  // above passes the view's zoom and 100 percent.
  views.layerMenu.drawCountMarks = [](CScopeView* view, QPainter& painter, int sizePercent, int fontWeight) {
    const CCountManualDlg* dialog = ManualCountDialog();
    if (dialog && dialog->View() == view) dialog->DrawMarks(painter, {1, 1}, fontWeight, sizePercent);
  };
}

}  // namespace kestrix

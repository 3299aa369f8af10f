/*
 * Moves named count presets between a profile value, a menu, a management dialog and files. A
 * stored list is one blob, a digest followed by the records, and the same blob behind an extension
 * tag is the file form. Menu commands encode a preset's index in the full list, and
 * PresetOfCommand turns them back. The management dialog edits a working copy that its derived
 * class loads from the profile, so its changes reach the profile on OK and are lost on Cancel.
 * Name and management dialogs run with the view's cleanup flag cleared, and a guard ends that
 * state on return.
 */
#include "count_presets.h"

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QSaveFile>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTableWidget>

#include "camera_preset_files.h"
#include "message_box_sink.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Passes the length explicitly, since a string view need not end in a null character.
QString ExtensionText(std::u16string_view extension) {
  return QStringView(extension.data(), qsizetype(extension.size())).toString();
}

// An empty result stands for a cancelled dialog, and the callers return on it without a message.
// For ".capst" the first filter reads "Preset Files (*.capst)" and the default suffix is "capst".
QString FilePickedByDialog(QWidget* parent, bool save, const QString& extension) {
  QFileDialog dialog(parent);
  dialog.setNameFilters({QStringLiteral("Preset Files (*%1)").arg(extension),
                         QStringLiteral("%1 (*)").arg(xlate_qstring("ids_allfiles"))});
  dialog.setDefaultSuffix(extension.mid(1));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::ReadOnly, false);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

// The management dialog's controls: the list and the four actions beside it.
struct ActionButton {
  // Doubles as the button's object name, which is how Button(id) finds it again.
  int id;
  const char* text;
  void (CCountPresetDialog::*handler)();
};
// The order here is the order on screen: the constructor places the buttons from y = 8 in steps of
// 32, so at 8, 40, 72 and 104.
constexpr ActionButton kActions[] = {
    {1340, "Rename...", &CCountPresetDialog::RenamePreset},
    {1343, "Remove", &CCountPresetDialog::RemovePreset},
    {1334, "Import...", &CCountPresetDialog::ImportPresets},
    {1329, "Export...", &CCountPresetDialog::ExportPresets},
};

}  // namespace

// Accepts 31529 to 31560, which gives 0 to 31; 31561 is already the management command. The index
// can still lie beyond a shorter list, so a caller has to compare it with the list's size.
std::optional<size_t> PresetOfCommand(int command) {
  if (command < kCmdPresetLoadFirst || command >= kCmdPresetLoadFirst + kMaxCountPresets) return std::nullopt;
  return size_t(command - kCmdPresetLoadFirst);
}

std::optional<std::vector<uint8_t>> ReadCountPresetValue(const ProfileStore* profile, const CountPresetStorage& at) {
  if (!profile) return std::nullopt;
  std::optional<std::vector<uint8_t>> blob = profile->GetProfileBinary(at.section, at.value);
  // A bare digest counts as no list, so the caller keeps what it has. An emptied list is still
  // longer, by the two bytes of "[]", and passes.
  if (!blob || blob->size() <= kPresetDigestBytes) return std::nullopt;
  return blob;
}

void LoadCountAutoPresets(const ProfileStore* profile, std::vector<CountAutoSave>& list) {
  LoadCountPresets(profile, kCountAutoPresetStorage, list);
}

void LoadCountOptionPresets(const ProfileStore* profile, std::vector<CountOptionsSave>& list) {
  LoadCountPresets(profile, kCountOptionPresetStorage, list);
}

void FillCountPresetMenu(QMenu& menu, const std::vector<CountPresetMenuEntry>& entries) {
  menu.clear();
  menu.addAction(QStringLiteral("&Save..."))->setData(kCmdPresetSave);
  menu.addAction(QStringLiteral("&Management..."))->setData(kCmdPresetManage);
  menu.addSeparator();
  // The fixed items get their object names before xlate_menu runs, and the presets are added after
  // it, so names typed by the user never pass through the translation.
  for (QAction* a : menu.actions())
    if (!a->isSeparator()) a->setObjectName(QString::number(a->data().toInt()));
  xlate_menu(&menu);
  for (const CountPresetMenuEntry& e : entries) {
    QString text = e.name;
    text.replace(u'&', QStringLiteral("&&"));
    // Uses the index in the full list, not the position in the menu: if only presets 2 and 5 are
    // offered, their commands are 31531 and 31534.
    menu.addAction(text)->setData(kCmdPresetLoadFirst + int(e.index));
  }
}

CCountPresetMenuButton::CCountPresetMenuButton(QWidget* parent) : QPushButton(parent) {
  // Inside a dialog a push button is auto-default, and Enter could open the menu instead of
  // confirming.
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, [this] {
    if (const int command = ShowMenu(); command != 0) emit commandChosen(command);
  });
}

// The menu lives on the stack, so the command is read from the chosen action before the menu goes.
// `prepare` runs before `choose`, which therefore sees the filled menu.
int CCountPresetMenuButton::ShowMenu() {
  QMenu menu(this);
  if (prepare) prepare(menu);
  if (choose) return choose(menu);
  const QAction* chosen = menu.exec(mapToGlobal(QPoint(0, height())));
  return chosen ? chosen->data().toInt() : 0;
}

CCountPresetNameDlg::CCountPresetNameDlg(const QString& initialName, QStringList takenNames, bool renaming,
                                         QWidget* parent)
    : CNameDlg(initialName, kPresetNameLimit, 1, parent),
      taken_(std::move(takenNames)),
      initial_(initialName),
      renaming_(renaming) {}

void CCountPresetNameDlg::OnOK() {
  ReadTrimmedName();
  // Has to come before the search in taken_: RenamePreset passes all names, the preset's own
  // included, and an unchanged name would be refused as a duplicate.
  if (renaming_ && !initial_.isEmpty() && name == initial_) {
    CloseWithOk();
    return;
  }
  // Returning without closing keeps the dialog open for another name. "pores" is accepted beside
  // "Pores".
  if (taken_.contains(name, Qt::CaseSensitive)) {
    ShowMessageBox(this, xlate_qstring("ids_errsamename"), MessageIcon::Information);
    return;
  }
  CloseWithOk();
}

// The guard is declared after the dialog and so is destroyed first, on both return paths.
// `updates` may be null.
std::optional<QString> AskCountPresetName(QWidget* parent, PopupCleanupView* updates, const QString& initialName,
                                          const QStringList& taken, bool renaming) {
  CCountPresetNameDlg dialog(initialName, taken, renaming, parent);
  if (updates) updates->SetPopupCleanup(false);
  const ReenableViewUpdatesGuard again(&updates);
  if (dialog.DoModal() != IDOK) return std::nullopt;
  return dialog.name;
}

// Returns a reference to one shared function, so assigning to it changes the chooser for every
// later import and export.
CountPresetFileChooser& TheCountPresetFileChooser() {
  static CountPresetFileChooser chooser = FilePickedByDialog;
  return chooser;
}

// `blob` is assigned only on success. A result of 0 says that size and extension fit; whether the
// records are valid is decided later by TakeStoredForm.
int32_t ReadCountPresetFile(const QString& path, std::u16string_view extension, std::vector<uint8_t>& blob) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return camera::kPresetCannotOpen;
  const qint64 size = file.size();
  // The tag is UTF-16, two bytes a character: ".capst" takes 12 bytes.
  const qint64 head = qint64(extension.size() * 2);
  if (size <= head + qint64(kPresetDigestBytes)) return kPresetFileSilent;
  // A hostile file is refused before a byte of it is read.
  if (size > head + qint64(kPresetBlobMaxBytes)) return kPresetFileWrongFormat;
  const QByteArray bytes = file.readAll();
  if (bytes.size() != size) return kPresetFileSilent;
  const std::optional<std::span<const uint8_t>> stored =
      PresetFileBlob(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size())), extension);
  if (!stored) return kPresetFileWrongFormat;
  // `stored` is a view into `bytes`, so the content must be copied before this function returns.
  blob.assign(stored->begin(), stored->end());
  return 0;
}

// QSaveFile writes to a temporary file and replaces the target in commit(), so a failed write
// leaves the old file alone.
bool WriteCountPresetFile(const QString& path, std::u16string_view extension, std::span<const uint8_t> blob) {
  const std::vector<uint8_t> bytes = PresetFileBytes(extension, blob);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// The rows can't be filled here: PresetCount and PresetName are pure virtual at this point, and
// the derived class loads its list only after this constructor. InitList does it later. `at` is
// copied, but its strings are only pointed to and must outlive the dialog.
CCountPresetDialog::CCountPresetDialog(ProfileStore* profile, const CountPresetStorage& at, QWidget* parent)
    : CResizableDialog(parent), profile_(profile), at_(at) {
  setObjectName(QStringLiteral("1043"));
  setWindowTitle(QStringLiteral("Management"));
  list_ = new QTableWidget(0, 2, this);
  list_->setObjectName(QStringLiteral("1136"));
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setShowGrid(true);
  list_->verticalHeader()->hide();
  // The template's layout, in pixels.
  resize(ScaleX(380), ScaleY(250));
  list_->setGeometry(ScaleX(8), ScaleY(8), ScaleX(270), ScaleY(234));
  int y = 8;
  for (const ActionButton& a : kActions) {
    auto* b = new QPushButton(QString::fromLatin1(a.text), this);
    b->setObjectName(QString::number(a.id));
    b->setAutoDefault(false);
    b->setGeometry(ScaleX(286), ScaleY(y), ScaleX(86), ScaleY(26));
    y += 32;
    connect(b, &QPushButton::clicked, this, a.handler);
  }
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  ok->setGeometry(ScaleX(286), ScaleY(184), ScaleX(86), ScaleY(26));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  cancel->setAutoDefault(false);
  cancel->setGeometry(ScaleX(286), ScaleY(216), ScaleX(86), ScaleY(26));
  connect(ok, &QPushButton::clicked, this, &CCountPresetDialog::OnOK);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // FillList can trigger this signal as well, and UpdateButtons uses the buttons unchecked, so
  // they must exist before the list is first filled.
  connect(list_, &QTableWidget::itemSelectionChanged, this, &CCountPresetDialog::UpdateButtons);
}

QPushButton* CCountPresetDialog::Button(int id) const {
  return findChild<QPushButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CCountPresetDialog::showEvent(QShowEvent* event) {
  // InitList sets the flag itself, so a direct call before the first show isn't repeated, and
  // showing the dialog again keeps the rows.
  if (!initialised_) InitList();
  CResizableDialog::showEvent(event);
}

void CCountPresetDialog::InitList() {
  initialised_ = true;
  xlate_dialog(this, "IDD_COUNT_PRESET");
  // Anchors are percentages of the growth: the list's lower right corner follows it fully, the
  // actions move only sideways, and OK and Cancel move both ways.
  AnchorControl(list_, {0, 0}, QPoint(100, 100));
  for (const ActionButton& a : kActions) AnchorControl(Button(a.id), {100, 0});
  AnchorControl(Button(1), {100, 100});
  AnchorControl(Button(2), {100, 100});
  FixInitialLayout();
  list_->setHorizontalHeaderLabels({xlate_qstring("ids_index"), xlate_qstring("ids_name")});
  list_->setColumnWidth(0, ScaleX(50));
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Leaves room for a vertical scroll bar, so that its appearance doesn't force a horizontal one.
  list_->setColumnWidth(1, list_->viewport()->width() - ScaleX(50) - scrollBar - ScaleX(8));
  FillList();
}

// Rebuilds all rows, after which nothing is selected; hence rename and remove are switched off.
// The table owns the items passed to setItem.
void CCountPresetDialog::FillList() {
  list_->clearSelection();
  list_->setRowCount(0);
  const int n = PresetCount();
  list_->setRowCount(n);
  for (int i = 0; i < n; ++i) {
    list_->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
    list_->setItem(i, 1, new QTableWidgetItem(PresetName(i)));
  }
  Button(1340)->setEnabled(false);
  Button(1343)->setEnabled(false);
  Button(1329)->setEnabled(n > 0);
}

// A row number is also the preset's index. Extended selection allows several rows, but the actions
// work on exactly one; anything else gives -1.
int CCountPresetDialog::SelectedRow() const {
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  if (rows.size() != 1) return -1;
  const int row = rows.front().row();
  return row < PresetCount() ? row : -1;
}

void CCountPresetDialog::UpdateButtons() {
  const bool one = list_->selectionModel()->selectedRows().size() == 1;
  Button(1340)->setEnabled(one);
  Button(1343)->setEnabled(one);
}

// Passes no view, because a guard inside the name dialog would end the cleared state while this
// dialog is still open. Updating just the one cell keeps the row selected.
void CCountPresetDialog::RenamePreset() {
  const int row = SelectedRow();
  if (row < 0) return;
  // The caller cleared the view's flag for the whole management dialog.
  const std::optional<QString> name = AskCountPresetName(this, nullptr, PresetName(row), PresetNames(), true);
  if (!name) return;
  SetPresetName(row, *name);
  list_->item(row, 1)->setText(*name);
}

// Refills the list because the presets behind the removed one move up and their numbers change.
void CCountPresetDialog::RemovePreset() {
  const int row = SelectedRow();
  if (row < 0) return;
  ErasePreset(row);
  FillList();
}

// Replaces the whole working list rather than adding to it. A file with an empty list is refused
// as a wrong format, although the profile may hold one.
void CCountPresetDialog::ImportPresets() {
  const QString path = TheCountPresetFileChooser()(this, false, ExtensionText(at_.extension));
  if (path.isEmpty()) return;
  std::vector<uint8_t> blob;
  const int32_t read = ReadCountPresetFile(path, at_.extension, blob);
  if (read == kPresetFileSilent) return;
  if (read == camera::kPresetCannotOpen) {
    camera::ShowPresetError(this, read);
    return;
  }
  // A refused file leaves the working list as it was.
  if (read != 0 || !TakeStoredForm(blob)) {
    camera::ShowPresetError(this, kPresetFileWrongFormat);
    return;
  }
  FillList();
}

// Writes the working list, including changes not yet confirmed with OK.
void CCountPresetDialog::ExportPresets() {
  if (PresetCount() == 0) return;
  const QString path = TheCountPresetFileChooser()(this, true, ExtensionText(at_.extension));
  if (path.isEmpty()) return;
  if (!WriteCountPresetFile(path, at_.extension, StoredForm()))
    ShowMessageBox(this, xlate_qstring("ids_erropenfile"), MessageIcon::Warning);
}

void CCountPresetDialog::OnOK() {
  // An emptied list is stored too: the digest of "[]" and the array.
  if (profile_) profile_->WriteProfileBinary(at_.section, at_.value, StoredForm());
  // Names the base class on purpose: this class's accept() calls OnOK and would recurse without
  // end.
  QDialog::accept();
}

// The flag is cleared before exec() and stays so for the whole modal run, nested name dialogs
// included.
bool RunCountPresetManagement(CCountPresetDialog& dialog, PopupCleanupView* updates) {
  if (updates) updates->SetPopupCleanup(false);
  const ReenableViewUpdatesGuard again(&updates);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace kestrix

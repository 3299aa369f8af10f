/*
 * Fills the composite's preset menu and runs the dialogs that name, rename, remove, import and
 * export presets. Both dialogs go through a replaceable Runner(), so a caller gets IDOK or
 * IDCANCEL whether a user or a test answers. The management dialog edits its own copy of the list,
 * and its table row i stands for presets[i], which is why changes to the list's length end in
 * FillList(). Nothing reaches the profile until SaveCompositePreset() or OpenPresetManager()
 * stores the list after an OK.
 */
#include "composite_preset_dialogs.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/profile_store.h"
#include "message_box_sink.h"
#include "screen_dpi.h"
#include "win/atomic_file.h"
#include "xlate_qt.h"

namespace kestrix::composite {

namespace {

constexpr int kNameLimit = 64;  // characters with the terminator
constexpr int kRename = 1340, kRemove = 1343, kImport = 1334, kExport = 1329;

QString FileFilter() {
  return QStringLiteral("Color Composite Preset Files (*.ccp);;") + xlate_qstring("ids_allfiles") +
         QStringLiteral(" (*)");
}

// The id is stored twice: as the object name for lookup and as the data that tells which command
// was chosen. The action belongs to the menu and is returned so the caller can grey or check it.
QAction* AddCommand(QMenu& menu, int id, const QString& text) {
  QAction* a = menu.addAction(text);
  a->setObjectName(QString::number(id));
  a->setData(id);
  return a;
}

}  // namespace

// ---- The name of a preset.

CCompositeNameDlg::CCompositeNameDlg(const QString& initialName, const std::vector<CompositePreset>& presets,
                                     QWidget* parent)
    : CNameDlg(initialName, kNameLimit, 1, parent), initial_(initialName), presets_(presets) {}

std::function<int(CCompositeNameDlg&)>& CCompositeNameDlg::Runner() {
  static std::function<int(CCompositeNameDlg&)> runner = [](CCompositeNameDlg& d) { return d.DoModal(); };
  return runner;
}

// Trims and cuts the text, then checks it, so "Liver  " is compared as "Liver" and refused when
// that preset exists. `name` is set before the check and so also holds a refused text; callers
// read it only after IDOK.
void CCompositeNameDlg::OnOK() {
  QString text = Edit()->text();
  while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
  text.truncate(kNameLimit - 1);
  name = text;
  const std::string utf8 = text.toStdString();
  // Renaming "Kidney" to "Kidney" must pass although the list contains it. A new preset has an
  // empty initial name and thus no name of its own to reuse.
  const bool own = !initial_.isEmpty() && text == initial_;
  if (!own && std::any_of(presets_.begin(), presets_.end(),
                          [&utf8](const CompositePreset& p) { return p.name == utf8; })) {
    ShowMessageBox(this, xlate_qstring("ids_errsamename"), MessageIcon::Information);
    return;
  }
  CloseWithOk();
}

// ---- Management.

CCompositeManDlg::CCompositeManDlg(std::vector<CompositePreset> list, QWidget* parent)
    : CResizableDialog(parent), presets(std::move(list)) {
  setObjectName(QStringLiteral("1567"));
  setWindowTitle(QStringLiteral("Management"));
  list_ = new QTableWidget(0, 2, this);
  list_->setObjectName(QStringLiteral("1136"));
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Names change only through OnRename(), which checks for duplicates and updates `presets`;
  // typing in a cell would change the table alone.
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setShowGrid(true);
  list_->verticalHeader()->hide();
  list_->setMinimumSize(ScaleX(300), ScaleX(180));
  auto* side = new QVBoxLayout;
  const std::pair<int, const char*> buttons[] = {
      {kRename, "Rename..."}, {kRemove, "Remove"}, {kImport, "Import..."}, {kExport, "Export..."}};
  for (const auto& [id, text] : buttons) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    // The name must be set before the connect calls below, which look the buttons up with
    // Button().
    b->setObjectName(QString::number(id));
    side->addWidget(b);
  }
  side->addStretch();
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  auto* body = new QHBoxLayout;
  body->addWidget(list_, 1);
  body->addLayout(side);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(ok);
  bottom->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addLayout(bottom);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button(kRename), &QPushButton::clicked, this, &CCompositeManDlg::OnRename);
  connect(Button(kRemove), &QPushButton::clicked, this, &CCompositeManDlg::OnRemove);
  connect(Button(kImport), &QPushButton::clicked, this, &CCompositeManDlg::OnImport);
  connect(Button(kExport), &QPushButton::clicked, this, &CCompositeManDlg::OnExport);
  connect(list_, &QTableWidget::itemSelectionChanged, this, &CCompositeManDlg::UpdateButtons);
}

std::function<int(CCompositeManDlg&)>& CCompositeManDlg::Runner() {
  static std::function<int(CCompositeManDlg&)> runner = [](CCompositeManDlg& d) { return d.DoModal(); };
  return runner;
}

QPushButton* CCompositeManDlg::Button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

int CCompositeManDlg::DoModal() {
  OnInitDialog();
  return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CCompositeManDlg::OnInitDialog() {
  // A runner may call this itself before DoModal() does; the second call must not set up the
  // dialog again.
  if (initialised_) return;
  initialised_ = true;
  xlate_dialog(this, "IDD_COMPOSITE_MAN");
  list_->setHorizontalHeaderLabels({xlate_qstring("ids_index"), xlate_qstring("ids_name")});
  const int index = ScaleX(50);
  list_->setColumnWidth(0, index);
  // The name column gets what the number column, 8 pixels and a scroll bar leave: 400 wide with 50
  // for the number and a 17 pixel bar gives 325. The floor of ScaleX(16) keeps the width positive
  // in a very narrow dialog.
  list_->setColumnWidth(1, std::max(ScaleX(16), width() - index - 8 -
                                                    list_->horizontalScrollBar()->sizeHint().height()));
  list_->horizontalHeader()->setStretchLastSection(true);
  AnchorControl(list_, QPoint(0, 0), QPoint(100, 100));
  for (int id : {kRename, kRemove, kImport, kExport}) AnchorControl(Button(id), QPoint(100, 0));
  for (const char* id : {"1", "2"})
    if (auto* b = findChild<QPushButton*>(QLatin1String(id))) AnchorControl(b, QPoint(100, 100));
  FillList();
}

// Rebuilds the table from `presets`; row i must show presets[i], because SelectedRow() is used as
// the index into the list.
void CCompositeManDlg::FillList() {
  list_->clearContents();
  list_->setRowCount(int(presets.size()));
  for (size_t i = 0; i < presets.size(); ++i) {
    list_->setItem(int(i), 0, new QTableWidgetItem(QString::number(i + 1)));
    list_->setItem(int(i), 1, new QTableWidgetItem(QString::fromStdString(presets[i].name)));
  }
  list_->clearSelection();
  // clearSelection() signals nothing when no row was selected, so the buttons are updated here in
  // any case.
  UpdateButtons();
  // Export depends on the list's length, not on the selection, so UpdateButtons() leaves it alone.
  Button(kExport)->setEnabled(!presets.empty());
}

int CCompositeManDlg::SelectedRow() const {
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  return rows.size() == 1 ? rows.front().row() : -1;
}

void CCompositeManDlg::UpdateButtons() {
  const bool one = SelectedRow() >= 0;
  Button(kRename)->setEnabled(one);
  Button(kRemove)->setEnabled(one);
}

void CCompositeManDlg::OnRename() {
  const int row = SelectedRow();
  if (row < 0 || size_t(row) >= presets.size()) return;
  CompositePreset& preset = presets[size_t(row)];
  CCompositeNameDlg dialog(QString::fromStdString(preset.name), presets, this);
  if (CCompositeNameDlg::Runner()(dialog) != IDOK) return;
  preset.name = dialog.name.toStdString();
  list_->item(row, 1)->setText(dialog.name);
}

void CCompositeManDlg::OnRemove() {
  const int row = SelectedRow();
  if (row < 0 || size_t(row) >= presets.size()) return;
  // Later rows move up and are renumbered by FillList(), which also drops the selection: removing
  // 1 of three turns 2 and 3 into 1 and 2.
  presets.erase(presets.begin() + row);
  FillList();
}

void CCompositeManDlg::OnImport() {
  const QString path =
      chooseFile ? chooseFile(false) : QFileDialog::getOpenFileName(this, QString(), QString(), FileFilter());
  if (path.isEmpty()) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  // A file that is not a preset list of ours changes nothing and says nothing.
  std::vector<CompositePreset> read =
      ImportCompositePresets(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  if (read.empty()) return;
  // The import replaces the whole list instead of adding to it; the profile changes only if the
  // manager is closed with OK.
  presets = std::move(read);
  FillList();
}

void CCompositeManDlg::OnExport() {
  QString path = chooseFile ? chooseFile(true)
                            : QFileDialog::getSaveFileName(this, QString(), QString(), FileFilter());
  if (path.isEmpty()) return;
  // Only the file name is looked at, so a dot in a folder does not count: "kidney" becomes
  // "kidney.ccp", "kidney.old" stays. A path from chooseFile is used unchanged.
  if (!chooseFile && !QFileInfo(path).fileName().contains(u'.')) path += QStringLiteral(".ccp");
  const std::vector<uint8_t> blob = WriteCompositePresets(presets);
  // A file that cannot be written is left as it was.
  win::WriteFileAtomically(path.toStdString(), blob.data(), blob.size());
}

// ---- The menu and its commands.

QString PresetMenuText(const std::string& name) {
  return QString::fromStdString(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void FillCompositePresetMenu(QMenu& menu, const std::vector<CompositePreset>& presets, const CompositeScene& scene,
                             bool live, bool exposureControl, bool applyExposure) {
  menu.clear();
  if (live && exposureControl) {
    QAction* exposure = AddCommand(menu, kCmdCompositeExposure, QStringLiteral("&Exposure && Gain"));
    exposure->setCheckable(true);
    exposure->setChecked(applyExposure);
    menu.addSeparator();
  }
  AddCommand(menu, kCmdSaveCompositePreset, QStringLiteral("&Save..."))
      ->setEnabled(CanSavePreset(presets, scene, exposureControl));
  AddCommand(menu, kCmdManageCompositePresets, QStringLiteral("&Management..."));
  menu.addSeparator();
  xlate_menu(&menu);
  // Preset names are the user's: never translated.
  for (size_t i = 0; i < presets.size() && i < kMaxCompositePresets; ++i)
    AddCommand(menu, kCmdLoadCompositePreset + int(i), PresetMenuText(presets[i].name))
        ->setEnabled(PresetLoadable(presets[i], scene, live));
}

bool SaveCompositePreset(std::vector<CompositePreset>& presets, const CompositeScene& scene, std::mutex* lock,
                         ProfileStore& profile, QWidget* parent) {
  if (presets.size() >= kMaxCompositePresets) return false;
  CompositePreset preset;
  {
    // Without a mutex this stays an empty unique_lock, which releases nothing at the end of the
    // block.
    std::unique_lock<std::mutex> hold;
    if (lock) hold = std::unique_lock<std::mutex>(*lock);
    preset = PresetOfScene(scene, std::string());
  }
  if (preset.channels.empty()) return false;
  CCompositeNameDlg dialog(QString(), presets, parent);
  if (CCompositeNameDlg::Runner()(dialog) != IDOK) return false;
  preset.name = dialog.name.toStdString();
  presets.push_back(std::move(preset));
  return StoreCompositePresets(profile, presets);
}

bool OpenPresetManager(ProfileStore& profile, QWidget* parent) {
  // The dialog works on a freshly loaded list, so on Cancel its edits vanish with it.
  CCompositeManDlg dialog(LoadCompositePresets(profile), parent);
  if (CCompositeManDlg::Runner()(dialog) != IDOK) return false;
  StoreCompositePresets(profile, dialog.presets);
  return true;
}

}  // namespace kestrix::composite

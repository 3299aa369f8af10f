/*
 * Combines an embedded file dialog with a panel that shows a preview, the path and the size of the
 * current file. Choosing a file leads to OnFileNameChange, which either fills the whole panel or
 * clears it; entering a folder clears it. The check box flips the preview flag, saves it in the
 * profile and refreshes the panel. Texts are translated once, before the first exec or show, and
 * closing the embedded dialog closes this one with the same result.
 */
#include "open_dlg.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>

#include "bitmap_preview.h"
#include "embedded_file_dialog.h"
#include "profile_store.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace {

QLabel* NamedLabel(const char* id, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // A null id leaves the label without an object name.
  if (id) label->setObjectName(QString::fromLatin1(id));
  return label;
}

}  // namespace

COpenDlg::COpenDlg(kestrix::Edition edition, ProfileStore& profile, QWidget* parent)
    : QDialog(parent),
      profile_(profile),
      preview_on_(profile.GetProfileInt("Settings", "Preview", 1) != 0),
      files_(new EmbeddedFileDialog(this)),
      check_(new QCheckBox(QStringLiteral("Preview"), this)),
      preview_(new CBitmapPreview(edition, this)),
      pathText_(NamedLabel("1002", {}, this)),
      widthText_(NamedLabel("1004", {}, this)),
      heightText_(NamedLabel("1007", {}, this)) {
  setWindowTitle(QStringLiteral("Open"));
  files_->setAcceptMode(QFileDialog::AcceptOpen);
  files_->setFileMode(QFileDialog::ExistingFiles);
  check_->setObjectName(QStringLiteral("1001"));
  check_->setChecked(preview_on_);
  preview_->setObjectName(QStringLiteral("1000"));
  preview_->setFixedSize(ScaleX(114), ScaleY(130));
  pathText_->setWordWrap(true);
  pathText_->setMaximumWidth(ScaleX(160));

  auto* group = new QGroupBox(QStringLiteral("Image Information/Preview"), this);
  group->setObjectName(QStringLiteral("1003"));
  auto* grid = new QGridLayout(group);
  grid->addWidget(check_, 0, 0, 1, 2);
  grid->addWidget(preview_, 1, 0, 1, 2);
  grid->addWidget(NamedLabel("1005", QStringLiteral("Current File:"), group), 2, 0, 1, 2);
  grid->addWidget(pathText_, 3, 0, 1, 2);
  grid->addWidget(NamedLabel("1006", QStringLiteral("Width:"), group), 4, 0);
  grid->addWidget(widthText_, 4, 1);
  grid->addWidget(NamedLabel("1008", QStringLiteral("Height:"), group), 5, 0);
  grid->addWidget(heightText_, 5, 1);
  // The empty last row takes the spare height, so the rows above stay together at the top.
  grid->setRowStretch(6, 1);

  auto* layout = new QHBoxLayout(this);
  // Extra width goes to the file list and not to the panel.
  layout->addWidget(files_, 1);
  layout->addWidget(group);

  connect(files_, &QFileDialog::currentChanged, this, &COpenDlg::OnFileNameChange);
  connect(files_, &QFileDialog::directoryEntered, this, &COpenDlg::OnFolderChange);
  // clicked, unlike toggled, is not emitted by setChecked, so setting the box from
  // OnPreviewClicked does not call it again.
  connect(check_, &QCheckBox::clicked, this, &COpenDlg::OnPreviewClicked);
  // The embedded dialog's result code is handed on unchanged, so accepting or cancelling there
  // ends exec here.
  connect(files_, &QFileDialog::finished, this, &QDialog::done);
  // A folder's entries arrive from a worker after it is entered (a folder seen before
  // has them already); the filter changes which of them are listed.
  if (auto* model = files_->findChild<QFileSystemModel*>())
    connect(model, &QFileSystemModel::directoryLoaded, this, &COpenDlg::FitFileColumns, Qt::QueuedConnection);
  // Queued, so the columns are measured after the current signal has been dealt with and the view
  // could take in the change.
  connect(files_, &QFileDialog::directoryEntered, this, &COpenDlg::FitFileColumns, Qt::QueuedConnection);
  connect(files_, &QFileDialog::filterSelected, this, &COpenDlg::FitFileColumns, Qt::QueuedConnection);
}

void COpenDlg::SetNameFilters(const QStringList& filters) { files_->setNameFilters(filters); }

void COpenDlg::SelectNameFilter(const QString& filter) { files_->selectNameFilter(filter); }

void COpenDlg::SetDirectory(const QString& folder) { files_->setDirectory(folder); }

void COpenDlg::FitFileColumns() {
  // Looks up the detail list inside Qt's own file dialog by its object name; if there is none,
  // nothing is fitted.
  auto* list = files_->findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!list) return;
  for (int column = 0; column < list->header()->count(); ++column)
    if (!list->header()->isSectionHidden(column)) list->resizeColumnToContents(column);
}

void COpenDlg::OnInitDone() {
  initialised_ = true;
  xlate_dialog(this, "IDD_OPENDLG");
}

int COpenDlg::exec() {
  // Showing the dialog leads to showEvent as well, and the flag keeps the translation from running
  // a second time.
  if (!initialised_) OnInitDone();
  return QDialog::exec();
}

void COpenDlg::showEvent(QShowEvent* event) {
  if (!initialised_) OnInitDone();
  QDialog::showEvent(event);
}

QStringList COpenDlg::SelectedFiles() const { return files_->selectedFiles(); }

// Clears path, image and all three texts together, so that no detail of an earlier file stays
// beside an empty preview.
void COpenDlg::ClearPreview() {
  path_.clear();
  preview_->Clear();
  pathText_->clear();
  widthText_->clear();
  heightText_->clear();
}

void COpenDlg::OnFileNameChange(const QString& path) {
  // The order matters: Load comes last and is not tried for an empty or missing path or while the
  // preview is off. With the preview off the path and size stay empty too, not just the image.
  if (path.isEmpty() || !QFileInfo::exists(path) || !preview_on_ || !preview_->Load(path)) {
    ClearPreview();
    return;
  }
  path_ = path;
  // The size comes from the image just loaded, so it can be read only after Load has succeeded.
  widthText_->setText(QString::number(preview_->ImageWidth()));
  heightText_->setText(QString::number(preview_->ImageHeight()));
  pathText_->setText(path);
  preview_->update();
}

// The file shown belonged to the folder that was left.
void COpenDlg::OnFolderChange() { ClearPreview(); }

void COpenDlg::OnPreviewClicked() {
  // The click has already changed the box, but the flag decides: it is flipped and the box is set
  // to match, so the two cannot drift apart.
  preview_on_ = !preview_on_;
  check_->setChecked(preview_on_);
  profile_.WriteProfileInt("Settings", "Preview", preview_on_ ? 1 : 0);
  if (preview_on_) {
    // Switching on shows the current choice at once, without waiting for another selection. Of
    // several files the first is taken; with none, the empty path clears the panel.
    const QStringList chosen = files_->selectedFiles();
    OnFileNameChange(chosen.isEmpty() ? QString() : chosen.first());
  } else {
    ClearPreview();
  }
}

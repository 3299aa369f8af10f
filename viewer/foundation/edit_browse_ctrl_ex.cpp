/*
 * Lets a line edit fill itself from a file or folder dialog. The trailing action leads to
 * OnBrowse, which hands the current text to one of two replaceable runner functions and writes a
 * differing answer back. The runners are shared by all controls in the program, so replacing one
 * affects them all.
 */
#include "edit_browse_ctrl_ex.h"

#include <QAction>
#include <QFileDialog>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "message_box_sink.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace {

std::optional<QString> RunQtOpenFileDialog(QWidget* parent, const QString& initialFile, const QString& filter,
                                           const QString& defaultExtension) {
  QFileDialog dialog(parent);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (!filter.isEmpty()) dialog.setNameFilter(filter);
  if (!defaultExtension.isEmpty()) dialog.setDefaultSuffix(defaultExtension);
  if (!initialFile.isEmpty()) dialog.selectFile(initialFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

std::optional<QString> RunQtFolderDialog(QWidget* parent, const QString& initialFolder) {
  const QString chosen = QFileDialog::getExistingDirectory(parent, QString(), initialFolder);
  // An empty string is how Qt reports Cancel.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

CMFCEditBrowseCtrlEx::FolderDialog& FolderRunner() {
  // Created on the first call, so a replacement set during static initialisation finds it ready.
  static CMFCEditBrowseCtrlEx::FolderDialog runner = RunQtFolderDialog;
  return runner;
}

CMFCEditBrowseCtrlEx::OpenFileDialog& DialogRunner() {
  static CMFCEditBrowseCtrlEx::OpenFileDialog runner = RunQtOpenFileDialog;
  return runner;
}

}  // namespace

void CMFCEditBrowseCtrlEx::SetOpenFileDialog(OpenFileDialog dialog) {
  // An empty function brings Qt's dialog back, so the runner stays callable.
  DialogRunner() = dialog ? std::move(dialog) : OpenFileDialog(RunQtOpenFileDialog);
}

void CMFCEditBrowseCtrlEx::SetFolderDialog(FolderDialog dialog) {
  FolderRunner() = dialog ? std::move(dialog) : FolderDialog(RunQtFolderDialog);
}

CMFCEditBrowseCtrlEx::CMFCEditBrowseCtrlEx(QWidget* parent) : QLineEdit(parent) {
  browse_ = addAction(QIcon(), QLineEdit::TrailingPosition);
  browse_->setObjectName(QStringLiteral("browse"));
  connect(browse_, &QAction::triggered, this, [this] { OnBrowse(); });
  SetBrowseButtonImage(this);
}

bool CMFCEditBrowseCtrlEx::OnBrowse() {
  QString initial = text();
  if (folderMode_) {
    // Folder mode skips the file-name check and returns true even on Cancel.
    const std::optional<QString> folder = FolderRunner()(this, initial.trimmed());
    if (folder && *folder != text()) {
      // setText clears the modified flag, so setModified must follow it.
      setText(*folder);
      setModified(true);
      emit browsedPathChanged(*folder);
    }
    return true;
  }
  if (fileNameCheck_ && !initial.isEmpty()) {
    // Only the file-name part is checked: every folder path here holds '/'.
    const QString name = initial.mid(initial.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // With a blank stem, as in ".png" (dot at 0, nothing before it), the dialog opens without a
    // starting file and the character check has nothing to look at.
    if ((dot < 0 ? name : name.left(dot)).trimmed().isEmpty()) initial.clear();
    static const QString kIllegal = QStringLiteral("<>:\"/\\|?*");
    // For "/pics/a:b.png" the name is "a:b.png", and its colon stops the browsing.
    for (QChar c : (initial.isEmpty() ? QString() : name)) {
      if (kIllegal.contains(c)) {
        ShowMessageBox(this, xlate_qstring("ids_filenr"), MessageIcon::Information);
        setFocus();
        return false;
      }
    }
  }
  const std::optional<QString> chosen = DialogRunner()(this, initial, filter_, defaultExtension_);
  if (chosen && *chosen != text()) {
    setText(*chosen);
    setModified(true);
    emit browsedPathChanged(*chosen);
  }
  // Repaints the parent after Cancel too.
  if (parentWidget()) parentWidget()->update();
  return true;
}

void SetBrowseButtonImage(CMFCEditBrowseCtrlEx* control) {
  if (!control) return;
  // A folder with three dots, drawn at the screen's scale.
  const int side = ScaleX(16);
  const qreal ratio = control->devicePixelRatioF();
  // The pixmap is sized in device pixels: side 16 at ratio 2 gives 32 × 32, while painting still
  // works in 16 units.
  QPixmap pixmap(QSize(side, side) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The shapes below are given on a 16-unit grid and stretched to side.
  p.scale(side / 16.0, side / 16.0);
  p.setPen(QPen(QColor(120, 90, 20), 1));
  p.setBrush(QColor(240, 200, 90));
  p.drawRect(QRectF(1.5, 4.5, 13, 9));
  p.drawRect(QRectF(1.5, 2.5, 5, 2));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 60, 60));
  for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(5 + 3 * i, 9.5), 1, 1);
  // Painting must end before the pixmap goes into the icon.
  p.end();
  control->BrowseAction()->setIcon(QIcon(pixmap));
}

#pragma once
// An edit with a browse button that picks a file, or a folder in folder mode. With
// the file-name check on, a text whose file name holds a character no file name may
// hold (< > : " / \ | ? *) is refused with "ids_filenr" instead of browsing.
#include <QLineEdit>
#include <functional>
#include <optional>

class QAction;

class CMFCEditBrowseCtrlEx : public QLineEdit {
  Q_OBJECT
 public:
  // Runs the open-file dialog; the chosen path, or nothing on Cancel. Tests
  // replace it.
  using OpenFileDialog = std::function<std::optional<QString>(QWidget* parent, const QString& initialFile,
                                                             const QString& filter, const QString& defaultExtension)>;
  static void SetOpenFileDialog(OpenFileDialog dialog);
  // Runs the folder dialog of folder mode; the chosen folder, or nothing on Cancel.
  using FolderDialog = std::function<std::optional<QString>(QWidget* parent, const QString& initialFolder)>;
  static void SetFolderDialog(FolderDialog dialog);

  explicit CMFCEditBrowseCtrlEx(QWidget* parent = nullptr);

  void SetFileNameCheck(bool on) { fileNameCheck_ = on; }
  void EnableFolderBrowseButton(bool on = true) { folderMode_ = on; }
  bool FolderMode() const { return folderMode_; }
  bool FileNameCheck() const { return fileNameCheck_; }
  void SetFilter(const QString& filter) { filter_ = filter; }
  void SetDefaultExtension(const QString& extension) { defaultExtension_ = extension; }

  QAction* BrowseAction() const { return browse_; }

  // The browse button's action; false when the text was refused.
  bool OnBrowse();

 signals:
  // The text was replaced by a browsed path.
  void browsedPathChanged(const QString& path);

 private:
  QAction* browse_;
  bool fileNameCheck_ = false;
  bool folderMode_ = false;
  QString filter_;
  QString defaultExtension_;
};

// Gives the control's browse button the program's own 16 × 16 (scaled) icon.
void SetBrowseButtonImage(CMFCEditBrowseCtrlEx* control);

#pragma once
// The open-file dialog: Qt's file dialog beside the "Image Information/Preview" group
// (check box 1001, picture 1000, path 1002, width 1004, height 1007). Several files may
// be chosen. The preview switch is the profile value "Settings"/"Preview". The file
// list's columns take the width of what they show as a folder's entries come in and
// when the filter changes.
#include <QDialog>
#include <QStringList>

#include "imaging/edition.h"

class CBitmapPreview;
class EmbeddedFileDialog;
class ProfileStore;
class QCheckBox;
class QLabel;

class COpenDlg : public QDialog {
  Q_OBJECT
 public:
  COpenDlg(kestrix::Edition edition, ProfileStore& profile, QWidget* parent = nullptr);

  // Filters as Qt writes them ("Images (*.png *.jpg)"); the first is selected until
  // SelectNameFilter chooses another.
  void SetNameFilters(const QStringList& filters);
  void SelectNameFilter(const QString& filter);
  void SetDirectory(const QString& folder);

  // Translates the texts; exec and the first show run it.
  void OnInitDone();
  void OnFileNameChange(const QString& path);
  void OnFolderChange();
  // The preview switch was clicked.
  void OnPreviewClicked();

  int exec() override;
  QStringList SelectedFiles() const;

  bool PreviewOn() const { return preview_on_; }
  QString CurrentPath() const { return path_; }
  CBitmapPreview* Preview() const { return preview_; }
  QCheckBox* PreviewCheck() const { return check_; }
  EmbeddedFileDialog* FileDialog() const { return files_; }
  QLabel* PathText() const { return pathText_; }
  QLabel* WidthText() const { return widthText_; }
  QLabel* HeightText() const { return heightText_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ClearPreview();
  void FitFileColumns();

  ProfileStore& profile_;
  bool preview_on_;
  QString path_;
  EmbeddedFileDialog* files_;
  QCheckBox* check_;
  CBitmapPreview* preview_;
  QLabel* pathText_;
  QLabel* widthText_;
  QLabel* heightText_;
  bool initialised_ = false;
};

#pragma once
// The video watermark dialog: a bitmap or drawing file laid over the live picture by
// the capture engine, with a transparency for bitmaps. A 24-bit bitmap is made a
// 32-bit one here (watermark_bitmap); an empty file removes the watermark. OK stores
// the transparency. User-interface thread only.

#include <QDialog>

#include <cstdint>

class CMFCEditBrowseCtrlEx;
class ProfileStore;
class QLineEdit;
class QSpinBox;

namespace kestrix {

class CWatermarkDlg : public QDialog {
  Q_OBJECT
 public:
  // `engine` is the live frame's capture engine (an HVgrab; null: OK hands nothing
  // over); `transparency` 0..99; `profile` receives it on OK (null: not stored).
  CWatermarkDlg(void* engine, int transparency, ProfileStore* profile, QWidget* parent = nullptr);

  CMFCEditBrowseCtrlEx* FileField() const { return file_; }
  QLineEdit* TransparencyField() const { return transparencyEdit_; }
  QSpinBox* TransparencySpin() const { return spin_; }
  uint8_t Transparency() const { return transparency_; }

  void accept() override;

 private:
  void RefuseFile(const QString& path);

  void* engine_;
  ProfileStore* profile_;
  uint8_t transparency_;
  CMFCEditBrowseCtrlEx* file_;
  QLineEdit* transparencyEdit_;
  QSpinBox* spin_;
};

}  // namespace kestrix

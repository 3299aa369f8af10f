#pragma once
// FITS save options: the compression of the save being prepared (shown, fixed) and
// the zero padding of 9- to 15-bit samples, stored as "Settings" "FitsStretch" when
// the user keeps it as the default.
#include "imaging/save_option_dlg.h"

class CFitsDlg : public CSaveOptionDlg {
  Q_OBJECT
 public:
  CFitsDlg(bool forceDefaults, int bitDepth, ProfileStore& profile, QWidget* parent = nullptr);

  void OnInitDialog() override;
  void OnDefaults() override;
  void OnOK() override;

  QComboBox* CompressionList() const { return compressionList_; }

  int compression = 0;  // 0 none, 1 GZIP, 2 RICE, 3 HCOMPRESS; returned as given
  int zeroPadding;      // 0 samples kept, 1 shifted to the top of the word

 private:
  bool forceDefaults_;
  int bitDepth_;
  QComboBox* compressionList_;
};

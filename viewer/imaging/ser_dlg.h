#pragma once
// SER recording options of the capture engine: byte order and zero padding, read
// from and stored in the engine's own values "SerByteOrder" and "SerStretch".
#include "imaging/save_option_dlg.h"

class CSerDlg : public CSaveOptionDlg {
  Q_OBJECT
 public:
  explicit CSerDlg(ProfileStore& profile, QWidget* parent = nullptr);

  void OnInitDialog() override;
  void OnDefaults() override;
  void OnOK() override;
};

#include "imaging/ser_dlg.h"

#include <QComboBox>

#include "imaging/raw_save_options.h"

CSerDlg::CSerDlg(ProfileStore& profile, QWidget* parent)
    : CSaveOptionDlg(QStringLiteral("SER"), {.byteOrder = true, .saveDefaultsBox = false}, profile,
                     parent) {}

void CSerDlg::OnInitDialog() {
  InitCommon(kestrix::ReadCaptureEngineDword(profile_, "SerByteOrder"),
             kestrix::ReadCaptureEngineDword(profile_, "SerStretch"), false);
}

void CSerDlg::OnDefaults() {
  ByteOrderList()->setCurrentIndex(1);
  ZeroPaddingList()->setCurrentIndex(1);
}

void CSerDlg::OnOK() {
  // Stored where the dialog reads them, so the user's choice is what the next
  // recording uses.
  kestrix::WriteCaptureEngineDword(profile_, "SerByteOrder", ByteOrderList()->currentIndex());
  kestrix::WriteCaptureEngineDword(profile_, "SerStretch", ZeroPaddingList()->currentIndex());
  accept();
}

/*
 * Adds a fixed compression display to the common save options and handles the zero padding choice.
 * The constructor loads the stored padding, OnInitDialog shows it, and OnOK reads it back and may
 * store it.
 */
#include "imaging/fits_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>

#include "profile_store.h"

// The stored padding is clamped to a valid list index: 5 in the profile becomes 1, and a missing
// entry gives 1.
CFitsDlg::CFitsDlg(bool forceDefaults, int bitDepth, ProfileStore& profile, QWidget* parent)
    : CSaveOptionDlg(QStringLiteral("FITS"),
                     {.byteOrder = false, .saveDefaultsBox = true, .firstRowFree = true}, profile,
                     parent),
      zeroPadding(std::clamp(profile.GetProfileInt("Settings", "FitsStretch", 1), 0, 1)),
      forceDefaults_(forceDefaults),
      bitDepth_(bitDepth),
      compressionList_(new QComboBox(this)) {
  compressionList_->setObjectName(QStringLiteral("1036"));
  Grid()->addWidget(new QLabel(QStringLiteral("Compression:"), this), 0, 0);
  Grid()->addWidget(compressionList_, 0, 1);
}

void CFitsDlg::OnInitDialog() {
  InitCommon(0, zeroPadding, forceDefaults_);
  compressionList_->clear();
  for (const char* name : {"None", "GZIP", "RICE", "HCOMPRESS"})
    compressionList_->addItem(QString::fromLatin1(name));
  compressionList_->setCurrentIndex(compression);
  // The compression belongs to the save that opened the dialog; it is shown only.
  compressionList_->setEnabled(false);
  ZeroPaddingList()->setEnabled(HasZeroPadding(bitDepth_));
}

void CFitsDlg::OnDefaults() {
  compressionList_->setCurrentIndex(0);
  if (HasZeroPadding(bitDepth_)) ZeroPaddingList()->setCurrentIndex(1);
}

void CFitsDlg::OnOK() {
  zeroPadding = ZeroPaddingList()->currentIndex();
  // A bit depth without zero padding must not overwrite the default kept for depths that have it;
  // `zeroPadding` itself is set either way.
  if (StoresDefaults(forceDefaults_) && HasZeroPadding(bitDepth_))
    profile_.WriteProfileInt("Settings", "FitsStretch", zeroPadding);
  accept();
}

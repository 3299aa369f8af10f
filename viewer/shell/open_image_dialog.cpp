#include "open_image_dialog.h"

#include "open_dlg.h"

namespace kestrix {

QStringList RunOpenImageDialog(QWidget* parent, bool astronomy, ProfileStore& profile, const QStringList& filters) {
  COpenDlg dialog(astronomy ? Edition::kAstronomy : Edition::kStandard, profile, parent);
  dialog.SetNameFilters(filters);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.SelectedFiles();
}

}  // namespace kestrix

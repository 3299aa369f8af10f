#include "open_image_dialog.h"

#include "open_dlg.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// The entry of all supported patterns, by its description; else the first entry.
QString AllSupportedFilter(const QStringList& filters) {
  const QString description = xlate_qstring("ids_allsupported") + QStringLiteral(" (");
  for (const QString& filter : filters)
    if (filter.startsWith(description)) return filter;
  return filters.value(0);
}

}  // namespace

QStringList RunOpenImageDialog(QWidget* parent, bool astronomy, ProfileStore& profile, const QStringList& filters) {
  COpenDlg dialog(astronomy ? Edition::kAstronomy : Edition::kStandard, profile, parent);
  dialog.SetNameFilters(filters);
  dialog.SelectNameFilter(AllSupportedFilter(filters));
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.SelectedFiles();
}

}  // namespace kestrix

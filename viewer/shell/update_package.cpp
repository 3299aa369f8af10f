/*
 * Has the client check the recorded package again and open its folder on the desktop, and shows
 * the ready note only if Execute reports success.
 */
#include "update_package.h"

#include "message_box_sink.h"
#include "patchwell_client.h"
#include "xlate_qt.h"

#include <QDesktopServices>
#include <QUrl>

namespace kestrix {

bool ShowUpdatePackage(QWidget* parent, updater::PatchwellClient& client) {
  const bool shown = client.Execute([](const std::string& folder) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
  });
  if (shown) ShowMessageBox(parent, xlate_qstring("ids_updateready"), MessageIcon::Information);
  return shown;
}

}  // namespace kestrix

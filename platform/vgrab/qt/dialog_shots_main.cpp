// Shows one of the engine's dialogs as a person sees it, for the screenshot check:
//   vgrab_dialog_shots <tables folder> controls   the controls of a simulated HIS device
//   vgrab_dialog_shots <tables folder> wizard     the record wizard with its defaults
// The settings live in a fresh folder, so every run shows the same values. Ends with
// 0 when the dialog is closed.
#include <QApplication>
#include <QFont>
#include <QSettings>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "vgrab_qt.h"
#include "xlate.h"

namespace {

struct HandleGuard {
  HVgrab h = nullptr;
  ~HandleGuard() { vgrab_free(h); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[2], "controls") != 0 && std::strcmp(argv[2], "wizard") != 0)) {
    std::fprintf(stderr, "usage: %s <tables folder> controls|wizard\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  QTemporaryDir settings;
  if (!settings.isValid() || !xlate_init(argv[1], "en")) return 2;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  VgrabInitRecord record{};
  record.company = "KestrixShots";
  record.product = "VgrabDialogs";
  vgrab_init(&record);
  vgrab_qt_register();

  int code = 0;
  if (std::strcmp(argv[2], "controls") == 0) {
    const CaptureSource his{"simulated:his:85:64x48", "HIS", 3, 2, nullptr};
    HandleGuard handle{vgrab_device(1, 2, 0, &his)};
    if (handle.h == nullptr || vgrab_start(handle.h, 4, 3, 0) < 0) {
      std::fprintf(stderr, "the simulated device did not start\n");
      return 1;
    }
    vgrab::qt::DeviceControlsDlg dlg(handle.h);
    dlg.exec();
  } else {
    vgrab::qt::RecordWizardDlg dlg(true);
    dlg.exec();
  }
  vgrab_fini();
  return code;
}

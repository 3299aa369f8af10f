// kx_camera_gallery: writes a PNG of the camera pane (in its dock, the dialogs of the
// later groups as stand-ins showing their class names) and of the address and network
// dialogs, in the default and the dark style, for review.
//   kx_camera_gallery <output folder> <language folder>
// Exits 1 when a picture can't be written or read back.
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QStyleFactory>
#include <QTextStream>

#include <functional>
#include <memory>
#include <vector>

#include "address_dialog.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "profile_store.h"
#include "viewer_globals.h"
#include "visual_style.h"
#include "xlate.h"

namespace kestrix::camera {
namespace {

struct Shot {
  const char* name;
  std::function<std::unique_ptr<QWidget>()> make;
};

// The pane of a colour Ostrel camera (variant 0) in its dock beside an empty view.
std::unique_ptr<QWidget> PaneInDock() {
  static MemoryProfileStore profile;
  static DialogRegistry registry;
  if (!registry.Has("CCameraPreviewDlg")) testing::RegisterStandIns(registry);
  CameraPaneSetup setup;
  setup.profile = &profile;
  setup.registry = &registry;
  auto window = std::make_unique<QMainWindow>();
  auto* dock = new QDockWidget(QStringLiteral("Camera"), window.get());
  auto* pane = new CCameraPane(setup, dock);
  pane->Create();
  pane->RefreshCameraList({QStringLiteral("SIMCMOS"), QStringLiteral("SIMCCD")});
  ModelInfo model{};
  pane->AttachCamera({0, nullptr, kOstrelCamera, 0, &model}, [](CameraPaneState& s) { s.panelVariant = 0; });
  dock->setWidget(pane);
  window->addDockWidget(Qt::LeftDockWidgetArea, dock);
  window->setCentralWidget(new QLabel(QStringLiteral("live view")));
  window->resize(640, 720);
  return window;
}

std::unique_ptr<QWidget> NetworkDialog() {
  static NetworkRecord record{};
  record[0] = kNetworkManual;
  PutRecordAddress(record, 1, 0xC0A8010A);
  PutRecordAddress(record, 33, 0xFFFFFF00);
  return std::make_unique<CGigenetDlg>(record);
}

}  // namespace
}  // namespace kestrix::camera

int main(int argc, char** argv) {
  using namespace kestrix::camera;
  QApplication app(argc, argv);
  if (argc < 3) {
    QTextStream(stderr) << "usage: kx_camera_gallery <output folder> <language folder>\n";
    return 2;
  }
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  xlate_init(argv[2], "en");
  ViewerGlobals globals;
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(out.path())) return 1;
  const std::vector<Shot> shots = {
      {"camera_pane", PaneInDock},
      {"address_dialog", [] { return std::make_unique<CAddressDlg>(); }},
      {"network_dialog", NetworkDialog},
  };
  int failures = 0;
  for (int style : {0, kDarkUIStyle}) {
    SelectUIStyle(style);
    for (const Shot& shot : shots) {
      std::unique_ptr<QWidget> widget = shot.make();
      if (widget->size().isEmpty() || widget->inherits("QDialog")) widget->adjustSize();
      const QString path = out.filePath(QStringLiteral("%1_style%2.png").arg(QLatin1String(shot.name)).arg(style));
      if (!widget->grab().save(path) || QImage(path).isNull()) {
        QTextStream(stderr) << "kx_camera_gallery: could not write " << path << "\n";
        ++failures;
      }
    }
  }
  return failures == 0 ? 0 : 1;
}

// The histogram pane docked in a main frame over a test picture's three histograms,
// with the statistics line on, the logarithmic count axis and the bins zoomed in once, for the
// screenshot test to capture from outside. Once shown it writes the graph's place on the screen
// ("x y width height") into the file given, so the test can point the mouse at a bin.
//   kx_histogram_pane_gallery <picture.png> <geometry file>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>

#include "histogram_pane.h"
#include "histogram_pane_holder.h"
#include "image_settings.h"
#include "imaging/screen_capture.h"
#include "main_frame.h"
#include "profile_store.h"
#include "view/view_activation.h"
#include "view/view_services.h"
#include "viewer_globals.h"
#include "xlate.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: kx_histogram_pane_gallery <picture.png> <geometry file>\n");
    return 2;
  }
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  if (!xlate_init(KX_XLATE_DIR, "en")) return 2;
  ViewerGlobals globals;
  const kestrix::Dib picture = kestrix::DibFromImage(QImage(QString::fromLocal8Bit(argv[1])));
  if (picture.empty() || picture.bitCount() != 24) {
    std::fprintf(stderr, "kx_histogram_pane_gallery: %s is not a colour picture\n", argv[1]);
    return 2;
  }
  MemoryProfileStore profile;
  profile.WriteProfileInt("Histogram", "Linear", 0);
  profile.WriteProfileInt("Histogram", "Var", 1);
  ImageSettings settings(&profile);
  kestrix::ViewServices services;
  kestrix::Branding branding;
  branding.product = QStringLiteral("Kestrix");
  kestrix::CMainFrame frame(branding, QStringLiteral("en"),
                            {kestrix::Edition::kAstronomy, {}, false});
  for (const int id : {kestrix::kCameraPane, kestrix::kFoldersPane, kestrix::kHistoryPane})
    if (QDockWidget* pane = frame.Pane(id)) pane->hide();
  kestrix::HistogramPaneHolder* holder = kestrix::InstallHistogramPane(&frame, &settings, services);
  if (holder == nullptr) return 2;
  QDockWidget* dock = frame.Pane(kestrix::kHistogramPane);
  dock->show();
  frame.move(0, 0);
  frame.resize(800, 560);
  frame.show();
  frame.resizeDocks({dock}, {300}, Qt::Vertical);
  services.analysis.histogram(kestrix::ComputeHistogramFeed(picture));
  CHistogramPane* pane = holder->Pane();
  for (int i = 0; i < 1; ++i) pane->Action(CHistogramPane::kCmdZoomInX)->trigger();
  const QString geometryFile = QString::fromLocal8Bit(argv[2]);
  QTimer::singleShot(300, [pane, geometryFile] {
    const QRect g = pane->Control()->GraphRect();
    const QPoint at = pane->Control()->mapToGlobal(g.topLeft());
    QFile file(geometryFile);
    if (file.open(QIODevice::WriteOnly))
      file.write(QStringLiteral("%1 %2 %3 %4\n")
                     .arg(at.x())
                     .arg(at.y())
                     .arg(g.width())
                     .arg(g.height())
                     .toLatin1());
  });
  return app.exec();
}

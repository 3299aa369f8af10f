// The 3D surface dialog over a test picture, with the pinned font and the program's
// English texts, for the screenshot test to capture from outside: "defaults" opens
// it as a fresh profile does (quads, true colour, turn 10, tilt -44, collapsed);
// "lit" with the axes and lighting switches stored on, triangles chosen and the side
// panel open on the lighting page. The picture is the view's 24-bit copy of the file.
//   kx_surface_gallery <picture.png> defaults | lit
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <cstdio>
#include <cstring>

#include "image_settings.h"
#include "imaging/dib.h"
#include "imaging/screen_capture.h"
#include "profile_store.h"
#include "surface_dialog.h"
#include "surface_mesh.h"
#include "viewer_globals.h"
#include "xlate.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3 || (std::strcmp(argv[2], "defaults") != 0 && std::strcmp(argv[2], "lit") != 0)) {
    std::fprintf(stderr, "usage: kx_surface_gallery <picture.png> defaults | lit\n");
    return 2;
  }
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  if (!xlate_init(KX_XLATE_DIR, "en")) return 2;
  ViewerGlobals globals;
  const kestrix::Dib picture = kestrix::DibFromImage(QImage(QString::fromLocal8Bit(argv[1])));
  if (picture.empty() || picture.bitCount() != 24) {
    std::fprintf(stderr, "kx_surface_gallery: cannot read %s as a 24-bit picture\n", argv[1]);
    return 2;
  }
  const bool lit = std::strcmp(argv[2], "lit") == 0;
  MemoryProfileStore profile;
  ImageSettings settings(&profile);
  if (lit) {
    settings.WriteInt(C3DDlg::kSettingsTool, "Axis", 1);
    settings.WriteInt(C3DDlg::kSettingsTool, "EnableLight", 1);
  }
  C3DDlg dialog(picture, settings);
  if (lit) {
    dialog.RenderPage()->KindButton(kMeshTriangles)->click();
    dialog.ExpandButton()->click();
    dialog.Tabs()->setCurrentIndex(1);
  }
  dialog.move(20, 20);
  dialog.show();
  return app.exec();
}

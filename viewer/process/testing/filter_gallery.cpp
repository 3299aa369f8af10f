// The filter sheet over a test picture, shown on one of its pages with the pinned
// font and the program's English texts, for the screenshot test to capture from
// outside. The picture is the view's 24-bit copy of the file; nothing is stored.
//   kx_filter_gallery <picture.png> <page index>
#include <QApplication>
#include <QFont>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "filter_sheet.h"
#include "image_settings.h"
#include "imaging/dib.h"
#include "imaging/screen_capture.h"
#include "profile_store.h"
#include "xlate.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: kx_filter_gallery <picture.png> <page index>\n");
    return 2;
  }
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  if (!xlate_init(KX_XLATE_DIR, "en")) return 2;
  const QImage image(QString::fromLocal8Bit(argv[1]));
  kestrix::Dib picture = kestrix::DibFromImage(image);
  const int page = std::atoi(argv[2]);
  if (picture.empty() || page < 0 || page >= CFilterSheet::kPageCount) {
    std::fprintf(stderr, "kx_filter_gallery: cannot read %s or no page %s\n", argv[1], argv[2]);
    return 2;
  }
  MemoryProfileStore profile;
  ImageSettings settings(&profile);
  CFilterSheet sheet(settings, picture, {}, nullptr, page);
  sheet.show();
  return app.exec();
}

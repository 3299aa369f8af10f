// The stitching wizard of the Stitch command over three copies of a test picture,
// shown with the pinned font and the program's English texts on one of its pages for
// the screenshot test to capture from outside: the image page with all three picked,
// or the first or second option page after it. The settings are a fresh memory
// profile, so the option pages show the shipped values.
//   kx_stitch_gallery <picture.png> images | options1 | options2
#include <QApplication>
#include <QFont>
#include <QImage>
#include <cstdio>
#include <cstring>
#include <vector>

#include "imaging/dib.h"
#include "imaging/screen_capture.h"
#include "profile_store.h"
#include "stitch_wizard.h"
#include "xlate.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int steps = argc != 3                               ? -1
                    : std::strcmp(argv[2], "images") == 0   ? 0
                    : std::strcmp(argv[2], "options1") == 0 ? 1
                    : std::strcmp(argv[2], "options2") == 0 ? 2
                                                            : -1;
  if (steps < 0) {
    std::fprintf(stderr, "usage: kx_stitch_gallery <picture.png> images | options1 | options2\n");
    return 2;
  }
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  if (!xlate_init(KX_XLATE_DIR, "en")) return 2;
  const kestrix::Dib picture = kestrix::DibFromImage(QImage(QString::fromLocal8Bit(argv[1])));
  if (picture.empty()) {
    std::fprintf(stderr, "kx_stitch_gallery: cannot read %s\n", argv[1]);
    return 2;
  }
  // Three open images: the picking tells them apart by their pictures.
  const kestrix::Dib copies[] = {picture.clone(), picture.clone(), picture.clone()};
  std::vector<kestrix::ImageListEntry> entries;
  for (int i = 0; i < 3; ++i)
    entries.push_back({0, QStringLiteral("/data/pano_%1.png").arg(i + 1), &copies[i], 0});
  MemoryProfileStore profile;
  kestrix::CStitchPropertySheet sheet(profile, entries);
  sheet.show();
  sheet.ImagePage()->Picker()->Add(true);
  for (int i = 0; i < steps; ++i) sheet.next();
  return app.exec();
}

// The image colour composite over three committed channel pictures (one with a dye,
// one tone-adjusted), laid out by a stored preset, with the pinned font and the
// program's English texts, for the screenshot test to capture from outside.
//   kx_composite_gallery <folder of nuclei.png, cytoplasm.png, fibres.png>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QTreeWidget>

#include <vector>

#include "composite_dialog.h"
#include "composite_presets.h"
#include "dye_list.h"
#include "foundation/profile_store.h"
#include "imaging/screen_capture.h"
#include "xlate.h"

using namespace kestrix;
using namespace kestrix::composite;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  if (argc != 2 || !xlate_init(KX_XLATE_DIR, "en")) return 2;
  SetDyeListFiles("", "");
  QVector<QRgb> grey;
  for (int i = 0; i < 256; ++i) grey.push_back(qRgb(i, i, i));
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  std::vector<Dib> pictures;
  for (const char* name : {"nuclei.png", "cytoplasm.png", "fibres.png"}) {
    const QImage image(folder.filePath(QString::fromLatin1(name)));
    if (image.isNull()) return 3;
    pictures.push_back(DibFromImage(image.convertToFormat(QImage::Format_Indexed8, grey)));
  }
  std::vector<CompositeSource> sources;
  for (size_t i = 0; i < pictures.size(); ++i)
    sources.push_back({nullptr, QStringLiteral("C:\\slides\\") + QString::number(i + 1) + QStringLiteral(".tif"),
                       &pictures[i], 0});
  sources.push_back({});

  CompositePreset preset;
  preset.name = "Cells";
  preset.channels = {{.colour = 0xFF0000, .dyeName = "DAPI"},
                     {.colour = 0x00FF00, .brightness = 65, .contrast = 60, .offsetX = 2, .dyeName = {}},
                     {.colour = 0x0000FF, .dyeName = {}}};
  MemoryProfileStore profile;
  StoreCompositePresets(profile, {preset});
  CompositeDialogServices services;
  services.profile = &profile;
  CDialogColorComposite dialog(false, services);
  if (!dialog.CreateWithImages(nullptr, sources)) return 4;
  dialog.LoadPreset(0);
  dialog.List()->topLevelItem(1)->setSelected(true);
  dialog.show();
  return app.exec();
}

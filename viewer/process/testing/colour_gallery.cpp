// The dye list dialog and the colour selection dialog over a committed dye file, with
// the pinned font and the program's English texts, for the screenshot test to capture
// from outside.
//   kx_colour_gallery dyes|select <dye file>
#include <QApplication>
#include <QFont>
#include <QComboBox>
#include <cstring>

#include "colour_select_dialogs.h"
#include "dye_list.h"
#include "dye_list_dialog.h"
#include "xlate.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  if (argc != 3 || !xlate_init(KX_XLATE_DIR, "en")) return 2;
  // Only the installed copy: the user's own list never shows here.
  SetDyeListFiles("", argv[2]);
  if (std::strcmp(argv[1], "dyes") == 0) {
    CDialogDyeList dialog;
    dialog.NameBox()->setCurrentIndex(1);
    dialog.show();
    return app.exec();
  }
  CDialogAddImage dialog(0x00FF00, QString(), true, false);
  dialog.show();
  return app.exec();
}

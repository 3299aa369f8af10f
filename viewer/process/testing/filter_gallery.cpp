// The filter sheet over a test picture, shown on one of its pages with the pinned
// font and the program's English texts, for the screenshot test to capture from
// outside; or the kernel editor on "well 5x5" over the sheet's kernel page; or the
// non-local-means dialog. The picture is the view's 24-bit copy of the file; the
// settings are a fresh memory profile and the kernel files go to a folder of its own.
//   kx_filter_gallery <picture.png> <page index> | editor | nlm
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "filter_preview_dialogs.h"
#include "filter_sheet.h"
#include "image_settings.h"
#include "imaging/dib.h"
#include "imaging/screen_capture.h"
#include "kernel_page.h"
#include "profile_store.h"
#include "xlate.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: kx_filter_gallery <picture.png> <page index> | editor | nlm\n");
    return 2;
  }
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  if (!xlate_init(KX_XLATE_DIR, "en")) return 2;
  const QImage image(QString::fromLocal8Bit(argv[1]));
  kestrix::Dib picture = kestrix::DibFromImage(image);
  const bool editor = std::strcmp(argv[2], "editor") == 0, nlm = std::strcmp(argv[2], "nlm") == 0;
  const int page = editor ? 3 : std::atoi(argv[2]);
  if (picture.empty() || (!nlm && (page < 0 || page >= CFilterSheet::kPageCount))) {
    std::fprintf(stderr, "kx_filter_gallery: cannot read %s or no page %s\n", argv[1], argv[2]);
    return 2;
  }
  if (nlm) {
    CFilterPreviewDlg dialog(*FindFilterDialog(kNlmTemplate), picture, {}, nullptr);
    dialog.show();
    return app.exec();
  }
  QTemporaryDir folder;
  MemoryProfileStore profile;
  ImageSettings settings(&profile);
  settings.SetDataFolder(folder.path());
  CFilterSheet sheet(settings, picture, {}, nullptr, page);
  sheet.show();
  if (editor) {
    auto* kernels = static_cast<CKerPage*>(sheet.Page(3));
    const QList<QListWidgetItem*> well = kernels->List()->findItems(QStringLiteral("well 5x5"), Qt::MatchExactly);
    if (well.size() != 1) return 2;
    kernels->List()->setCurrentItem(well[0]);
    // The editor runs modally over the sheet.
    QTimer::singleShot(0, kernels->EditButton(), &QPushButton::click);
  }
  return app.exec();
}

// The line profile window at a fixed size with a scripted 500-sample colour profile
// and its statistics line, with the pinned font and the program's English texts, for
// the screenshot test to capture from outside.
//   kx_profile_gallery
#include <QApplication>
#include <QFont>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <vector>

#include "profile_source.h"
#include "profile_window.h"
#include "xlate.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  if (!xlate_init(KX_XLATE_DIR, "en")) return 2;
  QWidget source;  // the image view the profile stands for
  kestrix::SetProfileCallback([&source](QWidget* view, std::vector<COLORREF16>& samples, int64_t*) -> int32_t {
    if (view != &source) return -1;
    for (int i = 0; i < 500; ++i)
      samples.push_back({uint16_t(128 + std::lround(100 * std::sin(i / 40.0))),
                         uint16_t(128 + std::lround(80 * std::cos(i / 25.0))), uint16_t(i * 255 / 499)});
    return 255;
  });
  kestrix::ShowProfileWindow();
  kestrix::CProfileDlg* window = kestrix::ProfileWindow();
  if (!window) return 2;
  window->resize(1000, 460);  // wide enough for the whole statistics line
  window->SetSourceView(&source, false);
  window->UpdateProfile();
  return app.exec();
}

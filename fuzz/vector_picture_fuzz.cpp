// A vector picture dropped or pasted from outside, on arbitrary bytes: never a crash,
// and whatever it gives is a 24-bit picture of a size the memory budget allows.
#include <QByteArray>
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

#include "imaging/memory_budget.h"
#include "imaging/vector_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QGuiApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "vector_picture_fuzz";
    static char* argv[] = {name, nullptr};
    // Pictures stay small, so that each input is drawn quickly.
    kestrix::SetImageMemoryBudget(uint64_t(16) << 20);
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  const QByteArray svg(reinterpret_cast<const char*>(data), qsizetype(size));
  const kestrix::Dib dib = kestrix::DibFromVectorPicture(svg, 96.0, 96.0);
  if (dib) {
    if (dib.width() == 0 || dib.height() == 0 || dib.bitCount() != 24) std::abort();
    if (uint64_t(dib.width()) * uint64_t(dib.height()) * 3 > kestrix::ImageMemoryBudget()) std::abort();
  }
  return 0;
}

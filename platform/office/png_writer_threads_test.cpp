// The PNG encoder's standing threads under ThreadSanitizer. The pictures are in the
// encoder's own layouts, so no Qt conversion (which runs on Qt's uninstrumented pool)
// takes part.
#include "office/png_writer.h"

#include <gtest/gtest.h>

#include <QColor>

#include <thread>
#include <vector>

namespace office {
namespace {

QImage Gradient(int w, int h, QImage::Format format) {
  QImage image(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixelColor(x, y, QColor((x * 7) & 255, (y * 5) & 255, (x + y) & 255, 200));
  return image;
}

// The encoder's threads stand between calls and serve one call at a time: callers on
// several threads at once (one holding the helpers, the others encoding alone) and calls
// in a row must all get the bytes a lone encoder gives.
TEST(EncodePng, CallsFromSeveralThreadsAtOnceGetTheLoneEncodersBytes) {
  const std::vector<QImage> images = {Gradient(640, 200, QImage::Format_RGB888), Gradient(25000, 3, QImage::Format_RGBA8888),
                                      Gradient(90, 800, QImage::Format_Grayscale8)};
  const std::vector<QByteArray> alone = EncodePngs(images, 1);
  constexpr int kCallers = 4, kRounds = 12;
  std::vector<int> wrong(kCallers, 0);
  std::vector<std::thread> callers;
  for (int c = 0; c < kCallers; ++c)
    callers.emplace_back([&, c] {
      for (int round = 0; round < kRounds; ++round)
        if (EncodePngs(images, unsigned(2 + (round + c) % 7)) != alone) ++wrong[size_t(c)];
    });
  for (std::thread& t : callers) t.join();
  for (int c = 0; c < kCallers; ++c) EXPECT_EQ(wrong[size_t(c)], 0) << "caller " << c;
  EXPECT_EQ(EncodePngs(images, 0), alone);  // and the pool still serves afterwards
}

}  // namespace
}  // namespace office

#include "view/save_road.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

TEST(ChooseMeasurementExtension, TakesTheFirstCarrierAndFallsBackWithoutDroppingTheBlock) {
  struct Case {
    const char* name;
    uint32_t size;
    bool useSaved, astronomy;
    const char* saved;
    const char* current;
    const char* want;
  };
  const Case cases[] = {
      {"saved format carries it", 100, true, false, "tif", "bmp", ".tif"},
      {"saved not asked: the current one", 100, false, false, "tif", "png", ".png"},
      {"saved cannot, current can", 100, true, false, "bmp", "tif", ".tif"},
      {"a TFT name always carries it", 100000, true, false, "tft", "bmp", ".tft"},
      {"JPEG holds 65,000 bytes", 65000, true, false, "jpg", "bmp", ".jpg"},
      {"but not 65,001", 65001, true, false, "jpg", "bmp", ".tif"},
      {"no carrier, a small block: JPEG", 1000, true, false, "bmp", "bmp", ".jpg"},
      {"no carrier, 70,000 bytes: TIFF", 70000, true, false, "bmp", "bmp", ".tif"},
      {"no carrier in the astronomy edition", 70000, true, true, "bmp", "bmp", ".png"},
      {"empty settings", 10, true, false, "", "", ".jpg"},
  };
  for (const Case& c : cases) {
    const MeasurementExtensionChoice choice{c.astronomy, c.saved, c.current};
    EXPECT_EQ(ChooseMeasurementExtension(c.size, c.useSaved, choice), c.want) << c.name;
  }
}

}  // namespace
}  // namespace kestrix

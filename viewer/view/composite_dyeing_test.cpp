// Dyeing pictures and live frames: the tint of every picture form, exactly, with the
// row padding and a 32-bit picture's fourth byte left alone, the command's step and
// its cancel, and the live frame hook while the dye changes under it (offscreen).
#include "view/composite_dyeing.h"

#include <gtest/gtest.h>

#include <thread>

#include "foundation/profile_store.h"
#include "imaging/dib_fixtures.h"
#include "view/scope_view.h"
#include "view/undo_store.h"

namespace kestrix {
namespace {

// Packs the colour as the tint reads it, red in the lowest byte: kRgb(128, 64, 255) is 0x00FF4080.
constexpr uint32_t kRgb(uint8_t r, uint8_t g, uint8_t b) { return r | (uint32_t(g) << 8) | (uint32_t(b) << 16); }

// The stored bytes of a picture's rows, padding included.
std::vector<uint8_t> RowBytes(const Dib& d) {
  // Takes the full stride of each row, so a comparison also catches writes into the padding.
  const uint8_t* bits = DibGetBits(d);
  return {bits, bits + DibStride(d) * d.height()};
}

TEST(Tint, EveryFormIsMultipliedExactlyAndPaddingAndAlphaStay) {
  // Three pixels a row: a 24-bit row has 9 bytes and 3 of padding.
  Dib rgb = fixtures::Blank(3, 2, 24);
  uint8_t* p = DibGetBits(rgb);
  // The padding holds distinct non-zero values, because zeros would stay zero even if the tint ran
  // over them.
  const uint8_t rgbBytes[] = {255, 128, 10, 0, 1, 254, 100, 200, 51, 0xAA, 0xBB, 0xCC,
                              7,   8,   9,  255, 255, 255, 1, 2, 3, 0xDD, 0xEE, 0xFF};
  std::memcpy(p, rgbBytes, sizeof rgbBytes);
  ASSERT_TRUE(TintPicture(rgb, kRgb(128, 64, 255)));  // blue x 255/255, green x 64/255, red x 128/255
  // Truncation shows in 254 * 128 / 255 = 127.5, stored as 127, and in 51 * 128 / 255 = 25.6,
  // stored as 25.
  const std::vector<uint8_t> rgbWant = {255, 32, 5, 0, 0, 127, 100, 50, 25, 0xAA, 0xBB, 0xCC,
                                        7,   2,  4, 255, 64, 128, 1, 0, 1, 0xDD, 0xEE, 0xFF};
  EXPECT_EQ(RowBytes(rgb), rgbWant);

  Dib wide = fixtures::Blank(2, 1, 32);
  const uint8_t wideBytes[] = {200, 100, 50, 77, 255, 255, 255, 0};
  std::memcpy(DibGetBits(wide), wideBytes, sizeof wideBytes);
  ASSERT_TRUE(TintPicture(wide, kRgb(255, 0, 51)));
  // Blue comes first: 200 * 51 / 255 = 40. The fourth bytes, 77 and 0, stay.
  EXPECT_EQ(RowBytes(wide), (std::vector<uint8_t>{40, 0, 50, 77, 51, 0, 255, 0}));
  EXPECT_EQ(wide.size(), fixtures::Blank(2, 1, 32).size()) << "nothing written past the rows";

  Dib deep = fixtures::Blank(1, 1, 48);
  fixtures::SetSample(deep, 0, 0, 0, 65535);
  fixtures::SetSample(deep, 0, 0, 1, 1000);
  fixtures::SetSample(deep, 0, 0, 2, 255);
  // Sample 0 is blue and falls to 0, sample 1 is green and stays 1000, sample 2 is red: 255 * 51 /
  // 255 = 51.
  ASSERT_TRUE(TintPicture(deep, kRgb(51, 255, 0)));
  EXPECT_EQ(fixtures::Sample(deep, 0, 0, 0), 0);
  EXPECT_EQ(fixtures::Sample(deep, 0, 0, 1), 1000);
  EXPECT_EQ(fixtures::Sample(deep, 0, 0, 2), 51);

  Dib sixteen = fixtures::Blank(2, 2, 16);
  EXPECT_FALSE(TintPicture(sixteen, kRgb(1, 2, 3)));
}

// Replaces the dye dialog with a hook that records the preset in `offered` and returns `answer`; a
// negative answer, the default, is a cancel. Tests set `answer` before running the command.
class Dyeing : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTheUndoStore(&store);
    services.profile = &profile;
    services.pictureDialogs.run = [this](int id, CScopeView*, Dib&, const std::function<void(CScopeView*)>&,
                                         int& value) {
      EXPECT_EQ(id, kDyeChoiceDialog);
      offered = value;
      value = answer;
      return answer >= 0;
    };
  }
  void TearDown() override {
    // The view is destroyed while the undo store is still installed; then the global pointer is
    // cleared before the member it points to goes away.
    view.reset();
    SetTheUndoStore(nullptr);
  }
  CScopeView& Open(Dib picture) {
    // The view has no parent and so no frame, which makes CompositeBusy false and leaves dyeing
    // enabled.
    view = std::make_unique<CScopeView>(nullptr, kImageKind, &services);
    view->AttachImage(std::move(picture), {}, 1, 1, QStringLiteral("*Test"), false, 0);
    return *view;
  }
  UndoStore store;
  MemoryProfileStore profile;
  ViewServices services{.imageInterp = 0};
  std::unique_ptr<CScopeView> view;
  int answer = -1;
  int offered = 0;
};

TEST_F(Dyeing, AGreyPictureDyedRedRunsFromBlackToRed) {
  CScopeView& v = Open(fixtures::Grey8Filled(4, 2, 9));
  answer = int(kRgb(255, 0, 0));
  ASSERT_EQ(DyeingEnabled(v, kCmdDyeing), true);
  ASSERT_TRUE(RunDyeing(v, kCmdDyeing));
  EXPECT_EQ(offered, 0xFF) << "red unless another dye was chosen";
  const RGBQUAD* table = DibColours(v.Picture());
  // The grey entry i is (i, i, i); a red factor of 255 keeps i, and the zero factors clear green
  // and blue.
  for (int i : {0, 1, 128, 255}) {
    EXPECT_EQ(table[i].rgbRed, i);
    EXPECT_EQ(table[i].rgbGreen, 0);
    EXPECT_EQ(table[i].rgbBlue, 0);
  }
  EXPECT_EQ(store.FindUndoHistory(&v).steps.back().name, "Dyeing: 255, 0, 0");
  // Read with a default of 0, so 0xFF can only come from the command's own write.
  EXPECT_EQ(profile.GetProfileInt("Settings", "DyeColor", 0), 0xFF);
}

TEST_F(Dyeing, ACancelledChoiceChangesNothing) {
  CScopeView& v = Open(fixtures::Rgb24Filled(3, 3, 10, 20, 30));
  // Green differs from the built-in red default, so the check of `offered` proves that the stored
  // dye was used.
  profile.WriteProfileInt("Settings", "DyeColor", int(kRgb(0, 255, 0)));
  // Cleared so that the flag tested below could only have been set by the command.
  v.SetModified(false);
  const std::vector<uint8_t> before = fixtures::Pixels(v.Picture());
  answer = -1;
  ASSERT_TRUE(RunDyeing(v, kCmdDyeing));
  EXPECT_EQ(offered, int(kRgb(0, 255, 0)));
  EXPECT_EQ(fixtures::Pixels(v.Picture()), before);
  EXPECT_EQ(store.FindUndoHistory(&v).steps.size(), 1u);
  EXPECT_FALSE(v.Flags() & CScopeView::kPictureModified);
  EXPECT_EQ(profile.GetProfileInt("Settings", "DyeColor", 0), int(kRgb(0, 255, 0)));
}

TEST_F(Dyeing, TheLiveHookTintsFramesOnlyWhileADyeIsSet) {
  // The hook uses nothing of the view but its dye, so an image view serves and no engine is
  // needed.
  CScopeView& v = Open(fixtures::Grey8Filled(2, 2, 0));
  std::vector<uint8_t> frame = {200, 100, 50, 10, 20, 30, 0, 0};  // two 24-bit pixels and padding
  LiveDyeHook(&v, frame.data(), 2, 1, 8, 0);
  EXPECT_EQ(frame, (std::vector<uint8_t>{200, 100, 50, 10, 20, 30, 0, 0})) << "off";
  v.LiveDye().store(int32_t(kRgb(255, 0, 255)));
  LiveDyeHook(&v, frame.data(), 2, 1, 8, 0);
  // Magenta has a green factor of 0: only the middle sample of each pixel is cleared.
  EXPECT_EQ(frame, (std::vector<uint8_t>{200, 0, 50, 10, 0, 30, 0, 0}));
}

// The engine's thread calls the hook for every frame while the user-interface thread
// changes the dye and switches it off.
TEST_F(Dyeing, TheLiveHookReadsTheDyeChangedUnderIt) {
  CScopeView& v = Open(fixtures::Grey8Filled(2, 2, 0));
  v.LiveDye().store(int32_t(kRgb(255, 255, 255)));
  std::thread engine([&v] {
    std::vector<uint8_t> frame(16 * 3 * 4);
    for (int i = 0; i < 10000; ++i) {
      // Refilled on each pass because tints add up and the samples would otherwise sink towards
      // zero.
      std::fill(frame.begin(), frame.end(), uint8_t(200));
      LiveDyeHook(&v, frame.data(), 16, 4, 8, 0);
    }
  });
  // Every third store switches the dye off, so the hook meets both states. The frames are not
  // compared here, since which colour a frame gets depends on timing.
  for (int i = 0; i < 2000; ++i) v.LiveDye().store(i % 3 == 0 ? -1 : int32_t(kRgb(uint8_t(i), 128, 7)));
  engine.join();
  // After the join no other thread runs, so the last frame must come through unchanged.
  v.LiveDye().store(-1);
  std::vector<uint8_t> frame(6, 9);
  LiveDyeHook(&v, frame.data(), 2, 1, 8, 0);
  EXPECT_EQ(frame, std::vector<uint8_t>(6, 9));
}

}  // namespace
}  // namespace kestrix

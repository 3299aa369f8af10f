// Pseudo colour: the stored choice, the mapping of every picture form, the colour
// maps against OpenCV's and libostrel's tables, and the dialog's preview, OK and
// Cancel.
#include "pseudo_colour_dialog.h"

#include <QComboBox>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <array>

#include "color_button.h"
#include "color_popup_menu_ex.h"
#include "colour_gradient.h"
#include "image_settings.h"
#include "imaging/dib_fixtures.h"
#include "kernels/pseudo_colour.h"
#include "kernels/pseudo_colour_maps.h"
#include "modal_helper.h"
#include "picture_view_fixture.h"
#include "xlate.h"
#include "profile_store.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// The channels are ints so that differences between two colours can go negative, and the defaulted
// comparison lets EXPECT_EQ take whole pixels.
struct Bgr {
  int blue, green, red;
  bool operator==(const Bgr&) const = default;
};
// Prints red first although blue is stored first; a failure message therefore reads in RGB order.
std::ostream& operator<<(std::ostream& os, const Bgr& c) {
  return os << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

// A 256 x 1 24-bit picture whose pixel x is the grey (x, x, x).
Dib Ramp24() {
  Dib dib = fixtures::Blank(256, 1, 24);
  // Equal channels make the grey exact, 100x / 100 = x, so after mapping pixel x shows table entry
  // x.
  for (int x = 0; x < 256; ++x)
    for (int c = 0; c < 3; ++c) fixtures::SetByte(dib, x, 0, c, uint8_t(x));
  return dib;
}
Bgr Pixel24(const Dib& dib, int x) {
  return {fixtures::Byte(dib, x, 0, 0), fixtures::Byte(dib, x, 0, 1), fixtures::Byte(dib, x, 0, 2)};
}
Bgr Entry(const Dib& dib, unsigned i) {
  const RGBQUAD& c = DibColours(dib)[i];
  return {c.rgbBlue, c.rgbGreen, c.rgbRed};
}

// Each case stores a single value; the two others must then come back as their defaults.
TEST(PseudoColourChoice, StoredValuesReadWithinTheirRanges) {
  struct Case {
    const char* name;
    int stored;
    COLORREF start, end;
    int table;
  };
  // The colour cases sit on both sides of the limit: 0xFFFFFF is the last value accepted and
  // 0x1000000 the first refused. A negative colour is refused as well, while a table outside the
  // range is clamped to the nearer end, 40 to 26 and -1 to 0.
  const Case cases[] = {
      {"Enable", 40, 255, 4227327, 26},           {"Enable", -1, 255, 4227327, 0},
      {"Enable", 19, 255, 4227327, 19},           {"StartColor", 0x1000000, 255, 4227327, 0},
      {"StartColor", 0xFFFFFF, 0xFFFFFF, 4227327, 0}, {"EndColor", -5, 255, 4227327, 0},
      {"EndColor", 0x123456, 255, 0x123456, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.stored);
    // A fresh store for each case keeps an earlier value from leaking into the next.
    MemoryProfileStore store;
    ImageSettings settings(&store);
    store.WriteProfileInt("PseudoColorDlg", c.name, c.stored);
    const PseudoColorChoice choice = LoadPseudoColorChoice(settings);
    EXPECT_EQ(choice.start, c.start);
    EXPECT_EQ(choice.end, c.end);
    EXPECT_EQ(choice.table, c.table);
  }
  MemoryProfileStore store;
  // Settings built without a store must still answer, here with the default table.
  ImageSettings closed;
  EXPECT_EQ(LoadPseudoColorChoice(closed).table, 0);
  StorePseudoColorChoice(closed, {1, 2, 3});  // writes nothing, and fails nowhere
}

// Both ends are warm colours, red and RGB 255, 128, 64, yet the middle entry is RGB 32, 220, 255.
// Mixing the channels directly would give a middle of about 255, 64, 32, so the expected value
// pins the path through the opposite hues.
TEST(PseudoColourMapping, TheDefaultGradientRunsTheLongWayRound) {
  Dib ramp = fixtures::Blank(16, 16, 8);
  fixtures::GreyRamp(ramp);
  ASSERT_TRUE(ApplyPseudoColor(ramp, -1, kPseudoStartDefault, kPseudoEndDefault));
  EXPECT_EQ(Entry(ramp, 0), (Bgr{0, 0, 255}));
  EXPECT_EQ(Entry(ramp, 128), (Bgr{255, 220, 32}));
  // Blue ends at 63, one below the 64 of the end colour; the other two channels arrive exactly.
  EXPECT_EQ(Entry(ramp, 255), (Bgr{63, 128, 255}));
  for (unsigned i = 0; i < 256; ++i) ASSERT_EQ(DibColours(ramp)[i].rgbReserved, 0) << i;
}

TEST(PseudoColourMapping, PalettesMapTheirEntriesThroughTheirGrey) {
  Dib four = fixtures::Blank(5, 3, 4);
  fixtures::SetColour(four, 3, 10, 200, 90);  // grey (30 x 90 + 59 x 200 + 11 x 10) / 100 = 146
  // A non-zero value makes the clearing of the reserved byte visible below.
  DibColours(four)[3].rgbReserved = 7;
  ASSERT_TRUE(ApplyPseudoColor(four, 7, 0, 0));  // Jet
  const std::vector<uint8_t> jet = StretchColorMap(7, 256);
  // The table's planes run red, green, blue, so the blue of grey 146 is at 512 + 146 and its red
  // at 146.
  EXPECT_EQ(Entry(four, 3), (Bgr{jet[512 + 146], jet[256 + 146], jet[146]}));
  EXPECT_EQ(DibColours(four)[3].rgbReserved, 0);
}

TEST(PseudoColourMapping, ThirtyTwoBitPixelsKeepTheirFourthByte) {
  Dib picture = fixtures::Blank(7, 3, 32);
  // Noise gives the fourth bytes varied values, so a mapping that cleared or overwrote them would
  // show.
  fixtures::Noise(picture, 9);
  const std::vector<uint8_t> before = fixtures::Pixels(picture);
  ASSERT_TRUE(ApplyPseudoColor(picture, 19, 0, 0));  // Viridis
  const std::vector<uint8_t> viridis = StretchColorMap(19, 256);
  const std::vector<uint8_t> after = fixtures::Pixels(picture);
  // Seven 32-bit pixels fill 28 bytes, a multiple of four, so rows need no padding and the bytes
  // can be walked as one run of pixels. The grey is worked out here from the bytes saved
  // beforehand, independently of the code under test.
  for (size_t p = 0; p + 3 < before.size(); p += 4) {
    const unsigned g = (30u * before[p + 2] + 59u * before[p + 1] + 11u * before[p]) / 100u;
    ASSERT_EQ(after[p], viridis[512 + g]) << p;
    ASSERT_EQ(after[p + 1], viridis[256 + g]) << p;
    ASSERT_EQ(after[p + 2], viridis[g]) << p;
    ASSERT_EQ(after[p + 3], before[p + 3]) << p;
  }
}

TEST(PseudoColourMapping, DeepPicturesMapThroughATableOfTheirSignificantBits) {
  struct Case {
    int bits;
    int map;
  };
  // The bit counts give tables of 4096, 65536 and 1024 entries. Both sources of a table are
  // covered, the gradient as -1 and maps by their number.
  for (const Case c : {Case{36, 7}, Case{36, -1}, Case{48, 23}, Case{30, 19}}) {
    SCOPED_TRACE(c.bits);
    const unsigned entries = 1u << (c.bits / 3), top = entries - 1;
    Dib deep = fixtures::Blank(6, 2, c.bits);
    // Samples are in blue, green, red order. Besides black and white there are small values, where
    // the division cuts most, as {1, 2, 3} gives 219 / 100 = 2, and one pure blue, which at 12
    // bits gives 11 x 4095 / 100 = 450.
    const uint16_t samples[][3] = {{0, 0, 0}, {uint16_t(top), uint16_t(top), uint16_t(top)}, {1, 2, 3},
                                   {uint16_t(top / 2), 5, uint16_t(top / 3)}, {7, 7, 7}, {uint16_t(top), 0, 0}};
    for (int x = 0; x < 6; ++x)
      for (int ch = 0; ch < 3; ++ch) fixtures::SetSample(deep, x, 0, ch, samples[x][ch]);
    ASSERT_TRUE(ApplyPseudoColor(deep, c.map, kPseudoStartDefault, kPseudoEndDefault));
    // The expected values come from the same table builders, so this checks the grey and the plane
    // order, not the tables' contents.
    const std::vector<uint16_t> table = c.map == -1
                                            ? BuildGradientColors16(kPseudoStartDefault, kPseudoEndDefault,
                                                                    int(entries), uint16_t(top))
                                            : StretchColorMap16(c.map, int(entries), uint16_t(top));
    for (int x = 0; x < 6; ++x) {
      const unsigned g = (30u * samples[x][2] + 59u * samples[x][1] + 11u * samples[x][0]) / 100u;
      EXPECT_EQ(fixtures::Sample(deep, x, 0, 0), table[2 * entries + g]) << x;
      EXPECT_EQ(fixtures::Sample(deep, x, 0, 1), table[entries + g]) << x;
      EXPECT_EQ(fixtures::Sample(deep, x, 0, 2), table[g]) << x;
    }
    // The brightest sample takes the table's last entry, within the significant bits.
    EXPECT_EQ(fixtures::Sample(deep, 1, 0, 2), table[top]);
    EXPECT_LE(fixtures::Sample(deep, 1, 0, 2), top);
  }
}

// An empty picture is refused at once. Map numbers 0 and 27 lie just outside 1..26; both must fail
// before the first write, hence the byte comparison at the end.
TEST(PseudoColourMapping, OtherFormsAndEmptyPicturesChangeNothing) {
  Dib none;
  EXPECT_FALSE(ApplyPseudoColor(none, 7, 0, 0));
  Dib rgb = Ramp24();
  const std::vector<uint8_t> before = fixtures::Pixels(rgb);
  EXPECT_FALSE(ApplyPseudoColor(rgb, 0, 0, 0)) << "index 0 is no table";
  EXPECT_FALSE(ApplyPseudoColor(rgb, 27, 0, 0));
  EXPECT_EQ(fixtures::Pixels(rgb), before);
}

// Rows 1 and 24 to 26 are not in the list and so are not compared here.
TEST(PseudoColourMapping, EveryMapOpenCvHasColoursARampAsItsApplyColorMapDoes) {
  // Row number (1-based) and OpenCV's map of the same name.
  const std::pair<int, int> maps[] = {
      {2, cv::COLORMAP_SPRING},   {3, cv::COLORMAP_SUMMER},  {4, cv::COLORMAP_AUTUMN},
      {5, cv::COLORMAP_WINTER},   {6, cv::COLORMAP_BONE},    {7, cv::COLORMAP_JET},
      {8, cv::COLORMAP_RAINBOW},  {9, cv::COLORMAP_DEEPGREEN}, {10, cv::COLORMAP_OCEAN},
      {11, cv::COLORMAP_COOL},    {12, cv::COLORMAP_HSV},    {13, cv::COLORMAP_PINK},
      {14, cv::COLORMAP_HOT},     {15, cv::COLORMAP_PARULA}, {16, cv::COLORMAP_MAGMA},
      {17, cv::COLORMAP_INFERNO}, {18, cv::COLORMAP_PLASMA}, {19, cv::COLORMAP_VIRIDIS},
      {20, cv::COLORMAP_CIVIDIS}, {21, cv::COLORMAP_TWILIGHT}, {22, cv::COLORMAP_TWILIGHT_SHIFTED},
      {23, cv::COLORMAP_TURBO},
  };
  // The same ramp as Ramp24 in a single channel, so column x of both results is the colour of
  // level x.
  cv::Mat levels(1, 256, CV_8UC1);
  for (int x = 0; x < 256; ++x) levels.at<uint8_t>(0, x) = uint8_t(x);
  for (const auto& [row, opencv] : maps) {
    // Map numbers start at 1 but the list of names at 0.
    SCOPED_TRACE(ColorMapNames()[size_t(row - 1)].toStdString());
    Dib ramp = Ramp24();
    ASSERT_TRUE(ApplyPseudoColor(ramp, row, 0, 0));
    cv::Mat coloured;
    cv::applyColorMap(levels, coloured, opencv);
    // Keeps the largest difference over all levels and channels. One step is tolerated, which
    // leaves room for different rounding.
    int worst = 0;
    for (int x = 0; x < 256; ++x) {
      // applyColorMap writes blue, green, red, the same order as Bgr.
      const cv::Vec3b theirs = coloured.at<cv::Vec3b>(0, x);
      const Bgr ours = Pixel24(ramp, x);
      worst = std::max({worst, std::abs(ours.blue - theirs[0]), std::abs(ours.green - theirs[1]),
                        std::abs(ours.red - theirs[2])});
    }
    EXPECT_LE(worst, 1);
  }
}

// The store is declared before the settings that take its address, and the picture exists before
// the constructor's body fills it.
class PseudoColourDialog : public ::testing::Test {
 protected:
  PseudoColourDialog() { fixtures::Noise(picture, 4); }
  // Counts refreshes and checks that the dialog hands back the context pointer it was given.
  CPseudoColorDlg::Refresh Refresh() {
    return [this](void* context) {
      EXPECT_EQ(context, this);
      ++refreshes;
    };
  }
  MemoryProfileStore store;
  ImageSettings settings{&store};
  Dib picture = fixtures::Blank(9, 5, 24);
  int refreshes = 0;
};

TEST_F(PseudoColourDialog, OpensOnTheStoredTableAndPreviewsAtOnce) {
  // Must be stored first, because the dialog reads the profile in its constructor.
  store.WriteProfileInt("PseudoColorDlg", "Enable", 19);
  const Dib original = picture.clone();
  CPseudoColorDlg dialog(settings, picture, picture.size(), Refresh(), this);
  QComboBox* tables = dialog.TableBox();
  // One item for the gradient and 26 maps.
  ASSERT_EQ(tables->count(), 27);
  EXPECT_EQ(tables->itemText(0), xlate_qstring("ids_custom"));
  EXPECT_EQ(tables->itemText(19), xlate_qstring("ids_psviridis"));
  EXPECT_EQ(tables->currentIndex(), 19);
  EXPECT_FALSE(dialog.StartButton()->isEnabled());
  // Exactly one: selecting the stored table during construction must not cause a second preview.
  EXPECT_EQ(refreshes, 1);
  Dib expected = original.clone();
  // The two colours can be 0 because a map ignores them.
  ASSERT_TRUE(ApplyPseudoColor(expected, 19, 0, 0));
  EXPECT_EQ(fixtures::Pixels(picture), fixtures::Pixels(expected));
}

TEST_F(PseudoColourDialog, TheDialogsTableIsLibostrelsOwnRow) {
  CPseudoColorDlg dialog(settings, picture, picture.size(), Refresh(), this);
  const int viridis = 19;
  dialog.TableBox()->setCurrentIndex(viridis);
  // The same row as the camera library colours frames with.
  const ostrel::ColorMapEntry& row = ostrel::ColorMaps()[size_t(viridis - 1)];
  EXPECT_STREQ(row.name, "Viridis");
  std::array<uint8_t, 768> lut{};
  ASSERT_TRUE(ostrel::BuildColorMapLut(row.red, row.green, row.blue, row.n, lut));
  // Both tables hold three planes of 256 in the same order, so they can be compared byte by byte.
  const std::vector<uint8_t> strip = dialog.Strip()->GetColors(256);
  ASSERT_EQ(strip.size(), 768u);
  EXPECT_TRUE(std::equal(strip.begin(), strip.end(), lut.begin()));
}

TEST_F(PseudoColourDialog, ATableChangeRestartsFromTheSavedPicture) {
  const Dib original = picture.clone();
  CPseudoColorDlg dialog(settings, picture, picture.size(), Refresh(), this);
  EXPECT_TRUE(dialog.StartButton()->isEnabled()) << "the gradient at first";
  dialog.TableBox()->setCurrentIndex(7);
  EXPECT_FALSE(dialog.EndButton()->isEnabled());
  dialog.TableBox()->setCurrentIndex(23);
  Dib expected = original.clone();
  ASSERT_TRUE(ApplyPseudoColor(expected, 23, 0, 0));
  EXPECT_EQ(fixtures::Pixels(picture), fixtures::Pixels(expected)) << "not Turbo over Jet";
  // Back to the gradient first, since the colour buttons are disabled and their colours have no
  // effect while a map is chosen.
  dialog.TableBox()->setCurrentIndex(0);
  dialog.StartButton()->SetColor(RGB(0, 0, 255));
  expected = original.clone();
  ASSERT_TRUE(ApplyPseudoColor(expected, -1, RGB(0, 0, 255), kPseudoEndDefault));
  EXPECT_EQ(fixtures::Pixels(picture), fixtures::Pixels(expected));
  // One refresh from opening, three from the table changes and one from the new start colour.
  EXPECT_EQ(refreshes, 5);
}

TEST_F(PseudoColourDialog, OkStoresTheChoiceAndCancelPutsThePictureBack) {
  const std::vector<uint8_t> original = fixtures::Pixels(picture);
  {
    CPseudoColorDlg dialog(settings, picture, picture.size(), Refresh(), this);
    dialog.EndButton()->SetColor(RGB(1, 2, 3));
    dialog.reject();
    EXPECT_EQ(fixtures::Pixels(picture), original);
    // The -1 is the default passed in, so getting it back shows that the entry was not written.
    EXPECT_EQ(store.GetProfileInt("PseudoColorDlg", "EndColor", -1), -1) << "Cancel stores nothing";
  }
  CPseudoColorDlg dialog(settings, picture, picture.size(), Refresh(), this);
  dialog.EndButton()->SetColor(RGB(1, 2, 3));
  dialog.TableBox()->setCurrentIndex(4);
  dialog.accept();
  EXPECT_NE(fixtures::Pixels(picture), original);
  // All three values are stored, including a start colour nobody changed and an end colour the
  // chosen map does not use.
  EXPECT_EQ(store.GetProfileInt("PseudoColorDlg", "StartColor", -1), 255);
  EXPECT_EQ(store.GetProfileInt("PseudoColorDlg", "EndColor", -1), int(RGB(1, 2, 3)));
  EXPECT_EQ(store.GetProfileInt("PseudoColorDlg", "Enable", -1), 4);
}

// The view's command: OK leaves one step named for pseudo colour, Cancel none.
class PseudoColourCommand : public PictureViewTest {
 protected:
  void SetUp() override {
    // The base goes first on the way up and last on the way down.
    PictureViewTest::SetUp();
    SetPictureDialogSettings(&settings);
  }
  void TearDown() override {
    // The pointer is withdrawn while `settings` is still alive, so no later test finds it
    // dangling.
    SetPictureDialogSettings(nullptr);
    PictureViewTest::TearDown();
  }
  void Run(bool ok, int table) {
    // The action has to be queued before the command runs, because the command does not return
    // until its modal dialog closes.
    WhenModalOpens([ok, table](QDialog* d) {
      auto* dialog = qobject_cast<CPseudoColorDlg*>(d);
      // Another dialog is closed too; otherwise the command would wait for input that does not
      // come.
      if (!dialog) return d->reject();
      dialog->TableBox()->setCurrentIndex(table);
      ok ? dialog->accept() : dialog->reject();
    });
    RunImageCommand(*view, 30910);
  }
  ImageSettings settings{&profile};
};

TEST_F(PseudoColourCommand, OkRecordsOneStepAndCancelNone) {
  Dib picture = fixtures::Blank(10, 7, 24);
  fixtures::Noise(picture, 21);
  // Copied before the picture is moved into the view.
  const Dib original = picture.clone();
  CScopeView& v = Open(std::move(picture));
  // Cancel comes first, so the OK run starts from an unchanged picture with only the opening step
  // recorded.
  Run(false, 7);
  EXPECT_EQ(fixtures::Pixels(v.Picture()), fixtures::Pixels(original));
  EXPECT_EQ(StepNames(), (std::vector<std::string>{"Open"}));
  Run(true, 7);
  Dib expected = original.clone();
  ASSERT_TRUE(ApplyPseudoColor(expected, 7, 0, 0));
  EXPECT_EQ(fixtures::Pixels(v.Picture()), fixtures::Pixels(expected));
  EXPECT_EQ(StepNames(), (std::vector<std::string>{"Open", xlate_string("ids_pdpseudocolor")}));
  EXPECT_EQ(profile.GetProfileInt("PseudoColorDlg", "Enable", -1), 7);
}

}  // namespace
}  // namespace kestrix

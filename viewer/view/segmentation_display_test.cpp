// The segmentation as a view shows it, with the real processing library: rendering,
// the labels burnt in by the display options, the result list's selection, colour
// picking, and the counting commands with their windows recorded.
#include "view/segmentation_display.h"

#include <gtest/gtest.h>

#include "foundation/profile_store.h"
#include "imaging/dib_fixtures.h"
#include "pixwork/pixwork.h"
#include "units_table.h"
#include "view/ruler_draw.h"
#include "view/scope_view.h"
#include "view/undo_store.h"

namespace kestrix {
namespace {

constexpr int kWidth = 120, kHeight = 60;

// Two bright squares on black: object 1 on the left, object 2 on the right.
Dib TwoSquares() {
  Dib d = fixtures::Blank(kWidth, kHeight, 24);
  for (int y = 15; y < 45; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = (x >= 10 && x < 40) || (x >= 70 && x < 100);
      // Here y counts from the top while the fixture's rows count from the bottom, so y = 15
      // writes row 44.
      for (int c = 0; c < 3; ++c) fixtures::SetByte(d, x, kHeight - 1 - y, c, inside ? 120 : 0);
    }
  return d;
}

// Pure white pixels inside a box (x0..x1, y0..y1 from the top).
int WhiteIn(const Dib& d, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const int row = kHeight - 1 - y;
      // All three channels must be 255, so neither the grey squares nor a label in a class colour
      // is counted.
      if (fixtures::Byte(d, x, row, 0) == 255 && fixtures::Byte(d, x, row, 1) == 255 && fixtures::Byte(d, x, row, 2) == 255)
        ++n;
    }
  return n;
}

// Gives each test a view whose picture has been segmented by the real library into two objects.
// Selection and windows are stand-alone callbacks in services, which a test can replace or steer
// through the members before calling the functions under test.
class SegmentationDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTheUndoStore(&store);
    services.counting.segmentationInit = [](const Dib& picture) -> int64_t {
      const int32_t options[4] = {0, 1, 0, 0};  // counting, blended objects
      // The view stores the library's pointer as an integer, so it is cast here and cast back when
      // the segmentation is released.
      return int64_t(reinterpret_cast<intptr_t>(pxop_segm_init(&picture.header(), options)));
    };
    services.counting.segmentationFini = [](int64_t h) { pxop_segm_fini(reinterpret_cast<void*>(intptr_t(h))); };
    // Reads the member at call time: a test changes selected and then calls SyncSegmentSelection
    // to act as the result list.
    services.counting.selectedObjectIds = [this](const CScopeView*) { return selected; };
    view = std::make_unique<CScopeView>(nullptr, kImageKind, &services);
    view->AttachImage(TwoSquares(), {}, 1, 1, QString(), false, 0);
    view->SetModified(false);
    view->BeginSegmentation();
    // Later steps pass this handle to the library, so setup stops here if none was made.
    ASSERT_NE(view->Segmentation(), 0);
    // One class of the bright pixels, drawn in red.
    const SegmClassParam bright{1, 5, 0, 255, 0, 255, 0, 255, 0, 0, nullptr};
    const SegmClassLimits limits{0, 0, 255, 0, NAN, NAN, NAN, NAN, 0x00FF00, 0};
    ASSERT_EQ(pxop_segm_pro(Handle(), &view->MutablePicture().header(), 1, &bright, &limits), 0);
    SegmObject* objects = nullptr;
    // The tests address objects by the ids 1 and 2, so setup insists on exactly two results.
    ASSERT_EQ(pxop_segm_result(Handle(), nullptr, &objects), 2);
    // The list belongs to the caller, as it does in the Objects helper.
    std::free(objects);
  }
  void TearDown() override {
    // The view goes first, while the undo store and the services it was given still exist.
    view.reset();
    SetTheUndoStore(nullptr);
    // Drops a source that may hold a reference to a test's local UnitSettings.
    SetUnitSettingsSource({});
  }
  void* Handle() { return reinterpret_cast<void*>(intptr_t(view->Segmentation())); }
  std::vector<uint8_t> Pixels() { return fixtures::Pixels(view->Picture()); }

  UndoStore store;
  ViewServices services{.imageInterp = 0};
  std::unique_ptr<CScopeView> view;
  std::vector<int32_t> selected;
};

TEST_F(SegmentationDisplay, LabelsFollowTheOptionsAndTheSelectedRows) {
  // Reference for the unlabelled output; it is compared again after the selection is cleared.
  const std::vector<uint8_t> rendered = Pixels();
  // "label" 2 labels only selected objects: with none selected nothing is drawn.
  DrawSegmentLabels(*view, {2, 0});
  EXPECT_EQ(Pixels(), rendered);

  selected = {2};
  // The ids differ from the view's empty selection, so this renders the output and then labels
  // object 2 alone.
  SyncSegmentSelection(*view, {2, 0});
  EXPECT_EQ(view->SegmentSelection(), selected);
  EXPECT_GT(WhiteIn(view->Picture(), 70, 15, 100, 45), 0) << "object 2's id";
  EXPECT_EQ(WhiteIn(view->Picture(), 10, 15, 40, 45), 0) << "object 1 is not selected";
  EXPECT_EQ(view->Flags() & CScopeView::kPictureModified, 0u) << "a selection does not modify the picture";

  // The same rows again do not render again: a mark made since stays.
  fixtures::SetByte(view->MutablePicture(), 0, 0, 0, 77);
  // Equal ids return before any rendering, which is why the marked byte is still 77 afterwards.
  SyncSegmentSelection(*view, {2, 0});
  EXPECT_EQ(fixtures::Byte(view->Picture(), 0, 0, 0), 77);

  // No rows selected renders without labels (the rendering writes the objects' pixels
  // over the picture's); "label" 0 then labels every object in white.
  fixtures::SetByte(view->MutablePicture(), 0, 0, 0, 0);
  // Going from {2} to no ids is a change too: the output is rendered again, which removes the
  // label, and mode 2 adds none.
  selected.clear();
  SyncSegmentSelection(*view, {2, 0});
  EXPECT_EQ(Pixels(), rendered);
  // Called directly, since the selection is unchanged and a sync would return early.
  DrawSegmentLabels(*view, {0, 0});
  EXPECT_GT(WhiteIn(view->Picture(), 10, 15, 40, 45), 0);
  EXPECT_GT(WhiteIn(view->Picture(), 70, 15, 100, 45), 0);
}

TEST_F(SegmentationDisplay, ClassColoursAndMeasuresInTheCurrentUnit) {
  // Blue and green are 255 and red is 0, so no label pixel passes the white test.
  services.counting.classLabelColour = [](const CScopeView*, int) { return std::optional<uint32_t>(0x00FFFF00); };
  DrawSegmentLabels(*view, {1, 0});
  EXPECT_EQ(WhiteIn(view->Picture(), 0, 0, kWidth, kHeight), 0) << "class colour, not white";

  // Millimetres on an uncalibrated picture: square pixels.
  UnitSettings units;
  units.CurrentUnit = 3;
  // Hands out the address of the local units, so later changes to CurrentUnit take effect without
  // setting the source again.
  SetUnitSettingsSource([&] { return &units; });
  EXPECT_EQ(SegmentUnitScale(*view), 1);
  EXPECT_EQ(SegmentLabelText(1, 4, 900, 116, SegmentUnitScale(*view), 2), QStringLiteral("900.00"));
  view->SetResolution(1e4);  // 10 pixels a millimetre
  // 10000 pixels per metre are 10 per millimetre, so one pixel is 0.1 mm.
  EXPECT_DOUBLE_EQ(SegmentUnitScale(*view), 0.1);
  // 900 * 0.1 * 0.1 = 9, with one decimal place.
  EXPECT_EQ(SegmentLabelText(1, 4, 900, 116, SegmentUnitScale(*view), 1), QStringLiteral("9.0"));
  // A length is scaled once: 116 * 0.1 = 11.6, padded to three places.
  EXPECT_EQ(SegmentLabelText(2, 4, 900, 116, SegmentUnitScale(*view), 3), QStringLiteral("11.600"));
  // The id ignores both the scale and the number of places.
  EXPECT_EQ(SegmentLabelText(0, 4, 900, 116, 0.1, 3), QStringLiteral("4"));
  units.CurrentUnit = 0;
  EXPECT_EQ(SegmentUnitScale(*view), 1) << "pixels";
}

TEST_F(SegmentationDisplay, ModeTwoWithoutCubesShowsTheInput) {
  const SegmClassLimits colours{0, 0, 255, 0, NAN, NAN, NAN, NAN, 0, 0};
  RenderSegmentation(*view, {.enable = 1, .mode = 2, .ranges = {}, .cubes = {}}, colours);
  // The whole picture is compared, so no trace of the output rendered in setup may remain.
  EXPECT_EQ(Pixels(), fixtures::Pixels(TwoSquares()));
  // A class of cubes renders its preview over the picture.
  RenderSegmentation(*view, {.enable = 1, .mode = 2, .ranges = {}, .cubes = {{100, 130, 100, 130, 100, 130, 0}}}, colours);
  // The squares' value of 120 lies within 100..130 in every channel, so the cube matches them and
  // the preview changes their pixels.
  EXPECT_NE(Pixels(), fixtures::Pixels(TwoSquares()));
}

TEST_F(SegmentationDisplay, PickingNeedsTheAutomaticWindowAndItsPanes) {
  view->resize(200, 100);
  // At 1:1 an offset from the image's corner is the same offset in picture pixels.
  view->SetZoom(1, 1);
  const RECT r = view->GetImageRect();
  // Picture pixel (20, 20), inside the left square, which covers x 10..39 and y 15..44.
  const ViewPoint onSquare{r.left + 20, r.top + 20};
  EXPECT_EQ(PickSegmentValue(*view, onSquare), (std::array<int32_t, 3>{-1, -1, -1})) << "no window";
  bool attached = true;
  ViewServices::Counting::PickPanes panes;
  services.counting.autoCountAttached = [&](const CScopeView*) { return attached; };
  // Returns a copy of the local panes on each call, so setting a flag below affects the next pick.
  services.counting.pickPanes = [&](const CScopeView*) { return std::optional(panes); };
  // The window is attached, but with neither pane flag set the pick still returns its initial
  // values.
  EXPECT_EQ(PickSegmentValue(*view, onSquare), (std::array<int32_t, 3>{-1, -1, -1})) << "no pane";
  panes.secondPane = true;
  EXPECT_EQ(PickSegmentValue(*view, onSquare), (std::array<int32_t, 3>{120, 120, 120}));
  // Pixel (50, 5) lies between and above the squares, on black.
  EXPECT_EQ(PickSegmentValue(*view, {r.left + 50, r.top + 5}), (std::array<int32_t, 3>{0, 0, 0}));
  attached = false;
  // The pane flag is still set; the detached window alone is enough to refuse the pick.
  EXPECT_EQ(PickSegmentValue(*view, onSquare), (std::array<int32_t, 3>{-1, -1, -1}));
}

TEST_F(SegmentationDisplay, CountingCommandsAndTheSplitPen) {
  int manualOpened = 0, autoOpened = 0;
  bool autoAttached = false;
  ManualCount manual;
  bool manualAttached = false;
  // The comma counts the call, marks the window attached and returns true, as a successful opening
  // would.
  services.counting.openManualCount = [&](CScopeView*) { return ++manualOpened, manualAttached = true; };
  services.counting.openAutoCount = [&](CScopeView*) { return ++autoOpened, autoAttached = true; };
  services.counting.autoCountAttached = [&](const CScopeView*) { return autoAttached; };
  services.mouseCounting.manual = [&](const CScopeView*) { return manualAttached ? &manual : nullptr; };

  EXPECT_EQ(SegmentationCommandEnabled(*view, kCmdSplitPen), true);
  EXPECT_EQ(SegmentationCommandChecked(*view, kCmdSplitPen), false);
  RunSegmentationCommand(*view, kCmdSplitPen);
  EXPECT_EQ(SegmentationCommandChecked(*view, kCmdSplitPen), true);

  EXPECT_EQ(SegmentationCommandEnabled(*view, kCmdAutoCount), true) << "a segmentation runs";
  RunSegmentationCommand(*view, kCmdAutoCount);
  // The second run finds the window attached and returns before the callback, so the counter stays
  // at 1.
  RunSegmentationCommand(*view, kCmdAutoCount);
  EXPECT_EQ(autoOpened, 1) << "one window a view";
  EXPECT_EQ(SegmentationCommandEnabled(*view, kCmdManualCount), false) << "the automatic window is attached";

  // A plain picture: Auto needs 24-bit or deep pictures; Manual any picture.
  CScopeView grey(nullptr, kImageKind, &services);
  grey.AttachImage(fixtures::Grey8Filled(8, 8, 3), {}, 1, 1, QString(), false, 0);
  // All views here share the same services, so the flag left by the first view would also block
  // the manual count on this one.
  autoAttached = false;
  EXPECT_EQ(SegmentationCommandEnabled(grey, kCmdAutoCount), false);
  EXPECT_EQ(SegmentationCommandEnabled(grey, kCmdSplitPen), false);
  ASSERT_EQ(SegmentationCommandEnabled(grey, kCmdManualCount), true);
  RunSegmentationCommand(grey, kCmdManualCount);
  EXPECT_EQ(manualOpened, 1);
  // Refused on two grounds now: the manual count is attached, and the picture is 8-bit.
  EXPECT_EQ(SegmentationCommandEnabled(grey, kCmdAutoCount), false);

  // Live views never count automatically; without an engine they cannot grab.
  CScopeView live(nullptr, kVideoKind, &services);
  EXPECT_EQ(SegmentationCommandEnabled(live, kCmdAutoCount), false);
  // Cleared so that the refusal below comes from the missing engine and not from an attached
  // manual count.
  manualAttached = false;
  EXPECT_EQ(SegmentationCommandEnabled(live, kCmdManualCount), false);
  // An id that is none of the three commands gives no value rather than false.
  EXPECT_EQ(SegmentationCommandEnabled(live, 31673), std::nullopt);
}

TEST(SegmentationDisplayOptions, ReadAndClamped) {
  MemoryProfileStore profile;
  profile.WriteProfileInt("CountGlobal", "label", 5);
  profile.WriteProfileInt("CountGlobal", "labeltype", -1);
  // Values outside 0..2 move to the nearest bound: 5 becomes 2, and -1 becomes 0.
  EXPECT_EQ(ReadCountLabelOptions(&profile).label, 2);
  EXPECT_EQ(ReadCountLabelOptions(&profile).labelType, 0);
  profile.WriteProfileInt("CountGlobal", "labeltype", 1);
  EXPECT_EQ(ReadCountLabelOptions(&profile).labelType, 1);
  // Without a profile the defaults of the options struct are returned.
  EXPECT_EQ(ReadCountLabelOptions(nullptr).label, 0);
}

}  // namespace
}  // namespace kestrix

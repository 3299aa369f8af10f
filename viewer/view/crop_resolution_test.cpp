// Crop with its origin and the measurements that follow it, the calibration and DPI
// commands, pixels replaced in place and the image status texts, on real views with
// the real layer containers (offscreen).
#include "view/crop_resolution.h"

#include <QApplication>
#include <gtest/gtest.h>

#include "foundation/profile_store.h"
#include "imaging/dib_fixtures.h"
#include "layer.h"
#include "magnification_table.h"
#include "measurement_module.h"
#include "point_object.h"
#include "units_table.h"
#include "view/calibrate_dialog.h"
#include "view/ruler_draw.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/undo_store.h"
#include "view_connection.h"

namespace kestrix {
namespace {

// Blue holds the column and green the row (from the top), so a crop shows what it kept.
Dib Coordinates(int width, int height) {
  // Rows are flipped on the way in (height - 1 - y), and Column and Row flip them again when
  // reading, so the tests can speak in coordinates from the top left. Each value has one byte, so
  // width and height must stay at 256 or less to be unambiguous.
  Dib dib = fixtures::Blank(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      fixtures::SetByte(dib, x, height - 1 - y, 0, uint8_t(x));
      fixtures::SetByte(dib, x, height - 1 - y, 1, uint8_t(y));
    }
  return dib;
}
// Takes a row counted from the top of the picture as it is now. After a crop the result is the
// column in the uncropped picture, not the one asked for.
int Column(const Dib& d, int x, int y) { return fixtures::Byte(d, x, int(d.height()) - 1 - y, 0); }
int Row(const Dib& d, int x, int y) { return fixtures::Byte(d, x, int(d.height()) - 1 - y, 1); }

// Builds a real frame and view around a 200 x 100 picture, with measurement layers attached
// through the view services. The state must outlive the views built on it, and the services must
// outlive the frame, which is given their address.
class CropResolution : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMeasurementDrawDefaults(state, QApplication::font(), 96, 96);
    FillBuiltInUnitTexts(state.units);
    SetTheUndoStore(&store);
    services.profile = &profile;
    views = std::make_unique<MeasurementViews>(state);
    // The hooks go into the services before the frame exists, so the view has its layer container
    // from the moment it is created.
    InstallMeasurementViewHooks(services, *views);
    frame = std::make_unique<CScopeFrame>(kImageKind, nullptr, &services);
    frame->resize(400, 300);
    frame->View()->AttachImage(Coordinates(200, 100), {}, 1, 1, QStringLiteral("*Chart"), false, 0);
    // Starts from an unmodified picture, so a later kPictureModified can only come from the
    // command under test.
    view().SetModified(false);
  }
  void TearDown() override {
    // The frame goes first, while the measurement views and the undo store that its view is
    // registered with still exist.
    frame.reset();
    views.reset();
    SetTheUndoStore(nullptr);
    ResolutionChooser() = saved;
    DpiChooser() = savedDpi;
    // The calibration and unit sources are global and may still point at a table or settings local
    // to the test that just ended.
    SetCalibrationSources({});
    SetUnitSettingsSource({});
  }
  CScopeView& view() { return *frame->View(); }
  void Select(float l, float t, float r, float b) { view().Mouse().SetSelection({l, t, r, b}); }

  MeasurementState state;
  UndoStore store;
  MemoryProfileStore profile;
  ViewServices services{.imageInterp = 0};
  std::unique_ptr<MeasurementViews> views;
  std::unique_ptr<CScopeFrame> frame;
  decltype(ResolutionChooser()) saved = ResolutionChooser();
  decltype(DpiChooser()) savedDpi = DpiChooser();
};

TEST_F(CropResolution, CropKeepsTheRoundedSelectionAndMovesTheMeasurements) {
  CLayerContainer& c = *views->Of(&view());
  c.AddLayer(QStringLiteral("Cells"));
  auto point = std::make_unique<Point>(state, QPoint(50, 40));
  const Point* p = point.get();
  // The layer takes ownership here; the raw pointer kept above stays usable because the crop moves
  // this same object instead of replacing it.
  c.currentLayer->AddObject(std::move(point));

  // Left 10.4 becomes 10 and top 20.6 becomes 21. Right 110.4 becomes 110 and bottom 70.5 becomes
  // 71, and less one they give 109 and 70. The kept area is therefore 100 x 50, both end pixels
  // included.
  Select(10.4f, 20.6f, 110.4f, 70.5f);
  ASSERT_EQ(CropCommandEnabled(view(), kCmdCrop), true);
  ASSERT_TRUE(RunCropCommand(view(), kCmdCrop));
  const Dib& out = view().Picture();
  ASSERT_EQ(out.width(), 100u);
  ASSERT_EQ(out.height(), 50u);
  EXPECT_EQ(Column(out, 0, 0), 10);
  EXPECT_EQ(Row(out, 0, 0), 21);
  EXPECT_EQ(Column(out, 99, 49), 109);
  EXPECT_EQ(Row(out, 99, 49), 70);
  EXPECT_EQ(view().CropOrigin(), (CScopeView::Origin{10, 21}));
  // The point moves by the crop origin: 50 - 10 = 40 and 40 - 21 = 19.
  EXPECT_EQ(p->Position(), QPoint(40, 19));
  EXPECT_FALSE(view().Mouse().SelectionValid());
  EXPECT_TRUE(view().Flags() & CScopeView::kPictureModified);
  EXPECT_EQ(store.FindUndoHistory(&view()).steps.back().name, "Crop");
  EXPECT_EQ(CropCommandEnabled(view(), kCmdCrop), false) << "no selection left";
}

TEST_F(CropResolution, CropsAccumulateAndUndoRestoresPictureAndOrigin) {
  Select(10, 20, 110, 70);
  ASSERT_TRUE(RunCropCommand(view(), kCmdCrop));
  const std::vector<uint8_t> first = fixtures::Pixels(view().Picture());
  // This selection is in the coordinates of the already cropped picture. The origin is still
  // counted from the first one: 10 + 5 = 15 and 20 + 5 = 25.
  Select(5, 5, 25, 15);
  ASSERT_TRUE(RunCropCommand(view(), kCmdCrop));
  EXPECT_EQ(view().CropOrigin(), (CScopeView::Origin{15, 25}));
  EXPECT_EQ(Column(view().Picture(), 0, 0), 15);
  // A step back has to bring back pixels and origin together, or measurements would sit at the
  // wrong offset on the restored picture.
  store.Undo();
  EXPECT_EQ(fixtures::Pixels(view().Picture()), first);
  EXPECT_EQ(view().CropOrigin(), (CScopeView::Origin{10, 20}));
  store.Undo();
  EXPECT_EQ(view().Picture().width(), 200u);
  EXPECT_EQ(view().CropOrigin(), (CScopeView::Origin{0, 0}));
  store.Redo();
  EXPECT_EQ(view().CropOrigin(), (CScopeView::Origin{10, 20}));
}

TEST_F(CropResolution, SelectionsThatCannotBeCroppedChangeNothingButTheSelection) {
  struct Case {
    AreaRect selection;
    bool hidden;  // the selection is gone afterwards
  };
  const Case cases[] = {
      {{-1.6f, 10, 50, 60}, true},   // rounds to -1: hidden, nothing cropped
      {{10, -2, 50, 60}, true},
      {{10.2f, 10, 10.4f, 60}, false},  // rounds to nothing
  };
  for (const Case& c : cases) {
    Select(c.selection.left, c.selection.top, c.selection.right, c.selection.bottom);
    // True only says that the command was recognised, so the picture, history and flag are checked
    // separately.
    ASSERT_TRUE(RunCropCommand(view(), kCmdCrop));
    EXPECT_EQ(view().Mouse().SelectionValid(), !c.hidden) << c.selection.left;
    EXPECT_EQ(view().Picture().width(), 200u);
    // The history holds one entry before any command has run, so a size of one means that no step
    // was added.
    EXPECT_EQ(store.FindUndoHistory(&view()).steps.size(), 1u);
    EXPECT_FALSE(view().Flags() & CScopeView::kPictureModified);
  }
  // A 32-bit picture cannot be cropped: the selection goes, nothing else.
  view().MutablePicture() = fixtures::Blank(40, 30, 32);
  // Lies well inside the 40 x 30 picture, so only the pixel format can be the reason for the
  // refusal.
  Select(2, 2, 20, 20);
  ASSERT_TRUE(RunCropCommand(view(), kCmdCrop));
  EXPECT_FALSE(view().Mouse().SelectionValid());
  EXPECT_EQ(view().Picture().width(), 40u);
  EXPECT_EQ(store.FindUndoHistory(&view()).steps.size(), 1u);
}

TEST_F(CropResolution, ResolutionAndDpiChangeOnlyWhenTheValueDoes) {
  MagnificationTable table;
  table.Set(0, u"10x", 2.5e5, u"um");
  table.Set(1, u"20x", 5e5, u"um");
  // Only the table's address is handed over, so the table has to live until the sources are
  // replaced or cleared.
  SetCalibrationSources({.table = &table, .stored = {}, .decimals = [] { return 2; }});
  std::vector<QString> names;
  // Set after the frame was built, which works because the frame was given the address of the
  // services.
  services.measurement.setCalibrationName = [&](CScopeView*, const QString& n) { names.push_back(n); };
  std::optional<std::pair<double, int>> answer = std::make_pair(5e5, 1);
  // Captures the answer by reference, so later parts of the test change what the dialog returns
  // without installing it again.
  ResolutionChooser() = [&](CScopeView*, double) { return answer; };

  ASSERT_TRUE(RunCropCommand(view(), kCmdResolution));
  EXPECT_EQ(view().Resolution(), 5e5);
  EXPECT_EQ(views->Of(&view())->resolution, 5e5) << "the measurements follow";
  EXPECT_EQ(names, std::vector<QString>{QStringLiteral("20x")});
  EXPECT_TRUE(view().Flags() & CScopeView::kPictureModified);
  // Calibration marks the picture modified but cannot be undone, unlike Crop.
  EXPECT_EQ(store.FindUndoHistory(&view()).steps.size(), 1u) << "no undo step";

  // The same entry again: neither resolution nor name is touched.
  view().SetModified(false);
  ASSERT_TRUE(RunCropCommand(view(), kCmdResolution));
  EXPECT_EQ(names.size(), 1u);
  EXPECT_FALSE(view().Flags() & CScopeView::kPictureModified);
  answer.reset();  // cancelled
  ASSERT_TRUE(RunCropCommand(view(), kCmdResolution));
  EXPECT_EQ(view().Resolution(), 5e5);

  int dpi = 300;
  DpiChooser() = [&](CScopeView*, int) { return std::optional<int>(dpi); };
  // The number is compared and stored as entered, without conversion: 300 here matches a choice of
  // 300, and 600 later reads back as 600 in both fields.
  view().MutablePicture().header().biXPelsPerMeter = 300;
  view().MutablePicture().header().biYPelsPerMeter = 300;
  ASSERT_TRUE(RunCropCommand(view(), kCmdDpi));
  EXPECT_FALSE(view().Flags() & CScopeView::kPictureModified) << "the same DPI";
  dpi = 600;
  ASSERT_TRUE(RunCropCommand(view(), kCmdDpi));
  EXPECT_EQ(view().Picture().header().biXPelsPerMeter, 600);
  EXPECT_EQ(view().Picture().header().biYPelsPerMeter, 600);
  EXPECT_TRUE(view().Flags() & CScopeView::kPictureModified);
}

TEST_F(CropResolution, PixelsInPlaceCopyTheColourTableToo) {
  Dib grey = fixtures::Grey8Filled(5, 3, 7);
  view().MutablePicture() = grey.clone();
  Dib next = fixtures::Grey8Filled(5, 3, 200);
  // Changes a palette entry as well as pixels, so the byte comparison below would fail if only the
  // rows were copied.
  fixtures::SetColour(next, 200, 1, 2, 3);
  fixtures::SetIndex(next, 4, 0, 9);  // the last stored row's last pixel
  ASSERT_TRUE(UpdatePixelsInPlace(view(), next));
  EXPECT_EQ(std::memcmp(view().Picture().data(), next.data(), next.size()), 0);
  EXPECT_EQ(fixtures::Index(view().Picture(), 4, 0), 9u);
  // Another size or form is not taken.
  EXPECT_FALSE(UpdatePixelsInPlace(view(), fixtures::Grey8Filled(5, 4, 1)));
  EXPECT_FALSE(UpdatePixelsInPlace(view(), fixtures::Rgb24Filled(5, 3, 1, 1, 1)));
  // Still the value from the accepted update, so the two refused pictures left nothing behind.
  EXPECT_EQ(fixtures::Index(view().Picture(), 0, 0), 200u);
}

TEST_F(CropResolution, StatusTexts) {
  UnitSettings units;
  FillBuiltInUnitTexts(units);
  SetUnitSettingsSource([&] { return &units; });
  MagnificationTable table;
  table.Set(0, u"10x", 2.5e5, u"um");
  SetCalibrationSources({.table = &table, .stored = {}, .decimals = [] { return 3; }});
  view().SetZoom(3, 2);
  // The edges round to 11, 5, 50 and 26, which gives 50 - 11 = 39 by 26 - 5 = 21. Rounding the
  // width of 39.8 itself would have given 40.
  Select(10.6f, 5, 50.4f, 25.5f);
  const auto texts = ImageStatusTexts(view());
  // The title was attached as "*Chart" but is shown without the star, and 3/2 zoom reads as 150%.
  // A table with entries does not by itself make the picture calibrated.
  const std::vector<std::pair<int, QString>> expected = {
      {149, QStringLiteral("Chart")},
      {152, QStringLiteral("Zoom: 150%")},
      {154, QStringLiteral("200 x 100")},
      {156, QStringLiteral("Selection: 39 x 21")},
      {158, QStringLiteral("NA (not calibrated)")},
      {283, QStringLiteral("bpp: 24")},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(texts[i].first, expected[i].first);
    EXPECT_EQ(texts[i].second, expected[i].second) << expected[i].first;
  }
  // Unit 0 is the pixel, for which the text stays in pixels per metre. The entry name appears only
  // for a matching resolution: 250000 is "10x", while 1234.5 has no entry and stands alone.
  const QString px = units.table[0].Symbol();
  EXPECT_EQ(CalibrationStatusText(2.5e5, &table, &units, 3), QStringLiteral("10x: 250000.000 %1/m").arg(px));
  EXPECT_EQ(CalibrationStatusText(1234.5, &table, &units, 1), QStringLiteral("1234.5 %1/m").arg(px));
  units.CurrentUnit = 4;  // a length unit: pixels per that unit
  const UnitEntry& unit = units.table[4];
  // The ratio counts units per metre, so dividing turns pixels per metre into pixels per unit.
  // With 1,000 units to the metre, 250000 would read 250.
  EXPECT_EQ(CalibrationStatusText(2.5e5, &table, &units, 2),
            QStringLiteral("10x: %1 %2/%3").arg(QString::number(2.5e5 / unit.ratio, 'f', 2), px, unit.Symbol()));
  // Without a picture the panes are still listed, each with an empty text, so old texts get
  // overwritten.
  view().DropPicture();
  for (const auto& [pane, text] : ImageStatusTexts(view())) EXPECT_TRUE(text.isEmpty()) << pane;
}

}  // namespace
}  // namespace kestrix

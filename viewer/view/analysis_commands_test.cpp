// The line profile's points and samples on every picture form, the profile line of a
// real layer container, and the three analysis commands with their windows recorded.
#include "view/analysis_commands.h"

#include <QApplication>
#include <gtest/gtest.h>

#include "imaging/dib_fixtures.h"
#include "layer.h"
#include "measurement_module.h"
#include "poly_object.h"
#include "units_table.h"
#include "view/scope_view.h"
#include "view_connection.h"

namespace kestrix {
namespace {

using Points = std::vector<ViewPoint>;

// Each segment gives as many points as its longer axis has steps. Its end point is left out
// because the next segment starts there, so a shared corner is counted once. In the diagonal case
// below, exact halves round up: x = 1 has y = 0.5 and gives 1, x = 3 has y = 1.5 and gives 2.
TEST(ProfilePoints, SegmentsEndBeforeTheirEndPoint) {
  const Points line = ProfilePoints(2, {{0, 5}, {10, 5}});
  ASSERT_EQ(line.size(), 10u);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(line[size_t(x)], (ViewPoint{x, 5}));

  // A triangle closed (6) has its third side; the same points open (17) have two.
  const Points corners{{0, 0}, {4, 0}, {4, 3}};
  // The sides run 4 steps in x, 3 in y, then 4 in x back from (4, 3) to (0, 0), which makes 11
  // points. On the closing side x = 1 lies at y = 0.75, rounded to 1, and (0, 0) is not given a
  // second time.
  EXPECT_EQ(ProfilePoints(6, corners).size(), 4u + 3u + 4u);
  // Nothing starts at the last corner of an open shape, so (4, 3) itself is missing from the 7
  // points.
  EXPECT_EQ(ProfilePoints(17, corners).size(), 4u + 3u);
  EXPECT_EQ(ProfilePoints(6, corners).back(), (ViewPoint{1, 1})) << "the closing side towards the start";

  // A diagonal steps one pixel along the longer axis and rounds the other.
  EXPECT_EQ(ProfilePoints(2, {{0, 0}, {4, 2}}), (Points{{0, 0}, {1, 1}, {2, 1}, {3, 2}}));
  // Drawn right to left, the points keep the drawing order, and it is still the end point, (0, 3),
  // that is left out.
  EXPECT_EQ(ProfilePoints(2, {{3, 3}, {0, 3}}), (Points{{3, 3}, {2, 3}, {1, 3}}));
  // Repeated corners give no repeated points; other shapes and one point give none.
  EXPECT_EQ(ProfilePoints(16, {{0, 0}, {0, 0}, {2, 0}}), (Points{{0, 0}, {1, 0}}));
  // These corners gave points for shapes 6 and 17, so the empty result comes from the shape code
  // and not from too few points.
  EXPECT_TRUE(ProfilePoints(3, corners).empty());
  EXPECT_TRUE(ProfilePoints(2, {{1, 1}}).empty());
}

TEST(SamplePicture, EveryFormAsRedGreenBlue) {
  std::vector<ProfileSample> out;
  // The fill values are given as blue, green, red, while a sample is read back as red, green,
  // blue: 10, 20, 30 becomes {30, 20, 10}.
  Dib rgb = fixtures::Rgb24Filled(10, 8, 10, 20, 30);
  // Rows are stored bottom up, so y = 5 from the top of 8 rows is stored row 2. Byte 2 of the
  // pixel is red.
  fixtures::SetByte(rgb, 2, 8 - 1 - 5, 2, 255);  // red at (2, 5) from the top
  EXPECT_EQ(SamplePicture(rgb, ProfilePoints(2, {{0, 5}, {10, 5}}), out), 255);
  ASSERT_EQ(out.size(), 10u);
  EXPECT_EQ(out[0], (ProfileSample{30, 20, 10}));
  EXPECT_EQ(out[2], (ProfileSample{255, 20, 10}));

  // Points outside are skipped; a line wholly outside gives nothing and 0.
  out.clear();
  // The line covers x = -3 to 2, and only 0, 1 and 2 lie in the picture. One sample taken is
  // enough for the scale maximum to be returned.
  EXPECT_EQ(SamplePicture(rgb, ProfilePoints(2, {{-3, 1}, {3, 1}}), out), 255);
  EXPECT_EQ(out.size(), 3u);
  out.clear();
  // The points are x = 20 to 29 in a picture 10 wide. The 0 tells a caller that there is no graph
  // to scale.
  EXPECT_EQ(SamplePicture(rgb, ProfilePoints(2, {{20, 1}, {30, 1}}), out), 0);
  EXPECT_TRUE(out.empty());

  // The maximum follows from a third of the bits: 48 has 16 per colour (65535), 36 has 12 (4095)
  // and 30 has 10 (1023).
  struct Deep {
    int bits;
    int32_t maximum;
  };
  for (const Deep d : {Deep{48, 65535}, Deep{36, 4095}, Deep{30, 1023}}) {
    SCOPED_TRACE(d.bits);
    Dib deep = fixtures::Blank(4, 3, d.bits);
    // Point (1, 2) is the bottom line of 3, hence stored row 0. Blue and red get different values
    // and green stays 0, so a swapped colour order or a missed row flip changes the sample.
    fixtures::SetSample(deep, 1, 3 - 1 - 2, 0, 7);       // blue
    fixtures::SetSample(deep, 1, 3 - 1 - 2, 2, uint16_t(d.maximum));  // red
    out.clear();
    EXPECT_EQ(SamplePicture(deep, {{1, 2}}, out), d.maximum);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], (ProfileSample{uint16_t(d.maximum), 0, 7}));
  }

  // Palette and 32-bit pictures read as the system would show them.
  Dib grey = fixtures::Grey8Filled(4, 2, 9);
  // Every pixel holds index 9. Only a lookup in the palette can give {3, 2, 1}; the index taken as
  // a grey level would give 9 three times.
  fixtures::SetColour(grey, 9, 1, 2, 3);
  out.clear();
  EXPECT_EQ(SamplePicture(grey, {{0, 0}}, out), 255);
  EXPECT_EQ(out.at(0), (ProfileSample{3, 2, 1}));
  Dib bgra = fixtures::Blank(3, 2, 32);
  // Stored row 0 is y = 1 in a picture 2 high, the line sampled below. Bytes 0 and 2 are blue and
  // red.
  fixtures::SetByte(bgra, 2, 0, 0, 40);
  fixtures::SetByte(bgra, 2, 0, 2, 60);
  out.clear();
  EXPECT_EQ(SamplePicture(bgra, {{2, 1}}, out), 255);
  EXPECT_EQ(out.at(0), (ProfileSample{60, 0, 40}));
}

// A real view with its layer container and profile window hooks recorded.
class AnalysisView : public ::testing::Test {
 protected:
  // The measurement hooks go into the services before the view is made with them. The container
  // comes last because it is looked up by the view's pointer.
  void SetUp() override {
    ResetMeasurementDrawDefaults(state, QApplication::font(), 96, 96);
    FillBuiltInUnitTexts(state.units);
    views = std::make_unique<MeasurementViews>(state);
    InstallMeasurementViewHooks(services, *views);
    // No window is opened: the hooks keep its state in the fixture's members, which the tests read
    // and also change directly.
    services.analysis.showProfile = [this] {
      ++shown;
      visible = true;
    };
    services.analysis.profileVisible = [this] { return visible; };
    services.analysis.profileSource = [this] { return source; };
    services.analysis.setProfileSource = [this](CScopeView* v, bool live) {
      source = v;
      liveSource = live;
    };
    // Both conditions count: a visible window on another view, or a hidden one on this view, does
    // not show it.
    services.analysis.profileShows = [this](const CScopeView* v) { return visible && source == v; };
    services.analysis.updateProfile = [this] { ++updates; };
    // The view gets the address of the services, so a test can replace a hook afterwards and the
    // view's commands see the change.
    view = std::make_unique<CScopeView>(nullptr, kImageKind, &services);
    view->AttachImage(fixtures::Rgb24Filled(20, 10, 0, 0, 0), {}, 1, 1, QString(), false, 0);
    container = views->Of(view.get());
    // A current layer has to exist before AddPoly, which adds its object there.
    container->AddLayer(QStringLiteral("Lines"));
  }
  Poly* AddPoly(int kind, std::vector<QPoint> points) {
    auto poly = std::make_unique<Poly>(state, kind);
    poly->points = std::move(points);
    // The raw pointer is taken before ownership moves to the layer, since the unique_ptr is empty
    // after the move. It stays usable only as long as the layer keeps the object.
    Poly* p = poly.get();
    container->currentLayer->AddObject(std::move(poly));
    return p;
  }
  // Members are destroyed in reverse order, so the view goes first, before the services, the
  // measurement views and the state it was set up with.
  MeasurementState state;
  ViewServices services{.imageInterp = 0};
  std::unique_ptr<MeasurementViews> views;
  std::unique_ptr<CScopeView> view;
  CLayerContainer* container = nullptr;
  int shown = 0, updates = 0;
  bool visible = false, liveSource = false;
  const CScopeView* source = nullptr;
};

TEST_F(AnalysisView, TheProfileFollowsTheOneSelectedObject) {
  Poly* closed = AddPoly(6, {{0, 0}, {4, 0}, {4, 3}});
  Poly* open = AddPoly(17, {{0, 0}, {4, 0}, {4, 3}});
  std::vector<ProfileSample> data;
  // -1 means there is no line to follow, unlike 0, which means a source without samples.
  EXPECT_EQ(SampleProfile(*view, data, nullptr), -1) << "nothing selected";
  container->selection.Select(closed, false, false, false);
  EXPECT_EQ(SampleProfile(*view, data, nullptr), 255);
  EXPECT_EQ(data.size(), 11u);
  container->selection.Select(open, false, false, false);
  // Samples are appended, so without this the 7 new ones would follow the 11 of the closed shape.
  data.clear();
  EXPECT_EQ(SampleProfile(*view, data, nullptr), 255);
  EXPECT_EQ(data.size(), 7u);
  // Each object alone gave a line, but two together give none: the profile never picks one of
  // several.
  container->selection.Select(closed, false, true, false);  // both selected
  EXPECT_FALSE(HasProfileLine(*view));
  EXPECT_EQ(SampleProfile(*view, data, nullptr), -1);
  // Without a picture an image view has nothing to sample.
  view->DropPicture();
  // The call just before answered -1 for the same view, so the missing picture takes precedence
  // over the missing line.
  EXPECT_EQ(SampleProfile(*view, data, nullptr), 0);
}

TEST_F(AnalysisView, ProfileShowsTheWindowOnThisViewAndEventsRefreshIt) {
  ASSERT_EQ(AnalysisCommandEnabled(*view, kCmdProfile), true);
  EXPECT_EQ(AnalysisCommandChecked(*view, kCmdProfile), false);
  ASSERT_TRUE(RunAnalysisCommand(*view, kCmdProfile));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(source, view.get());
  EXPECT_FALSE(liveSource);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(AnalysisCommandChecked(*view, kCmdProfile), true);

  // The layer container's events 6 and 8 recompute it while it shows this view.
  view->OnMeasurementEvent(CScopeView::kObjectsChangedEvent);
  view->OnMeasurementEvent(CScopeView::kCurrentLayerChangedEvent);
  // This event must not count: one update came from the command and one from each of the two
  // events above, 3 in all.
  view->OnMeasurementEvent(17);
  EXPECT_EQ(updates, 3);
  CScopeView other(nullptr, kImageKind, &services);
  // The source is switched behind the view's back while the window stays visible, so only the
  // comparison of views can stop the update.
  source = &other;
  view->OnMeasurementEvent(CScopeView::kObjectsChangedEvent);
  EXPECT_EQ(updates, 3) << "the window shows another view";

  // Without a picture, or without the window, Profile is off.
  services.analysis.showProfile = nullptr;
  // This view still has its picture, so the empty hook alone turns the command off.
  EXPECT_EQ(AnalysisCommandEnabled(*view, kCmdProfile), false);
  EXPECT_EQ(AnalysisCommandEnabled(other, kCmdProfile), false);
}

TEST_F(AnalysisView, SurfacePlotAndHistogramByPictureForm) {
  int plots = 0, histograms = 0;
  const uint8_t* plotted = nullptr;
  // The hooks capture locals of this test by reference, so they may run only while its body does.
  services.analysis.surfacePlot = [&](CScopeView*, const Dib& copy) {
    ++plots;
    // Only the address is kept, for the comparison below. The copy may be gone once the hook
    // returns, so it must not be read through this pointer.
    plotted = copy.data();
    EXPECT_EQ(copy.size(), view->Picture().size());
  };
  services.analysis.histogramDialog = [&](CScopeView*, const Dib& picture) {
    ++histograms;
    // The histogram gets the view's own picture, compared by address, where the surface plot gets
    // a copy.
    EXPECT_EQ(&picture, &view->Picture());
  };
  struct Case {
    int bits;
    bool surface, histogram;
  };
  // Only 24-bit pictures have a surface plot. The histogram also takes 8 and 32 bits, and the deep
  // forms have neither.
  for (const Case c : {Case{24, true, true}, Case{8, false, true}, Case{32, false, true}, Case{48, false, false},
                       Case{36, false, false}}) {
    SCOPED_TRACE(c.bits);
    view->SetPicture(fixtures::Blank(6, 4, c.bits));
    EXPECT_EQ(AnalysisCommandEnabled(*view, kCmdSurfacePlot), c.surface);
    EXPECT_EQ(AnalysisCommandEnabled(*view, kCmdHistogram), c.histogram);
  }
  view->SetPicture(fixtures::Rgb24Filled(6, 4, 1, 2, 3));
  ASSERT_TRUE(RunAnalysisCommand(*view, kCmdSurfacePlot));
  EXPECT_EQ(plots, 1);
  EXPECT_NE(plotted, view->Picture().data()) << "a copy, never the picture";
  view->SetPicture(fixtures::Grey8Filled(6, 4, 1));
  // Running the command directly bypasses its enabled state, so the command has to refuse the
  // picture form itself.
  RunAnalysisCommand(*view, kCmdSurfacePlot);
  EXPECT_EQ(plots, 1) << "8-bit pictures have no surface plot";
  RunAnalysisCommand(*view, kCmdHistogram);
  EXPECT_EQ(histograms, 1);
  // An unknown command gives no answer at all, which differs from false, the answer for a known
  // command that is off.
  EXPECT_EQ(AnalysisCommandEnabled(*view, 30917), std::nullopt);
  EXPECT_FALSE(RunAnalysisCommand(*view, 30917));
}

}  // namespace
}  // namespace kestrix

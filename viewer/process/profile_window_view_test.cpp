// The profile window on real image views, connected as start-up connects it: the
// view's Profile command, its activation and its end, with the view's own sampling.
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "image_settings.h"
#include "imaging/dib_fixtures.h"
#include "profile_source.h"
#include "profile_store.h"
#include "profile_window.h"
#include "test_message_sink.h"
#include "view/analysis_commands.h"
#include "view/scope_view.h"
#include "view/view_services.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

class ProfileWindowViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services.profile = &profile;
    // Every view's profile line: a straight line from (0, 0) to (10, 0).
    services.layers.focusedShape = [this](CScopeView*, int& shape, std::vector<ViewPoint>& points) {
      if (!line) return false;
      shape = 2;
      points = {{0, 0}, {10, 0}};
      return true;
    };
    InstallProfileWindow(services, &settings, nullptr);
  }
  void TearDown() override {
    views.clear();
    DestroyProfileWindow();
    SetProfileCallback({});
  }
  CScopeView& Open(uint8_t red, uint8_t green, uint8_t blue) {
    views.push_back(std::make_unique<CScopeView>(nullptr, kImageKind, &services));
    CScopeView& v = *views.back();
    v.resize(200, 150);
    v.AttachImage(fixtures::Rgb24Filled(40, 30, blue, green, red), {}, 1, 1, QStringLiteral("*Test"), false, 0);
    return v;
  }
  static std::vector<COLORREF16> Shown(CProfileDlg& w) {
    std::vector<COLORREF16> samples;
    int maximum = 0;
    uint64_t context = 0;
    w.Graph().GetData(samples, maximum, context);
    return samples;
  }
  static std::vector<COLORREF16> Line(uint16_t r, uint16_t g, uint16_t b) { return std::vector<COLORREF16>(10, {r, g, b}); }

  MemoryProfileStore profile;
  ImageSettings settings{&profile};
  ViewServices services{.imageInterp = 0};
  RecordingMessageSink sink;
  bool line = true;
  std::vector<std::unique_ptr<CScopeView>> views;
};

TEST_F(ProfileWindowViewTest, TheProfileCommandShowsTheViewsLine) {
  CScopeView& v = Open(10, 20, 30);
  EXPECT_EQ(AnalysisCommandEnabled(v, kCmdProfile), std::optional<bool>(true));
  EXPECT_EQ(AnalysisCommandChecked(v, kCmdProfile), std::optional<bool>(false));
  ASSERT_TRUE(RunAnalysisCommand(v, kCmdProfile));
  CProfileDlg* w = ProfileWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->SourceView(), &v);
  EXPECT_FALSE(w->SourceIsLive());
  EXPECT_EQ(Shown(*w), Line(10, 20, 30));
  EXPECT_EQ(w->GraphControl()->Maximum(), 255);
  EXPECT_EQ(AnalysisCommandChecked(v, kCmdProfile), std::optional<bool>(true));
  // Without a line the view answers -1: the graph keeps its samples, and the tip
  // shows once the window is shown again.
  line = false;
  v.OnActivateView();
  QCoreApplication::processEvents();
  EXPECT_TRUE(sink.texts.isEmpty());
  EXPECT_EQ(Shown(*w), Line(10, 20, 30));
  w->reject();
  ASSERT_TRUE(RunAnalysisCommand(v, kCmdProfile));
  QCoreApplication::processEvents();
  EXPECT_EQ(sink.texts, QStringList{xlate_qstring("ids_lptips")});
  EXPECT_EQ(Shown(*w), Line(10, 20, 30));
}

TEST_F(ProfileWindowViewTest, TheWindowFollowsTheActiveView) {
  CScopeView& first = Open(10, 20, 30);
  CScopeView& second = Open(200, 100, 50);
  ASSERT_TRUE(RunAnalysisCommand(first, kCmdProfile));
  CProfileDlg& w = *ProfileWindow();
  second.OnActivateView();
  EXPECT_EQ(w.SourceView(), &second);
  EXPECT_EQ(Shown(w), Line(200, 100, 50));
  first.OnActivateView();
  EXPECT_EQ(Shown(w), Line(10, 20, 30));
  // A hidden window does not follow.
  w.reject();
  second.OnActivateView();
  EXPECT_EQ(w.SourceView(), &first);
}

TEST_F(ProfileWindowViewTest, AViewThatGoesLetsGoOfTheWindow) {
  CScopeView& first = Open(10, 20, 30);
  Open(200, 100, 50);
  ASSERT_TRUE(RunAnalysisCommand(first, kCmdProfile));
  CProfileDlg& w = *ProfileWindow();
  views.pop_back();  // not the source: the source is sampled again
  EXPECT_EQ(w.SourceView(), &first);
  EXPECT_EQ(Shown(w), Line(10, 20, 30));
  views.clear();  // the source
  EXPECT_EQ(w.SourceView(), nullptr);
  EXPECT_FALSE(w.Graph().HasData());
}

}  // namespace
}  // namespace kestrix

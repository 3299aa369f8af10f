// The histogram pane in the main frame's dock: a started camera reaches it through
// the frame's camera panes, and an activated image view fills it through its
// histogram feed.
#include "histogram_pane_holder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDockWidget>
#include <memory>

#include "histogram_pane.h"
#include "image_settings.h"
#include "imaging/dib_fixtures.h"
#include "main_frame.h"
#include "profile_store.h"
#include "view/scope_view.h"
#include "view/view_services.h"

namespace kestrix {
namespace {

// Answers an 8-bit colour camera and keeps the callback it is given.
class FormCamera : public HistogramCamera {
 public:
  int32_t get_Option(uint32_t, int32_t* value) override { return *value = 0, 0; }
  int32_t get_MonoMode() override { return 1; }
  int32_t get_Chrome(int32_t* value) override { return *value = 0, 0; }
  int32_t GetHistogramV2(Callback cb, void* ctx) override {
    callback = cb;
    context = ctx;
    return 0;
  }
  Callback callback = nullptr;
  void* context = nullptr;
};

class HistogramPaneDock : public testing::Test {
 protected:
  HistogramPaneDock() {
    holder = InstallHistogramPane(&frame, &settings, services);
    if (holder == nullptr) return;
    holder->SetCameraForm([this](void* handle) {
      handles.push_back(handle);
      auto form = std::make_unique<FormCamera>();
      made = form.get();
      return form;
    });
    frame.show();
    frame.Pane(kHistogramPane)->show();
    QCoreApplication::processEvents();
  }
  CHistogramPane& Pane() { return *holder->Pane(); }

  MemoryProfileStore profile;
  ImageSettings settings{&profile};
  ViewServices services;
  CMainFrame frame{Branding{}, QStringLiteral("en"), {Edition::kAstronomy, {}, false}};
  HistogramPaneHolder* holder = nullptr;
  std::vector<void*> handles;
  FormCamera* made = nullptr;
};

TEST_F(HistogramPaneDock, AStartedCameraReachesThePaneInItsDock) {
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(frame.Pane(kHistogramPane)->widget(), holder);
  EXPECT_EQ(TheHistogramPane(), &Pane());
  ASSERT_TRUE(Pane().IsPaneVisible());
  int object = 0;
  LiveCameraInfo live;
  live.camera = &object;
  live.kind = kOstrelCameraSource;
  frame.AttachCameraToPanes(live);
  ASSERT_EQ(handles, std::vector<void*>{&object});
  EXPECT_EQ(Pane().Camera(), made);
  EXPECT_NE(made->callback, nullptr) << "a shown pane registers the callback";
  EXPECT_EQ(Pane().Control()->Bits(), 0);  // the camera answered 8 bits: option 6 is 0
  // The live frame lets the camera go (its source closed): the pane is cleared.
  frame.AttachCameraToPanes(LiveCameraInfo{});
  EXPECT_EQ(Pane().Camera(), nullptr);
  EXPECT_FALSE(Pane().Registered());
  // A camera of the sibling library is not one the pane can listen to.
  live.kind = kSiblingCameraSource;
  frame.AttachCameraToPanes(live);
  EXPECT_EQ(Pane().Camera(), nullptr);
  EXPECT_EQ(handles.size(), 1u);
}

TEST_F(HistogramPaneDock, AnActivatedImageViewFillsThePaneAndLetsItsCameraGo) {
  ASSERT_NE(holder, nullptr);
  int object = 0;
  LiveCameraInfo live;
  live.camera = &object;
  live.kind = kOstrelCameraSource;
  frame.AttachCameraToPanes(live);
  ASSERT_NE(Pane().Camera(), nullptr);

  CScopeView view(nullptr, kImageKind, &services);
  view.resize(200, 150);
  Dib picture = fixtures::Rgb24Filled(5, 4, 10, 20, 30);
  fixtures::SetByte(picture, 2, 1, 2, 200);  // one red sample of 200
  view.AttachImage(std::move(picture), {}, 1, 1, QStringLiteral("*Test"), false, 0);
  view.OnActivateView();
  EXPECT_EQ(Pane().Camera(), nullptr);
  EXPECT_FALSE(Pane().Registered());
  EXPECT_FALSE(Pane().Control()->Queued());
  EXPECT_EQ(Pane().Control()->Bits(), 8);
  EXPECT_FALSE(Pane().Control()->Monochrome());
  const auto counts = Pane().Control()->ShownCounts();
  ASSERT_EQ(counts.size(), 768u);
  EXPECT_EQ(counts[30], 19u);  // red
  EXPECT_EQ(counts[200], 1u);
  EXPECT_EQ(counts[256 + 20], 20u);  // green
  EXPECT_EQ(counts[512 + 10], 20u);  // blue

  // Hidden, the pane is only cleared; shown again, it asks the active window (none
  // here) and stays empty until a view feeds it.
  frame.Pane(kHistogramPane)->hide();
  view.UpdateHistogramPane(true);
  EXPECT_EQ(Pane().Control()->Bits(), 0);

  // A view that outlives the pane feeds nothing.
  delete frame.Pane(kHistogramPane)->widget();
  EXPECT_EQ(TheHistogramPane(), nullptr);
  view.UpdateHistogramPane(true);
}

}  // namespace
}  // namespace kestrix

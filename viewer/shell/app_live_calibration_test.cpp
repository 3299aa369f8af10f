// The started program with a simulated colour camera (OSTREL_SIMULATE=SIM-M15D3): the
// live window takes the program's calibration into its geometry, its view and the
// engine's scale bar, follows a change of calibration, and the Video Watermark
// command opens its dialog on the window's engine.
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>
#include <functional>
#include <string>

#include "capture/live_frame.h"
// After live_frame.h: its still capture record names a type the view geometry also
// names as a function.
#include "capture/live_calibration.h"
#include "capture/watermark_dialog.h"
#include "command_routing.h"
#include "frame_live_commands.h"
#include "main_frame.h"
#include "startup_fixture.h"
#include "vgrab/overlay_watermark.h"
#include "vgrab/overlays.h"
#include "view/live_geometry.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "win/clock.h"

namespace kestrix {
namespace {

class LiveCalibrationStartupTest : public StartupTest {};

// A label of the engine's bar as millimetres: "m/10^k(mm)" or "Nmm".
double LabelMillimetres(const std::string& label) {
  if (const size_t slash = label.find('/'); slash != std::string::npos)
    return std::stod(label.substr(0, slash)) / std::stod(label.substr(slash + 1));
  return std::stod(label);
}

TEST_F(LiveCalibrationStartupTest, TheLiveWindowFollowsTheCalibrationAndOpensTheWatermarkDialog) {
  WriteBranding("");
  // A stored transparency beyond a byte's percentage opens as its low byte (300 -> 44).
  profile_.WriteProfileInt("Water", "Transparnet", 300);
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  state_.measure.units.CurrentUnit = 3;  // millimetres
  state_.magnifications.Set(0, u"10X", 2e6, u"mm");
  state_.magnifications.current = 0;
  CMainFrame* main = state_.main_frame.get();
  FrameLiveCommands* commands = FrameLiveCommands::Of(main);
  ASSERT_NE(commands, nullptr);
  main->Action(31201)->trigger();
  ASSERT_TRUE(WaitFor([&] { return commands->CurrentCameraView() != nullptr; }));
  QPointer<CScopeFrame> frame = qobject_cast<CScopeFrame*>(commands->CurrentCameraView()->Window());
  ASSERT_NE(frame, nullptr);
  auto* source = dynamic_cast<LiveFrameSource*>(frame->LiveHolder());
  ASSERT_NE(source, nullptr);
  HVgrab engine = source->Engine();
  ASSERT_NE(engine, nullptr);

  // After the start: the calibration in the geometry, the view and the engine's bar.
  const LiveGeometry& g = TheLiveGeometry();
  ASSERT_GT(g.sensorWidth, 0);
  EXPECT_EQ(g.pixelScale, 2e6);
  const double num = g.ratioNum != 0 && g.ratioDen != 0 ? g.ratioNum : g.sensorWidth;
  const double den = g.ratioNum != 0 && g.ratioDen != 0 ? g.ratioDen : g.videoWidth;
  const double livePerMetre = 2e6 * den / (num * g.digitalBin * g.engineBinX);
  EXPECT_DOUBLE_EQ(frame->View()->Resolution(), livePerMetre);
  EXPECT_EQ(frame->View()->CalibrationName(), QStringLiteral("10X"));
  vgrab::LiveScale scale = vgrab::Overlays::Of(engine).Snapshot().scale;
  ASSERT_FALSE(scale.video_label.empty());
  EXPECT_NE(scale.video_label.find("mm"), std::string::npos) << scale.video_label;
  // The bar is as long as its label says, in live pixels.
  EXPECT_NEAR(scale.video_length, LabelMillimetres(scale.video_label) / 1000 * livePerMetre, 1e-6)
      << scale.video_label;
  EXPECT_EQ(scale.calibration, "10X");
  EXPECT_GT(scale.tick, 0);
  // A third of the live zoom: the ticks under the bar follow it (tidy 1-2-5 steps
  // never make up a factor of 3, so the spacing must change).
  const double tickBefore = scale.tick;
  frame->View()->SetLiveZoom(g.zoomPicture * 3, g.zoomView, false);
  scale = vgrab::Overlays::Of(engine).Snapshot().scale;
  EXPECT_NE(scale.tick, tickBefore);
  EXPECT_DOUBLE_EQ(scale.tick, LiveTickSpacing(TheLiveGeometry(), Edition::kStandard, RulerUnit{3, 1000}));

  // No calibration any more: 1138 reaches the window, whose bar goes.
  state_.magnifications.current = -1;
  QCoreApplication::postEvent(main, new FrameMessage(kCalibrationChanged, 1));
  ASSERT_TRUE(WaitFor([&] { return TheLiveGeometry().pixelScale == 0; }));
  scale = vgrab::Overlays::Of(engine).Snapshot().scale;
  EXPECT_EQ(scale.video_length, 0);
  EXPECT_EQ(scale.video_label, "");
  EXPECT_EQ(frame->View()->Resolution(), 0);

  // Video Watermark opens its dialog on the window's engine with the stored transparency.
  QString shown;
  bool opened = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<CWatermarkDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    opened = true;
    shown = dialog->TransparencyField()->text();
    dialog->reject();
  });
  main->Routing().Update();
  ASSERT_TRUE(main->Action(kCmdWatermark)->isEnabled());
  main->Action(kCmdWatermark)->trigger();
  EXPECT_TRUE(opened);
  EXPECT_EQ(shown, QStringLiteral("44"));

  // A moved watermark: Move to zero (a status pane command) reaches the window's engine.
  std::vector<uint8_t> record(40 + 4 * 4 * 4, 0xFF);
  const int32_t header[3] = {40, 4, 4};
  std::memcpy(record.data(), header, sizeof header);
  const uint16_t planesAndBits[2] = {1, 32};
  std::memcpy(record.data() + 12, planesAndBits, sizeof planesAndBits);
  std::memset(record.data() + 16, 0, 24);
  const VgrabWatermark mark{nullptr, record.data()};
  ASSERT_EQ(vgrab_set_water(engine, &mark, GetLiveWidth(), GetLiveHeight(), 0), 0);
  vgrab_water_move(engine, 12, 7);
  main->Routing().Update();
  ASSERT_TRUE(main->Action(31052)->isEnabled());
  main->Action(31052)->trigger();
  EXPECT_EQ(vgrab_water_move(engine, 0, 0), 0u);
  main->Routing().Update();
  EXPECT_FALSE(main->Action(31052)->isEnabled());

  ASSERT_TRUE(main->TabGroups()->CloseChild(frame));
  ASSERT_TRUE(WaitFor([&] { return frame.isNull(); }));
  RunShutdown(&state_);
}

}  // namespace
}  // namespace kestrix

// The fixture of the tests on a real live frame: a simulated camera through the real
// camera library and the capture engine into a video frame of an offscreen main
// window, the real camera pane following the frame.
#pragma once
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera/camera_pane.h"
#include "camera/camera_stand_ins.h"
#include "camera/dialog_registry.h"
#include "capture/live_frame.h"
#include "foundation/profile_store.h"
#include "shell/recording_message_sink.h"
#include "shell/camera_panes.h"
#include "shell/capture_engine_start.h"
#include "shell/frame_live_commands.h"
#include "shell/frame_open_handlers.h"
#include "shell/main_frame.h"
#include "shell/main_frame_open.h"
#include "view/live_geometry.h"
#include "view/scope_frame.h"
#include "win/clock.h"

namespace kestrix {

constexpr uint64_t kRealWaitMs = 60000;

// The engine's start of a camera runs on its own threads: the frame appears once
// the posted events were handled.
template <class Ready>
bool WaitReal(Ready ready) {
  const uint64_t until = win::SteadyMs() + kRealWaitMs;
  while (!ready()) {
    if (win::SteadyMs() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// A real live frame of the simulated camera the test's OSTREL_SIMULATE plugs, in an
// offscreen main window, with the real camera pane following it.
class LiveFramePane : public testing::Test {
 protected:
  // The real pane dialogs the test needs over the stand-ins.
  virtual void RegisterDialogs(camera::DialogRegistry& registry) = 0;
  // What the test adds to the program's services before the frame opens.
  virtual void AddServices(FrameOpenServices& /*services*/) {}
  void SetUp() override {
    main = std::make_unique<CMainFrame>(Branding{}, QStringLiteral("en"), MainFrameOptions{});
    main->setAttribute(Qt::WA_DontShowOnScreen);
    main->resize(1600, 1200);
    main->show();
    camera::testing::RegisterStandIns(registry);
    RegisterDialogs(registry);
    camera::CameraPaneSetup setup;
    setup.profile = &profile;
    setup.registry = &registry;
    setup.runDialog = [this](QDialog& dialog) { return answer ? answer(dialog) : false; };
    setup.liveFrame = [this]() -> LiveFrameOps* { return commands ? commands->CurrentCameraView() : nullptr; };
    pane = new camera::CCameraPane(setup);
    pane->Create();
    main->Pane(kCameraPane)->setWidget(pane);
    LiveCommandHooks hooks;
    hooks.pane = pane;
    commands = new FrameLiveCommands(main.get(), Edition::kStandard, profile, hooks);
    sink = std::make_unique<EngineEventSink>(main.get());
    VgrabInitRecord r{};
    std::copy(std::begin(kEngineMessages), std::end(kEngineMessages), r.messages);
    r.sink = sink.get();
    r.camera_library = OSTREL_LIBRARY;
    vgrab_init(&r);
    FrameOpenServices services;
    services.devices = [] {
      std::vector<CaptureDeviceEntry> entries;
      VgrabDevice* list = vgrab_enum_device();
      for (VgrabDevice* d = list; d != nullptr && d->id != nullptr; ++d) {
        entries.push_back({QString::fromUtf8(d->id), QString::fromUtf8(d->displayname), d->kind, d->subkind, d->value});
      }
      vgrab_free_dsvi(list);
      return entries;
    };
    startup.front_end = 4;
    startup.back_end = 3;
    services.startup = &startup;
    services.profile = &profile;
    AddServices(services);
    new FrameOpenHandlers(main.get(), std::move(services));

    main->Action(kFirstDeviceCmd)->trigger();
    ASSERT_TRUE(WaitReal([&] { return commands->CurrentCameraView() != nullptr || !messages.shown.empty(); }));
    live = commands->CurrentCameraView();
    ASSERT_NE(live, nullptr) << (messages.shown.empty() ? "" : messages.shown.front().text.toStdString());
    frame = qobject_cast<CScopeFrame*>(live->Window());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(live->Camera(), nullptr);
    ASSERT_EQ(live->Geometry(), &TheLiveGeometry());
  }
  void TearDown() override {
    TheTriggerState().run = 0;
    main.reset();
    vgrab_fini();
    ResetLiveGeometry();
  }

  RecordingMessageSink messages;
  std::function<bool(QDialog&)> answer;
  MemoryProfileStore profile;
  StartupSettings startup;
  camera::DialogRegistry registry;
  std::unique_ptr<CMainFrame> main;
  std::unique_ptr<EngineEventSink> sink;
  camera::CCameraPane* pane = nullptr;
  FrameLiveCommands* commands = nullptr;
  LiveFrameOps* live = nullptr;
  CScopeFrame* frame = nullptr;
};

}  // namespace kestrix

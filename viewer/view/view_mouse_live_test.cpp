/*
 * Drives the mouse and edit commands of a live video view with synthetic events and checks what
 * reaches the selection, the areas, the camera and the clipboard. The fixture builds a view over a
 * scripted engine handle, and each test swaps hooks in the shared ViewServices, which the view
 * consults as events arrive. Camera writes end in a recording fake or in a simulated engine
 * device, where they are read back. The live geometry and the fake's pointer are global, so SetUp
 * and TearDown reset both. A view has to go before the handle its hooks return.
 */
#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>

#include "imaging/dib_fixtures.h"
#include "imaging/dib_mime.h"
#include "testing/engine_test_env.h"
#include "view/edit_commands.h"
#include "view/live_geometry.h"
#include "view/mouse_modes.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

// Delivers one left-button event synchronously, so its effects can be checked on the next line. A
// release reports no held buttons, while a press or move reports the left one, which makes each
// move sent here part of a drag.
void SendMouse(CScopeView& view, QEvent::Type type, QPoint p, Qt::KeyboardModifiers keys = {}) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent event(type, QPointF(p), view.viewport()->mapToGlobal(QPointF(p)), Qt::LeftButton, held, keys);
  QApplication::sendEvent(view.viewport(), &event);
}

// The sibling library's parameters as a fake device records them.
struct FakeVarnix {
  int32_t mode = 1;
  bool readFails = false;
  std::vector<std::pair<int32_t, int32_t>> reads;  // (id, answer)
  std::vector<std::pair<int32_t, int32_t>> puts;
};
// The fakes are plain function pointers without a capture, so they reach the current fixture's
// record through this global.
FakeVarnix* g_varnix = nullptr;
int32_t FakeGetPara(void*, int32_t id, int32_t* value) {
  // The read is recorded before the failure is decided, so a test can still see which id was asked
  // when the answer is an error.
  g_varnix->reads.push_back({id, g_varnix->mode});
  if (g_varnix->readFails) return -1;
  *value = g_varnix->mode;
  return 0;
}
int32_t FakePutPara(void*, int32_t id, int32_t value) {
  g_varnix->puts.push_back({id, value});
  return 0;
}

// A video view 100 x 80 at zoom 1 over an engine handle over a scripted source.
class LiveMouse : public vgrab::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ResetLiveGeometry();
    TheLiveGeometry().videoWidth = 100;
    TheLiveGeometry().videoHeight = 80;
    g_varnix = &varnix;
  }
  void TearDown() override {
    // The view goes first because its hooks capture this fixture and hand out the engine. After
    // that the global geometry and the fake's pointer can be cleared.
    view.reset();
    ResetLiveGeometry();
    g_varnix = nullptr;
    EngineTest::TearDown();
  }
  // `started`: a running handle (it can grab stills); else one never started.
  void Make(bool started) {
    vgrab::testing::Script script;
    script.width = 100;
    script.height = 80;
    if (started) {
      engine = Start(script);
    } else {
      // The handle is made but not started, so the view has an engine yet no still to grab. The
      // base fixture's smart pointer owns it; `engine` is a plain copy.
      handle.reset(vgrab::MakeHandle(std::make_unique<vgrab::testing::ScriptedSource>(script),
                                     vgrab::testing::kFrameWindow, vgrab::testing::kView, 0));
      engine = handle.get();
    }
    // The hook reads `engine` when it is called, so a test can replace the handle later without
    // installing the hook again.
    services.live.engine = [this](const CScopeView*) { return engine; };
    services.tickCount = [this] { return clock; };
    view = std::make_unique<CScopeView>(nullptr, kVideoKind, &services);
    // Without scroll bars the client keeps its full 200 x 150, which leaves room around the 100 x
    // 80 picture.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    view->resize(200, 150);
    view->UpdateImageLayout(1);
  }
  // Turns a picture pixel into a client point. It adds the offset unscaled, so it holds at zoom 1
  // without scrolling.
  QPoint At(int x, int y) const {
    const RECT r = view->GetImageRect();
    return QPoint(r.left + x, r.top + y);
  }
  void Click(QPoint p, Qt::KeyboardModifiers keys = {}) {
    SendMouse(*view, QEvent::MouseButtonPress, p, keys);
    SendMouse(*view, QEvent::MouseButtonRelease, p, keys);
  }
  // Poses as a camera of kind 2 whose parameter calls land in the fakes. The grid word packs
  // columns in the high half and rows in the low half: 3 << 16 | 2 is three columns by two rows.
  // The lambdas copy their arguments because they outlive this call.
  void UseVarnix(uint32_t gridWord, uint32_t secondWord, uint32_t flags) {
    services.liveAreas.camera = [flags](const CScopeView*) {
      LiveAreaCamera c;
      c.kind = 2;
      c.varnixFlags = flags;
      c.varnix.getPara = &FakeGetPara;
      c.varnix.putPara = &FakePutPara;
      return c;
    };
    services.liveMouse.varnixZoneWords = [gridWord, secondWord](const CScopeView*) {
      return std::array<uint32_t, 2>{gridWord, secondWord};
    };
  }

  FakeVarnix varnix;
  ViewServices services;
  HVgrab engine = nullptr;
  uint32_t clock = 5000;
  std::unique_ptr<CScopeView> view;
};

TEST_F(LiveMouse, AShiftPressWithoutAStillToGrabArmsNothingAndTheModeTakesIt) {
  Make(false);
  bool asked = false;
  services.liveMouse.dragData = [&](const CScopeView*, bool) {
    asked = true;
    return new QMimeData;
  };
  // In Image Select a press that arms no drag shows up as a selection being drawn, which is how
  // the test sees who took it.
  view->SetMouseMode(CScopeView::kMouseModeImageSelect);
  SendMouse(*view, QEvent::MouseButtonPress, At(10, 10), Qt::ShiftModifier);
  EXPECT_FALSE(view->Mouse().DragArmed());
  EXPECT_TRUE(view->Mouse().SelectionDrawing());
  SendMouse(*view, QEvent::MouseButtonRelease, At(10, 10));
  EXPECT_FALSE(asked);
}

TEST_F(LiveMouse, ALiveDragCarriesTheStillFlagWithShift) {
  Make(true);
  std::vector<bool> stills;
  services.liveMouse.dragData = [&](const CScopeView*, bool still) {
    stills.push_back(still);
    return new QMimeData;
  };
  std::unique_ptr<QMimeData> dragged;
  // The runner stands in for the real drag and takes ownership of the data the hook allocated.
  view->Mouse().dragRunner = [&](QMimeData* data) { dragged.reset(data); };
  SendMouse(*view, QEvent::MouseButtonPress, At(10, 10), Qt::ShiftModifier);
  ASSERT_TRUE(view->Mouse().DragArmed());
  EXPECT_TRUE(view->Mouse().DragStill());
  // One pixel past the platform's drag distance starts the drag. The hook is then asked once, with
  // the still flag set by Shift at the press.
  SendMouse(*view, QEvent::MouseMove, At(10, 10) + QPoint(QApplication::startDragDistance() + 1, 0));
  EXPECT_EQ(stills, std::vector<bool>{true});
  EXPECT_TRUE(dragged);
  EXPECT_FALSE(view->Mouse().DragArmed());

  // No format registered (no drag data): nothing is armed.
  services.liveMouse.dragData = {};
  SendMouse(*view, QEvent::MouseButtonPress, At(10, 10), Qt::ShiftModifier);
  EXPECT_FALSE(view->Mouse().DragArmed());
  SendMouse(*view, QEvent::MouseButtonRelease, At(10, 10));
}

TEST_F(LiveMouse, AClickOnTheLastPartialColumnChoosesTheGridsLastColumn) {
  Make(false);
  // Three columns of 33 pixels and two rows of 40: x = 99 lies beyond the third cell.
  UseVarnix(3u << 16 | 2u, 0, 0);
  Click(At(99, 50));
  // 99 / 33 gives column 3, which is clamped to 2, and 50 / 40 gives row 1. The zone is 1 x 3 + 2
  // = 5, counted from 0 along the rows.
  EXPECT_EQ(view->LiveAreas().afZone, 5);
  EXPECT_EQ(view->LiveAreas().afTime, 5000u);
  EXPECT_EQ(varnix.puts, (std::vector<std::pair<int32_t, int32_t>>{{27, 5}}));
  // The mode is asked through id 26 before the zone is written through id 27.
  EXPECT_EQ(varnix.reads.front().first, 26);
  EXPECT_FALSE(view->Mouse().Captured());
}

TEST_F(LiveMouse, AnEngineDeviceTakesTheLastColumnOfItsGridToo) {
  struct Case {
    const char* id;
    uint8_t level;
    int32_t modeProperty;  // 54 with autofocus (level 80 on), else 34
  };
  for (const Case& c : {Case{"simulated:his:40:100x80", 40, 34}, Case{"simulated:his:85:100x80", 85, 54}}) {
    SCOPED_TRACE(c.id);
    const CaptureSource record{c.id, c.id, 3, 2, nullptr};
    handle.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, 0, &record));
    engine = handle.get();
    ASSERT_TRUE(engine);
    services.live.engine = [this](const CScopeView*) { return engine; };
    // The case is captured by value because the hook outlives the expression that makes it, while
    // `engine` is read through the fixture at each call.
    services.liveAreas.camera = [this, c](const CScopeView*) {
      return LiveAreaCamera{.kind = 3, .family = 2, .engineLevel = c.level, .engine = engine};
    };
    services.liveAreas.afZoneGrid = [](const CScopeView*) { return std::pair<int, int>{3, 2}; };
    view = std::make_unique<CScopeView>(nullptr, kVideoKind, &services);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    view->resize(200, 150);
    // Zone 1 is preset so that an ignored click can be told from a click that wrote something: the
    // ignored one leaves 1, the accepted one at (99, 50) writes 5.
    ASSERT_EQ(vgrab_put_his(engine, 35, 1), 0);
    ASSERT_EQ(vgrab_put_his(engine, c.modeProperty, 0), 0);
    Click(At(99, 50));  // a mode the camera does not click zones in
    int32_t zone = 0;
    ASSERT_EQ(vgrab_get_his(engine, 35, &zone), 0);
    EXPECT_EQ(zone, 1);
    // The accepting mode depends on the level: 85 needs property 54 at 2, and 40 needs property 34
    // at 1.
    ASSERT_EQ(vgrab_put_his(engine, c.modeProperty, c.level >= 80 ? 2 : 1), 0);
    Click(At(99, 50));
    ASSERT_EQ(vgrab_get_his(engine, 35, &zone), 0);
    EXPECT_EQ(zone, 5);
    EXPECT_EQ(view->LiveAreas().afZone, 5);
    view.reset();
    handle.reset();
  }
}

TEST_F(LiveMouse, TheZoneClickNeedsTheModeOfTheCameraKind) {
  struct Case {
    uint32_t flags;  // 0x10000: the camera has autofocus
    int32_t mode;
    bool readFails;
    bool sent;
    int32_t readId;
  };
  // Without the autofocus flag id 26 has to answer 1; with it id 42 has to answer 2 or 3. In the
  // last row the mode would fit, but the failed read blocks the write.
  const Case cases[] = {
      {0, 1, false, true, 26},        {0, 2, false, false, 26},       {0x10000, 2, false, true, 42},
      {0x10000, 3, false, true, 42},  {0x10000, 1, false, false, 42}, {0, 1, true, false, 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " mode " << c.mode << " fails " << c.readFails);
    Make(false);
    UseVarnix(3u << 16 | 2u, 0, c.flags);
    // Assigned in place after the view is built, so g_varnix stays valid and only reads made by
    // the click are counted.
    varnix = FakeVarnix{c.mode, c.readFails, {}, {}};
    Click(At(10, 10));
    EXPECT_EQ(!varnix.puts.empty(), c.sent);
    // The click at (10, 10) falls in zone 0, so -1 shows that no zone was chosen at all.
    EXPECT_EQ(view->LiveAreas().afZone, c.sent ? 0 : -1);
    ASSERT_FALSE(varnix.reads.empty());
    EXPECT_EQ(varnix.reads.front().first, c.readId);
    view.reset();
    handle.reset();
  }
  // The gate: a grid word of 2 or less, a second word, or the panel's flag.
  const uint32_t gates[][2] = {{2, 0}, {3u << 16 | 2u, 1}};
  for (const auto& g : gates) {
    Make(false);
    UseVarnix(g[0], g[1], 0);
    varnix = FakeVarnix{};
    Click(At(10, 10));
    // Empty reads, not just empty puts, show that the gate is decided before the camera is asked
    // for its mode.
    EXPECT_TRUE(varnix.reads.empty());
    view.reset();
    handle.reset();
  }
  Make(false);
  UseVarnix(3u << 16 | 2u, 0, 0);
  services.liveMouse.afGroupFlagSet = [](const CScopeView*) { return true; };
  varnix = FakeVarnix{};
  Click(At(10, 10));
  EXPECT_TRUE(varnix.reads.empty());
}

TEST_F(LiveMouse, SelectAllTakesTheLivePictureAfterBinningAndRotation) {
  // The geometry is set before the view exists. Binning by 2 turns 100 x 80 into 50 x 40, and the
  // quarter turn swaps the sides to 40 x 50.
  TheLiveGeometry().digitalBin = 2;
  TheLiveGeometry().rotation = 90;
  Make(false);
  view->OnSelectAll();
  ASSERT_TRUE(view->Mouse().SelectionValid());
  EXPECT_EQ(view->Mouse().Selection(),
            (AreaRect{0, 0, float(GetLiveWidth(TheLiveGeometry())), float(GetLiveHeight(TheLiveGeometry()))}));
  EXPECT_EQ(view->Mouse().Selection(), (AreaRect{0, 0, 40, 50}));
  // The pipette is for still pictures.
  EXPECT_EQ(MouseModeCommandState(*view, kCmdPipette), (CommandState{false, false}));
}

TEST_F(LiveMouse, ALiveAreaWinsOverTheModeAndFollowsTheDrag) {
  Make(false);
  services.liveAreas.camera = [this](const CScopeView*) {
    LiveAreaCamera c;
    c.kind = 3;
    c.family = 1;  // an engine device that takes a white-balance area
    c.engine = engine;
    return c;
  };
  view->SetMouseMode(CScopeView::kMouseModeImageSelect);
  view->LiveAreas().shown[kAreaWhiteBalance] = true;
  view->LiveAreas().rect[kAreaWhiteBalance] = {20, 20, 80, 60};
  // The press lands inside the area and away from its edges, so the whole area moves. The drag of
  // (5, 3) turns {20, 20, 80, 60} into {25, 23, 85, 63} with its size unchanged.
  SendMouse(*view, QEvent::MouseButtonPress, At(50, 40));
  EXPECT_EQ(DraggedLiveArea(*view), kAreaWhiteBalance);
  EXPECT_FALSE(view->Mouse().SelectionDrawing());
  SendMouse(*view, QEvent::MouseMove, At(55, 43));
  SendMouse(*view, QEvent::MouseButtonRelease, At(55, 43));
  EXPECT_EQ(DraggedLiveArea(*view), -1);
  EXPECT_EQ(view->LiveAreas().rect[kAreaWhiteBalance], (AreaRect{25, 23, 85, 63}));
  EXPECT_FALSE(view->Mouse().Captured());

  // Hidden, the area takes nothing: the mode draws a selection.
  view->LiveAreas().shown[kAreaWhiteBalance] = false;
  SendMouse(*view, QEvent::MouseButtonPress, At(50, 40));
  EXPECT_TRUE(view->Mouse().SelectionDrawing());
  SendMouse(*view, QEvent::MouseButtonRelease, At(50, 40));
}

TEST_F(LiveMouse, LiveCopyTakesAFreshGrabThroughTheHookEvenWithASelection) {
  Make(true);
  Stream(1);
  // The small selection is there to be ignored: the pixel comparison at the end expects the whole
  // 100 x 80 grab, not a 4 x 4 cut-out.
  view->Mouse().SetSelection({1, 1, 5, 5});
  EXPECT_EQ(EditCommandEnabled(*view, kCmdCopy), false) << "no grab hook";
  Dib grabbed = fixtures::Blank(100, 80, 24);
  fixtures::Noise(grabbed, 3);
  int grabs = 0;
  services.liveMouse.grab = [&](CScopeView*) {
    ++grabs;
    // Hands out a clone so that the test keeps its own picture to compare with the clipboard.
    return grabbed.clone();
  };
  EXPECT_EQ(EditCommandEnabled(*view, kCmdCopy), true);
  bool capturing = true;
  // Captures the flag by reference, so flipping it below re-enables the command without a new
  // hook.
  services.liveMouse.capturing = [&](const CScopeView*) { return capturing; };
  EXPECT_EQ(EditCommandEnabled(*view, kCmdCopy), false) << "while capturing";
  capturing = false;
  RunEditCommand(*view, kCmdCopy, false);
  EXPECT_EQ(grabs, 1);
  const Dib back = DibFromClipboardBlock(ClipboardPackedDib(QGuiApplication::clipboard()->mimeData()));
  ASSERT_TRUE(back);
  EXPECT_EQ(fixtures::Pixels(back), fixtures::Pixels(grabbed));
}

}  // namespace
}  // namespace kestrix

// Sending the live areas to each kind of camera, and dragging them in a live view:
// a recording camera object and sibling library, and the capture engine's
// simulated family devices read back property by property.
#include <QApplication>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "testing/engine_test_env.h"
#include "view/live_area_fakes.h"
#include "view/live_area_send.h"
#include "view/scope_view.h"
#include "win/hresult.h"

namespace kestrix {
namespace {

using namespace area_fakes;

// Sets the video size alone. Region, zoom, binning and rotation keep their defaults, so a test
// that needs one of them has to switch it on itself.
LiveGeometry VideoGeometry(int width, int height) {
  LiveGeometry g;
  g.videoWidth = width;
  g.videoHeight = height;
  return g;
}

// White balance has two entries because SendWbArea takes a released flag: a sibling library gets
// the area only with the flag true, while a camera-library camera gets it during the drag as well.
enum class Send { kWbDrag, kWbRelease, kBb, kAe, kAf };

// Lets a table row name its send as data, so one loop can drive the four functions over the same
// camera, geometry and area.
void SendOne(Send s, const LiveAreaCamera& c, const LiveGeometry& g, const AreaRect& a) {
  switch (s) {
    case Send::kWbDrag: SendWbArea(c, g, a, false); break;
    case Send::kWbRelease: SendWbArea(c, g, a, true); break;
    case Send::kBb: SendBbArea(c, g, a); break;
    case Send::kAe: SendAeArea(c, g, a); break;
    case Send::kAf: SendAfArea(c, g, a); break;
  }
}

// Each row sends one area and compares the complete log, so an extra call fails the row just as a
// missing one does. An empty expected log means the area must not reach the camera at all.
TEST(LiveAreaSend, CameraLibraryAndSiblingLibraryTakeTheAreaInSensorPixels) {
  struct Row {
    const char* what;
    uint32_t kind;
    uint32_t varnixFlags;
    bool roi;         // region on at (100, 50)
    bool mirror;      // the camera mirrors horizontally (map over a 320 wide picture)
    int capWidth;     // sibling library's capture size (video 320 x 240)
    bool withPut;     // the sibling library has its parameter setter
    Send send;
    AreaRect area;
    Log expected;
  };
  // With the region at (100, 50) this area becomes 110,60,160,110 for the camera: 10 + 100, 10 +
  // 50, 60 + 100, 60 + 50. Autofocus and the sibling library take a width and height instead, here
  // 50 by 50.
  const AreaRect a{10, 10, 60, 60};
  const std::vector<Row> rows = {
      {"region offset added", 1, 0, true, false, 0, true, Send::kWbDrag, a, {"awb 110,60,160,110"}},
      {"black balance", 1, 0, true, false, 0, true, Send::kBb, a, {"abb 110,60,160,110"}},
      {"exposure", 1, 0, true, false, 0, true, Send::kAe, a, {"ae 110,60,160,110"}},
      {"exposure empty", 1, 0, false, false, 0, true, Send::kAe, {10, 10, 10, 60}, {}},
      {"autofocus as size", 1, 0, true, false, 0, true, Send::kAf, a, {"af 110,60,50,50"}},
      {"autofocus empty", 1, 0, false, false, 0, true, Send::kAf, {10, 10, 60, 9}, {}},
      {"fractions truncated", 1, 0, false, false, 0, true, Send::kWbDrag, {10.9f, 0.5f, 60.99f, 20.2f},
       {"awb 10,0,60,20"}},
      {"not a number", 1, 0, false, false, 0, true, Send::kWbDrag, {NAN, 1, INFINITY, 2}, {"awb 0,1,0,2"}},
      {"mirrored camera", 1, 0, false, true, 0, true, Send::kWbDrag, a, {"awb 260,10,310,60"}},
      {"sibling doubled capture", 2, 0x800, false, false, 640, true, Send::kWbRelease, a,
       {"para 32=20", "para 33=20", "para 34=100", "para 35=100"}},
      {"sibling same capture", 2, 0x800, false, false, 320, true, Send::kWbRelease, a,
       {"para 32=10", "para 33=10", "para 34=50", "para 35=50"}},
      {"sibling with region", 2, 0x800, true, false, 0, true, Send::kWbRelease, a,
       {"para 32=110", "para 33=60", "para 34=50", "para 35=50"}},
      {"sibling during a drag", 2, 0x800, false, false, 640, true, Send::kWbDrag, a, {}},
      {"sibling without the area", 2, 0, false, false, 640, true, Send::kWbRelease, a, {}},
      {"sibling without its setter", 2, 0x800, false, false, 640, false, Send::kWbRelease, a, {}},
      {"sibling black balance", 2, 0x800, false, false, 640, true, Send::kBb, a, {}},
      {"sibling exposure", 2, 0x800, false, false, 640, true, Send::kAe, a, {}},
  };
  // Log, camera, sibling library and geometry are made anew for each row, so nothing carries over
  // from the row before.
  for (const Row& r : rows) {
    Log log;
    RecordingAreaCamera camera(log);
    // The capture height follows the video's 4:3 shape: 640 gives 480, 320 gives 240. A capture
    // size of 0 by 0 leaves the area unscaled. With 640 over a 320 wide video the left edge 10 is
    // sent as 20 and the width 50 as 100.
    FakeVarnix varnix{&log, r.capWidth, r.capWidth * 3 / 4};
    LiveAreaCamera c;
    c.kind = r.kind;
    c.varnixFlags = r.varnixFlags;
    if (r.kind == 1) c.camera = &camera;
    if (r.kind == 2) {
      c.varnix = EntriesOf(varnix);
      // The other entries stay bound, so the row shows that a null setter alone is enough to leave
      // the send out.
      if (!r.withPut) c.varnix.putPara = nullptr;
    }
    std::vector<int> directions;
    if (r.mirror) {
      // Mirrors over a 320 wide picture. Left and right must change places as well as sides, or
      // the rectangle would come out inverted: 10..60 becomes 320 - 60 = 260 to 320 - 10 = 310.
      c.map = [&directions](const AreaRect& in, int direction) {
        directions.push_back(direction);
        return AreaRect{320 - in.right, in.top, 320 - in.left, in.bottom};
      };
    }
    LiveGeometry g = VideoGeometry(320, 240);
    if (r.roi) {
      g.roiOn = true;
      g.roiX = 100;
      g.roiY = 50;
    }
    SendOne(r.send, c, g, r.area);
    EXPECT_EQ(log, r.expected) << r.what;
    if (r.mirror) {
      // The area must be turned exactly once and towards the camera (direction 1). A second call,
      // or one with direction 0, changes the list.
      EXPECT_EQ(directions, std::vector<int>{1}) << r.what;
    }
  }
}

// The engine's simulated family devices keep what they are sent.
class LiveAreaEngine : public vgrab::testing::EngineTest {
 protected:
  // Replaces the device held by the fixture, so a pointer from an earlier call must not be used
  // after the next one. The new device is created before the old one is let go, as the argument is
  // evaluated before reset runs.
  HVgrab Open(const char* id, uint32_t family) {
    const CaptureSource record{id, id, 3, family, nullptr};
    handle.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, 0, &record));
    return handle.get();
  }
};

using PropertyRead = int32_t (*)(HVgrab, int32_t, int32_t*);

// Returns the values in the order of the ids, which is what lets a test write left, right, top,
// bottom as one list. A failed read is recorded with its id and the loop goes on; the value starts
// at -1 so that an untouched output stands out.
std::vector<int32_t> ReadProperties(HVgrab h, PropertyRead read, const std::vector<int32_t>& ids) {
  std::vector<int32_t> values;
  for (int32_t id : ids) {
    int32_t v = -1;
    EXPECT_EQ(read(h, id, &v), 0) << id;
    values.push_back(v);
  }
  return values;
}

TEST_F(LiveAreaEngine, FamilyDevicesTakeOnlyAreasInsideTheVideoOfTheirMinimumSize) {
  struct Row {
    const char* what;
    const char* id;
    uint32_t family;
    uint8_t level;
    Send send;
    AreaRect area;
    PropertyRead read;
    std::vector<int32_t> ids;  // left, right or width, top, bottom or height
    std::vector<int32_t> expected;       // after the send (untouched: the defaults)
  };
  // The order of the ids differs by family. FBS and SAM rows list left, right, top, bottom, while
  // the HIS rows list left, width, top, height, so {2, 3, 52, 40} is expected back as 2, 50, 3,
  // 37.
  const std::vector<Row> rows = {
      {"fbs 48 x 32", "simulated:fbs:320x240", 1, 0, Send::kWbDrag, {5, 6, 53, 38}, vgrab_get_fbs,
       {113, 114, 115, 116}, {5, 53, 6, 38}},
      {"fbs 47 wide", "simulated:fbs:320x240", 1, 0, Send::kWbDrag, {5, 6, 52, 38}, vgrab_get_fbs,
       {113, 114, 115, 116}, {0, 0, 0, 0}},
      {"fbs 31 high", "simulated:fbs:320x240", 1, 0, Send::kWbDrag, {5, 6, 60, 37}, vgrab_get_fbs,
       {113, 114, 115, 116}, {0, 0, 0, 0}},
      {"fbs past the right", "simulated:fbs:320x240", 1, 0, Send::kWbDrag, {280, 6, 321, 60}, vgrab_get_fbs,
       {113, 114, 115, 116}, {0, 0, 0, 0}},
      {"fbs left of 0", "simulated:fbs:320x240", 1, 0, Send::kWbDrag, {-1, 6, 60, 60}, vgrab_get_fbs,
       {113, 114, 115, 116}, {0, 0, 0, 0}},
      {"sam white balance 32 x 32", "simulated:sam:320x240", 3, 0, Send::kWbDrag, {288, 208, 320, 240},
       vgrab_get_sam, {14, 16, 15, 17}, {288, 320, 208, 240}},
      {"sam exposure", "simulated:sam:320x240", 3, 0, Send::kAe, {1, 2, 40, 40}, vgrab_get_sam, {9, 11, 10, 12},
       {1, 40, 2, 40}},
      {"sam exposure 31 wide", "simulated:sam:320x240", 3, 0, Send::kAe, {1, 2, 32, 40}, vgrab_get_sam,
       {9, 11, 10, 12}, {0, 0, 0, 0}},
      {"his sizes", "simulated:his:85:320x240", 2, 85, Send::kWbRelease, {2, 3, 52, 40}, vgrab_get_his,
       {6, 7, 8, 10}, {2, 50, 3, 37}},
      {"his 47 wide", "simulated:his:85:320x240", 2, 85, Send::kWbRelease, {2, 3, 49, 40}, vgrab_get_his,
       {6, 7, 8, 10}, {0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    HVgrab h = Open(r.id, r.family);
    ASSERT_NE(h, nullptr) << r.what;
    // Read before the send because a refused area must leave the device at its own defaults, which
    // the table does not know.
    const std::vector<int32_t> before = ReadProperties(h, r.read, r.ids);
    // The fields not named here keep their member defaults, so the camera has no map and none of
    // the panel's hooks.
    LiveAreaCamera c{.kind = 3, .family = r.family, .engineLevel = r.level, .engine = h};
    SendOne(r.send, c, VideoGeometry(320, 240), r.area);
    const std::vector<int32_t> after = ReadProperties(h, r.read, r.ids);
    // Four zeros are a marker for "refused" and not the values expected from the device. A row
    // therefore can't use them to ask for a real area of zeros.
    if (r.expected == std::vector<int32_t>{0, 0, 0, 0}) {
      EXPECT_EQ(after, before) << r.what;
    } else {
      EXPECT_EQ(after, r.expected) << r.what;
    }
  }
}

// A binding of the sibling library that lacks some entry points.
struct PartialBinding {
  // False makes the binding answer null for the setter, as a library without that export would.
  bool withPut = true;
  // Compares by content through a std::string, since comparing the two character pointers would
  // only compare addresses. Unknown names give null, which VarnixAreaEntriesOf passes on as a null
  // entry.
  void* Entry(const char* name) const {
    const std::string n = name;
    if (n == "get_Para") return reinterpret_cast<void*>(FakeGetPara);
    if (n == "put_Para") return withPut ? reinterpret_cast<void*>(FakePutPara) : nullptr;
    if (n == "get_CapSize") return reinterpret_cast<void*>(FakeGetCapSize);
    return nullptr;
  }
};

// Runs the same release twice, with and without the setter. The first run proves that the entries
// work through the binding, so the empty log of the second can only come from the null entry.
TEST(LiveAreaSend, TheSiblingLibrarysEntriesComeFromItsBindingAndAMissingOneIsLeftOut) {
  Log log;
  FakeVarnix varnix{&log, 640, 480};
  LiveAreaCamera c{.kind = 2, .varnixFlags = 0x800};
  c.varnix = VarnixAreaEntriesOf(PartialBinding{}, &varnix);
  SendWbArea(c, VideoGeometry(320, 240), {10, 10, 60, 60}, true);
  EXPECT_EQ(log, (Log{"para 32=20", "para 33=20", "para 34=100", "para 35=100"}));
  // Without clearing, the four lines of the first send would still be there and the check for an
  // empty log would fail.
  log.clear();
  c.varnix = VarnixAreaEntriesOf(PartialBinding{false}, &varnix);
  EXPECT_EQ(c.varnix.putPara, nullptr);
  SendWbArea(c, VideoGeometry(320, 240), {10, 10, 60, 60}, true);
  EXPECT_TRUE(log.empty());
}

// Each true row has neighbours that lack just one condition: the engine handle, the camera object,
// the right flag, or one level (79 against 80).
TEST(LiveAreaSend, AutofocusBelongsToLensModelsSiblingDevicesAndHighLevelDevices) {
  // A made-up address that stands for "there is an engine". It must not be dereferenced, so it
  // serves only for checks against null.
  const HVgrab engine = reinterpret_cast<HVgrab>(uintptr_t(1));
  Log log;
  RecordingAreaCamera camera(log);
  struct Row {
    LiveAreaCamera c;
    bool expected;
  };
  const Row rows[] = {
      {{.kind = 1, .modelFlags = 0x800000, .engine = engine, .camera = &camera}, true},
      {{.kind = 1, .modelFlags = 0x800000, .camera = &camera}, false},  // no engine handle
      {{.kind = 1, .modelFlags = 0x10, .engine = engine, .camera = &camera}, false},
      {{.kind = 1, .modelFlags = 0x800000, .engine = engine}, false},  // no camera object
      {{.kind = 2, .varnixFlags = 0x10000, .engine = engine}, true},
      {{.kind = 2, .varnixFlags = 0x10000}, false},
      {{.kind = 2, .varnixFlags = 0x800, .engine = engine}, false},
      {{.kind = 3, .family = 2, .engineLevel = 80, .engine = engine}, true},
      {{.kind = 3, .family = 2, .engineLevel = 79, .engine = engine}, false},
      {{.kind = 3, .family = 2, .engineLevel = 85}, false},  // no engine handle
      {{.kind = 0}, false},
  };
  // The rows carry no names, so a failure prints the index of the row.
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(HasAutoFocus(rows[i].c), rows[i].expected) << i;
}

// Zones have whole-pixel sizes: 100 / 3 = 33 wide and 60 / 2 = 30 high. The point (34, 31) is in
// column 1, row 1, which is zone 1 * 3 + 1 = 4. The point (100, 60) gives column 3, row 2 and is
// clamped to column 2, row 1, zone 5. A 2 pixel wide picture makes the zone width 0, and the
// answer must be -1 instead of a division by zero.
TEST(LiveAreaSend, AZoneClickStaysInsideTheGrid) {
  struct Row {
    ViewPoint p;
    int columns, rows, width, height;
    int expected;
  };
  const Row rows[] = {
      {{0, 0}, 3, 2, 100, 60, 0},
      {{34, 31}, 3, 2, 100, 60, 4},
      {{99, 10}, 3, 2, 100, 60, 2},  // the last partial column (99 / 33 = 3) is column 2
      {{100, 60}, 3, 2, 100, 60, 5},
      {{-5, -5}, 3, 2, 100, 60, 0},
      {{10, 10}, 0, 2, 100, 60, -1},
      {{10, 10}, 3, 0, 100, 60, -1},
      {{10, 10}, 3, 2, 2, 60, -1},  // zones narrower than a pixel
  };
  for (const Row& r : rows) {
    EXPECT_EQ(AfZoneFromPoint(r.p, r.columns, r.rows, r.width, r.height), r.expected) << r.p.x << "," << r.p.y;
  }
}

// A live view whose areas go to `camera`.
class LiveAreaDrag : public LiveAreaEngine {
 protected:
  // The geometry is shared by the whole process, so it is reset before the video size is set. The
  // camera hook copies the fixture's camera each time it is called, which is why a test may assign
  // it after the view exists, and even between two drags.
  void SetUp() override {
    LiveAreaEngine::SetUp();
    ResetLiveGeometry();
    LiveGeometry& g = TheLiveGeometry();
    g.videoWidth = 320;
    g.videoHeight = 240;
    services.liveAreas.camera = [this](const CScopeView*) { return camera; };
    view = std::make_unique<CScopeView>(nullptr, kVideoKind, &services);
  }
  // The view goes first, while the services it points to and the engine environment still exist.
  // The geometry is reset so that a zoom or binning set by one test does not reach the next.
  void TearDown() override {
    view.reset();
    ResetLiveGeometry();
    LiveAreaEngine::TearDown();
  }
  // The points are absolute and the drag starts at (0, 0), so the last point equals the total way
  // moved. The release repeats that point and adds no movement of its own. With release false the
  // area stays grabbed.
  void Drag(int kind, int handle, std::initializer_list<ViewPoint> moves, bool release = true) {
    BeginLiveAreaDrag(*view, kind, handle, {0, 0});
    ViewPoint last{0, 0};
    for (ViewPoint p : moves) {
      DragLiveArea(*view, p, false);
      last = p;
    }
    if (release) DragLiveArea(*view, last, true);
  }

  // Declared before the view, which keeps a pointer to it; members are destroyed in reverse order,
  // so the view is gone first.
  ViewServices services;
  LiveAreaCamera camera;
  std::unique_ptr<CScopeView> view;
};

// Handle 4 is the right edge and handle 6 the bottom edge. The first step puts the right edge at
// 170, the second would put it at 0 and stops at 100 + 48 = 148. The bottom edge likewise stops at
// 100 + 32 = 132. The opposite edge must not be pushed along.
TEST_F(LiveAreaDrag, AnFbsAreaStopsAtFortyEightByThirtyTwoAndTheDeviceNeverGetsLess) {
  HVgrab h = Open("simulated:fbs:320x240", 1);
  ASSERT_NE(h, nullptr);
  camera = {.kind = 3, .family = 1, .engine = h};
  view->LiveAreas().rect[kAreaWhiteBalance] = {100, 100, 200, 180};
  Drag(kAreaWhiteBalance, 4, {{-30, 0}, {-200, 0}}, false);  // the right edge far to the left
  EXPECT_EQ(view->LiveAreas().rect[kAreaWhiteBalance], (AreaRect{100, 100, 148, 180}));
  // Read without a release, which shows that an FBS device is sent its area while the drag is
  // still going on.
  EXPECT_EQ(ReadProperties(h, vgrab_get_fbs, {113, 114, 115, 116}), (std::vector<int32_t>{100, 148, 100, 180}));
  Drag(kAreaWhiteBalance, 6, {{0, -300}});  // the bottom edge far up
  EXPECT_EQ(view->LiveAreas().rect[kAreaWhiteBalance], (AreaRect{100, 100, 148, 132}));
  EXPECT_EQ(ReadProperties(h, vgrab_get_fbs, {113, 114, 115, 116}), (std::vector<int32_t>{100, 148, 100, 132}));
}

// The top left corner (handle 1) moves from (10, 10) to (110, 110), past the fixed corner at (60,
// 60). The rectangle is put in order again as 60,60,110,110, and the pointer now holds the bottom
// right corner, handle 5. The camera sees just the ordered rectangle.
TEST_F(LiveAreaDrag, ACameraLibraryCornerDraggedPastItsOppositeBecomesThatCorner) {
  Log log;
  RecordingAreaCamera calls(log);
  camera = {.kind = 1, .camera = &calls};
  view->LiveAreas().rect[kAreaBlackBalance] = {10, 10, 60, 60};
  BeginLiveAreaDrag(*view, kAreaBlackBalance, 1, {0, 0});
  DragLiveArea(*view, {100, 100}, false);
  EXPECT_EQ(view->LiveAreas().handle[kAreaBlackBalance], 5);
  EXPECT_EQ(view->LiveAreas().rect[kAreaBlackBalance], (AreaRect{60, 60, 110, 110}));
  EXPECT_EQ(log, Log{"abb 60,60,110,110"});
  EXPECT_EQ(DraggedLiveArea(*view), kAreaBlackBalance);
  EndLiveAreaDrag(*view);
  EXPECT_EQ(DraggedLiveArea(*view), -1);
}

// The step of (5, 1) counts 2 times for the zoom and 2 times for the binning, so the area moves by
// (20, 4), from 10,10 to 30,14, and keeps its size of 50 by 50.
TEST_F(LiveAreaDrag, PointerStepsCountInUnbinnedPicturePixelsAtTheLiveZoom) {
  Log log;
  RecordingAreaCamera calls(log);
  camera = {.kind = 1, .camera = &calls};
  LiveGeometry& g = TheLiveGeometry();
  g.zoomPicture = 2;  // one view pixel shows two picture pixels
  g.digitalBin = 2;
  view->LiveAreas().rect[kAreaAutoExposure] = {10, 10, 60, 60};
  Drag(kAreaAutoExposure, kHandleInside, {{5, 1}});
  EXPECT_EQ(view->LiveAreas().rect[kAreaAutoExposure], (AreaRect{30, 14, 80, 64}));
  // Sent on the move; the release at the same point sends nothing more.
  EXPECT_EQ(log, Log{"ae 30,14,80,64"});
}

// The counter and the device's properties are checked together: the moves must change neither, and
// the release must change both once. The release point counts as a last step, so the area ends at
// 10 + 20 = 30 with its width and height of 100.
TEST_F(LiveAreaDrag, AHisDeviceGetsItsWhiteBalanceAreaOnceOnRelease) {
  HVgrab h = Open("simulated:his:85:320x240", 2);
  ASSERT_NE(h, nullptr);
  int sends = 0;  // the panel re-reads its gains after every white-balance send
  camera = {.kind = 3, .family = 2, .engineLevel = 85, .familyFlags = 0x10, .engine = h};
  camera.rereadWbGains = [&sends] { ++sends; };
  view->LiveAreas().rect[kAreaWhiteBalance] = {10, 10, 110, 110};
  // The area set in the view has not been sent yet, so the device still holds values of its own,
  // and those must survive the moves.
  const std::vector<int32_t> before = ReadProperties(h, vgrab_get_his, {6, 7, 8, 10});
  Drag(kAreaWhiteBalance, kHandleInside, {{5, 5}, {10, 10}}, false);
  EXPECT_EQ(sends, 0);
  EXPECT_EQ(ReadProperties(h, vgrab_get_his, {6, 7, 8, 10}), before);
  DragLiveArea(*view, {20, 20}, true);  // released away from the last move
  EXPECT_EQ(sends, 1);
  EXPECT_EQ(ReadProperties(h, vgrab_get_his, {6, 7, 8, 10}), (std::vector<int32_t>{30, 100, 30, 100}));

  // Released where the last move left it: sent once as well.
  Drag(kAreaWhiteBalance, kHandleInside, {{4, 4}});
  EXPECT_EQ(sends, 2);
  EXPECT_EQ(ReadProperties(h, vgrab_get_his, {6, 7, 8, 10}), (std::vector<int32_t>{34, 100, 34, 100}));
}

// Covers the areas that wait for the button-up. They go out even when the pointer never moved,
// whereas a camera-library exposure area goes out on moves and has nothing left to send here.
TEST_F(LiveAreaDrag, AReleaseWithoutMovingSendsWhatTheCameraTakesOnlyThen) {
  Log log;
  RecordingAreaCamera calls(log);
  // A capture size of 0 by 0 turns the scaling off, so the area 10,10,60,60 is sent as left 10,
  // top 10, width 50, height 50.
  FakeVarnix varnix{&log, 0, 0};
  const HVgrab engine = reinterpret_cast<HVgrab>(uintptr_t(1));  // never called for these cameras
  struct Row {
    const char* what;
    LiveAreaCamera c;
    int kind;
    Log expected;
  };
  const std::vector<Row> rows = {
      {"sibling white balance", {.kind = 2, .varnixFlags = 0x800, .varnix = EntriesOf(varnix)}, kAreaWhiteBalance,
       {"para 32=10", "para 33=10", "para 34=50", "para 35=50"}},
      {"lens autofocus", {.kind = 1, .modelFlags = 0x800000, .engine = engine, .camera = &calls}, kAreaAutoFocus,
       {"af 10,10,50,50"}},
      {"no lens", {.kind = 1, .engine = engine, .camera = &calls}, kAreaAutoFocus, {}},
      {"camera library exposure", {.kind = 1, .camera = &calls}, kAreaAutoExposure, {}},
  };
  for (const Row& r : rows) {
    log.clear();
    camera = r.c;
    view->LiveAreas().rect[r.kind] = {10, 10, 60, 60};
    // Start and release are the same point, so the step is zero and only the released flag can
    // cause a send.
    BeginLiveAreaDrag(*view, r.kind, kHandleInside, {7, 7});
    DragLiveArea(*view, {7, 7}, true);
    EXPECT_EQ(log, r.expected) << r.what;
  }
}

// Neither camera has an engine handle, so neither counts as having an autofocus. The
// camera-library area is still resized by its corner, to 70,70. The sibling library's area ignores
// the corner handle and keeps its size, but it moves by 10 when dragged from inside.
TEST_F(LiveAreaDrag, AutofocusAreasOfOtherCamerasOnlyMoveAndNothingIsSentDuringTheDrag) {
  Log log;
  RecordingAreaCamera calls(log);
  camera = {.kind = 1, .modelFlags = 0x800000, .camera = &calls};
  view->LiveAreas().rect[kAreaAutoFocus] = {10, 10, 60, 60};
  Drag(kAreaAutoFocus, 5, {{10, 10}}, false);
  EXPECT_EQ(view->LiveAreas().rect[kAreaAutoFocus], (AreaRect{10, 10, 70, 70}));
  EXPECT_TRUE(log.empty());

  FakeVarnix varnix{&log, 0, 0};
  camera = {.kind = 2, .varnixFlags = 0x10800, .varnix = EntriesOf(varnix)};
  // Starts from the rectangle the first camera's drag left behind, 10,10,70,70; the expected value
  // is the same because the corner must have no effect.
  Drag(kAreaAutoFocus, 5, {{10, 10}}, false);
  EXPECT_EQ(view->LiveAreas().rect[kAreaAutoFocus], (AreaRect{10, 10, 70, 70}));
  Drag(kAreaAutoFocus, kHandleInside, {{10, 10}}, false);
  EXPECT_EQ(view->LiveAreas().rect[kAreaAutoFocus], (AreaRect{20, 20, 80, 80}));
  EXPECT_TRUE(log.empty());
}

// The right edge moves from 320 to 70 and passes the left edge at 100, so the two change places,
// and handle 5 (bottom right) becomes 7 (bottom left). The result is 30 wide, so the 48 pixel
// minimum of other areas does not hold here. The dialog hears of a new size and not of a mere
// move.
TEST_F(LiveAreaDrag, TheRegionSelectionResizesFreelyAndTellsTheRegionDialog) {
  int shown = 0;
  camera = {.kind = 1};
  camera.showRoiSize = [&shown] { ++shown; };
  view->LiveAreas().rect[kAreaRoi] = {100, 0, 320, 240};
  Drag(kAreaRoi, 5, {{-250, -10}}, false);  // past the left edge: the corner changes over
  EXPECT_EQ(view->LiveAreas().rect[kAreaRoi], (AreaRect{70, 0, 100, 230}));
  EXPECT_EQ(view->LiveAreas().handle[kAreaRoi], 7);
  EXPECT_EQ(shown, 1);
  Drag(kAreaRoi, kHandleInside, {{5, 5}}, false);  // a move does not change the size
  EXPECT_EQ(shown, 1);
}

// Dragged from inside, the area stops at the picture's edge and keeps its size: 500 to the right
// ends at 220..320. Dragged by its top left corner to (250, 180), it passes the fixed corner (200,
// 160), and the handle changes over to 5. The rectangle is read from the view's centre area and
// not from the set of live areas.
TEST_F(LiveAreaDrag, TheCentreAreaMovesInsideTheLivePicture) {
  view->CentreArea() = {100, 80, 200, 160};
  BeginLiveAreaDrag(*view, kAreaCentre, kHandleInside, {0, 0});
  EXPECT_EQ(DraggedLiveArea(*view), kAreaCentre);
  DragCentreArea(*view, {500, 0});
  EXPECT_EQ(view->CentreArea(), (std::array<float, 4>{220, 80, 320, 160}));
  view->CentreArea() = {100, 80, 200, 160};
  BeginLiveAreaDrag(*view, kAreaCentre, 1, {0, 0});
  DragCentreArea(*view, {150, 100});  // the top-left corner past the bottom-right one
  EXPECT_EQ(view->LiveAreas().handle[kAreaCentre], 5);
  EXPECT_EQ(view->CentreArea(), (std::array<float, 4>{200, 160, 250, 180}));
}

}  // namespace
}  // namespace kestrix

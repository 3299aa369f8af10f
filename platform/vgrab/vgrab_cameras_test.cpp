// Ostrel and Varnix cameras through the engine's C interface, as the program drives
// them: the real libostrel.so with the simulated cameras the test's environment plugs
// (OSTREL_SIMULATE, read once per process) and the real libvarnix.so with the ones
// VARNIX_SIMULATE names. The libraries run on their own steady clock, so the waits
// are real with generous upper bounds, never speed checks.
#include <dlfcn.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <functional>
#include <string>
#include <vector>

#include "testing/engine_test_env.h"
#include "testing/loaded_ostrel.h"
#include "testing/raw_pattern.h"
#include "varnix.h"
#include "win/clock.h"

namespace vgrab::testing {
namespace {

// A wait ends at the first poll that finds its condition true, so this one-minute bound costs time
// only when a test is about to fail.
constexpr uint32_t kRealWaitMs = 60000;
constexpr uint32_t kOptionRaw = 4, kOptionBitDepth = 6, kOptionOutputFormat = 12;
// Numbers under which the tests ask the recording sink for posted messages; the first carries
// camera events, the second tells that a still is ready to be grabbed.
constexpr uint32_t kCameraEvent = 1128, kStillHeld = 2125;
constexpr const char* kMonoModel = "M15B2";
// The busy suffix is what the VMONO test rests on: it opens no second handle of its own, so the
// refusal at start has to come from the simulated camera.
constexpr const char* kVarnixCameras = "v1080;v4k;vmono:busy";

// The 40-byte header vgrab_grab writes before the rows.
struct GrabHeader {
  uint32_t size;
  int32_t width, height;
  uint16_t planes, bits;
  uint32_t compression, image_bytes;
  int32_t x_ppm, y_ppm;
  uint32_t used, important;
};
// HeaderOf copies this struct straight from the grabbed bytes and the rows are read from offset
// 40, so padding or a changed field would shift both. The fields add up to 12 + 4 + 8 + 8 + 8 =
// 40.
static_assert(sizeof(GrabHeader) == 40);

// A library instance as the test binds it (the same instance the engine loads).
struct Bound {
  void* lib;
  // Nothing calls dlclose, so the reference taken here stays until the process ends and the
  // function pointers from Find stay valid after the Bound object is gone.
  explicit Bound(const char* file) : lib(dlopen(file, RTLD_NOW | RTLD_LOCAL)) {}
  template <class F>
  F Find(const char* name) const {
    // The cast checks nothing: F has to match the export's real signature, which is why most
    // callers take it from the library header with decltype. A library that did not load and a
    // name it does not export both give null.
    return lib != nullptr ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
  }
};

// Polls every 5 ms and asks the condition before the clock, so something already true returns
// without a sleep. The callable runs once per poll and may keep state between runs, as WaitFrames
// does.
bool WaitReal(const std::function<bool()>& ready, uint32_t ms = kRealWaitMs) {
  const uint64_t until = win::SteadyMs() + ms;
  while (!ready()) {
    if (win::SteadyMs() > until) return false;
    win::SleepMs(5);
  }
  return true;
}

class CameraEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before Init, so that the camera names are in the environment by the time the engine is
    // given the library.
    setenv("VARNIX_SIMULATE", kVarnixCameras, 1);
    Init(VARNIX_LIBRARY);
  }
  void TearDown() override {
    // The handle comes from the engine, so it is released while the engine is still initialised;
    // vgrab_fini follows.
    handle.reset();
    vgrab_fini();
    unsetenv("VARNIX_SIMULATE");
  }
  // The sibling library is a parameter because the unplug test initialises the engine a second
  // time with a library that has an extra export.
  void Init(const char* sibling) {
    VgrabInitRecord r{};
    std::copy(std::begin(kMessages), std::end(kMessages), r.messages);
    // The engine posts through this address, so the sink has to outlive the engine's use of it; as
    // a fixture member it is still there when TearDown calls vgrab_fini.
    r.sink = &sink;
    r.camera_library = OSTREL_LIBRARY;
    r.sibling_library = sibling;
    r.sibling_enabled = 1;
    vgrab_init(&r);
  }

  // The listed device of `kind` whose name holds `name`; empty when none.
  static std::string Listed(int32_t kind, const std::string& name) {
    std::string id;
    VgrabDevice* devices = vgrab_enum_device();
    // The array ends at an entry with a null id, and a null array means no devices. The loop does
    // not stop at a match, so with several matching names the last one wins.
    for (VgrabDevice* d = devices; d != nullptr && d->id != nullptr; ++d)
      if (d->kind == kind && std::string(d->displayname).find(name) != std::string::npos) id = d->id;
    // The id was copied into a string above, because the texts belong to the array freed here.
    vgrab_free_dsvi(devices);
    return id;
  }

  HVgrab Open(uint32_t kind, const std::string& id) {
    // The record lives on this stack frame and the id is often a temporary of the calling
    // expression, so neither pointer may be used after the test's statement ends.
    const CaptureSource record{id.c_str(), "camera", kind, 0, nullptr};
    // The fixture owns the handle and callers get a plain pointer. A second Open in the same test
    // would release the first handle and leave that pointer dangling.
    handle.reset(vgrab_device(kFrameWindow, kView, -1, &record));
    return handle.get();
  }

  // Waits until `n` more frames have been published.
  bool WaitFrames(HVgrab h, uint32_t n) {
    // Each call to vgrab_take_frames resets the engine's count, so the polls are summed: for n =
    // 3, polls that give 0, 2 and 1 end the wait at the third. Frames published before the wait
    // but not yet taken count as well.
    uint32_t seen = 0;
    return WaitReal([&] { return (seen += vgrab_take_frames(h)) >= n; });
  }

  // Grabs the newest frame in `format`: the header and the bytes after it; an empty
  // result when the engine answered 0.
  static std::vector<uint8_t> Grab(HVgrab h, int32_t format, bool still, FrameInfo* info = nullptr) {
    // Room for the largest simulated picture, 3840 x 2160 at 6 bytes per pixel (49,766,400 bytes),
    // plus the 40-byte header and 64 spare bytes.
    std::vector<uint8_t> buffer(40 + 3840 * 2160 * 6 + 64);
    const uint64_t n = vgrab_grab(h, buffer.data(), info, buffer.size(), format, still ? 1 : 0, 0, 0, 0, 0);
    buffer.resize(size_t(n));
    return buffer;
  }
  static GrabHeader HeaderOf(const std::vector<uint8_t>& grab) {
    GrabHeader header{};
    // A refused grab is an empty vector; it gives a header of zeros, so the size checks fail in
    // the test instead of reading past the end.
    if (grab.size() >= sizeof header) std::memcpy(&header, grab.data(), sizeof header);
    return header;
  }

  RecordingEventSink sink;
  Handle handle;
};

// The camera's stream form against the grab formats (RGB24, RAW, RGB48).
struct FormCase {
  const char* name;
  // Values for camera options 4, 6 and 12, in this order.
  uint32_t raw, bit_depth, output_format;
  // Expected answers, checked twice: against vgrab_can_grab and against whether the grab itself
  // returns bytes.
  bool rgb24, raw_grab, rgb48;
};

class OstrelEngineForms : public CameraEngineTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(OstrelEngineForms, GrabsTheFormatsTheStreamAllows) {
  const FormCase c = GetParam();
  Bound ostrel(OSTREL_LIBRARY);
  const auto stop = ostrel.Find<decltype(&Ostrel_Stop)>("Ostrel_Stop");
  const auto put_option = ostrel.Find<decltype(&Ostrel_put_Option)>("Ostrel_put_Option");
  ASSERT_NE(put_option, nullptr);
  HVgrab h = Open(1, Listed(1, kMonoModel));
  ASSERT_NE(h, nullptr);
  // This first start serves to get at a camera object whose options can be set; the frames under
  // test come from the second start.
  ASSERT_EQ(vgrab_start(h, 4, 3, 0), 0);
  // The program switches the stream form through the camera object while it is
  // stopped, and starts the engine again.
  auto* camera = static_cast<HOstrel>(vgrab_get_interface(h, nullptr));
  ASSERT_NE(camera, nullptr);
  // The camera is stopped directly, then the options are set, and vgrab_stop lets the engine end
  // its own run before it starts again with the new form.
  ASSERT_EQ(stop(camera), 0);
  for (const auto& [option, value] :
       {std::pair{kOptionRaw, c.raw}, std::pair{kOptionBitDepth, c.bit_depth}, {kOptionOutputFormat, c.output_format}})
    ASSERT_GE(put_option(camera, option, int32_t(value)), 0) << option;
  vgrab_stop(h, 0);
  ASSERT_EQ(vgrab_start(h, 4, 3, 0), 0);
  // The raw grab is compared with the chart sample by sample: at the default light.
  ASSERT_TRUE(
      vgrab::testing::LoadedOstrel{}.HoldDefaultLight(static_cast<HOstrel>(vgrab_get_interface(h, nullptr))));
  ASSERT_TRUE(WaitFrames(h, 3));
  int32_t width = 0, height = 0;
  // Read after the restart, so the sizes below are compared with the stream now running.
  ASSERT_EQ(vgrab_video_size(h, &width, &height), 0);

  EXPECT_EQ(vgrab_can_grab(h, kVgrabRgb24) != 0, c.rgb24);
  EXPECT_EQ(vgrab_can_grab(h, kVgrabRaw) != 0, c.raw_grab);
  EXPECT_EQ(vgrab_can_grab(h, kVgrabRgb48) != 0, c.rgb48);

  for (const auto& [format, bits] : {std::pair{kVgrabRgb24, 24}, std::pair{kVgrabRgb48, 48}}) {
    SCOPED_TRACE(bits);
    FrameInfo info{};
    const std::vector<uint8_t> grab = Grab(h, format, false, &info);
    // A format the form cannot give has to answer 0 bytes. In the Rgb24 case the 24-bit pass
    // checks a full bitmap and the 48-bit pass ends here.
    if (!(bits == 24 ? c.rgb24 : c.rgb48)) {
      EXPECT_TRUE(grab.empty());
      continue;
    }
    const GrabHeader header = HeaderOf(grab);
    EXPECT_EQ(grab.size(), 40 + BitmapStride(width, bits) * size_t(height));
    EXPECT_EQ(header.size, 40u);
    EXPECT_EQ(header.width, width);
    EXPECT_EQ(header.height, height);
    EXPECT_EQ(header.bits, bits);
    EXPECT_EQ(header.compression, 0u);
    EXPECT_EQ(info.width, uint32_t(width));
    EXPECT_NE(info.flag & OSTREL_FRAMEINFO_FLAG_SEQ, 0u);
    EXPECT_GT(info.seq, 0u);
  }

  FrameInfo info{};
  const std::vector<uint8_t> raw = Grab(h, kVgrabRaw, false, &info);
  // The Rgb24 and Rgb48 cases end here; the checks below need a raw stream.
  if (!c.raw_grab) {
    EXPECT_TRUE(raw.empty());
    return;
  }
  const GrabHeader header = HeaderOf(raw);
  const int32_t depth = header.bits;
  // The exact depth is the camera's choice, so the case fixes just the side of 8 it falls on:
  // bit_depth 1 must give more than 8 bits, 0 at most 8.
  EXPECT_EQ(depth > 8, c.bit_depth != 0);
  EXPECT_NE(header.compression, 0u) << "the raw four-character code";
  // Raw samples are packed without row padding, two bytes each above 8 bits: 640 x 480 at 12 bits
  // would be 40 + 614,400 bytes.
  ASSERT_EQ(raw.size(), 40 + size_t(width) * size_t(height) * (depth > 8 ? 2 : 1));
  EXPECT_TRUE(RawIsChartFrame(raw.data() + 40, width, height, depth, header.compression, kLineRoundedLight))
      << "the raw grab is not a frame of the camera's chart";
}

// Raw8 and Raw12 differ in the bit depth option alone, and that decides RGB48: {1, 0, 0} refuses
// it, {1, 1, 0} allows it.
INSTANTIATE_TEST_SUITE_P(Forms, OstrelEngineForms,
                         ::testing::Values(FormCase{"Rgb24", 0, 0, 0, true, false, false},
                                           FormCase{"Rgb48", 0, 0, 1, true, false, true},
                                           FormCase{"Raw8", 1, 0, 0, true, true, false},
                                           FormCase{"Raw12", 1, 1, 0, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The frames a hook saw, the newest last (at most 16 kept).
struct HookLog {
  // Guards frames, since the hook can run while the test's own thread searches them.
  std::mutex mu;
  std::vector<std::vector<uint8_t>> frames;
  static void Hook(void* context, void* rows, int32_t width, int32_t height, int32_t bits, int32_t) {
    auto* self = static_cast<HookLog*>(context);
    // The bits argument is the depth of one channel, not of a pixel: 8 selects 24-bit rows, 12
    // selects 48-bit rows.
    const int32_t pixel_bits = bits > 8 ? 48 : 24;
    const auto* first = static_cast<const uint8_t*>(rows);
    std::lock_guard lock(self->mu);
    // The rows are copied because the buffer belongs to the caller of the hook.
    self->frames.emplace_back(first, first + BitmapStride(width, pixel_bits) * size_t(height));
    if (self->frames.size() > 16) self->frames.erase(self->frames.begin());
  }
};

TEST_F(CameraEngineTest, OstrelGrabHoldsThePixelsTheHookSaw) {
  HVgrab h = Open(1, Listed(1, kMonoModel));
  HookLog log;
  // Installed before the start, so the log covers the stream from its first frame.
  ASSERT_EQ(vgrab_frame_pre(h, 1, &HookLog::Hook, &log), 0);
  ASSERT_EQ(vgrab_start(h, 4, 3, 0), 0);
  ASSERT_TRUE(WaitFrames(h, 3));
  const std::vector<uint8_t> grab = Grab(h, kVgrabRgb24, false);
  // Taken off right after the grab: later frames could push the grabbed one out of the 16 kept,
  // and the engine must not go on holding the address of a local.
  ASSERT_EQ(vgrab_frame_pre(h, 0, &HookLog::Hook, &log), 0);
  ASSERT_GT(grab.size(), 40u);
  // The hook gets rows without a header, so the 40 bytes are cut off before comparing.
  const std::vector<uint8_t> rows(grab.begin() + 40, grab.end());
  std::lock_guard lock(log.mu);
  EXPECT_NE(std::find(log.frames.begin(), log.frames.end(), rows), log.frames.end())
      << "the grab is not a frame the hook saw";
}

TEST_F(CameraEngineTest, OstrelSnapPostsTheStillWithItsTypeAtTheStillSize) {
  HVgrab h = Open(1, Listed(1, kMonoModel));
  ASSERT_EQ(vgrab_start(h, 4, 3, 0), 0);
  ASSERT_TRUE(WaitFrames(h, 1));
  EXPECT_NE(vgrab_can_grab_still(h), 0);
  // The 9 is the caller's own tag and has to come back as the lparam of the posted message.
  ASSERT_EQ(vgrab_grab_still(h, 0, 9), 0);
  ASSERT_TRUE(WaitReal([&] { return !sink.Of(kStillHeld).empty(); }));
  const auto held = sink.Of(kStillHeld);
  EXPECT_EQ(held[0].target, kView);
  EXPECT_EQ(held[0].lparam, 9);
  int32_t width = 0, height = 0;
  ASSERT_EQ(vgrab_still_size(h, &width, &height), 0);
  // Grabbed after the post, with the still flag set, so the size must be that of the held still,
  // which need not be the live size.
  const GrabHeader header = HeaderOf(Grab(h, kVgrabRgb24, true));
  EXPECT_EQ(header.width, width);
  EXPECT_EQ(header.height, height);
}

TEST_F(CameraEngineTest, OstrelCameraHeldElsewhereAnswersBusyAtStart) {
  Bound ostrel(OSTREL_LIBRARY);
  const auto open = ostrel.Find<decltype(&Ostrel_Open)>("Ostrel_Open");
  const auto close = ostrel.Find<decltype(&Ostrel_Close)>("Ostrel_Close");
  const std::string id = Listed(1, kMonoModel);
  HOstrel held = open(id.c_str());
  ASSERT_NE(held, nullptr);
  HVgrab h = Open(1, id);
  // ERROR_BUSY (170, hex AA) as an HRESULT. Opening the device succeeds even while another handle
  // holds the camera; the refusal comes at the start.
  EXPECT_EQ(vgrab_start(h, 4, 3, 0), int32_t(0x800700AAu));
  close(held);
}

TEST_F(CameraEngineTest, OstrelCameraObjectAnswersThroughItsSlots) {
  HVgrab h = Open(1, Listed(1, kMonoModel));
  ASSERT_EQ(vgrab_start(h, 4, 3, 0), 0);
  void* object = vgrab_get_interface(h, nullptr);
  ASSERT_NE(object, nullptr);
  using GetSize = HRESULT (*)(void*, int32_t*, int32_t*);  // slot 4
  int32_t width = 0, height = 0, video_width = 0, video_height = 0;
  // The object's first word points to a table of functions. Index 4 is the fifth entry, and the
  // object itself is passed as the first argument.
  ASSERT_EQ((*reinterpret_cast<GetSize* const*>(object))[4](object, &width, &height), 0);
  ASSERT_EQ(vgrab_video_size(h, &video_width, &video_height), 0);
  EXPECT_EQ(width, video_width);
  EXPECT_EQ(height, video_height);
}

TEST_F(CameraEngineTest, VarnixCameraStreamsAndPassesItsParameterEventsOn) {
  HVgrab h = Open(2, Listed(2, "V1080"));
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(vgrab_start(h, 4, 3, 0), 0);
  ASSERT_TRUE(WaitFrames(h, 2));
  int32_t width = 0, height = 0;
  ASSERT_EQ(vgrab_video_size(h, &width, &height), 0);
  EXPECT_EQ(width, 1920);
  EXPECT_EQ(HeaderOf(Grab(h, kVgrabRgb24, false)).width, 1920);

  Bound varnix(VARNIX_LIBRARY);
  const auto put_para = varnix.Find<decltype(&Varnix_put_Para)>("Varnix_put_Para");
  const auto get_para = varnix.Find<decltype(&Varnix_get_Para)>("Varnix_get_Para");
  auto* camera = static_cast<HVarnix>(vgrab_get_interface(h, nullptr));
  ASSERT_NE(camera, nullptr);
  ASSERT_EQ(put_para(camera, 2, 300), 0);  // gain
  // Other camera events may be posted too, so the whole list is searched for parameter 2 with the
  // new value 300.
  ASSERT_TRUE(WaitReal([&] {
    for (const auto& e : sink.Of(kCameraEvent))
      if (e.target == kView && e.wparam == 2u && e.lparam == 300) return true;
    return false;
  }));

  // The codec switch is parameter 24; the camera object stays the same handle.
  ASSERT_EQ(vgrab_put_codec(h, 1), 0);
  // Starts at a value the switch cannot have, so a call that leaves it untouched fails the check.
  int32_t codec = -1;
  ASSERT_EQ(get_para(camera, 24, &codec), 0);
  EXPECT_EQ(codec, 1);
  EXPECT_EQ(vgrab_get_interface(h, nullptr), camera);
}

TEST_F(CameraEngineTest, VarnixStillWithoutItsOwnStillPathIsTheLiveSize) {
  HVgrab h = Open(2, Listed(2, "V4K"));
  ASSERT_EQ(vgrab_start(h, 4, 3, 0), 0);
  ASSERT_TRUE(WaitFrames(h, 1));
  ASSERT_EQ(vgrab_grab_still(h, 0, 4), 0);
  ASSERT_TRUE(WaitReal([&] { return !sink.Of(kStillHeld).empty(); }));
  EXPECT_EQ(sink.Of(kStillHeld)[0].lparam, 4);
  const GrabHeader header = HeaderOf(Grab(h, kVgrabRgb24, true));
  EXPECT_EQ(header.width, 3840);
  EXPECT_EQ(header.height, 2160);
}

TEST_F(CameraEngineTest, VarnixCameraHeldElsewhereAnswersBusyAtStart) {
  const std::string id = Listed(2, "VMONO");
  // A busy camera still has to be listed; without this check an empty id could hide the reason for
  // a failed start.
  ASSERT_FALSE(id.empty());
  HVgrab h = Open(2, id);
  EXPECT_EQ(vgrab_start(h, 4, 3, 0), int32_t(0x800700AAu));
}

TEST_F(CameraEngineTest, UnpluggedVarnixCameraPostsMinusOneAndEnds) {
  // SetUp has already initialised the engine with the plain library, so that run is ended before
  // the other library is given.
  vgrab_fini();
  Init(VARNIX_UNPLUG_LIBRARY);
  // Loads the file the engine was given, so the unplug call acts on the engine's own camera
  // handle.
  Bound hooked(VARNIX_UNPLUG_LIBRARY);
  const auto unplug = hooked.Find<int (*)(HVarnix)>("VarnixTest_Unplug");
  ASSERT_NE(unplug, nullptr);
  HVgrab h = Open(2, Listed(2, "V1080"));
  ASSERT_EQ(vgrab_start(h, 4, 3, 0), 0);
  ASSERT_TRUE(WaitFrames(h, 1));
  ASSERT_EQ(unplug(static_cast<HVarnix>(vgrab_get_interface(h, nullptr))), 0);
  // The message carries -1 in an unsigned wparam, hence the signed cast in the comparison.
  ASSERT_TRUE(WaitReal([&] {
    for (const auto& e : sink.Of(kCameraEvent))
      if (e.target == kView && int64_t(e.wparam) == -1) return true;
    return false;
  }));
  // Waited for separately, because the state may change later than the event is posted.
  EXPECT_TRUE(WaitReal([&] { return vgrab_get_state(h) == 3; }));
}

}  // namespace
}  // namespace vgrab::testing

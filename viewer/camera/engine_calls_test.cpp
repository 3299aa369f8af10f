// The pane's call layers over the real libraries: the capture engine on its simulated
// devices, and Varnix on its simulated cameras, each attached to the pane as the live
// frame attaches them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "vgrab/camera_control.h"
#include "engine_calls.h"
#include "profile_store.h"
#include "camera_test_engine.h"
#include "varnix_calls.h"
#include "varnix_params.h"
#include "win/virtual_clock.h"

namespace kestrix::camera {
namespace {

class EngineCallsTest : public ::testing::Test {
 protected:
  // The setup only points at the profile and the registry, both members of the same fixture, so
  // they outlive a pane that a test body builds from it.
  void SetUp() override {
    testing::StartEngine(sink_);
    testing::RegisterStandIns(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
  }
  void TearDown() override {
    // The device handle is given up before the engine is shut down, so no device is still open
    // when vgrab_fini runs.
    handle_.reset();
    vgrab_fini();
  }
  // Opens and starts one device and keeps it in handle_, which holds one device at a time. The
  // returned EngineCalls keeps only a plain engine pointer, so it must not be used after handle_
  // is reset. The checks are EXPECT because the ASSERT macros need a function that returns void; a
  // caller that must stop on failure asserts Valid() itself.
  EngineCalls Open(const char* id, uint32_t subkind) {
    const CaptureSource record{id, "Simulated device", 3, subkind, nullptr};
    handle_.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, 0, &record));
    EXPECT_NE(handle_, nullptr);
    EXPECT_EQ(vgrab_start(handle_.get(), 4, 3, 0), 0);
    return EngineCalls(Handle());
  }
  // The same number that the pane stores as engineHandle, so the two can be compared directly.
  uint64_t Handle() const { return uint64_t(reinterpret_cast<uintptr_t>(handle_.get())); }

  win::VirtualClockScope clock_;  // before any thread starts
  vgrab::testing::RecordingEventSink sink_;
  vgrab::testing::Handle handle_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
};

TEST_F(EngineCallsTest, WithoutAHandleEveryCallFailsAndChangesNothing) {
  const EngineCalls none(0);
  EXPECT_FALSE(none.Valid());
  // Each optional converts to bool by whether it holds a value, so a returned 0 would count as an
  // answer and fail the test.
  EXPECT_FALSE(none.GetFbs(12) || none.GetHis(20) || none.GetSam(5));
  EXPECT_FALSE(none.RangeHis(50) || none.RangeSam(39));
  EXPECT_EQ(none.Info(), nullptr);
  EXPECT_EQ(none.GetInterface(vgrab::kIID_IAMVideoProcAmp), nullptr);
  EXPECT_EQ(none.GetFlip(), 0);
  EXPECT_EQ(none.GetFourcc(), 0u);
  none.PutFlip(3, 3);
  EXPECT_FALSE(none.GetNegative() || none.IsDfc() || none.HasDfc() || none.IsFfc() || none.HasFfc());
  EXPECT_FALSE(none.HasStill() || none.EnIsp() || none.Capturing());
  EXPECT_FALSE(none.VideoSize() || none.StillSize());
  EXPECT_TRUE(none.Capabilities(false).empty());
  // The failing calls that answer an HRESULT share one loop: a negative number is failure.
  for (int32_t hr : {none.DfcEnable(true), none.DfcOnce(5), none.DfcImport("x.bmp"), none.DfcExport("x.bmp"),
                     none.FfcEnable(true), none.FfcOnce(5), none.FfcImport("x.bmp"), none.FfcExport("x.bmp"),
                     none.CaptureAstro("x.ser", 0, 0), none.StopCapture()})
    EXPECT_LT(hr, 0);
  int32_t rename = 0;
  EXPECT_LT(none.CaptureMicro(0, &rename), 0);
  none.PutNegative(true);  // nothing to reach: no crash
  none.PutTrigger(1, 1);
}

// The codec of the engine's first live format record, which a fresh device runs.
uint32_t caps0fourcc(const EngineCalls& engine) {
  // An empty list gives 0 instead of reading a missing first record. The caller has already
  // expected a non-zero live format, so an empty list cannot pass its comparison.
  const std::vector<EngineCapability> caps = engine.Capabilities(false);
  return caps.empty() ? 0 : caps.front().fourcc;
}

TEST_F(EngineCallsTest, EveryCallReachesTheEngineOfAStartedDevice) {
  const EngineCalls engine = Open("simulated:his:85:64x48", 2);
  ASSERT_TRUE(engine.Valid());
  // The 85 in the identifier comes back as the value of property 20.
  EXPECT_EQ(engine.GetHis(20), 85);
  engine.PutHis(2, 1);
  EXPECT_EQ(engine.GetHis(2), 1);
  EXPECT_FALSE(engine.GetFbs(12));  // not an FBS device
  EXPECT_FALSE(engine.GetSam(5));
  const std::optional<PropertyRange> bandwidth = engine.RangeHis(50);
  ASSERT_TRUE(bandwidth);
  EXPECT_LT(bandwidth->minimum, bandwidth->maximum);
  ASSERT_NE(engine.Info(), nullptr);
  EXPECT_STREQ(engine.Info()->displayname, "Simulated device");
  engine.PutNegative(true);
  EXPECT_TRUE(engine.GetNegative());
  // The first put sets both bits (3). The second has value 0 and mask 1, so it clears bit 0 alone
  // and leaves 2; a put that ignored its mask would leave 0.
  engine.PutFlip(3, 3);
  engine.PutFlip(0, 1);
  EXPECT_EQ(engine.GetFlip(), 2);
  EXPECT_NE(engine.GetFourcc(), 0u);
  EXPECT_EQ(engine.GetFourcc(), caps0fourcc(engine));
  engine.PutTrigger(2, 4);
  // EngineCalls has a trigger put but no get, so the result is read from the engine directly.
  int32_t mode = 0, run = 0;
  ASSERT_EQ(vgrab_get_trigger(handle_.get(), &mode, &run), 0);
  // One number checks both answers: mode 2 and run 4 give 2 * 10 + 4 = 24.
  EXPECT_EQ(mode * 10 + run, 24);
  engine.PutCapture(kVgrabRaw);
  EXPECT_EQ(vgrab_can_grab(handle_.get(), -1), 0);  // the device sends no raw samples
  // The size is the 64x48 of the identifier, and the first format record below must agree with it.
  EXPECT_EQ(engine.VideoSize(), (FrameSize{64, 48}));
  EXPECT_TRUE(engine.StillSize());
  EXPECT_FALSE(engine.HasStill());
  EXPECT_FALSE(engine.EnIsp());
  const std::vector<EngineCapability> caps = engine.Capabilities(false);
  ASSERT_FALSE(caps.empty());
  EXPECT_EQ(caps.front().size, (FrameSize{64, 48}));
  EXPECT_FALSE(engine.IsDfc() || engine.HasDfc() || engine.IsFfc() || engine.HasFfc());
  EXPECT_LT(engine.DfcEnable(true), 0);  // no field held yet
  EXPECT_LT(engine.FfcEnable(true), 0);
  // 0 and 100 are the nearest frame counts outside the range, one below and one above.
  EXPECT_LT(engine.DfcOnce(0), 0);       // frames 1..99
  EXPECT_LT(engine.FfcOnce(100), 0);
  EXPECT_FALSE(engine.Capturing());
}

TEST_F(EngineCallsTest, TheCodecListHoldsEachCodecOnceInRecordOrder) {
  const EngineCalls engine = Open("simulated:sam:64x48", 3);
  // The expected list is built here separately: a codec enters at its first record and later
  // repeats are skipped, so records with codecs A, B, A give A, B.
  std::vector<uint32_t> order;
  for (const EngineCapability& c : engine.Capabilities(false))
    if (std::find(order.begin(), order.end(), c.fourcc) == order.end()) order.push_back(c.fourcc);
  const std::vector<uint32_t> codecs = GetEngineFourccList(engine);
  EXPECT_EQ(codecs, order);
  // A set drops duplicates, so equal sizes prove that no codec is listed twice.
  EXPECT_EQ(std::set<uint32_t>(codecs.begin(), codecs.end()).size(), codecs.size());
  EXPECT_GE(codecs.size(), 2u);  // the simulated devices offer several pixel formats
}

// One device and what the pane must make of it. The subkind goes into the device record when the
// device is opened, while familyFlags go to the pane with the live camera; the two are given
// separately, so a row must keep them in agreement.
struct EngineProbeCase {
  const char* id;
  uint32_t subkind;
  uint32_t familyFlags;
  int variant;
  int supportBps, supportLightSource, supportCodec;
};

TEST_F(EngineCallsTest, TheRealProbeOfEachSimulatedFamilyGivesItsVariant) {
  // The two HIS rows differ in the number inside the identifier and in the extended flag, and
  // expect variant 14 with SupportBps 1 in place of variant 10 with 0.
  const EngineProbeCase cases[] = {
      {"simulated:fbs:64x48", 1, kFamilyFbs, 5, 0, 0, 0},
      {"simulated:his:85:64x48", 2, kFamilyHis, 10, 0, 1, 0},
      {"simulated:his:200:64x48", 2, kFamilyHis | kFamilyHisExtended, 14, 1, 1, 0},
      {"simulated:sam:64x48", 3, kFamilySam, 12, 0, 1, 1},
      {"simulated:uvc:64x48", 0, 0, 9, 0, 0, 0},  // no white balance among its controls
  };
  for (const EngineProbeCase& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(Open(c.id, c.subkind).Valid());
    // Each case gets a fresh pane, so nothing learnt from the previous device can satisfy the
    // checks.
    CCameraPane pane(setup_);
    pane.Create();
    LiveCameraInfo live;
    // The pane gets a plain pointer; the fixture's handle_ keeps the device.
    live.engine = handle_.get();
    live.kind = int(kEngineDevice);
    live.flags = c.familyFlags;
    pane.AttachCamera(live);
    // A reference into the pane, not a copy: the checks have to come before the empty attach
    // below.
    const CameraPaneState& s = pane.State();
    EXPECT_EQ(s.panelVariant, c.variant);
    EXPECT_EQ(s.caps.SupportBps, c.supportBps);
    EXPECT_EQ(s.caps.SupportLightSource, c.supportLightSource);
    EXPECT_EQ(s.caps.SupportCodec, c.supportCodec);
    EXPECT_EQ(s.engineHandle, Handle());
    // The pane is given an empty camera before the device is closed, so the order here must stay:
    // attach nothing first, reset the handle second.
    pane.AttachCamera(LiveCameraInfo{});
    handle_.reset();
  }
}

TEST_F(EngineCallsTest, APlainDeviceAnswersItsAmplifiersWhiteBalanceCapability) {
  const EngineCalls engine = Open("simulated:uvc:64x48", 0);
  // Family flags of 0 mark the plain device, the case in which the amplifier is asked about white
  // balance.
  const EngineAnswers plain = GatherEngineAnswers(engine, 0);
  EXPECT_TRUE(plain.liveWindow);
  EXPECT_EQ(plain.devicePath, "simulated:uvc:64x48");
  EXPECT_FALSE(plain.whiteBalanceCaps);  // the amplifier answers, its white balance does not
  // With no engine behind the calls the answers report no live window, which tells this case from
  // a device that merely lacks a capability.
  EXPECT_FALSE(GatherEngineAnswers(EngineCalls(0), 0).liveWindow);
}

// ---- Varnix ----

class VarnixCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library is loaded at run time and RTLD_LOCAL keeps its symbols out of the global scope,
    // so the tests reach its functions through dlsym. RTLD_NOW makes an unresolved symbol fail
    // here and not at a later call.
    lib_ = dlopen(VARNIX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib_, nullptr) << dlerror();
    open_ = reinterpret_cast<decltype(open_)>(dlsym(lib_, "Varnix_Open"));
    stop_ = reinterpret_cast<decltype(stop_)>(dlsym(lib_, "Varnix_Stop"));
    // A fatal failure here skips the test body, but TearDown still runs. opened_ is then empty, so
    // the null stop_ is not called.
    ASSERT_TRUE(open_ && stop_);
    testing::RegisterStandIns(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
  }
  void TearDown() override {
    for (HVarnix h : opened_) stop_(h);
  }
  // Binds every name the pane uses except `hidden`.
  VarnixCalls Bind(const std::string& hidden = {}) const {
    // The resolver adds the library's prefix, so "put_Para" is looked up as "Varnix_put_Para". The
    // hidden name answers null, just as dlsym does for a function the library lacks. It is
    // captured by copy because the resolver may be used after the argument is gone; lib_ is
    // reached through the fixture.
    return VarnixCalls([this, hidden](const char* name) -> void* {
      if (name == hidden) return nullptr;
      return dlsym(lib_, ("Varnix_" + std::string(name)).c_str());
    });
  }
  HVarnix Open(const char* id) {
    HVarnix h = open_(id);
    // Only handles that really opened are remembered, so TearDown stops each of them and no null.
    if (h != nullptr) opened_.push_back(h);
    return h;
  }

  void* lib_ = nullptr;
  HVarnix (*open_)(const char*) = nullptr;
  int32_t (*stop_)(HVarnix) = nullptr;
  std::vector<HVarnix> opened_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
};

TEST_F(VarnixCallsTest, TheDeviceBlockIsCopiedWholeAndItsMembersRead) {
  const VarnixCalls varnix = Bind();
  HVarnix h = Open("sim0-v1080");
  ASSERT_NE(h, nullptr);
  VarnixDeviceInfo copy{};
  ASSERT_TRUE(varnix.CopyDevice(h, copy));
  // Compares every byte of the copy with the library's own block, which also covers members that
  // are not read one by one below.
  EXPECT_EQ(std::memcmp(&copy, varnix.Device(h), sizeof copy), 0);
  // Exposure (id 1), gain (2), bandwidth (15) as the model's table gives them.
  EXPECT_EQ(copy.params[1].fixed, 0);
  EXPECT_EQ(copy.params[1].maximum, 1000000);
  EXPECT_EQ(copy.params[2].minimum, 100);
  EXPECT_EQ(copy.params[15].fixed, 0);
  EXPECT_NE(copy.params[17].fixed, 0);  // compensation is fixed
  EXPECT_EQ(VarnixEntry(copy, 1), &copy.params[1]);
  // An entry is a pointer into the copy itself; ids below 0 and from 64 up give null instead of an
  // address outside the block.
  for (int64_t outside : {-1, 64, 1000}) EXPECT_EQ(VarnixEntry(copy, outside), nullptr) << outside;

  EXPECT_EQ(varnix.GetPara(h, kVarnixGain), 100);
  varnix.PutPara(h, kVarnixGain, 250);
  EXPECT_EQ(varnix.GetPara(h, kVarnixGain), 250);
  EXPECT_EQ(varnix.GetSize(h), (FrameSize{1920, 1080}));
  EXPECT_EQ(varnix.GetCapSize(h), (FrameSize{3840, 2160}));
  EXPECT_EQ(varnix.GetSizeById(copy, 1), (FrameSize{1280, 720}));
  // Sizes count from 0, so size_count is the first index past the end and has no size.
  EXPECT_FALSE(varnix.GetSizeById(copy, int32_t(copy.size_count)));
}

TEST_F(VarnixCallsTest, AnUnboundFunctionLeavesItsCallsDoingNothing) {
  HVarnix h = Open("sim0-v1080");
  ASSERT_NE(h, nullptr);
  const VarnixCalls noPut = Bind("put_Para");
  noPut.PutPara(h, kVarnixGain, 300);
  // Read through a fully bound layer: the gain is still the 100 it started with, not 300, so the
  // unbound put did not reach the camera.
  EXPECT_EQ(Bind().GetPara(h, kVarnixGain), 100);
  EXPECT_FALSE(Bind("get_Para").GetPara(h, kVarnixGain));
  EXPECT_FALSE(Bind("get_CapSize").GetCapSize(h));
  EXPECT_FALSE(Bind("get_Size").GetSize(h));
  VarnixDeviceInfo copy{};
  const VarnixCalls noDevice = Bind("get_Device");
  // A caller can ask beforehand whether the block is readable; the copy fails in the same case.
  EXPECT_FALSE(noDevice.CanReadDevice());
  EXPECT_FALSE(noDevice.CopyDevice(h, copy));
  // The block comes from a second, fully bound layer and index 0 is a real size, so the empty
  // answer can only come from the hidden function.
  EXPECT_FALSE(Bind("get_Size_ById").GetSizeById(*Bind().Device(h), 0));
  EXPECT_FALSE(VarnixCalls().GetPara(h, kVarnixGain));  // nothing bound at all
  EXPECT_FALSE(Bind().GetPara(nullptr, kVarnixGain));
}

// The switches a camera with fixed flip and colour-mode parameters is driven by,
// round-tripped on the camera, and the codec list of its block.
TEST_F(VarnixCallsTest, TheSwitchesAndCodecsReachTheCamera) {
  const VarnixCalls varnix = Bind();
  HVarnix h = Open("sim1-v4k");
  ASSERT_NE(h, nullptr);
  // Pointers to member functions let one loop drive all four switches. The name serves twice: in
  // failure messages and, behind "put_" or "get_", as the function to hide.
  struct Switch {
    const char* name;
    void (VarnixCalls::*put)(void*, bool) const;
    std::optional<bool> (VarnixCalls::*get)(void*) const;
  };
  const Switch switches[] = {{"HFlip", &VarnixCalls::PutHFlip, &VarnixCalls::GetHFlip},
                             {"VFlip", &VarnixCalls::PutVFlip, &VarnixCalls::GetVFlip},
                             {"Chrome", &VarnixCalls::PutChrome, &VarnixCalls::GetChrome},
                             {"Negative", &VarnixCalls::PutNegative, &VarnixCalls::GetNegative}};
  for (const Switch& sw : switches) {
    SCOPED_TRACE(sw.name);
    // Comparing with false demands a value: an empty optional is not equal to false. EXPECT_FALSE
    // on the optional, used further down, demands the opposite, that there is no value.
    EXPECT_EQ((varnix.*sw.get)(h), false);
    (varnix.*sw.put)(h, true);
    EXPECT_EQ((varnix.*sw.get)(h), true);
    // Unbound, the put changes nothing and the get answers none.
    (Bind(std::string("put_") + sw.name).*sw.put)(h, false);
    // The switch was left on, so an unbound put of false that still got through would show here.
    EXPECT_EQ((varnix.*sw.get)(h), true);
    EXPECT_FALSE((Bind(std::string("get_") + sw.name).*sw.get)(h));
    (varnix.*sw.put)(h, false);
    EXPECT_EQ((varnix.*sw.get)(h), false);
    EXPECT_FALSE((varnix.*sw.get)(nullptr));
  }

  // The expected codecs are in the block's order, and the comparison of vectors checks that order
  // too.
  const uint32_t mjpg = VARNIX_FOURCC('M', 'J', 'P', 'G'), yuy2 = VARNIX_FOURCC('Y', 'U', 'Y', '2');
  EXPECT_EQ(varnix.GetCodec(*varnix.Device(h)), (std::vector<uint32_t>{mjpg, yuy2}));
  HVarnix mono = Open("sim2-vmono");
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(varnix.GetCodec(*varnix.Device(mono)), (std::vector<uint32_t>{VARNIX_FOURCC('Y', '8', '0', '0')}));
  EXPECT_TRUE(Bind("get_Codec").GetCodec(*varnix.Device(h)).empty());
}

// A parameter's record from the copied block: ids outside the block's records read
// as fixed, so no dialog offers to change them.
TEST_F(VarnixCallsTest, AParameterOutsideTheBlockReadsAsFixed) {
  HVarnix h = Open("sim1-v4k");
  ASSERT_NE(h, nullptr);
  VarnixDeviceInfo copy{};
  ASSERT_TRUE(Bind().CopyDevice(h, copy));
  struct Case {
    int64_t id;
    bool adjustable;
    int32_t def;
  };
  // Besides the neighbours of the block's ends, the list holds 1 << 40, whose low 32 bits are 0. A
  // lookup that first narrowed the id would take it for record 0, so the id must be checked in its
  // full width.
  const Case cases[] = {{kVarnixTemperature, true, 6503}, {kVarnixTint, true, 1000},
                        {kVarnixHorizontalFlip, false, 0},  // fixed on this camera
                        {kVarnixGamma, true, 100},          {63, false, 0},
                        {64, false, 0},                     {-1, false, 0},
                        {int64_t(1) << 40, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(VarnixAdjustable(copy, c.id), c.adjustable);
    EXPECT_EQ(VarnixParamOf(copy, c.id).def, c.def);
  }
  // An outside id gets a record with an empty range, 0..0, as well as a default of 0.
  EXPECT_EQ(VarnixParamOf(copy, 64).minimum, 0);
  EXPECT_EQ(VarnixParamOf(copy, 64).maximum, 0);
}

// While dragged, a slider shows no camera events for its value; the release reads
// the camera's value back, which may differ from what the drag last sent.
TEST_F(VarnixCallsTest, ADraggedSliderIgnoresEventsAndReadsBackOnRelease) {
  const VarnixCalls varnix = Bind();
  HVarnix h = Open("sim1-v4k");
  ASSERT_NE(h, nullptr);
  VarnixDragFlag drag;
  EXPECT_TRUE(drag.ShowsEvents());
  drag.Begin();
  EXPECT_TRUE(drag.Dragging());
  EXPECT_FALSE(drag.ShowsEvents());
  varnix.PutPara(h, kVarnixTemperature, 5000);
  varnix.PutPara(h, kVarnixTemperature, 7200);  // the camera settles elsewhere
  // The release answers what the camera holds now, 7200, and not the 5000 sent first. It also ends
  // the drag, so events are shown again.
  EXPECT_EQ(drag.Release(varnix, h, kVarnixTemperature), 7200);
  EXPECT_TRUE(drag.ShowsEvents());

  // Without the read (unbound or no camera) the release still ends the drag.
  drag.Begin();
  EXPECT_FALSE(drag.Release(Bind("get_Para"), h, kVarnixTemperature));
  EXPECT_TRUE(drag.ShowsEvents());
  drag.Begin();
  // With no camera there is nothing to read, yet the flag must clear, or the slider would go on
  // ignoring events.
  EXPECT_FALSE(drag.Release(varnix, nullptr, kVarnixTemperature));
  EXPECT_FALSE(drag.Dragging());
}

// One camera with the panel variant and the capability flags that the pane must derive from its
// block.
struct VarnixProbeCase {
  const char* id;
  int variant;
  int efl, afdm, af, lightSource;
};

TEST_F(VarnixCallsTest, EachSimulatedCameraAttachesWithTheVariantOfItsFlags) {
  const VarnixProbeCase cases[] = {
      {"sim0-v1080", 7, 0, 0, 0, 0},  // automatic white balance switch with gains
      {"sim1-v4k", 4, 0, 0, 0, 0},    // colour temperature only
      {"sim2-vmono", 2, 0, 0, 0, 0},
      {"sim3-vaf", 6, 1, 0, 0, 1},    // lens with autofocus first; a light source
  };
  // The bound calls go into the setup before the pane is constructed from it.
  setup_.varnix = Bind();
  // One pane serves all the cameras in turn, so the loop also shows that a new attach replaces the
  // variant and the flags of the camera before.
  CCameraPane pane(setup_);
  pane.Create();
  for (const VarnixProbeCase& c : cases) {
    SCOPED_TRACE(c.id);
    HVarnix h = Open(c.id);
    ASSERT_NE(h, nullptr);
    LiveCameraInfo live;
    live.camera = h;
    live.kind = int(kVarnixCamera);
    pane.AttachCamera(live);
    const CameraPaneState& s = pane.State();
    EXPECT_EQ(s.panelVariant, c.variant);
    EXPECT_EQ(std::memcmp(&s.varnixInfo, setup_.varnix.Device(h), sizeof s.varnixInfo), 0);
    // Three flags of 0 or 1 become the digits of one number: the autofocus camera expects 1 * 100
    // + 0 * 10 + 0 = 100.
    EXPECT_EQ(s.caps.SupportEfl * 100 + s.caps.SupportAFDM * 10 + s.caps.SupportAF, c.efl * 100 + c.afdm * 10 + c.af);
    EXPECT_EQ(s.caps.SupportLightSource, c.lightSource);
    pane.AttachCamera(LiveCameraInfo{});
  }
}

}  // namespace
}  // namespace kestrix::camera

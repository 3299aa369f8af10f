#include "icam_camera_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "device/camera/camera_interfaces.h"
#include "device/camera/icam.h"
#include "device/camera/testing/recording_camera.h"

// The library's recording camera answers 0x100 + slot from every slot and
// records the index; this one also hands out a counted still-image interface.
namespace ostrel::kx_test {

class StillCamera : public testing::RecordingSlots, public IStillImage {
 public:
  HRESULT QueryInterface(const win::GUID& iid, void** out) override {
    calls.push_back(0);
    *out = hasStill && iid == kIID_IStillImage ? static_cast<IStillImage*>(this) : nullptr;
    if (*out != nullptr) ++references;
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  uint32_t AddRef() override { return uint32_t(++references); }
  uint32_t Release() override { return uint32_t(--references); }
  HRESULT put_StillSize(int32_t, int32_t) override { return E_NOTIMPL; }
  HRESULT get_StillSize(int32_t* width, int32_t* height) override { return *width = 640, *height = 480, S_OK; }
  HRESULT put_eStillSize(uint32_t) override { return E_NOTIMPL; }
  HRESULT get_eStillSize(uint32_t* index) override { return *index = 1, S_OK; }
  uint32_t get_StillResolutionNumber() override { return 3; }
  HRESULT get_StillResolution(uint32_t index, int32_t* width, int32_t* height) override {
    *width = 100 + int32_t(index);
    *height = 50;
    return S_OK;
  }
  bool hasStill = true;
  int references = 0;
};

// Hands out a counted serial-number interface.
class SerialCamera : public testing::RecordingSlots, public ISerialNumber {
 public:
  HRESULT QueryInterface(const win::GUID& iid, void** out) override {
    *out = iid == kIID_ISerialNumber ? static_cast<ISerialNumber*>(this) : nullptr;
    if (*out != nullptr) ++references;
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  uint32_t AddRef() override { return uint32_t(++references); }
  uint32_t Release() override { return uint32_t(--references); }
  HRESULT get_SerialNumber(char* text) override {
    std::snprintf(text, 32, "%s", "SN-0042");
    return S_OK;
  }
  HRESULT get_ModelName(char*) override { return E_NOTIMPL; }
  int references = 0;
};

// Hands out a counted internal interface that keeps the two mode times.
class InternalCamera : public testing::RecordingSlots, public IInternal {
 public:
  HRESULT QueryInterface(const win::GUID& iid, void** out) override {
    *out = iid == kIID_IInternal ? static_cast<IInternal*>(this) : nullptr;
    if (*out != nullptr) ++references;
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  uint32_t AddRef() override { return uint32_t(++references); }
  uint32_t Release() override { return uint32_t(--references); }
  uint32_t get_ResolutionFrameRate() override { return 0; }
  uint32_t get_ResolutionFrameRateN(uint32_t) override { return 0; }
  HRESULT put_FrameHook(FrameHook, void*, int32_t) override { return E_NOTIMPL; }
  HRESULT put_ModeTime(int32_t trigger, int32_t value) override {
    if (trigger != 0 && trigger != 1) return E_INVALIDARG;
    times[trigger] = value;
    return S_OK;
  }
  HRESULT get_ModeTime(int32_t trigger, int32_t* value) override {
    if (trigger != 0 && trigger != 1) return E_INVALIDARG;
    *value = times[trigger];
    return S_OK;
  }
  HRESULT put_PipelineMode(int32_t) override { return E_NOTIMPL; }
  HRESULT get_PipelineMode(int32_t*) override { return E_NOTIMPL; }
  int32_t times[2] = {};
  int references = 0;
};

}  // namespace ostrel::kx_test

namespace kestrix {
namespace {

using ostrel::testing::RecordingSlots;
using ostrel::kx_test::InternalCamera;
using ostrel::kx_test::SerialCamera;
using ostrel::kx_test::StillCamera;

TEST(IcamCameraCalls, TheSlotTableMatchesTheLibrarysSlots) {
  std::map<std::string, int> library;
#define KX_SLOT_NAME(slot, result, name, args, fallback) library[#name] = slot;
  OSTREL_ICAM_SLOTS(KX_SLOT_NAME)
#undef KX_SLOT_NAME
  for (const IcamSlot& slot : kIcamSlots) {
    ASSERT_TRUE(library.count(slot.name)) << slot.name;
    EXPECT_EQ(library[slot.name], slot.index) << slot.name;
  }
}

TEST(IcamCameraCalls, EachOperationReachesItsSlotAndAnswersWithIt) {
  uint32_t u = 0;
  int32_t i = 0;
  uint16_t s = 0;
  const char* text = nullptr;
  float f = 0;
  int32_t gains[3] = {};
  uint16_t offsets[3] = {};
  uint16_t levels[4] = {};
  CameraCalls::LevelArea area;
  struct Case {
    IcamCall call;
    std::function<int64_t(CameraCalls&)> run;
  };
  const Case cases[] = {
      {kIcamVenReq, [&](CameraCalls& c) { return c.VenReq(1, 2, 1, 3, 4, nullptr, 0, &u); }},
      {kIcamSetName, [&](CameraCalls& c) { return c.SetName("name", nullptr, 0); }},
      {kIcamPutRealTime, [&](CameraCalls& c) { return c.PutRealTime(1); }},
      {kIcamGetAutoExpoEnable, [&](CameraCalls& c) { return c.get_AutoExpoEnable(&i); }},
      {kIcamGetExpoTime, [&](CameraCalls& c) { return c.get_ExpoTime(&u); }},
      {kIcamGetExpoAGain, [&](CameraCalls& c) { return c.get_ExpoAGain(&s); }},
      {kIcamGetOption, [&](CameraCalls& c) { return c.get_Option(23, &i); }},
      {kIcamPutOption, [&](CameraCalls& c) { return c.put_Option(23, 2); }},
      {kIcamGetRoi, [&](CameraCalls& c) { return c.get_Roi(&u, &u, &u, &u); }},
      {kIcamPutRoi, [&](CameraCalls& c) { return c.put_Roi(0, 0, 16, 16); }},
      {kIcamGetHFlip, [&](CameraCalls& c) { return c.get_HFlip(&i); }},
      {kIcamGetVFlip, [&](CameraCalls& c) { return c.get_VFlip(&i); }},
      {kIcamGetESize, [&](CameraCalls& c) { return c.get_eSize(&u); }},
      {kIcamGetResolutionRatio, [&](CameraCalls& c) { return c.get_ResolutionRatio(0, &i, &i); }},
      {kIcamGetExpTimeRange, [&](CameraCalls& c) { return c.get_ExpTimeRange(&u, &u, &u); }},
      {kIcamGetExpoAGainRange, [&](CameraCalls& c) { return c.get_ExpoAGainRange(&s, &s, &s); }},
      {kIcamGetRealExpoTime, [&](CameraCalls& c) { return c.get_RealExpoTime(&u); }},
      {kIcamGetField, [&](CameraCalls& c) { return int64_t(c.get_Field()); }},
      {kIcamIoControl, [&](CameraCalls& c) { return c.IoControl(0, 47, 0, &i); }},
      {kIcamRelease, [&](CameraCalls& c) { return int64_t(static_cast<IcamCameraCalls&>(c).ReleaseHandle()); }},
      {kIcamQueryCapability, [&](CameraCalls& c) { return c.query_Capability("issupportgain", &i); }},
      {kIcamGetTemperature, [&](CameraCalls& c) { return c.get_Temperature(reinterpret_cast<int16_t*>(&s)); }},
      {kIcamPutHZ, [&](CameraCalls& c) { return c.put_HZ(2); }},
      {kIcamGetFocusMotor, [&](CameraCalls& c) { return c.get_FocusMotor(&u); }},
      {kIcamGetLensInfo, [&](CameraCalls& c) { return c.get_LensInfo(&u); }},
      {kIcamGetAFState, [&](CameraCalls& c) { return c.get_AFState(&u); }},
      {kIcamPutAFMode, [&](CameraCalls& c) { return c.put_AFMode(2, 1, 100, 900); }},
      {kIcamPutAFAperture, [&](CameraCalls& c) { return c.put_AFAperture(3); }},
      {kIcamPutAFFMPos, [&](CameraCalls& c) { return c.put_AFFMPos(-5); }},
      {kIcamGetBinning, [&](CameraCalls& c) { return c.get_Binning(&text, &text); }},
      {kIcamPutVignetEnable, [&](CameraCalls& c) { return c.put_VignetEnable(0); }},
      {kIcamGetVignetEnable, [&](CameraCalls& c) { return c.get_VignetEnable(&i); }},
      {kIcamGetBinningNumber, [&](CameraCalls& c) { return c.get_BinningNumber(); }},
      {kIcamGetDevicePixelFormats, [&](CameraCalls& c) { return c.get_DevicePixelFormats(-1, &u); }},
      {kIcamExportCfg, [&](CameraCalls& c) { return c.export_Cfg("*"); }},
      {kIcamGetChrome, [&](CameraCalls& c) { return c.get_Chrome(&i); }},
      {kIcamGetMonoMode, [&](CameraCalls& c) { return c.get_MonoMode(); }},
      {kIcamGetPixelSize, [&](CameraCalls& c) { return c.get_PixelSize(0, &f, &f); }},
      {kIcamFfcOnce, [&](CameraCalls& c) { return c.FfcOnce(); }},
      {kIcamDfcOnce, [&](CameraCalls& c) { return c.DfcOnce(); }},
      {kIcamFpncOnce, [&](CameraCalls& c) { return c.FpncOnce(); }},
      {kIcamDfcExport, [&](CameraCalls& c) { return c.DfcExport("a.dfc"); }},
      {kIcamDfcImport, [&](CameraCalls& c) { return c.DfcImport("a.dfc"); }},
      {kIcamFfcExport, [&](CameraCalls& c) { return c.FfcExport("a.ffc"); }},
      {kIcamFfcImport, [&](CameraCalls& c) { return c.FfcImport("a.ffc"); }},
      {kIcamFpncExport, [&](CameraCalls& c) { return c.FpncExport("a.fpnc"); }},
      {kIcamFpncImport, [&](CameraCalls& c) { return c.FpncImport("a.fpnc"); }},
      {kIcamGetSize, [&](CameraCalls& c) { return c.get_Size(&i, &i); }},
      {kIcamGetResolutionNumber, [&](CameraCalls& c) { return int64_t(c.get_ResolutionNumber()); }},
      {kIcamGetResolution, [&](CameraCalls& c) { return c.get_Resolution(1, &i, &i); }},
      {kIcamGetRawFormat, [&](CameraCalls& c) { return c.get_RawFormat(&u, &u); }},
      {kIcamQueryName, [&](CameraCalls& c) { return c.query_Name("triggertimeout", &u, sizeof u); }},
      {kIcamTrigger, [&](CameraCalls& c) { return c.Trigger(0xFFFF); }},
      {kIcamPutTempTint, [&](CameraCalls& c) { return c.put_TempTint(6503, 1000); }},
      {kIcamGetTempTint, [&](CameraCalls& c) { return c.get_TempTint(&i, &i); }},
      {kIcamPutWhiteBalanceGain, [&](CameraCalls& c) { return c.put_WhiteBalanceGain(gains); }},
      {kIcamGetWhiteBalanceGain, [&](CameraCalls& c) { return c.get_WhiteBalanceGain(gains); }},
      {kIcamAwbOnce, [&](CameraCalls& c) { return c.AwbOnce(nullptr, nullptr); }},
      {kIcamAwbInit, [&](CameraCalls& c) { return c.AwbInit(nullptr, nullptr); }},
      {kIcamAbbOnce, [&](CameraCalls& c) { return c.AbbOnce(nullptr, nullptr); }},
      {kIcamPutHue, [&](CameraCalls& c) { return c.put_Hue(-10); }},
      {kIcamGetHue, [&](CameraCalls& c) { return c.get_Hue(&i); }},
      {kIcamPutSaturation, [&](CameraCalls& c) { return c.put_Saturation(128); }},
      {kIcamGetSaturation, [&](CameraCalls& c) { return c.get_Saturation(&i); }},
      {kIcamPutBrightness, [&](CameraCalls& c) { return c.put_Brightness(5); }},
      {kIcamGetBrightness, [&](CameraCalls& c) { return c.get_Brightness(&i); }},
      {kIcamGetContrast, [&](CameraCalls& c) { return c.get_Contrast(&i); }},
      {kIcamPutContrast, [&](CameraCalls& c) { return c.put_Contrast(5); }},
      {kIcamGetGamma, [&](CameraCalls& c) { return c.get_Gamma(&i); }},
      {kIcamPutGamma, [&](CameraCalls& c) { return c.put_Gamma(100); }},
      {kIcamGetHZ, [&](CameraCalls& c) { return c.get_HZ(&i); }},
      {kIcamPutBlackBalance, [&](CameraCalls& c) { return c.put_BlackBalance(offsets); }},
      {kIcamGetBlackBalance, [&](CameraCalls& c) { return c.get_BlackBalance(offsets); }},
      {kIcamGetMaxBitDepth, [&](CameraCalls& c) { return int64_t(c.get_MaxBitDepth()); }},
      {kIcamGetBitDepth, [&](CameraCalls& c) { return c.get_BitDepth(&i); }},
      {kIcamPutChrome, [&](CameraCalls& c) { return c.put_Chrome(1); }},
      {kIcamPutMode, [&](CameraCalls& c) { return c.put_Mode(1); }},
      {kIcamGetMode, [&](CameraCalls& c) { return c.get_Mode(&i); }},
      {kIcamPutSpeed, [&](CameraCalls& c) { return c.put_Speed(2); }},
      {kIcamGetSpeed, [&](CameraCalls& c) { return c.get_Speed(&s); }},
      {kIcamGetMaxSpeed, [&](CameraCalls& c) { return int64_t(c.get_MaxSpeed()); }},
      {kIcamLevelRangeAuto, [&](CameraCalls& c) { return c.LevelRangeAuto(); }},
      {kIcamPutLevelRange, [&](CameraCalls& c) { return c.put_LevelRange(levels, levels); }},
      {kIcamGetLevelRange, [&](CameraCalls& c) { return c.get_LevelRange(levels, levels); }},
      {kIcamPutLevelRangeV2, [&](CameraCalls& c) { return c.put_LevelRangeV2(0, nullptr, levels, levels); }},
      {kIcamGetLevelRangeV2, [&](CameraCalls& c) { return c.get_LevelRangeV2(&s, &area, levels, levels); }},
      {kIcamPutChromeCallback, [&](CameraCalls& c) { return c.put_ChromeCallback(nullptr, nullptr); }},
      {kIcamGetHistogramV2, [&](CameraCalls& c) { return c.GetHistogramV2(nullptr, nullptr); }},
      {kIcamPutNegative, [&](CameraCalls& c) { return c.put_Negative(1); }},
      {kIcamGetNegative, [&](CameraCalls& c) { return c.get_Negative(&i); }},
  };
  for (const Case& c : cases) {
    RecordingSlots camera;
    IcamCameraCalls calls(static_cast<ostrel::ICam*>(&camera));
    const int slot = kIcamSlots[c.call].index;
    EXPECT_EQ(c.run(calls), 0x100 + slot) << kIcamSlots[c.call].name;
    EXPECT_EQ(camera.calls, std::vector<int>{slot}) << kIcamSlots[c.call].name;
  }
  // The recording camera answers its pointer slots with null.
  RecordingSlots camera;
  IcamCameraCalls calls(static_cast<ostrel::ICam*>(&camera));
  EXPECT_EQ(calls.query_Model(), nullptr);
  EXPECT_EQ(camera.calls, std::vector<int>{kIcamSlots[kIcamQueryModel].index});
  camera.calls.clear();
  calls.Close();
  EXPECT_EQ(camera.calls, std::vector<int>{160});
}

TEST(IcamCameraCalls, StillResolutionsComeFromTheStillImageInterface) {
  StillCamera camera;
  IcamCameraCalls calls(static_cast<ostrel::ICam*>(&camera));
  EXPECT_EQ(calls.get_StillResolutionNumber(), 3u);
  uint32_t index = 0;
  EXPECT_EQ(calls.get_eStillSize(&index), S_OK);
  EXPECT_EQ(index, 1u);
  int32_t width = 0, height = 0;
  EXPECT_EQ(calls.get_StillResolution(2, &width, &height), S_OK);
  EXPECT_EQ(width, 102);
  EXPECT_EQ(height, 50);
  EXPECT_EQ(calls.get_StillSize(&width, &height), S_OK);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_EQ(camera.references, 0) << "every interface taken is released";

  camera.hasStill = false;
  EXPECT_EQ(calls.get_StillResolutionNumber(), 0u);
  EXPECT_EQ(calls.get_eStillSize(&index), E_NOINTERFACE);
  EXPECT_EQ(calls.get_StillResolution(0, &width, &height), E_NOINTERFACE);
  EXPECT_EQ(calls.get_StillSize(&width, &height), E_NOINTERFACE);
}

TEST(IcamCameraCalls, TheSerialNumberComesFromItsInterfaceWhichIsReleased) {
  SerialCamera camera;
  IcamCameraCalls calls(static_cast<ostrel::ICam*>(&camera));
  char text[32] = {};
  EXPECT_EQ(calls.get_SerialNumber(text), S_OK);
  EXPECT_STREQ(text, "SN-0042");
  EXPECT_EQ(camera.references, 0);
  // A camera without the interface answers its refusal and writes nothing.
  RecordingSlots plain;
  IcamCameraCalls none(static_cast<ostrel::ICam*>(&plain));
  char untouched[32] = "x";
  EXPECT_LT(none.get_SerialNumber(untouched), 0);
  EXPECT_STREQ(untouched, "x");
}

TEST(IcamCameraCalls, TheModeTimesGoThroughTheInternalInterfaceWhichIsReleased) {
  InternalCamera camera;
  IcamCameraCalls calls(static_cast<ostrel::ICam*>(&camera));
  EXPECT_EQ(calls.put_ModeTime(0, 20'000), S_OK);
  EXPECT_EQ(calls.put_ModeTime(1, 3'000'000), S_OK);
  int32_t video = 0, trigger = 0;
  EXPECT_EQ(calls.get_ModeTime(0, &video), S_OK);
  EXPECT_EQ(calls.get_ModeTime(1, &trigger), S_OK);
  EXPECT_EQ(video, 20'000);
  EXPECT_EQ(trigger, 3'000'000);
  EXPECT_EQ(calls.put_ModeTime(2, 1), E_INVALIDARG) << "the interface's own answer comes back";
  EXPECT_EQ(camera.references, 0) << "every interface taken is released";
  // A camera without the interface (no trigger) answers its refusal.
  RecordingSlots plain;
  IcamCameraCalls none(static_cast<ostrel::ICam*>(&plain));
  int32_t untouched = 7;
  EXPECT_LT(none.get_ModeTime(1, &untouched), 0);
  EXPECT_EQ(untouched, 7);
}

}  // namespace
}  // namespace kestrix

namespace ostrel::kx_test {

// Finishes each one-shot balance at once, as the library's thread would.
class BalancingCamera : public testing::RecordingSlots {
 public:
  HRESULT AwbOnce(TempTintCallback callback, void* context) override { return callback(5200, 900, context), S_OK; }
  HRESULT AwbInit(WhiteBalanceCallback callback, void* context) override {
    const int32_t gain[3] = {-3, 0, 7};
    return callback(gain, context), S_OK;
  }
  HRESULT AbbOnce(BlackBalanceCallback callback, void* context) override {
    const uint16_t level[3] = {11, 12, 13};
    return callback(level, context), S_OK;
  }
};

}  // namespace ostrel::kx_test

namespace kestrix {
namespace {

TEST(IcamCameraCalls, OneShotBalancesHandTheirResultsAndContextToTheFunction) {
  ostrel::kx_test::BalancingCamera camera;
  IcamCameraCalls calls(static_cast<ostrel::ICam*>(&camera));
  struct Seen {
    int32_t values[3] = {};
  } seen;
  EXPECT_EQ(calls.AwbOnce([](int32_t t, int32_t n, void* c) { static_cast<Seen*>(c)->values[0] = t, static_cast<Seen*>(c)->values[1] = n; }, &seen), S_OK);
  EXPECT_EQ(seen.values[0], 5200);
  EXPECT_EQ(seen.values[1], 900);
  EXPECT_EQ(calls.AwbInit([](const int32_t g[3], void* c) { std::copy(g, g + 3, static_cast<Seen*>(c)->values); }, &seen), S_OK);
  EXPECT_EQ((std::vector<int32_t>(seen.values, seen.values + 3)), (std::vector<int32_t>{-3, 0, 7}));
  EXPECT_EQ(calls.AbbOnce([](const uint16_t l[3], void* c) { std::copy(l, l + 3, static_cast<Seen*>(c)->values); }, &seen), S_OK);
  EXPECT_EQ((std::vector<int32_t>(seen.values, seen.values + 3)), (std::vector<int32_t>{11, 12, 13}));
}

}  // namespace
}  // namespace kestrix

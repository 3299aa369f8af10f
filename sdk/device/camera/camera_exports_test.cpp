// The exported camera functions against a camera object that records which slot was
// reached: the null-handle answer and trace line of every export, the slot each one
// forwards to with that slot's own answer, and the checks and argument changes some
// exports make on the way.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/log/trace_log.h"
#include "device/camera/testing/recording_camera.h"
#include "ostrel.h"
#include "win/debug_output.h"

namespace ostrel::testing {
namespace {

// Collects the trace lines written at the normal level while it lives.
class NormalTrace {
 public:
  NormalTrace() : saved_(g_private_flag.load()) {
    g_private_flag = kFlagLevelNormal;
    win::SetDebugSinkForTesting([this](std::string_view text) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(text);
    });
  }
  ~NormalTrace() {
    win::SetDebugSinkForTesting({});
    g_private_flag = saved_;
  }
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  uint32_t saved_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

using Call = HRESULT (*)(HOstrel);
#define CALL(expr) [](HOstrel h) -> HRESULT { return expr; }

template <typename T = void>
T* P(uintptr_t value) {
  return reinterpret_cast<T*>(value);
}
template <typename F>
F Fn(uintptr_t value) {
  return reinterpret_cast<F>(value);
}

struct Forward {
  const char* trace;  // the argument text of the trace line; null: untraced
  int slot;
  Call call;
};

// clang-format off
const Forward kForwards[] = {
    {"Ostrel_put_Size: arg = ((nil), 640, 480)", 3, CALL(Ostrel_put_Size(h, 640, 480))},
    {"Ostrel_put_eSize: arg = ((nil), 2)", 5, CALL(Ostrel_put_eSize(h, 2))},
    {"Ostrel_LevelRangeAuto: arg = ((nil))", 7, CALL(Ostrel_LevelRangeAuto(h))},
    {"Ostrel_put_ExpoCallback: arg = ((nil), 0x10, 0x20)", 9, CALL(Ostrel_put_ExpoCallback(h, Fn<OSTREL_EXPO_CALLBACK>(0x10), P(0x20)))},
    {"Ostrel_put_VignetEnable: arg = ((nil), 1)", 19, CALL(Ostrel_put_VignetEnable(h, 1))},
    {"Ostrel_put_WhiteBalanceGain: arg = ((nil), 0x30)", 25, CALL(Ostrel_put_WhiteBalanceGain(h, P<const int32_t>(0x30)))},
    {"Ostrel_put_Hue: arg = ((nil), -7)", 27, CALL(Ostrel_put_Hue(h, -7))},
    {"Ostrel_put_Saturation: arg = ((nil), 128)", 29, CALL(Ostrel_put_Saturation(h, 128))},
    {"Ostrel_put_Brightness: arg = ((nil), 3)", 31, CALL(Ostrel_put_Brightness(h, 3))},
    {"Ostrel_put_ExpoTime: arg = ((nil), 4000000000)", 34, CALL(Ostrel_put_ExpoTime(h, 4000000000u))},
    {"Ostrel_put_LevelRange: arg = ((nil), 0x10, 0x20)", 37, CALL(Ostrel_put_LevelRange(h, P<const uint16_t>(0x10), P<const uint16_t>(0x20)))},
    {"Ostrel_put_Contrast: arg = ((nil), 5)", 40, CALL(Ostrel_put_Contrast(h, 5))},
    {"Ostrel_put_Gamma: arg = ((nil), 100)", 42, CALL(Ostrel_put_Gamma(h, 100))},
    {"Ostrel_put_Chrome: arg = ((nil), 1)", 44, CALL(Ostrel_put_Chrome(h, 1))},
    {"Ostrel_put_VFlip: arg = ((nil), 1)", 46, CALL(Ostrel_put_VFlip(h, 1))},
    {"Ostrel_put_HFlip: arg = ((nil), 0)", 48, CALL(Ostrel_put_HFlip(h, 0))},
    {"Ostrel_put_HZ: arg = ((nil), 2)", 52, CALL(Ostrel_put_HZ(h, 2))},
    {"Ostrel_put_Mode: arg = ((nil), 1)", 54, CALL(Ostrel_put_Mode(h, 1))},
    {"Ostrel_put_ChromeCallback: arg = ((nil), 0x10, (nil))", 56, CALL(Ostrel_put_ChromeCallback(h, Fn<OSTREL_CHROME_CALLBACK>(0x10), nullptr))},
    {"Ostrel_put_TempTint: arg = ((nil), 6503, 1000)", 61, CALL(Ostrel_put_TempTint(h, 6503, 1000))},
    {"Ostrel_put_VignetAmountInt: arg = ((nil), 9)", 63, CALL(Ostrel_put_VignetAmountInt(h, 9))},
    {"Ostrel_put_VignetMidPointInt: arg = ((nil), 8)", 65, CALL(Ostrel_put_VignetMidPointInt(h, 8))},
    {"Ostrel_AwbOnce: arg = ((nil), (nil), (nil))", 67, CALL(Ostrel_AwbOnce(h, nullptr, nullptr))},
    {"Ostrel_AwbOnce: arg = ((nil), (nil), (nil))", 67, CALL(Ostrel_AwbOnePush(h, nullptr, nullptr))},
    {"Ostrel_put_TempTintInit: arg = ((nil), (nil), (nil))", 67, CALL(Ostrel_put_TempTintInit(h, nullptr, nullptr))},
    {"Ostrel_AwbInit: arg = ((nil), (nil), (nil))", 14, CALL(Ostrel_AwbInit(h, nullptr, nullptr))},
    {"Ostrel_put_AWBAuxRect: arg = ((nil), 0x40)", 68, CALL(Ostrel_put_AWBAuxRect(h, P<const OstrelRect>(0x40)))},
    {"Ostrel_put_AEAuxRect: arg = ((nil), 0x40)", 70, CALL(Ostrel_put_AEAuxRect(h, P<const OstrelRect>(0x40)))},
    {"Ostrel_put_Roi: arg = ((nil), 1, 2, 3, 4)", 80, CALL(Ostrel_put_Roi(h, 1, 2, 3, 4))},
    {"Ostrel_put_Linear: arg = ((nil), (nil), 0x10)", 95, CALL(Ostrel_put_Linear(h, nullptr, P<const uint16_t>(0x10)))},
    {"Ostrel_put_Curve: arg = ((nil), 0x10, (nil))", 96, CALL(Ostrel_put_Curve(h, P<const uint8_t>(0x10), nullptr))},
    {"Ostrel_put_ColorMatrix: arg = ((nil), 0x50)", 97, CALL(Ostrel_put_ColorMatrix(h, P<const double>(0x50)))},
    {"Ostrel_put_InitWBGain: arg = ((nil), 0x50)", 98, CALL(Ostrel_put_InitWBGain(h, P<const uint16_t>(0x50)))},
    {"Ostrel_put_BlackBalance: arg = ((nil), 0x50)", 99, CALL(Ostrel_put_BlackBalance(h, P<const uint16_t>(0x50)))},
    {"Ostrel_AbbOnce: arg = ((nil), (nil), (nil))", 101, CALL(Ostrel_AbbOnce(h, nullptr, nullptr))},
    {"Ostrel_AbbOnce: arg = ((nil), (nil), (nil))", 101, CALL(Ostrel_AbbOnePush(h, nullptr, nullptr))},
    {"Ostrel_put_ABBAuxRect: arg = ((nil), (nil))", 102, CALL(Ostrel_put_ABBAuxRect(h, nullptr))},
    {"Ostrel_FfcOnce: arg = ((nil))", 106, CALL(Ostrel_FfcOnce(h))},
    {"Ostrel_FfcOnce: arg = ((nil))", 106, CALL(Ostrel_FfcOnePush(h))},
    {"Ostrel_IoControl: arg = ((nil), 1, 0x00000003, -1, (nil))", 109, CALL(Ostrel_IoControl(h, 1, 3, -1, nullptr))},
    {"Ostrel_DfcOnce: arg = ((nil))", 110, CALL(Ostrel_DfcOnce(h))},
    {"Ostrel_DfcOnce: arg = ((nil))", 110, CALL(Ostrel_DfcOnePush(h))},
    {"Ostrel_put_RealTime: arg = ((nil), 2)", 113, CALL(Ostrel_put_RealTime(h, 2))},
    {"Ostrel_Flush: arg = ((nil))", 115, CALL(Ostrel_Flush(h))},
    {"Ostrel_put_Negative: arg = ((nil), 1)", 116, CALL(Ostrel_put_Negative(h, 1))},
    {"Ostrel_write_EEPROM: arg = ((nil), 0x0010, 0x60, 4)", 120, CALL(Ostrel_write_EEPROM(h, 0x10, P<const uint8_t>(0x60), 4))},
    {"Ostrel_write_UART: arg = ((nil), 0x60, 3)", 122, CALL(Ostrel_write_UART(h, P<const uint8_t>(0x60), 3))},
    {"Ostrel_DfcImport: arg = ((nil), dark.dfc)", 124, CALL(Ostrel_DfcImport(h, "dark.dfc"))},
    {"Ostrel_FfcImport: arg = ((nil), flat.ffc)", 126, CALL(Ostrel_FfcImport(h, "flat.ffc"))},
    {"Ostrel_write_Pipe: arg = ((nil), 2, 0x60, 8)", 128, CALL(Ostrel_write_Pipe(h, 2, P(0x60), 8))},
    {"Ostrel_feed_Pipe: arg = ((nil), 2)", 129, CALL(Ostrel_feed_Pipe(h, 2))},
    {"Ostrel_put_RoiN: arg = ((nil), 0x1, 0x2, 0x3, 0x4, 2)", 140, CALL(Ostrel_put_RoiN(h, P<const uint32_t>(1), P<const uint32_t>(2), P<const uint32_t>(3), P<const uint32_t>(4), 2))},
    {"Ostrel_put_XY: arg = ((nil), -1, 5)", 147, CALL(Ostrel_put_XY(h, -1, 5))},
    {"Ostrel_FpncOnce: arg = ((nil))", 148, CALL(Ostrel_FpncOnce(h))},
    {"Ostrel_FpncImport: arg = ((nil), p.fpn)", 152, CALL(Ostrel_FpncImport(h, "p.fpn"))},
    {"Ostrel_put_Binning: arg = ((nil), 0x10, (nil))", 157, CALL(Ostrel_put_Binning(h, P<const char>(0x10), nullptr))},
    {"Ostrel_put_RoiMode: arg = ((nil), 1, 4, 6)", 163, CALL(Ostrel_put_RoiMode(h, 1, 4, 6))},
    {"Ostrel_export_Cfg: arg = ((nil), c.json)", 170, CALL(Ostrel_export_Cfg(h, "c.json"))},
    {"Ostrel_Fovo: arg = ((nil), 1, 2)", 174, CALL(Ostrel_Fovo(h, 1, 2, nullptr))},
    {"Ostrel_put_AFMode: arg = ((nil), 1, -1, 3, 4)", 180, CALL(Ostrel_put_AFMode(h, 1, -1, 3, 4))},
    {"Ostrel_put_AFRoi: arg = ((nil), 1, 2, 3, 4)", 181, CALL(Ostrel_put_AFRoi(h, 1, 2, 3, 4))},
    {"Ostrel_put_AFAperture: arg = ((nil), 8)", 182, CALL(Ostrel_put_AFAperture(h, 8))},
    {"Ostrel_put_AFFMPos: arg = ((nil), -3)", 183, CALL(Ostrel_put_AFFMPos(h, -3))},
    {"Ostrel_Trigger: arg = ((nil), 65535)", 138, CALL(Ostrel_Trigger(h, 0xFFFF))},
    {"Ostrel_put_AutoExpoTarget: arg = ((nil), 120)", 13, CALL(Ostrel_put_AutoExpoTarget(h, 120))},
    {"Ostrel_put_ExpoAGain: arg = ((nil), 300)", 36, CALL(Ostrel_put_ExpoAGain(h, 300))},
    {"Ostrel_put_Speed: arg = ((nil), 2)", 49, CALL(Ostrel_put_Speed(h, 2))},
    {"Ostrel_put_Temperature: arg = ((nil), 65436)", 79, CALL(Ostrel_put_Temperature(h, -100))},
    {"Ostrel_put_MaxAutoExpoTimeAGain: arg = ((nil), 1000, 200)", 73, CALL(Ostrel_put_MaxAutoExpoTimeAGain(h, 1000, 200))},
    {"Ostrel_put_MinAutoExpoTimeAGain: arg = ((nil), 10, 100)", 131, CALL(Ostrel_put_MinAutoExpoTimeAGain(h, 10, 100))},
    {"Ostrel_put_AutoExpoRange: arg = ((nil), 1000 10, 300, 100)", 141, CALL(Ostrel_put_AutoExpoRange(h, 1000, 10, 300, 100))},
    {"Ostrel_put_LevelRangeV2: arg = ((nil), 3, (nil), (nil), (nil))", 135, CALL(Ostrel_put_LevelRangeV2(h, 3, nullptr, nullptr, nullptr))},
    {"Ostrel_put_Demosaic: arg = ((nil), (nil), (nil))", 167, CALL(Ostrel_put_Demosaic(h, nullptr, nullptr))},
    {"Ostrel_put_Process: arg = ((nil), (nil), (nil))", 192, CALL(Ostrel_put_Process(h, nullptr, nullptr))},
    {"DllRwcFlash: arg = ((nil), 0x01000010, 0x00000100, 16, (nil))", 172, CALL(DllRwcFlash(h, 0x1000010, 0x100, 16, nullptr))},
    {"Ostrel_rwc_Flash: arg = ((nil), 0x00000010, 0x00000100, 16, (nil))", 172, CALL(Ostrel_rwc_Flash(h, 0x10, 0x100, 16, nullptr))},
    {"Ostrel_put_AutoExpoEnable: arg = ((nil), 1)", 11, CALL(Ostrel_put_AutoExpoEnable(h, 1))},
    {"Ostrel_Pause: arg = ((nil), 1)", 162, CALL(Ostrel_Pause(h, 1))},
    {"Ostrel_Snap: arg = ((nil), 1)", 161, CALL(Ostrel_Snap(h, 1))},
    {"Ostrel_SnapN: arg = ((nil), 1, 3)", 161, CALL(Ostrel_SnapN(h, 1, 3))},
    {"Ostrel_SnapR: arg = ((nil), 0, 2)", 161, CALL(Ostrel_SnapR(h, 0, 2))},
    {"Ostrel_put_LEDState: arg = ((nil), 0, 1, 0)", 118, CALL(Ostrel_put_LEDState(h, 0, 1, 0))},
    {"Ostrel_put_SelfTrigger: arg = ((nil))", 144, CALL(Ostrel_put_SelfTrigger(h, P(0x10)))},
    {"Ostrel_set_Name: arg = ((nil), scope)", 191, CALL(Ostrel_set_Name(h, "scope"))},
    {"Ostrel_put_Option: arg = ((nil), 0x11, 5)", 93, CALL(Ostrel_put_Option(h, 17, 5))},
    {"Ostrel_StartPushMode: arg = ((nil), 0x10, 0x20)", 158, CALL(Ostrel_StartPushMode(h, Fn<OSTREL_DATA_CALLBACK>(0x10), P(0x20)))},
    {"Ostrel_StartPushModeV2: arg = ((nil), 0x10, 0x20)", 158, CALL(Ostrel_StartPushModeV2(h, Fn<OSTREL_DATA_CALLBACK_V2>(0x10), P(0x20)))},
    {"Ostrel_StartPushModeV3: arg = ((nil), 0x10, 0x20, 0x30, 0x40)", 158, CALL(Ostrel_StartPushModeV3(h, Fn<OSTREL_DATA_CALLBACK_V2>(0x10), P(0x20), Fn<OSTREL_EVENT_CALLBACK>(0x30), P(0x40)))},
    {"Ostrel_StartPushModeV4: arg = ((nil), 0x10, 0x20, 0x30, 0x40)", 158, CALL(Ostrel_StartPushModeV4(h, Fn<OSTREL_DATA_CALLBACK_V4>(0x10), P(0x20), Fn<OSTREL_EVENT_CALLBACK>(0x30), P(0x40)))},
    {"Ostrel_StartPullModeWithCallback: arg = ((nil), 0x10, 0x20)", 158, CALL(Ostrel_StartPullModeWithCallback(h, Fn<OSTREL_EVENT_CALLBACK>(0x10), P(0x20)))},
    {"Ostrel_StartPullModeWithCallback: arg = ((nil), (nil), 0x20)", 158, CALL(DllStartPullModeWithCallback(h, nullptr, P(0x20)))},
    {"DllStartPullModeWithCallbackExt: arg = ((nil), 0x10, 0x20)", 158, CALL(DllStartPullModeWithCallbackExt(h, Fn<OSTREL_EVENT_CALLBACK_EXT>(0x10), P(0x20)))},
    {"Ostrel_StartPullModeWithWndMsg: arg = ((nil), 0x10, 1024)", 158, CALL(Ostrel_StartPullModeWithWndMsg(h, P(0x10), 1024))},
    {"Ostrel_PullImage: arg = ((nil), 0x10, 24, (nil), (nil))", 184, CALL(Ostrel_PullImage(h, P(0x10), 24, nullptr, nullptr))},
    {"Ostrel_PullImageWithRowPitch: arg = ((nil), 0x10, 8, -1, (nil), (nil))", 184, CALL(Ostrel_PullImageWithRowPitch(h, P(0x10), 8, -1, nullptr, nullptr))},
    {"Ostrel_PullStillImage: arg = ((nil), 0x10, 24, (nil), (nil))", 185, CALL(Ostrel_PullStillImage(h, P(0x10), 24, nullptr, nullptr))},
    {"Ostrel_PullStillImageWithRowPitch: arg = ((nil), 0x10, 24, 0, (nil), (nil))", 185, CALL(Ostrel_PullStillImageWithRowPitch(h, P(0x10), 24, 0, nullptr, nullptr))},
    {"Ostrel_PullImageV2: arg = ((nil), 0x10, 24, (nil))", 184, CALL(Ostrel_PullImageV2(h, P(0x10), 24, nullptr))},
    {"Ostrel_PullImageWithRowPitchV2: arg = ((nil), 0x10, 24, 0, (nil))", 184, CALL(Ostrel_PullImageWithRowPitchV2(h, P(0x10), 24, 0, nullptr))},
    {"Ostrel_PullImageWithRowPitchV2: arg = ((nil), 0x10, 24, 0, (nil))", 184, CALL(DllPullImageWithRowPitchV2(h, P(0x10), 24, 0, nullptr))},
    {"Ostrel_PullStillImageV2: arg = ((nil), 0x10, 24, (nil))", 185, CALL(Ostrel_PullStillImageV2(h, P(0x10), 24, nullptr))},
    {"Ostrel_PullStillImageWithRowPitchV2: arg = ((nil), 0x10, 24, 0, (nil))", 185, CALL(Ostrel_PullStillImageWithRowPitchV2(h, P(0x10), 24, 0, nullptr))},
    {"Ostrel_PullImageV3: arg = ((nil), 0x10, 1, 24, 0, (nil))", 185, CALL(Ostrel_PullImageV3(h, P(0x10), 1, 24, 0, nullptr))},
    {"Ostrel_PullImageV3: arg = ((nil), 0x10, 0, 24, 0, (nil))", 184, CALL(DllPullImageV3(h, P(0x10), 0, 24, 0, nullptr))},
    {"Ostrel_WaitImageV3: arg = ((nil), 100, 0x10, 0, 24, 0, (nil))", 184, CALL(Ostrel_WaitImageV3(h, 100, P(0x10), 0, 24, 0, nullptr))},
    {"Ostrel_PullImageV4: arg = ((nil), 0x10, 0, 24, 0, (nil))", 184, CALL(Ostrel_PullImageV4(h, P(0x10), 0, 24, 0, nullptr))},
    {"Ostrel_PullImageV4: arg = ((nil), 0x10, 1, 24, 0, (nil))", 185, CALL(DllPullImageV4(h, P(0x10), 1, 24, 0, nullptr))},
    {"Ostrel_WaitImageV4: arg = ((nil), 5, 0x10, 0, 24, 0, (nil))", 184, CALL(Ostrel_WaitImageV4(h, 5, P(0x10), 0, 24, 0, nullptr))},
    {"DllPullImageExt: arg = ((nil), 0x10, 0, 24, 0, (nil))", 184, CALL(DllPullImageExt(h, P(0x10), 0, 24, 0, nullptr))},
    {"Ostrel_TriggerSync: arg = ((nil), 10, 0x10, 24, 0, (nil))", 186, CALL(Ostrel_TriggerSync(h, 10, P(0x10), 24, 0, nullptr))},
    {"Ostrel_TriggerSyncV4: arg = ((nil), 10, 0x10, 24, 0, (nil))", 186, CALL(Ostrel_TriggerSyncV4(h, 10, P(0x10), 24, 0, nullptr))},
    // Untraced getters and read functions.
    {nullptr, 4, CALL(Ostrel_get_Size(h, nullptr, nullptr))},
    {nullptr, 6, CALL(Ostrel_get_eSize(h, nullptr))},
    {nullptr, 8, CALL(Ostrel_GetHistogram(h, nullptr, nullptr))},
    {nullptr, 10, CALL(Ostrel_get_AutoExpoEnable(h, nullptr))},
    {nullptr, 12, CALL(Ostrel_get_AutoExpoTarget(h, nullptr))},
    {nullptr, 20, CALL(Ostrel_get_VignetEnable(h, nullptr))},
    {nullptr, 26, CALL(Ostrel_get_WhiteBalanceGain(h, nullptr))},
    {nullptr, 28, CALL(Ostrel_get_Hue(h, nullptr))},
    {nullptr, 30, CALL(Ostrel_get_Saturation(h, nullptr))},
    {nullptr, 32, CALL(Ostrel_get_Brightness(h, nullptr))},
    {nullptr, 33, CALL(Ostrel_get_ExpoTime(h, nullptr))},
    {nullptr, 35, CALL(Ostrel_get_ExpoAGain(h, nullptr))},
    {nullptr, 38, CALL(Ostrel_get_LevelRange(h, nullptr, nullptr))},
    {nullptr, 39, CALL(Ostrel_get_Contrast(h, nullptr))},
    {nullptr, 41, CALL(Ostrel_get_Gamma(h, nullptr))},
    {nullptr, 43, CALL(Ostrel_get_Chrome(h, nullptr))},
    {nullptr, 45, CALL(Ostrel_get_VFlip(h, nullptr))},
    {nullptr, 47, CALL(Ostrel_get_HFlip(h, nullptr))},
    {nullptr, 50, CALL(Ostrel_get_Speed(h, nullptr))},
    {nullptr, 51, CALL(Ostrel_get_MaxSpeed(h))},
    {nullptr, 53, CALL(Ostrel_get_HZ(h, nullptr))},
    {nullptr, 55, CALL(Ostrel_get_Mode(h, nullptr))},
    {nullptr, 57, CALL(Ostrel_get_ExpTimeRange(h, nullptr, nullptr, nullptr))},
    {nullptr, 58, CALL(Ostrel_get_ExpoAGainRange(h, nullptr, nullptr, nullptr))},
    {nullptr, 59, CALL(Ostrel_get_ResolutionNumber(h))},
    {nullptr, 60, CALL(Ostrel_get_Resolution(h, 0, nullptr, nullptr))},
    {nullptr, 62, CALL(Ostrel_get_TempTint(h, nullptr, nullptr))},
    {nullptr, 64, CALL(Ostrel_get_VignetAmountInt(h, nullptr))},
    {nullptr, 66, CALL(Ostrel_get_VignetMidPointInt(h, nullptr))},
    {nullptr, 69, CALL(Ostrel_get_AWBAuxRect(h, nullptr))},
    {nullptr, 71, CALL(Ostrel_get_AEAuxRect(h, nullptr))},
    {nullptr, 72, CALL(Ostrel_get_MonoMode(h))},
    {nullptr, 74, CALL(Ostrel_get_RealExpoTime(h, nullptr))},
    {nullptr, 75, CALL(Ostrel_get_MaxBitDepth(h))},
    {nullptr, 78, CALL(Ostrel_get_Temperature(h, nullptr))},
    {nullptr, 81, CALL(Ostrel_get_Roi(h, nullptr, nullptr, nullptr, nullptr))},
    {nullptr, 86, CALL(Ostrel_get_ResolutionRatio(h, 0, nullptr, nullptr))},
    {nullptr, 89, CALL(Ostrel_get_Field(h))},
    {nullptr, 90, CALL(Ostrel_get_PixelSize(h, 0, nullptr, nullptr))},
    {nullptr, 91, CALL(Ostrel_get_FanMaxSpeed(h))},
    {nullptr, 92, CALL(Ostrel_get_FrameRate(h, nullptr, nullptr, nullptr))},
    {nullptr, 94, CALL(Ostrel_get_Option(h, 17, nullptr))},
    {nullptr, 100, CALL(Ostrel_get_BlackBalance(h, nullptr))},
    {nullptr, 103, CALL(Ostrel_get_ABBAuxRect(h, nullptr))},
    {nullptr, 114, CALL(Ostrel_get_RealTime(h, nullptr))},
    {nullptr, 117, CALL(Ostrel_get_Negative(h, nullptr))},
    {nullptr, 119, CALL(Ostrel_read_EEPROM(h, 0, nullptr, 0))},
    {nullptr, 121, CALL(Ostrel_read_UART(h, nullptr, 0))},
    {nullptr, 123, CALL(Ostrel_DfcExport(h, "d"))},
    {nullptr, 125, CALL(Ostrel_FfcExport(h, "f"))},
    {nullptr, 127, CALL(Ostrel_read_Pipe(h, 0, nullptr, 0))},
    {nullptr, 130, CALL(Ostrel_get_MaxAutoExpoTimeAGain(h, nullptr, nullptr))},
    {nullptr, 132, CALL(Ostrel_get_MinAutoExpoTimeAGain(h, nullptr, nullptr))},
    {nullptr, 133, CALL(Ostrel_get_FocusMotor(h, nullptr))},
    {nullptr, 134, CALL(Ostrel_get_FinalSize(h, nullptr, nullptr))},
    {nullptr, 136, CALL(Ostrel_get_LevelRangeV2(h, nullptr, nullptr, nullptr, nullptr))},
    {nullptr, 137, CALL(Ostrel_get_RawFormat(h, P<uint32_t>(0x10), nullptr))},
    {nullptr, 142, CALL(Ostrel_get_AutoExpoRange(h, nullptr, nullptr, nullptr, nullptr))},
    {nullptr, 145, CALL(Ostrel_get_SelfTrigger(h, P(0x10)))},
    {nullptr, 146, CALL(Ostrel_get_PixelFormatSupport(h, -1, nullptr))},
    {nullptr, 151, CALL(Ostrel_FpncExport(h, "p"))},
    {nullptr, 153, CALL(Ostrel_get_BinningNumber(h))},
    {nullptr, 154, CALL(Ostrel_get_BinningValue(h, 0, nullptr))},
    {nullptr, 155, CALL(Ostrel_get_BinningMethod(h, 0, nullptr))},
    {nullptr, 156, CALL(Ostrel_get_Binning(h, nullptr, nullptr))},
    {nullptr, 164, CALL(Ostrel_get_RoiMode(h, nullptr, nullptr, nullptr))},
    {nullptr, 166, CALL(Ostrel_GetHistogramV2(h, nullptr, nullptr))},
    {nullptr, 168, CALL(DllVenReq(h, 0, 0, 0, 0, 0, nullptr, 0, nullptr))},
    {nullptr, 173, CALL(DllResetDefect(h))},
    {nullptr, 176, CALL(DllRdEEPROM(h, 0, nullptr, 0))},
    {nullptr, 177, CALL(DllWrEEPROM(h, 0, nullptr, 0))},
    {nullptr, 178, CALL(Ostrel_get_LensInfo(h, nullptr))},
    {nullptr, 179, CALL(Ostrel_get_AFState(h, nullptr))},
    {nullptr, 187, CALL(DllSetHwEvent(h, 0, 0, 0))},
    {nullptr, 188, CALL(Ostrel_get_AFRoi(h, nullptr, nullptr, nullptr, nullptr))},
    {nullptr, 190, CALL(Ostrel_query_Name(h, P<char>(0x10)))},
    {nullptr, 190, CALL(DllReadPtr(h, "fpga", 4, P(0x10)))},
    {nullptr, 191, CALL(DllWritePtr(h, "fpga", 4, P(0x10)))},
    {nullptr, 93, CALL(DllIspEnable(h, 1))},
};
// clang-format on

class CameraExportsTest : public ::testing::Test {
 protected:
  NormalTrace trace_;
  RecordingCamera camera_;
};

TEST_F(CameraExportsTest, NullHandleIsRefusedAfterTheTraceLine) {
  for (const Forward& f : kForwards) {
    trace_.Clear();
    EXPECT_EQ(f.call(nullptr), E_INVALIDARG) << (f.trace ? f.trace : "") << " slot " << f.slot;
    const std::vector<std::string> lines = trace_.Lines();
    if (f.trace == nullptr) {
      EXPECT_TRUE(lines.empty()) << "slot " << f.slot << " wrote " << (lines.empty() ? "" : lines[0]);
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << f.trace;
    EXPECT_NE(lines[0].find(f.trace), std::string::npos) << "want " << f.trace << "\ngot  " << lines[0];
  }
}

TEST_F(CameraExportsTest, EachExportReachesItsSlotAndAnswersWhatTheSlotAnswers) {
  for (const Forward& f : kForwards) {
    camera_.calls.clear();
    const HRESULT hr = f.call(camera_.handle());
    ASSERT_FALSE(camera_.calls.empty()) << "slot " << f.slot;
    EXPECT_EQ(camera_.calls.back(), f.slot) << (f.trace ? f.trace : "untraced");
    EXPECT_EQ(hr, 0x100 + f.slot) << (f.trace ? f.trace : "untraced") << " slot " << f.slot;
  }
}

TEST_F(CameraExportsTest, StopAnswersZeroWhateverTheCameraSays) {
  EXPECT_EQ(Ostrel_Stop(nullptr), E_INVALIDARG);
  EXPECT_EQ(Ostrel_Stop(camera_.handle()), S_OK);
  EXPECT_EQ(camera_.calls.back(), 159);
}

struct ArgumentCase {
  const char* what;
  Call call;
  HRESULT result;    // 0: the slot's own answer
  const char* args;  // what the slot received; null: the slot is not called
};

// clang-format off
const ArgumentCase kArgumentCases[] = {
    {"auto exposure 3 never reaches the camera", CALL(Ostrel_put_AutoExpoEnable(h, 3)), E_INVALIDARG, nullptr},
    {"auto exposure -1 is 0xFFFFFFFF", CALL(Ostrel_put_AutoExpoEnable(h, -1)), E_INVALIDARG, nullptr},
    {"auto exposure 2 passes", CALL(Ostrel_put_AutoExpoEnable(h, 2)), 0, "2"},
    {"flash action 0x1000000 refused", CALL(Ostrel_rwc_Flash(h, 0x1000000, 0, 0, nullptr)), E_INVALIDARG, nullptr},
    {"flash action gets the export bit", CALL(Ostrel_rwc_Flash(h, 0x10, 0x20, 4, nullptr)), 0, "0x2000010,0x20,4"},
    {"internal flash action unchanged", CALL(DllRwcFlash(h, 0x10, 0x20, 4, nullptr)), 0, "0x10,0x20,4"},
    {"flashing LED below 500 ms gets 500", CALL(Ostrel_put_LEDState(h, 1, 2, 100)), 0, "1,2,500"},
    {"flashing LED at 700 ms kept", CALL(Ostrel_put_LEDState(h, 1, 2, 700)), 0, "1,2,700"},
    {"steady LED period kept", CALL(Ostrel_put_LEDState(h, 1, 1, 100)), 0, "1,1,100"},
    {"pause flag is 0 or 1", CALL(Ostrel_Pause(h, 42)), 0, "1"},
    {"snap: one image, no raw", CALL(Ostrel_Snap(h, 2)), 0, "2,1,0,0"},
    {"snapN: count", CALL(Ostrel_SnapN(h, 0, 5)), 0, "0,5,0,0"},
    {"snapR: raw", CALL(Ostrel_SnapR(h, 1, 3)), 0, "1,3,1,0"},
    {"self trigger without settings", CALL(Ostrel_put_SelfTrigger(h, nullptr)), E_INVALIDARG, nullptr},
    {"self trigger read without settings", CALL(Ostrel_get_SelfTrigger(h, nullptr)), E_INVALIDARG, nullptr},
    {"raw format with no output", CALL(Ostrel_get_RawFormat(h, nullptr, nullptr)), E_INVALIDARG, nullptr},
    {"isp switch is option 0x5F", CALL(DllIspEnable(h, 1)), 0, "0x5f,1"},
    {"camera option forwarded", CALL(Ostrel_put_Option(h, 0x1007, 12)), 0, "0x1007,12"},
    {"set_Name passes the name value", CALL(Ostrel_set_Name(h, "x")), 0, "name,0"},
    {"query_Name passes the name value", CALL(Ostrel_query_Name(h, P<char>(0x10))), 0, "name,0"},
    {"read named value with its size", CALL(DllReadPtr(h, "cls", 12, P(0x10))), 0, "cls,12"},
    {"write named value with its size", CALL(DllWritePtr(h, "fpga", 3, P(0x10))), 0, "fpga,3"},
    {"read named value without a name", CALL(DllReadPtr(h, nullptr, 4, P(0x10))), E_POINTER, nullptr},
    {"read named value without output", CALL(DllReadPtr(h, "cls", 4, nullptr)), E_POINTER, nullptr},
    {"write named value without value", CALL(DllWritePtr(h, "cls", 4, nullptr)), E_POINTER, nullptr},
    {"push without callback", CALL(Ostrel_StartPushMode(h, nullptr, nullptr)), E_INVALIDARG, nullptr},
    {"push V4 without callback", CALL(Ostrel_StartPushModeV4(h, nullptr, nullptr, nullptr, nullptr)), E_INVALIDARG, nullptr},
    {"pull ext without callback", CALL(DllStartPullModeWithCallbackExt(h, nullptr, nullptr)), E_INVALIDARG, nullptr},
    {"window message 0", CALL(Ostrel_StartPullModeWithWndMsg(h, P(0x10), 0)), E_INVALIDARG, nullptr},
    {"no window", CALL(Ostrel_StartPullModeWithWndMsg(h, nullptr, 5)), E_INVALIDARG, nullptr},
    {"push V1 fills 1 and 6", CALL(Ostrel_StartPushMode(h, Fn<OSTREL_DATA_CALLBACK>(1), P(2))), 0, "10000100000"},
    {"push V2 fills 2 and 6", CALL(Ostrel_StartPushModeV2(h, Fn<OSTREL_DATA_CALLBACK_V2>(1), P(2))), 0, "01000100000"},
    {"push V3 fills 2, 6, 7, 9", CALL(Ostrel_StartPushModeV3(h, Fn<OSTREL_DATA_CALLBACK_V2>(1), P(2), Fn<OSTREL_EVENT_CALLBACK>(3), P(4))), 0, "01000110100"},
    {"push V4 fills 3, 6, 7, 9", CALL(Ostrel_StartPushModeV4(h, Fn<OSTREL_DATA_CALLBACK_V4>(1), P(2), Fn<OSTREL_EVENT_CALLBACK>(3), P(4))), 0, "00100110100"},
    {"pull by callback: a null callback is replaced", CALL(Ostrel_StartPullModeWithCallback(h, nullptr, P(4))), 0, "00000010100"},
    {"pull ext fills 8 and 9", CALL(DllStartPullModeWithCallbackExt(h, Fn<OSTREL_EVENT_CALLBACK_EXT>(1), P(4))), 0, "00000001100"},
    {"window message fills 10 and 11", CALL(Ostrel_StartPullModeWithWndMsg(h, P(1), 1024)), 0, "00000000011"},
    {"pull without buffer and one size output", CALL(Ostrel_PullImage(h, nullptr, 24, P<uint32_t>(0x10), nullptr)), E_INVALIDARG, nullptr},
    {"pull V2 without buffer or header", CALL(Ostrel_PullImageV2(h, nullptr, 24, nullptr)), E_INVALIDARG, nullptr},
    {"pull ext without buffer or header", CALL(DllPullImageExt(h, nullptr, 1, 24, 0, nullptr)), E_INVALIDARG, nullptr},
    {"pull with pitch: no wait, pitch passed", CALL(Ostrel_PullImageWithRowPitch(h, P(1), 8, -1, nullptr, nullptr)), 0, "0,buf,8,-1"},
    {"wait V4: the wait passed", CALL(Ostrel_WaitImageV4(h, 250, P(1), 0, 32, 0, nullptr)), 0, "250,buf,32,0"},
};
// clang-format on

TEST_F(CameraExportsTest, ArgumentChecksAndChanges) {
  for (const ArgumentCase& c : kArgumentCases) {
    camera_.calls.clear();
    camera_.args = "(none)";
    const HRESULT hr = c.call(camera_.handle());
    if (c.args == nullptr) {
      EXPECT_EQ(hr, c.result) << c.what;
      EXPECT_TRUE(camera_.calls.empty()) << c.what << ": reached slot " << camera_.calls.back();
      continue;
    }
    ASSERT_FALSE(camera_.calls.empty()) << c.what;
    EXPECT_EQ(hr, c.result != 0 ? c.result : 0x100 + camera_.calls.back()) << c.what;
    EXPECT_EQ(camera_.args, c.args) << c.what;
  }
}

TEST_F(CameraExportsTest, PullFormsHandOutTheirShareOfTheHeader) {
  camera_.pulled.width = 640;
  camera_.pulled.height = 480;
  camera_.pulled.flag = 0x8003;
  camera_.pulled.seq = 9;
  camera_.pulled.lum = 77;          // offset 48: inside V4, outside V3
  camera_.pulled.utcstart = 0x55;   // offset 72
  camera_.pulled.brightness[0] = 3; // offset 104: never handed out

  uint32_t w = 0, ht = 0;
  ASSERT_GE(Ostrel_PullImage(camera_.handle(), P(1), 24, &w, &ht), 0);
  EXPECT_EQ(w, 640u);
  EXPECT_EQ(ht, 480u);
  EXPECT_NE(camera_.header_seen, nullptr) << "the size forms always pass a header";

  struct Form {
    const char* name;
    HRESULT (*pull)(HOstrel, FrameInfo*);
    size_t bytes;
  };
  const Form forms[] = {
      {"V2", [](HOstrel h, FrameInfo* i) { return Ostrel_PullImageV2(h, P(1), 24, i); }, 24},
      {"V3", [](HOstrel h, FrameInfo* i) { return Ostrel_PullImageV3(h, P(1), 0, 24, 0, i); }, 40},
      {"V4", [](HOstrel h, FrameInfo* i) { return Ostrel_PullImageV4(h, P(1), 0, 24, 0, i); }, 104},
      {"Ext", [](HOstrel h, FrameInfo* i) { return DllPullImageExt(h, P(1), 0, 24, 0, i); }, sizeof(FrameInfo)},
      {"TriggerSync", [](HOstrel h, FrameInfo* i) { return Ostrel_TriggerSync(h, 1, P(1), 24, 0, i); }, 40},
      {"TriggerSyncV4", [](HOstrel h, FrameInfo* i) { return Ostrel_TriggerSyncV4(h, 1, P(1), 24, 0, i); }, 104},
  };
  for (const Form& f : forms) {
    FrameInfo out;
    std::memset(&out, 0xEE, sizeof out);
    ASSERT_GE(f.pull(camera_.handle(), &out), 0) << f.name;
    const auto* got = reinterpret_cast<const uint8_t*>(&out);
    const auto* want = reinterpret_cast<const uint8_t*>(&camera_.pulled);
    EXPECT_EQ(std::memcmp(got, want, f.bytes), 0) << f.name;
    for (size_t i = f.bytes; i < sizeof out; ++i) ASSERT_EQ(got[i], 0xEE) << f.name << " wrote byte " << i;
  }

  // A null buffer with a header asks for the header alone.
  FrameInfo only{};
  ASSERT_GE(Ostrel_PullImageV2(camera_.handle(), nullptr, 24, &only), 0);
  EXPECT_EQ(camera_.args, "0,null,24,0");
  EXPECT_EQ(only.seq, 9u);
  // Without a header pointer the slot gets none.
  ASSERT_GE(Ostrel_PullImageV2(camera_.handle(), P(1), 24, nullptr), 0);
  EXPECT_EQ(camera_.header_seen, nullptr);
}

TEST_F(CameraExportsTest, SecondaryInterfaces) {
  int32_t w = 0, ht = 0;
  char text[16] = {};
  uint16_t revision = 0;
  EXPECT_EQ(Ostrel_get_StillResolution(nullptr, 0, &w, &ht), E_INVALIDARG);
  EXPECT_EQ(Ostrel_get_StillResolution(camera_.handle(), 0, &w, &ht), E_NOTIMPL) << "no IStillImage";
  EXPECT_EQ(Ostrel_get_FwVersion(camera_.handle(), text), E_NOTIMPL);
  EXPECT_EQ(Ostrel_get_SerialNumber(camera_.handle(), text), E_NOTIMPL);

  camera_.has_interfaces = true;
  EXPECT_EQ(Ostrel_get_StillResolutionNumber(camera_.handle()), 3);
  EXPECT_EQ(Ostrel_get_StillResolution(camera_.handle(), 2, &w, &ht), S_OK);
  EXPECT_EQ(w, 102);
  EXPECT_EQ(ht, 52);
  EXPECT_EQ(Ostrel_get_FwVersion(camera_.handle(), text), S_OK);
  EXPECT_STREQ(text, "1.2.3");
  EXPECT_EQ(Ostrel_get_ProductionDate(camera_.handle(), text), S_OK);
  EXPECT_STREQ(text, "20240101");
  EXPECT_EQ(Ostrel_get_Revision(camera_.handle(), &revision), S_OK);
  EXPECT_EQ(revision, 7);
  EXPECT_EQ(Ostrel_get_SerialNumber(camera_.handle(), text), E_NOTIMPL) << "ISerialNumber not offered";
  EXPECT_EQ(Ostrel_ST4PlusGuide(camera_.handle(), 0, 10), E_NOTIMPL);
  EXPECT_EQ(HandleST4PlusGuideState(camera_.handle()), E_NOTIMPL);
}

TEST(CameraExportsNoCamera, NamedValuesWithoutACamera) {
  uint32_t value = 0;
  EXPECT_EQ(DllReadPtr(nullptr, "maxdefectpixel", 4, &value), S_OK);
  EXPECT_EQ(value, 0xFFFFFu);
  EXPECT_EQ(DllReadPtr(nullptr, "maxdefectsize", 4, &value), S_OK);
  EXPECT_EQ(value, 0x100000u);
  EXPECT_EQ(DllReadPtr(nullptr, "maxdefectsize", 2, &value), E_INVALIDARG) << "does not fit the caller's buffer";
  EXPECT_EQ(DllReadPtr(nullptr, "cls", 4, &value), E_INVALIDARG);
  EXPECT_EQ(DllWritePtr(nullptr, "cls", 4, &value), E_INVALIDARG);
  EXPECT_EQ(DllWritePtr(nullptr, nullptr, 4, &value), E_POINTER) << "pointers are checked before the handle";
}

TEST(CameraExportsNoCamera, StandAloneValues) {
  const char* const names[] = {"RAW8",  "RAW10",  "RAW12",     "RAW14", "RAW16",  "YUV411",  "VUYY",
                               "YUV444", "RGB888", "GMCY8",    "GMCY12", "UYVY",  "RAW12PACK", "RAW11",
                               "HDR8HL", "HDR10HL", "HDR11HL", "HDR12HL", "HDR14HL"};
  for (int32_t i = 0; i < 19; ++i) EXPECT_STREQ(Ostrel_get_PixelFormatName(i), names[i]) << i;
  EXPECT_EQ(Ostrel_get_PixelFormatName(19), nullptr);
  EXPECT_EQ(Ostrel_get_PixelFormatName(-1), nullptr);

  int32_t mode = 9;
  EXPECT_EQ(Ostrel_get_ProcessMode(&mode), S_OK);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(Ostrel_get_ProcessMode(nullptr), S_OK);
  uint32_t time = 0;
  uint16_t target = 0;
  EXPECT_EQ(DllGetDefAE(&time, nullptr), S_OK);
  EXPECT_EQ(DllGetDefAE(nullptr, &target), S_OK);
  EXPECT_EQ(time, 350000u);
  EXPECT_EQ(target, 500);
  EXPECT_EQ(DllAfStep(), 5);
}

}  // namespace
}  // namespace ostrel::testing

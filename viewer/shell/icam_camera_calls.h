#pragma once
// The camera-object calls on a real Ostrel camera handle. The viewer knows the
// handle only as a pointer to a table of functions: each operation calls its
// slot by index, from the one table below (secondary interfaces through
// QueryInterface with their binary identifiers).

#include <cstdint>

#include "camera_calls.h"

namespace kestrix {

enum IcamCall : int {
  kIcamQueryInterface,
  kIcamRelease,
  kIcamGetESize,
  kIcamGetAutoExpoEnable,
  kIcamGetExpoTime,
  kIcamGetExpoAGain,
  kIcamGetVFlip,
  kIcamGetHFlip,
  kIcamGetExpTimeRange,
  kIcamGetExpoAGainRange,
  kIcamGetRealExpoTime,
  kIcamPutRoi,
  kIcamGetRoi,
  kIcamGetResolutionRatio,
  kIcamGetField,
  kIcamIoControl,
  kIcamPutOption,
  kIcamGetOption,
  kIcamPutRealTime,
  kIcamVenReq,
  kIcamQueryCapability,
  kIcamSetName,
  kIcamGetTemperature,
  kIcamPutHZ,
  kIcamGetFocusMotor,
  kIcamGetLensInfo,
  kIcamGetAFState,
  kIcamPutAFMode,
  kIcamPutAFAperture,
  kIcamPutAFFMPos,
  kIcamGetBinning,
  kIcamQueryModel,
  kIcamPutVignetEnable,
  kIcamGetVignetEnable,
  kIcamGetBinningNumber,
  kIcamGetDevicePixelFormats,
  kIcamExportCfg,
  kIcamGetChrome,
  kIcamGetMonoMode,
  kIcamGetPixelSize,
  kIcamPutAutoExpoEnable,
  kIcamGetAutoExpoTarget,
  kIcamPutAutoExpoTarget,
  kIcamPutExpoTime,
  kIcamPutExpoAGain,
  kIcamPutExpoCallback,
  kIcamGetMaxAutoExpoTimeAGain,
  kIcamPutMaxAutoExpoTimeAGain,
  kIcamGetFan,
  kIcamPutFan,
  kIcamGetFanMaxSpeed,
  kIcamGetTec,
  kIcamPutTec,
  kIcamGetTECTarget,
  kIcamPutTECTarget,
  kIcamFfcOnce,
  kIcamDfcOnce,
  kIcamFpncOnce,
  kIcamDfcExport,
  kIcamDfcImport,
  kIcamFfcExport,
  kIcamFfcImport,
  kIcamFpncExport,
  kIcamFpncImport,
  kIcamGetSize,
  kIcamGetResolutionNumber,
  kIcamGetResolution,
  kIcamGetRawFormat,
  kIcamQueryName,
  kIcamTrigger,
  kIcamPutTempTint,
  kIcamGetTempTint,
  kIcamPutWhiteBalanceGain,
  kIcamGetWhiteBalanceGain,
  kIcamAwbOnce,
  kIcamAwbInit,
  kIcamAbbOnce,
  kIcamPutHue,
  kIcamGetHue,
  kIcamPutSaturation,
  kIcamGetSaturation,
  kIcamPutBrightness,
  kIcamGetBrightness,
  kIcamGetContrast,
  kIcamPutContrast,
  kIcamGetGamma,
  kIcamPutGamma,
  kIcamGetHZ,
  kIcamPutBlackBalance,
  kIcamGetBlackBalance,
  kIcamGetMaxBitDepth,
  kIcamGetBitDepth,
  kIcamPutVFlip,
  kIcamPutHFlip,
  kIcamPutChrome,
  kIcamPutMode,
  kIcamGetMode,
  kIcamPutSpeed,
  kIcamGetSpeed,
  kIcamGetMaxSpeed,
  kIcamLevelRangeAuto,
  kIcamPutLevelRange,
  kIcamGetLevelRange,
  kIcamPutLevelRangeV2,
  kIcamGetLevelRangeV2,
  kIcamPutChromeCallback,
  kIcamGetHistogramV2,
  kIcamGetBinningValue,
  kIcamGetBinningMethod,
  kIcamPutBinning,
  kIcamPutNegative,
  kIcamGetNegative,
  kIcamClose,
  kIcamCallCount
};

struct IcamSlot {
  const char* name;  // the slot's name in the camera library
  int index;         // its place in the handle's table
};

inline constexpr IcamSlot kIcamSlots[kIcamCallCount] = {
    {"QueryInterface", 0},
    {"Release", 2},
    {"get_eSize", 6},
    {"get_AutoExpoEnable", 10},
    {"get_ExpoTime", 33},
    {"get_ExpoAGain", 35},
    {"get_VFlip", 45},
    {"get_HFlip", 47},
    {"get_ExpTimeRange", 57},
    {"get_ExpoAGainRange", 58},
    {"get_RealExpoTime", 74},
    {"put_Roi", 80},
    {"get_Roi", 81},
    {"get_ResolutionRatio", 86},
    {"get_Field", 89},
    {"IoControl", 109},
    {"put_Option", 93},
    {"get_Option", 94},
    {"put_RealTime", 113},
    {"VenReq", 168},
    {"query_Capability", 189},
    {"set_Name", 191},
    {"get_Temperature", 78},
    {"put_HZ", 52},
    {"get_FocusMotor", 133},
    {"get_LensInfo", 178},
    {"get_AFState", 179},
    {"put_AFMode", 180},
    {"put_AFAperture", 182},
    {"put_AFFMPos", 183},
    {"get_Binning", 156},
    {"query_Model", 171},
    {"put_VignetEnable", 19},
    {"get_VignetEnable", 20},
    {"get_BinningNumber", 153},
    {"get_DevicePixelFormats", 175},
    {"export_Cfg", 170},
    {"get_Chrome", 43},
    {"get_MonoMode", 72},
    {"get_PixelSize", 90},
    {"put_AutoExpoEnable", 11},
    {"get_AutoExpoTarget", 12},
    {"put_AutoExpoTarget", 13},
    {"put_ExpoTime", 34},
    {"put_ExpoAGain", 36},
    {"put_ExpoCallback", 9},
    {"get_MaxAutoExpoTimeAGain", 130},
    {"put_MaxAutoExpoTimeAGain", 73},
    {"get_Fan", 82},
    {"put_Fan", 83},
    {"get_FanMaxSpeed", 91},
    {"get_Tec", 84},
    {"put_Tec", 85},
    {"get_TECTarget", 87},
    {"put_TECTarget", 88},
    {"FfcOnce", 106},
    {"DfcOnce", 110},
    {"FpncOnce", 148},
    {"DfcExport", 123},
    {"DfcImport", 124},
    {"FfcExport", 125},
    {"FfcImport", 126},
    {"FpncExport", 151},
    {"FpncImport", 152},
    {"get_Size", 4},
    {"get_ResolutionNumber", 59},
    {"get_Resolution", 60},
    {"get_RawFormat", 137},
    {"query_Name", 190},
    {"Trigger", 138},
    {"put_TempTint", 61},
    {"get_TempTint", 62},
    {"put_WhiteBalanceGain", 25},
    {"get_WhiteBalanceGain", 26},
    {"AwbOnce", 67},
    {"AwbInit", 14},
    {"AbbOnce", 101},
    {"put_Hue", 27},
    {"get_Hue", 28},
    {"put_Saturation", 29},
    {"get_Saturation", 30},
    {"put_Brightness", 31},
    {"get_Brightness", 32},
    {"get_Contrast", 39},
    {"put_Contrast", 40},
    {"get_Gamma", 41},
    {"put_Gamma", 42},
    {"get_HZ", 53},
    {"put_BlackBalance", 99},
    {"get_BlackBalance", 100},
    {"get_MaxBitDepth", 75},
    {"get_BitDepth", 76},
    {"put_VFlip", 46},
    {"put_HFlip", 48},
    {"put_Chrome", 44},
    {"put_Mode", 54},
    {"get_Mode", 55},
    {"put_Speed", 49},
    {"get_Speed", 50},
    {"get_MaxSpeed", 51},
    {"LevelRangeAuto", 7},
    {"put_LevelRange", 37},
    {"get_LevelRange", 38},
    {"put_LevelRangeV2", 135},
    {"get_LevelRangeV2", 136},
    {"put_ChromeCallback", 56},
    {"GetHistogramV2", 166},
    {"get_BinningValue", 154},
    {"get_BinningMethod", 155},
    {"put_Binning", 157},
    {"put_Negative", 116},
    {"get_Negative", 117},
    {"Close", 160},
};

// The still-image interface's slots after the three of IUnknown.
enum StillImageCall : int {
  kStillRelease = 2,
  kStillGetStillSize = 4,
  kStillGetEStillSize = 6,
  kStillGetResolutionNumber = 7,
  kStillGetResolution = 8,
};
// The internal interface's.
enum InternalCall : int {
  kInternalRelease = 2,
  kInternalPutModeTime = 6,
  kInternalGetModeTime = 7,
};
// The preset interface's.
enum PresetCall : int {
  kPresetGetPresetCount = 3,
  kPresetGetPresetName = 4,
  kPresetGetPreset = 5,
  kPresetAddPreset = 6,
  kPresetLoadPreset = 7,
  kPresetPutPreset = 8,
  kPresetPutPresets = 9,
};
// The guide-port interface's.
enum St4Call : int {
  kSt4Release = 2,
  kSt4PlusGuide = 3,
  kSt4PlusGuideState = 4,
};
// The serial-number interface's.
enum SerialNumberCall : int {
  kSerialRelease = 2,
  kSerialGetSerialNumber = 3,
};

class IcamCameraCalls final : public CameraCalls {
 public:
  // `handle`: an open camera's handle; its reference stays the caller's.
  explicit IcamCameraCalls(void* handle) : handle_(handle) {}
  // Hands back the caller's reference (the handle's Release).
  uint32_t ReleaseHandle();
  void* Handle() const { return handle_; }
  // The guide port (IST4), asked for and released around each call: E_NOINTERFACE
  // when the camera has none; the state answers 0 while a pulse runs.
  int32_t St4PlusGuide(uint32_t direction, uint32_t milliseconds);
  int32_t St4PlusGuideState();

  int32_t VenReq(uint8_t obscure, uint8_t request, uint8_t direction, uint16_t index, uint16_t value, void* buffer,
                 uint32_t length, uint32_t* transferred) override;
  int32_t SetName(const char* name, const void* data, uint32_t length) override;
  int32_t PutRealTime(int32_t on) override;
  int32_t get_AutoExpoEnable(int32_t* on) override;
  int32_t get_ExpoTime(uint32_t* microseconds) override;
  int32_t get_ExpoAGain(uint16_t* gain) override;
  int32_t get_Option(uint32_t option, int32_t* value) override;
  int32_t put_Option(uint32_t option, int32_t value) override;
  int32_t get_Roi(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) override;
  int32_t put_Roi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override;
  int32_t get_HFlip(int32_t* on) override;
  int32_t get_VFlip(int32_t* on) override;
  int32_t put_HFlip(int32_t on) override;
  int32_t put_VFlip(int32_t on) override;
  int32_t get_eSize(uint32_t* index) override;
  int32_t get_ResolutionRatio(uint32_t index, int32_t* numerator, int32_t* denominator) override;
  uint32_t get_StillResolutionNumber() override;
  int32_t get_eStillSize(uint32_t* index) override;
  int32_t get_ExpTimeRange(uint32_t* minimum, uint32_t* maximum, uint32_t* preset) override;
  int32_t get_ExpoAGainRange(uint16_t* minimum, uint16_t* maximum, uint16_t* preset) override;
  int32_t get_RealExpoTime(uint32_t* microseconds) override;
  uint32_t get_Field() override;
  int32_t IoControl(uint32_t line, uint32_t code, int32_t value, int32_t* result) override;
  int32_t query_Capability(const char* name, int32_t* value) override;
  const ModelInfo* query_Model() override;
  int32_t get_Temperature(int16_t* tenths) override;
  int32_t put_HZ(int32_t hz) override;
  int32_t get_FocusMotor(void* record) override;
  int32_t get_LensInfo(void* record) override;
  int32_t get_AFState(void* state) override;
  int32_t put_AFMode(int32_t mode, int32_t fixedDistance, int32_t nearLimit, int32_t farLimit) override;
  int32_t put_AFAperture(uint32_t relative) override;
  int32_t put_AFFMPos(int32_t position) override;
  int32_t get_Binning(const char** value, const char** method) override;
  int32_t get_StillResolution(uint32_t index, int32_t* width, int32_t* height) override;
  int32_t put_VignetEnable(int32_t on) override;
  int32_t get_VignetEnable(int32_t* on) override;
  int32_t get_BinningNumber() override;
  int32_t get_DevicePixelFormats(int8_t index, uint32_t* value) override;
  int32_t export_Cfg(const char* target) override;
  int32_t get_Chrome(int32_t* mono) override;
  int32_t get_MonoMode() override;
  int32_t put_Chrome(int32_t mono) override;
  int32_t put_Mode(int32_t skip) override;
  int32_t get_Mode(int32_t* skip) override;
  int32_t put_Speed(uint16_t level) override;
  int32_t get_Speed(uint16_t* level) override;
  uint32_t get_MaxSpeed() override;
  int32_t get_BinningValue(uint32_t index, const char** value) override;
  int32_t get_BinningMethod(uint32_t index, const char** method) override;
  int32_t put_Binning(const char* value, const char* method) override;
  int32_t get_PixelSize(uint32_t index, float* x, float* y) override;
  int32_t get_SerialNumber(char* text) override;
  int32_t put_AutoExpoEnable(int32_t on) override;
  int32_t get_AutoExpoTarget(uint16_t* target) override;
  int32_t put_AutoExpoTarget(uint16_t target) override;
  int32_t put_ExpoTime(uint32_t microseconds) override;
  int32_t put_ExpoAGain(uint16_t gain) override;
  int32_t put_ExpoCallback(ExposureCallback callback, void* context) override;
  int32_t get_MaxAutoExpoTimeAGain(uint32_t* microseconds, uint16_t* gain) override;
  int32_t put_MaxAutoExpoTimeAGain(uint32_t microseconds, uint16_t gain) override;
  int32_t get_Fan(int16_t* speed) override;
  int32_t put_Fan(uint16_t speed) override;
  int32_t get_FanMaxSpeed() override;
  int32_t get_Tec(int32_t* on) override;
  int32_t put_Tec(int32_t on) override;
  int32_t get_TECTarget(int32_t* tenths) override;
  int32_t put_TECTarget(int16_t tenths) override;
  int32_t FfcOnce() override;
  int32_t DfcOnce() override;
  int32_t FpncOnce() override;
  int32_t DfcExport(const char* path) override;
  int32_t DfcImport(const char* path) override;
  int32_t FfcExport(const char* path) override;
  int32_t FfcImport(const char* path) override;
  int32_t FpncExport(const char* path) override;
  int32_t FpncImport(const char* path) override;
  int32_t get_Size(int32_t* width, int32_t* height) override;
  uint32_t get_ResolutionNumber() override;
  int32_t get_Resolution(uint32_t index, int32_t* width, int32_t* height) override;
  int32_t get_StillSize(int32_t* width, int32_t* height) override;
  int32_t get_RawFormat(uint32_t* fourcc, uint32_t* bits) override;
  int32_t query_Name(const char* name, void* buffer, uint32_t length) override;
  int32_t Trigger(uint16_t count) override;
  int32_t put_ModeTime(int32_t trigger, int32_t time) override;
  int32_t get_ModeTime(int32_t trigger, int32_t* time) override;
  int32_t put_TempTint(int32_t temperature, int32_t tint) override;
  int32_t get_TempTint(int32_t* temperature, int32_t* tint) override;
  int32_t put_WhiteBalanceGain(const int32_t* gain) override;
  int32_t get_WhiteBalanceGain(int32_t* gain) override;
  int32_t AwbOnce(TempTintCallback callback, void* context) override;
  int32_t AwbInit(WhiteBalanceCallback callback, void* context) override;
  int32_t AbbOnce(BlackBalanceCallback callback, void* context) override;
  int32_t put_Hue(int32_t value) override;
  int32_t get_Hue(int32_t* value) override;
  int32_t put_Saturation(int32_t value) override;
  int32_t get_Saturation(int32_t* value) override;
  int32_t put_Brightness(int32_t value) override;
  int32_t get_Brightness(int32_t* value) override;
  int32_t get_Contrast(int32_t* value) override;
  int32_t put_Contrast(int32_t value) override;
  int32_t get_Gamma(int32_t* value) override;
  int32_t put_Gamma(int32_t value) override;
  int32_t get_HZ(int32_t* hz) override;
  int32_t put_BlackBalance(const uint16_t* offsets) override;
  int32_t get_BlackBalance(uint16_t* offsets) override;
  uint32_t get_MaxBitDepth() override;
  int32_t get_BitDepth(int32_t* deep) override;
  int32_t LevelRangeAuto() override;
  int32_t put_LevelRange(const uint16_t* low, const uint16_t* high) override;
  int32_t get_LevelRange(uint16_t* low, uint16_t* high) override;
  int32_t put_LevelRangeV2(uint16_t mode, const LevelArea* area, const uint16_t* low, const uint16_t* high) override;
  int32_t get_LevelRangeV2(uint16_t* mode, LevelArea* area, uint16_t* low, uint16_t* high) override;
  int32_t put_ChromeCallback(ChromeCallback callback, void* context) override;
  int32_t GetHistogramV2(HistogramCallback callback, void* context) override;
  int32_t put_Negative(int32_t on) override;
  int32_t get_Negative(int32_t* on) override;
  void Close() override;
  PresetCalls* Preset() override;

 private:
  // The preset interface's slots over the pointer the last Preset() was given.
  class IcamPresetCalls final : public PresetCalls {
   public:
    uint32_t get_PresetCount() override;
    int32_t get_PresetName(char16_t* name) override;
    int32_t get_Preset(int32_t index, void* record) override;
    int32_t add_Preset(const char* name) override;
    int32_t load_Preset(int32_t index) override;
    int32_t put_Preset(uint32_t index) override;
    int32_t put_Presets(const void* records, uint32_t count) override;
    void* object = nullptr;
  };

  // The still-image interface of the camera, released by the caller; null without one.
  void* StillImage();
  // One call on the still-image interface, taken and released around it.
  template <typename... Args>
  int32_t CallStill(int slot, Args... args);
  // One call on the internal interface, taken and released around it.
  template <typename... Args>
  int32_t CallInternal(int slot, Args... args);

  void* handle_;
  IcamPresetCalls preset_;
};

}  // namespace kestrix

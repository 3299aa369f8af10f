/*
 * Carries out the camera methods as calls through the table of function pointers behind the camera
 * handle. kIcamSlots translates a call's constant into its place in that table, and CallIndex
 * makes the call with the handle as first argument. Functions on side interfaces take a longer
 * way: the handle is queried for the interface, the slot is called and the reference is given
 * back, except for presets. The handle is used without a check, so it has to be a live interface
 * pointer before a method runs.
 */
#include "icam_camera_calls.h"

#include "win/guid.h"

namespace kestrix {

namespace {

// {E978EEA0-A0FF-465F-AB35-65907B8C62AC}: the still-image interface.
constexpr win::GUID kStillImageId{0xE978EEA0, 0xA0FF, 0x465F, {0xAB, 0x35, 0x65, 0x90, 0x7B, 0x8C, 0x62, 0xAC}};
// {F58A8E13-175A-40DB-A2B2-41CA3407CB96}: the internal interface.
constexpr win::GUID kInternalId{0xF58A8E13, 0x175A, 0x40DB, {0xA2, 0xB2, 0x41, 0xCA, 0x34, 0x07, 0xCB, 0x96}};
// {6462E923-5FB3-449B-BA1B-48A79FB80A8A}: the preset interface.
constexpr win::GUID kPresetId{0x6462E923, 0x5FB3, 0x449B, {0xBA, 0x1B, 0x48, 0xA7, 0x9F, 0xB8, 0x0A, 0x8A}};
// {E12D4B13-333F-4EAE-BC89-0446D1FC634D}: the serial-number interface.
constexpr win::GUID kSt4Id{0x29867037, 0x78A9, 0x432F, {0xBF, 0x33, 0xA3, 0xCF, 0xE0, 0xD6, 0xC9, 0xB3}};
// get_SerialNumber queries the handle for this identifier. A wrong digit would still compile and
// show only at run time, as a failed query.
constexpr win::GUID kSerialNumberId{0xE12D4B13, 0x333F, 0x4EAE, {0xBC, 0x89, 0x04, 0x46, 0xD1, 0xFC, 0x63, 0x4D}};

// Calls slot `index` of an interface pointer: its first word points at the
// table, and every slot takes the interface pointer first.
template <typename Result, typename... Args>
Result CallIndex(void* object, int index, Args... args) {
  using Slot = Result (*)(void*, Args...);
  // The slot's type is built from the arguments as deduced, so their widths and order must be
  // exactly what the library's function takes: a uint16_t stays a uint16_t, while a bare literal
  // would go as int. The compiler cannot check this against the table.
  Slot* table = *static_cast<Slot**>(object);
  // Returning the call itself also works when Result is void, which Close relies on.
  return table[index](object, args...);
}

}  // namespace

// The call argument names an entry of kIcamSlots, not a table position; the entry's index is the
// position. The macro reads handle_, so it works only inside the class's methods, and __VA_OPT__
// leaves the comma out for calls without arguments, such as get_MonoMode.
#define KX_ICAM(result, call, ...) CallIndex<result>(handle_, kIcamSlots[call].index __VA_OPT__(, ) __VA_ARGS__)

// index and value are both uint16_t, so swapping them would still compile; the slot is given index
// first. Nothing here ties length to buffer, so the caller answers for the two matching.
int32_t IcamCameraCalls::VenReq(uint8_t obscure, uint8_t request, uint8_t direction, uint16_t index, uint16_t value,
                                void* buffer, uint32_t length, uint32_t* transferred) {
  return KX_ICAM(int32_t, kIcamVenReq, obscure, request, direction, index, value, buffer, length, transferred);
}
int32_t IcamCameraCalls::SetName(const char* name, const void* data, uint32_t length) {
  return KX_ICAM(int32_t, kIcamSetName, name, data, length);
}
// Like the other short methods, this hands the slot's code back unread. A negative code is a
// failure, and output arguments then hold whatever the library left in them.
int32_t IcamCameraCalls::PutRealTime(int32_t on) { return KX_ICAM(int32_t, kIcamPutRealTime, on); }
int32_t IcamCameraCalls::get_AutoExpoEnable(int32_t* on) { return KX_ICAM(int32_t, kIcamGetAutoExpoEnable, on); }
int32_t IcamCameraCalls::get_ExpoTime(uint32_t* us) { return KX_ICAM(int32_t, kIcamGetExpoTime, us); }
int32_t IcamCameraCalls::get_ExpoAGain(uint16_t* gain) { return KX_ICAM(int32_t, kIcamGetExpoAGain, gain); }
int32_t IcamCameraCalls::get_Option(uint32_t option, int32_t* value) {
  return KX_ICAM(int32_t, kIcamGetOption, option, value);
}
int32_t IcamCameraCalls::put_Option(uint32_t option, int32_t value) {
  return KX_ICAM(int32_t, kIcamPutOption, option, value);
}
int32_t IcamCameraCalls::get_Roi(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) {
  return KX_ICAM(int32_t, kIcamGetRoi, x, y, width, height);
}
int32_t IcamCameraCalls::put_Roi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  return KX_ICAM(int32_t, kIcamPutRoi, x, y, width, height);
}
int32_t IcamCameraCalls::get_HFlip(int32_t* on) { return KX_ICAM(int32_t, kIcamGetHFlip, on); }
int32_t IcamCameraCalls::get_VFlip(int32_t* on) { return KX_ICAM(int32_t, kIcamGetVFlip, on); }
int32_t IcamCameraCalls::put_HFlip(int32_t on) { return KX_ICAM(int32_t, kIcamPutHFlip, on); }
int32_t IcamCameraCalls::put_VFlip(int32_t on) { return KX_ICAM(int32_t, kIcamPutVFlip, on); }
int32_t IcamCameraCalls::get_eSize(uint32_t* index) { return KX_ICAM(int32_t, kIcamGetESize, index); }
int32_t IcamCameraCalls::get_ResolutionRatio(uint32_t index, int32_t* numerator, int32_t* denominator) {
  return KX_ICAM(int32_t, kIcamGetResolutionRatio, index, numerator, denominator);
}
int32_t IcamCameraCalls::get_ExpTimeRange(uint32_t* minimum, uint32_t* maximum, uint32_t* preset) {
  return KX_ICAM(int32_t, kIcamGetExpTimeRange, minimum, maximum, preset);
}
int32_t IcamCameraCalls::get_ExpoAGainRange(uint16_t* minimum, uint16_t* maximum, uint16_t* preset) {
  return KX_ICAM(int32_t, kIcamGetExpoAGainRange, minimum, maximum, preset);
}
int32_t IcamCameraCalls::get_RealExpoTime(uint32_t* us) { return KX_ICAM(int32_t, kIcamGetRealExpoTime, us); }
int32_t IcamCameraCalls::put_VignetEnable(int32_t on) { return KX_ICAM(int32_t, kIcamPutVignetEnable, on); }
int32_t IcamCameraCalls::get_VignetEnable(int32_t* on) { return KX_ICAM(int32_t, kIcamGetVignetEnable, on); }
// There is no output argument: the number comes back as the result, so a caller has to rule out a
// negative code before using it as a count.
int32_t IcamCameraCalls::get_BinningNumber() { return KX_ICAM(int32_t, kIcamGetBinningNumber); }
int32_t IcamCameraCalls::get_DevicePixelFormats(int8_t index, uint32_t* value) {
  return KX_ICAM(int32_t, kIcamGetDevicePixelFormats, index, value);
}
int32_t IcamCameraCalls::export_Cfg(const char* target) { return KX_ICAM(int32_t, kIcamExportCfg, target); }
int32_t IcamCameraCalls::get_Chrome(int32_t* mono) { return KX_ICAM(int32_t, kIcamGetChrome, mono); }
// The answer is the result itself. The histogram pane's tests take 1 as a colour camera, so a
// caller must compare the value; a plain test for success would not tell the kinds apart.
int32_t IcamCameraCalls::get_MonoMode() { return KX_ICAM(int32_t, kIcamGetMonoMode); }
int32_t IcamCameraCalls::put_Chrome(int32_t mono) { return KX_ICAM(int32_t, kIcamPutChrome, mono); }
int32_t IcamCameraCalls::put_Mode(int32_t skip) { return KX_ICAM(int32_t, kIcamPutMode, skip); }
int32_t IcamCameraCalls::get_Mode(int32_t* skip) { return KX_ICAM(int32_t, kIcamGetMode, skip); }
int32_t IcamCameraCalls::put_Speed(uint16_t level) { return KX_ICAM(int32_t, kIcamPutSpeed, level); }
int32_t IcamCameraCalls::get_Speed(uint16_t* level) { return KX_ICAM(int32_t, kIcamGetSpeed, level); }
// Unsigned and returned directly, unlike the signed codes around it: a test for a negative value
// would never be true here.
uint32_t IcamCameraCalls::get_MaxSpeed() { return KX_ICAM(uint32_t, kIcamGetMaxSpeed); }
int32_t IcamCameraCalls::LevelRangeAuto() { return KX_ICAM(int32_t, kIcamLevelRangeAuto); }
int32_t IcamCameraCalls::put_LevelRange(const uint16_t* low, const uint16_t* high) {
  return KX_ICAM(int32_t, kIcamPutLevelRange, low, high);
}
int32_t IcamCameraCalls::get_LevelRange(uint16_t* low, uint16_t* high) {
  return KX_ICAM(int32_t, kIcamGetLevelRange, low, high);
}
// The area is the library's rectangle: four 32-bit edges, right and bottom exclusive.
int32_t IcamCameraCalls::put_LevelRangeV2(uint16_t mode, const LevelArea* area, const uint16_t* low,
                                          const uint16_t* high) {
  return KX_ICAM(int32_t, kIcamPutLevelRangeV2, mode, area, low, high);
}
// mode goes by pointer here, where put_LevelRangeV2 passes it by value, so the two slots have
// different signatures despite the matching names.
int32_t IcamCameraCalls::get_LevelRangeV2(uint16_t* mode, LevelArea* area, uint16_t* low, uint16_t* high) {
  return KX_ICAM(int32_t, kIcamGetLevelRangeV2, mode, area, low, high);
}
// Function and context reach the library untouched. Whatever context points at has to outlive the
// last call the library can make with it.
int32_t IcamCameraCalls::put_ChromeCallback(ChromeCallback callback, void* context) {
  return KX_ICAM(int32_t, kIcamPutChromeCallback, callback, context);
}
// The histogram pane registers through here by way of IcamHistogramCamera. The histograms come
// from the library's pipeline thread, so the callback must not touch widgets itself.
int32_t IcamCameraCalls::GetHistogramV2(HistogramCallback callback, void* context) {
  return KX_ICAM(int32_t, kIcamGetHistogramV2, callback, context);
}
// The slot writes a pointer to text and no copy is made here; a caller that wants to keep the text
// should copy it.
int32_t IcamCameraCalls::get_BinningValue(uint32_t index, const char** value) {
  return KX_ICAM(int32_t, kIcamGetBinningValue, index, value);
}
int32_t IcamCameraCalls::get_BinningMethod(uint32_t index, const char** method) {
  return KX_ICAM(int32_t, kIcamGetBinningMethod, index, method);
}
int32_t IcamCameraCalls::put_Binning(const char* value, const char* method) {
  return KX_ICAM(int32_t, kIcamPutBinning, value, method);
}
int32_t IcamCameraCalls::put_Negative(int32_t on) { return KX_ICAM(int32_t, kIcamPutNegative, on); }
int32_t IcamCameraCalls::get_Negative(int32_t* on) { return KX_ICAM(int32_t, kIcamGetNegative, on); }
// There is no result to report, and handle_ keeps its old value afterwards. Nothing in this class
// notices that the camera was closed, so the owner has to keep the order of calls right.
void IcamCameraCalls::Close() { KX_ICAM(void, kIcamClose); }
int32_t IcamCameraCalls::get_PixelSize(uint32_t index, float* x, float* y) {
  return KX_ICAM(int32_t, kIcamGetPixelSize, index, x, y);
}
// Borrows the serial-number interface for a single call. No length goes with text, so the caller's
// buffer must have room for the whole number and its end.
int32_t IcamCameraCalls::get_SerialNumber(char* text) {
  void* serial = nullptr;
  const int32_t hr = KX_ICAM(int32_t, kIcamQueryInterface, &kSerialNumberId, &serial);
  // A failed query returns its own code. A query that succeeds but leaves a null pointer becomes
  // E_NOINTERFACE, so the caller never gets a success code when no number was asked for.
  if (hr < 0 || serial == nullptr) return hr < 0 ? hr : E_NOINTERFACE;
  const int32_t answer = CallIndex<int32_t>(serial, kSerialGetSerialNumber, text);
  // The query took a reference, so it is given back here whether or not the call worked. The
  // answer was saved first because serial may not be used after this.
  CallIndex<uint32_t>(serial, kSerialRelease);
  return answer;
}
// Queries the guide port anew for this call and releases it before returning, so no port pointer
// is kept between two guide commands.
int32_t IcamCameraCalls::St4PlusGuide(uint32_t direction, uint32_t milliseconds) {
  void* port = nullptr;
  const int32_t hr = KX_ICAM(int32_t, kIcamQueryInterface, &kSt4Id, &port);
  if (hr < 0 || port == nullptr) return hr < 0 ? hr : E_NOINTERFACE;
  const int32_t answer = CallIndex<int32_t>(port, kSt4PlusGuide, direction, milliseconds);
  CallIndex<uint32_t>(port, kSt4Release);
  return answer;
}
// The result is either the slot's state or the negative code of a failed query. E_NOINTERFACE is
// negative as an int32_t, so a caller can tell the two apart by sign.
int32_t IcamCameraCalls::St4PlusGuideState() {
  void* port = nullptr;
  const int32_t hr = KX_ICAM(int32_t, kIcamQueryInterface, &kSt4Id, &port);
  if (hr < 0 || port == nullptr) return hr < 0 ? hr : E_NOINTERFACE;
  const int32_t answer = CallIndex<int32_t>(port, kSt4PlusGuideState);
  CallIndex<uint32_t>(port, kSt4Release);
  return answer;
}
uint32_t IcamCameraCalls::get_Field() { return KX_ICAM(uint32_t, kIcamGetField); }
int32_t IcamCameraCalls::IoControl(uint32_t line, uint32_t code, int32_t value, int32_t* result) {
  return KX_ICAM(int32_t, kIcamIoControl, line, code, value, result);
}
// The library answers the capability as the slot's result and leaves its second
// argument alone; the program's callers read *value, so it gets the answer too.
int32_t IcamCameraCalls::query_Capability(const char* name, int32_t* value) {
  const int32_t answer = KX_ICAM(int32_t, kIcamQueryCapability, name, value);
  // This has to follow the slot call, which does not fill value. An answer of 3 gives *value 3 and
  // returns 3; a negative answer gives *value 0, while the result still carries the error code.
  if (value != nullptr) *value = answer >= 0 ? answer : 0;
  return answer;
}

// The result is the library's own pointer, passed on without a copy or a null check.
const ModelInfo* IcamCameraCalls::query_Model() { return KX_ICAM(const ModelInfo*, kIcamQueryModel); }
int32_t IcamCameraCalls::get_Temperature(int16_t* tenths) { return KX_ICAM(int32_t, kIcamGetTemperature, tenths); }
int32_t IcamCameraCalls::put_HZ(int32_t hz) { return KX_ICAM(int32_t, kIcamPutHZ, hz); }
// record has no type and no size here, so the caller must supply storage laid out as the library
// writes it; the compiler would not catch a mismatch. The same holds for get_LensInfo and
// get_AFState below.
int32_t IcamCameraCalls::get_FocusMotor(void* record) { return KX_ICAM(int32_t, kIcamGetFocusMotor, record); }
int32_t IcamCameraCalls::get_LensInfo(void* record) { return KX_ICAM(int32_t, kIcamGetLensInfo, record); }
int32_t IcamCameraCalls::get_AFState(void* state) { return KX_ICAM(int32_t, kIcamGetAFState, state); }
// All four arguments are int32_t, so a swapped pair would compile unnoticed. They go to the slot
// in the order declared here.
int32_t IcamCameraCalls::put_AFMode(int32_t mode, int32_t fixedDistance, int32_t nearLimit, int32_t farLimit) {
  return KX_ICAM(int32_t, kIcamPutAFMode, mode, fixedDistance, nearLimit, farLimit);
}
int32_t IcamCameraCalls::put_AFAperture(uint32_t relative) { return KX_ICAM(int32_t, kIcamPutAFAperture, relative); }
int32_t IcamCameraCalls::put_AFFMPos(int32_t position) { return KX_ICAM(int32_t, kIcamPutAFFMPos, position); }
int32_t IcamCameraCalls::get_Binning(const char** value, const char** method) {
  return KX_ICAM(int32_t, kIcamGetBinning, value, method);
}

int32_t IcamCameraCalls::put_AutoExpoEnable(int32_t on) { return KX_ICAM(int32_t, kIcamPutAutoExpoEnable, on); }
int32_t IcamCameraCalls::get_AutoExpoTarget(uint16_t* target) {
  return KX_ICAM(int32_t, kIcamGetAutoExpoTarget, target);
}
int32_t IcamCameraCalls::put_AutoExpoTarget(uint16_t target) {
  return KX_ICAM(int32_t, kIcamPutAutoExpoTarget, target);
}
int32_t IcamCameraCalls::put_ExpoTime(uint32_t us) { return KX_ICAM(int32_t, kIcamPutExpoTime, us); }
int32_t IcamCameraCalls::put_ExpoAGain(uint16_t gain) { return KX_ICAM(int32_t, kIcamPutExpoAGain, gain); }
// The rule of put_ChromeCallback applies: the context must stay valid for as long as the library
// can still call back.
int32_t IcamCameraCalls::put_ExpoCallback(ExposureCallback callback, void* context) {
  return KX_ICAM(int32_t, kIcamPutExpoCallback, callback, context);
}
int32_t IcamCameraCalls::get_MaxAutoExpoTimeAGain(uint32_t* us, uint16_t* gain) {
  return KX_ICAM(int32_t, kIcamGetMaxAutoExpoTimeAGain, us, gain);
}
int32_t IcamCameraCalls::put_MaxAutoExpoTimeAGain(uint32_t us, uint16_t gain) {
  return KX_ICAM(int32_t, kIcamPutMaxAutoExpoTimeAGain, us, gain);
}

int32_t IcamCameraCalls::get_Fan(int16_t* speed) { return KX_ICAM(int32_t, kIcamGetFan, speed); }
// The speed is unsigned here but signed in get_Fan. A negative value read there would turn into a
// large one if handed straight on: -1 becomes 65535.
int32_t IcamCameraCalls::put_Fan(uint16_t speed) { return KX_ICAM(int32_t, kIcamPutFan, speed); }
int32_t IcamCameraCalls::get_FanMaxSpeed() { return KX_ICAM(int32_t, kIcamGetFanMaxSpeed); }
int32_t IcamCameraCalls::get_Tec(int32_t* on) { return KX_ICAM(int32_t, kIcamGetTec, on); }
int32_t IcamCameraCalls::put_Tec(int32_t on) { return KX_ICAM(int32_t, kIcamPutTec, on); }
int32_t IcamCameraCalls::get_TECTarget(int32_t* tenths) { return KX_ICAM(int32_t, kIcamGetTECTarget, tenths); }
// The target is written as 16 bits though get_TECTarget reads it as 32. A value outside
// -32768..32767 would be narrowed on the way in, before the library could refuse it.
int32_t IcamCameraCalls::put_TECTarget(int16_t tenths) { return KX_ICAM(int32_t, kIcamPutTECTarget, tenths); }
int32_t IcamCameraCalls::FfcOnce() { return KX_ICAM(int32_t, kIcamFfcOnce); }
int32_t IcamCameraCalls::DfcOnce() { return KX_ICAM(int32_t, kIcamDfcOnce); }
int32_t IcamCameraCalls::FpncOnce() { return KX_ICAM(int32_t, kIcamFpncOnce); }
// path goes on as plain char text with no conversion, here and in the five import and export
// methods that follow, so the caller must already have it in the encoding the library expects.
int32_t IcamCameraCalls::DfcExport(const char* path) { return KX_ICAM(int32_t, kIcamDfcExport, path); }
int32_t IcamCameraCalls::DfcImport(const char* path) { return KX_ICAM(int32_t, kIcamDfcImport, path); }
int32_t IcamCameraCalls::FfcExport(const char* path) { return KX_ICAM(int32_t, kIcamFfcExport, path); }
int32_t IcamCameraCalls::FfcImport(const char* path) { return KX_ICAM(int32_t, kIcamFfcImport, path); }
int32_t IcamCameraCalls::FpncExport(const char* path) { return KX_ICAM(int32_t, kIcamFpncExport, path); }
int32_t IcamCameraCalls::FpncImport(const char* path) { return KX_ICAM(int32_t, kIcamFpncImport, path); }
int32_t IcamCameraCalls::get_Size(int32_t* width, int32_t* height) {
  return KX_ICAM(int32_t, kIcamGetSize, width, height);
}
// The number comes back as an unsigned result with no error code beside it. get_Resolution does
// not check its index against it; that is left to the caller and the library.
uint32_t IcamCameraCalls::get_ResolutionNumber() { return KX_ICAM(uint32_t, kIcamGetResolutionNumber); }
int32_t IcamCameraCalls::get_Resolution(uint32_t index, int32_t* width, int32_t* height) {
  return KX_ICAM(int32_t, kIcamGetResolution, index, width, height);
}
int32_t IcamCameraCalls::get_RawFormat(uint32_t* fourcc, uint32_t* bits) {
  return KX_ICAM(int32_t, kIcamGetRawFormat, fourcc, bits);
}
int32_t IcamCameraCalls::query_Name(const char* name, void* buffer, uint32_t length) {
  return KX_ICAM(int32_t, kIcamQueryName, name, buffer, length);
}

int32_t IcamCameraCalls::Trigger(uint16_t count) { return KX_ICAM(int32_t, kIcamTrigger, count); }
// This one is not in the handle's own table: CallInternal fetches the internal interface first.
// That template is defined further down, which is enough because the class declares it and it is
// instantiated within this same source file.
int32_t IcamCameraCalls::put_ModeTime(int32_t trigger, int32_t time) {
  return CallInternal(kInternalPutModeTime, trigger, time);
}
int32_t IcamCameraCalls::get_ModeTime(int32_t trigger, int32_t* time) {
  return CallInternal(kInternalGetModeTime, trigger, time);
}
int32_t IcamCameraCalls::put_TempTint(int32_t temperature, int32_t tint) {
  return KX_ICAM(int32_t, kIcamPutTempTint, temperature, tint);
}
int32_t IcamCameraCalls::get_TempTint(int32_t* temperature, int32_t* tint) {
  return KX_ICAM(int32_t, kIcamGetTempTint, temperature, tint);
}
// No element count goes with gain, so the caller's array must be as long as the library expects.
// The same is true of get_WhiteBalanceGain and of the black balance offsets.
int32_t IcamCameraCalls::put_WhiteBalanceGain(const int32_t* gain) {
  return KX_ICAM(int32_t, kIcamPutWhiteBalanceGain, gain);
}
int32_t IcamCameraCalls::get_WhiteBalanceGain(int32_t* gain) {
  return KX_ICAM(int32_t, kIcamGetWhiteBalanceGain, gain);
}
// The three balance runs each take a callback type of their own. Since CallIndex deduces the
// slot's type from it, the callback must match the slot it is sent to.
int32_t IcamCameraCalls::AwbOnce(TempTintCallback callback, void* context) {
  return KX_ICAM(int32_t, kIcamAwbOnce, callback, context);
}
int32_t IcamCameraCalls::AwbInit(WhiteBalanceCallback callback, void* context) {
  return KX_ICAM(int32_t, kIcamAwbInit, callback, context);
}
int32_t IcamCameraCalls::AbbOnce(BlackBalanceCallback callback, void* context) {
  return KX_ICAM(int32_t, kIcamAbbOnce, callback, context);
}
int32_t IcamCameraCalls::put_Hue(int32_t value) { return KX_ICAM(int32_t, kIcamPutHue, value); }
int32_t IcamCameraCalls::get_Hue(int32_t* value) { return KX_ICAM(int32_t, kIcamGetHue, value); }
int32_t IcamCameraCalls::put_Saturation(int32_t value) { return KX_ICAM(int32_t, kIcamPutSaturation, value); }
int32_t IcamCameraCalls::get_Saturation(int32_t* value) { return KX_ICAM(int32_t, kIcamGetSaturation, value); }
int32_t IcamCameraCalls::put_Brightness(int32_t value) { return KX_ICAM(int32_t, kIcamPutBrightness, value); }
int32_t IcamCameraCalls::get_Brightness(int32_t* value) { return KX_ICAM(int32_t, kIcamGetBrightness, value); }
int32_t IcamCameraCalls::get_Contrast(int32_t* value) { return KX_ICAM(int32_t, kIcamGetContrast, value); }
int32_t IcamCameraCalls::put_Contrast(int32_t value) { return KX_ICAM(int32_t, kIcamPutContrast, value); }
int32_t IcamCameraCalls::get_Gamma(int32_t* value) { return KX_ICAM(int32_t, kIcamGetGamma, value); }
int32_t IcamCameraCalls::put_Gamma(int32_t value) { return KX_ICAM(int32_t, kIcamPutGamma, value); }
int32_t IcamCameraCalls::get_HZ(int32_t* hz) { return KX_ICAM(int32_t, kIcamGetHZ, hz); }
int32_t IcamCameraCalls::put_BlackBalance(const uint16_t* offsets) {
  return KX_ICAM(int32_t, kIcamPutBlackBalance, offsets);
}
int32_t IcamCameraCalls::get_BlackBalance(uint16_t* offsets) {
  return KX_ICAM(int32_t, kIcamGetBlackBalance, offsets);
}

uint32_t IcamCameraCalls::get_MaxBitDepth() { return KX_ICAM(uint32_t, kIcamGetMaxBitDepth); }
int32_t IcamCameraCalls::get_BitDepth(int32_t* deep) { return KX_ICAM(int32_t, kIcamGetBitDepth, deep); }

// Passes on the library's answer to giving back one reference. handle_ is not cleared, so if that
// was the last reference, no other method of this object may be called afterwards.
uint32_t IcamCameraCalls::ReleaseHandle() { return KX_ICAM(uint32_t, kIcamRelease); }

#undef KX_ICAM

// Returns the still-image interface with a reference that the caller must give back through
// kStillRelease, or null when the query fails. The error code is lost here, which is why CallStill
// has to supply one of its own.
void* IcamCameraCalls::StillImage() {
  void* still = nullptr;
  // The identifier goes by reference: its address is what the slot receives.
  const int32_t hr = CallIndex<int32_t>(handle_, kIcamSlots[kIcamQueryInterface].index, &kStillImageId, &still);
  // After a failed query the pointer is not looked at, whatever the slot wrote there.
  return hr >= 0 ? still : nullptr;
}

// Without a still-image interface the answer is 0, so a caller looping over still resolutions
// simply does nothing.
uint32_t IcamCameraCalls::get_StillResolutionNumber() {
  void* still = StillImage();
  if (still == nullptr) return 0;
  const uint32_t n = CallIndex<uint32_t>(still, kStillGetResolutionNumber);
  CallIndex<uint32_t>(still, kStillRelease);
  return n;
}

// Runs one still-image slot between query and release. slot is a position in that interface's own
// table, a kStill constant, and is not looked up in kIcamSlots. The arguments are deduced as for
// CallIndex, so their types must match the slot exactly.
template <typename... Args>
int32_t IcamCameraCalls::CallStill(int slot, Args... args) {
  void* still = StillImage();
  if (still == nullptr) return E_NOINTERFACE;
  const int32_t hr = CallIndex<int32_t>(still, slot, args...);
  // Each successful StillImage is paired with this release; leaving it out would leak a reference
  // on every still-image call.
  CallIndex<uint32_t>(still, kStillRelease);
  return hr;
}

// The same borrowing for the internal interface, with positions from its own table. Unlike
// CallStill it passes on the code of a failed query, and uses E_NOINTERFACE only when the query
// reports success but gives no pointer.
template <typename... Args>
int32_t IcamCameraCalls::CallInternal(int slot, Args... args) {
  void* internal = nullptr;
  const int32_t hr = CallIndex<int32_t>(handle_, kIcamSlots[kIcamQueryInterface].index, &kInternalId, &internal);
  if (hr < 0 || internal == nullptr) return hr < 0 ? hr : E_NOINTERFACE;
  const int32_t answer = CallIndex<int32_t>(internal, slot, args...);
  // Given back only after the slot has answered; internal must not be used beyond this line.
  CallIndex<uint32_t>(internal, kInternalRelease);
  return answer;
}

// The three still-size methods go through CallStill, so on a camera without the interface they
// return E_NOINTERFACE and leave the output arguments as the caller set them.
int32_t IcamCameraCalls::get_eStillSize(uint32_t* index) { return CallStill(kStillGetEStillSize, index); }

int32_t IcamCameraCalls::get_StillSize(int32_t* width, int32_t* height) {
  return CallStill(kStillGetStillSize, width, height);
}

int32_t IcamCameraCalls::get_StillResolution(uint32_t index, int32_t* width, int32_t* height) {
  return CallStill(kStillGetResolution, index, width, height);
}

// The interface lives as long as the handle and counts no references: it is asked
// for again at each use and never released.
PresetCalls* IcamCameraCalls::Preset() {
  // The result points at the member preset_, so it is valid only while this object lives and must
  // not be deleted. Callers have to test it for null, since the interface may be absent.
  void* preset = nullptr;
  const int32_t hr = CallIndex<int32_t>(handle_, kIcamSlots[kIcamQueryInterface].index, &kPresetId, &preset);
  if (hr < 0 || preset == nullptr) return nullptr;
  // Each successful call refreshes the same member, so pointers returned earlier refer to the same
  // object as the new one. A failed query returns before this and leaves the old pointer in place.
  preset_.object = preset;
  return &preset_;
}

// The preset methods use object unchecked: they may run only on what a successful Preset()
// returned. Their slots are positions in the preset interface's own table.
uint32_t IcamCameraCalls::IcamPresetCalls::get_PresetCount() {
  return CallIndex<uint32_t>(object, kPresetGetPresetCount);
}
// The name is read as char16_t text, whereas add_Preset takes char text, so one cannot be fed to
// the other without conversion. No length is passed: the buffer must be large enough for what the
// library writes.
int32_t IcamCameraCalls::IcamPresetCalls::get_PresetName(char16_t* name) {
  return CallIndex<int32_t>(object, kPresetGetPresetName, name);
}
// record is untyped and comes without a size; its layout is a matter between the caller and the
// library.
int32_t IcamCameraCalls::IcamPresetCalls::get_Preset(int32_t index, void* record) {
  return CallIndex<int32_t>(object, kPresetGetPreset, index, record);
}
int32_t IcamCameraCalls::IcamPresetCalls::add_Preset(const char* name) {
  return CallIndex<int32_t>(object, kPresetAddPreset, name);
}
int32_t IcamCameraCalls::IcamPresetCalls::load_Preset(int32_t index) {
  return CallIndex<int32_t>(object, kPresetLoadPreset, index);
}
// The index is unsigned here but signed in get_Preset and load_Preset, so a negative index would
// arrive as a very large one.
int32_t IcamCameraCalls::IcamPresetCalls::put_Preset(uint32_t index) {
  return CallIndex<int32_t>(object, kPresetPutPreset, index);
}
// count has to agree with the records behind the pointer, as nothing here can check it.
int32_t IcamCameraCalls::IcamPresetCalls::put_Presets(const void* records, uint32_t count) {
  return CallIndex<int32_t>(object, kPresetPutPresets, records, count);
}

}  // namespace kestrix

/*
 * Carries out camera control by reading and writing named features that the device's own
 * description maps to registers. An operation fetches the current FeatureBinding, resolves the
 * name through its description and sends the value through a FeaturePort or a direct read. After
 * opening, InitAfterOpen applies pixel format, binning and region in that order from settings held
 * by the base classes. With a frame grabber, Port adds the grabber module's description and
 * writer, which binning and I/O lines leave out. Some optional features are first checked against
 * model flags, capability bits or the description, and give E_NOTIMPL when absent.
 */
#include "description/feature_mapped_cam.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "base/log/trace_log.h"
#include "base/sensor/roi.h"

namespace ostrel {
namespace {

// Either of these two flags admits SetConversionGain; the second also decides whether its third
// setting is HDR or MCG.
constexpr uint64_t kFlagConversionGain = 0x4000000ULL;
constexpr uint64_t kFlagHdrGain = 0x800000000ULL;
constexpr uint64_t kFlagHwEvent = 0x40000000000ULL;
// The capability bits below are tested against GetCaps, whereas the flags above are tested against
// ModelFlags.
constexpr uint32_t kCapDelays = 0x200;
constexpr uint32_t kCapResetDefect = 0x10000;
// GetTemperature treats a value at or below this as no reading and fails.
constexpr int32_t kNoTemperature = -2730;

// The I/O control codes: odd reads, even writes, and the features they reach.
struct IoCode {
  // A code of 0 means that the feature has no access in that direction. IoControl refuses type 0,
  // so these zeros cannot match a request.
  uint32_t read, write;
  const char* feature;
  bool all_lines;  // one register for every line: offset 0
};
constexpr IoCode kIoCodes[] = {
    {1, 0, "SupportedMode", false},          {3, 4, "GPIODir", false},
    {5, 6, "IOFormat", false},               {7, 8, "OutputInverter", false},
    {9, 10, "InputActivation", true},        {11, 12, "DebouncerTime", false},
    {13, 14, "TriggerSource", false},        {15, 16, "TriggerDelay", false},
    {17, 18, "BurstCounter", true},          {19, 20, "CounterSource", true},
    {21, 22, "CounterValue", true},          {0, 24, "ResetCounter", false},
    {25, 26, "PWMFreq", false},              {27, 28, "PWMDutyRatio", false},
    {29, 30, "PWMSource", true},             {31, 32, "OutputMode", false},
    {33, 34, "StrobeDelayMode", false},      {35, 36, "StrobeDelayTime", false},
    {37, 38, "StrobeDuration", false},       {39, 40, "UserValue", false},
    {41, 42, "UARTEnable", false},           {43, 44, "UARTBaudrate", false},
    {45, 46, "UARTLineMode", false},         {47, 48, "ExpoActiveMode", true},
    {49, 50, "ExpoStartLine", false},        {51, 52, "ExpoEndLine", true},
    {53, 54, "ExpoEvtActiveMode", true},     {55, 56, "OutputCounterValue", true},
    {0, 58, "OutputPause", false},           {59, 0, "InputState", false},
    {61, 62, "UserPulseHigh", false},        {63, 64, "UserPulseLow", false},
    {65, 66, "UserPulseNumber", false},      {67, 0, "ExternalTriggerNumber", false},
    {69, 0, "DebouncerTriggerNumber", false}, {71, 0, "EffectiveTriggerNumber", false},
};
// On this line the trigger delay lives in a separate feature, SoftwareTriggerDelay, which
// IoControl substitutes.
constexpr uint32_t kSoftwareTriggerLine = 4;

// With step 8, 13 rounds down to 8 and up to 16. Integer division truncates toward zero, so both
// helpers expect values that are not negative, and a step above 0.
int32_t RoundDown(int32_t v, int32_t step) { return v / step * step; }
int32_t RoundUp(int32_t v, int32_t step) { return (v + step - 1) / step * step; }

}  // namespace

FeatureMappedCam::FeatureMappedCam(const ModelRecord* model, Implcfg* config, const TLDevXml* description)
    : PlBase(model, config) {
  // Both bases have a model pointer of their own, so the Cam one needs its qualified name and has
  // to be set apart from the one given to PlBase.
  Cam::m_model = model;
  Cam::m_config = config;
  // The base reads the index through this pointer, so it follows the member whenever ApplyRoi or
  // AlignRoi updates it.
  m_resolution_index = &resolution_index_;
  m_sensor = static_cast<Cam*>(this);
  if (description != nullptr) {
    const std::string& id = description->device_id();
    // A long device id is cut to leave room for the terminator, which m_serial_length does not
    // count.
    const size_t n = std::min(id.size(), sizeof m_serial - 1);
    std::memcpy(m_serial, id.data(), n);
    m_serial[n] = '\0';
    m_serial_length = int32_t(n);
  }
}

FeatureMappedCam::~FeatureMappedCam() = default;

// The returned port holds raw pointers into the binding's descriptions. Callers therefore keep the
// binding in a local variable for as long as they use the port.
FeaturePort FeatureMappedCam::Port(const FeatureBinding& b) {
  FeaturePort port{b.description.get(), b.read, b.write, nullptr, {}};
  // Module access is filled in only when a frame grabber is in use and its description is present;
  // otherwise the port reaches the camera alone.
  if (b.frame_grabber && b.module_description) {
    port.module_description = b.module_description.get();
    port.module_write = b.module_write;
  }
  return port;
}

HRESULT FeatureMappedCam::WriteU32(const char* name, uint32_t value, uint32_t offset) {
  // The binding is fetched anew for each operation, so a change of binding takes effect with the
  // next call.
  const FeatureBinding b = Binding();
  return Port(b).WriteIntegralU32(name, value, offset);
}
HRESULT FeatureMappedCam::WriteI32(const char* name, int32_t value) {
  const FeatureBinding b = Binding();
  return Port(b).WriteIntegral32(name, value);
}
HRESULT FeatureMappedCam::WriteBool(const char* name, bool on) {
  const FeatureBinding b = Binding();
  return Port(b).WriteBool(name, on);
}
HRESULT FeatureMappedCam::WriteCommand(const char* name) {
  const FeatureBinding b = Binding();
  return Port(b).WriteCommand(name);
}
HRESULT FeatureMappedCam::WriteEnum(const char* name, const char* entry) {
  const FeatureBinding b = Binding();
  return Port(b).WriteEnum(name, entry);
}
HRESULT FeatureMappedCam::WriteData(const char* name, const void* data, uint32_t length) {
  const FeatureBinding b = Binding();
  return Port(b).WriteData(name, data, length);
}
// Reads go straight to the camera's description and reader; the module side of the binding plays
// no part in them.
HRESULT FeatureMappedCam::ReadU32(const char* name, uint32_t* value, uint32_t offset) {
  const FeatureBinding b = Binding();
  return TLReadIntegral(b.read, b.description.get(), name, value, offset);
}
HRESULT FeatureMappedCam::ReadI32(const char* name, int32_t* value) {
  const FeatureBinding b = Binding();
  return TLReadIntegral(b.read, b.description.get(), name, value, 0);
}
HRESULT FeatureMappedCam::WriteWords(const char* name, std::initializer_list<uint32_t> words) {
  // Holds at most four words, the longest list used here being a rectangle. Just the words given
  // are sent, so three words make a 12-byte write.
  uint32_t data[4] = {};
  std::copy(words.begin(), words.end(), data);
  return WriteData(name, data, uint32_t(words.size() * sizeof(uint32_t)));
}

// ---- Regions, capabilities, start ------------------------------------------------------

HRESULT FeatureMappedCam::bWriteRoi(const RoiRect&) {
  // The rectangle passed in is not used: ApplyRoi takes the region from stored state, which has to
  // be up to date before this call. The event follows only if the writes succeeded.
  const HRESULT hr = ApplyRoi();
  if (hr < 0) return hr;
  EvtCallback(kEventRoiChanged);
  return S_OK;
}

uint32_t FeatureMappedCam::GetCaps() {
  const FeatureBinding b = Binding();
  // Moves model flag bit 56 down to bit 16, which is kCapResetDefect, so a model can offer the
  // defect reset even if its description's mask lacks that bit.
  const uint32_t model = uint32_t((ModelFlags() >> 40) & 0x10000);
  return model | (b.description ? FeatureMask(*b.description) : 0);
}

HRESULT FeatureMappedCam::InitAfterOpen() {
  // Binning comes before the region because ApplyRoi compares the region with the binned frame
  // size. S_FALSE, meaning there was nothing to choose, is not negative and lets the sequence go
  // on.
  HRESULT hr = ApplyPixelFormat();
  if (hr < 0) return hr;
  hr = ApplyBinning();
  if (hr < 0) return hr;
  return ApplyRoi();
}

HRESULT FeatureMappedCam::ApplyPixelFormat() {
  const FeatureBinding b = Binding();
  if (!b.description) return E_UNEXPECTED;
  // With a single format there is nothing to select, so the register is left alone.
  if (b.description->formats().size() <= 1) return S_FALSE;
  const auto name = PixelFormatName(m_pixel_format, m_bayer);
  HRESULT hr = Port(b).WriteEnum("PixelFormat", name ? name->c_str() : "");
  if (hr < 0) return hr;
  // The grabber has to be told how the camera delivers its taps, so this follows the format write
  // and is skipped for cameras without the node.
  if (b.frame_grabber && b.description->HasNode("DeviceTapGeometry")) {
    hr = ApplyTapGeometry(b);
    if (hr < 0) return hr;
  }
  return S_OK;
}

HRESULT FeatureMappedCam::ApplyTapGeometry(const FeatureBinding& b) {
  // FindNode is used without a null check because the caller has already confirmed that the node
  // exists.
  const TLNode* node = b.description->FindNode("DeviceTapGeometry");
  uint32_t value = 0;
  // A node with one possible value needs no register read; that value is taken directly.
  if (node->entry_values.size() == 1) {
    value = node->entry_values.front();
  } else {
    const HRESULT hr = TLReadIntegral(b.read, b.description.get(), "DeviceTapGeometry", &value, 0);
    if (hr < 0) return hr;
  }
  if (!b.module_description) return E_UNEXPECTED;
  // The number is turned into its entry name and written to the module by name, so the two
  // descriptions may number the same geometry differently.
  const std::string* entry = node->EntryName(value);
  if (entry == nullptr) return E_INVALIDARG;
  // Here the module is the main target of the port, with its own description, reader and writer,
  // and there is no mirror.
  const FeaturePort module{b.module_description.get(), b.module_read, b.module_write, nullptr, {}};
  return module.WriteEnum("DeviceTapGeometry", *entry);
}

HRESULT FeatureMappedCam::ApplyRoi() {
  const FeatureBinding b = Binding();
  if (!b.description) return E_UNEXPECTED;
  const FeaturePort port = Port(b);
  resolution_index_ = m_resolution;
  // Region lists take effect only when both columns and rows are present; with either one empty
  // the single rectangle below is used.
  if (!m_roi_columns.empty() && !m_roi_rows.empty()) {
    // Distance between the registers of neighbouring regions: entry i of each feature lies at i
    // times this offset.
    const uint32_t inc = b.description->multi_roi_inc();
    HRESULT hr = port.WriteIntegralU32("HorizontalMultiROINumber", uint32_t(m_roi_columns.size()));
    if (hr >= 0) hr = port.WriteIntegralU32("VerticalMultiROINumber", uint32_t(m_roi_rows.size()));
    // Entries hold a start and an end, so {100, 300} is written as offset 100 and width 200. The
    // hr test in the loop condition stops at the first failed write, leaving earlier ones in
    // place.
    for (size_t i = 0; hr >= 0 && i < m_roi_columns.size(); ++i) {
      const auto& c = m_roi_columns[i];
      hr = port.WriteIntegralU32("HorizontalMultiROIOffset", uint32_t(c[0]), uint32_t(i) * inc);
      if (hr >= 0) hr = port.WriteIntegralU32("HorizontalMultiROIWidth", uint32_t(c[1] - c[0]), uint32_t(i) * inc);
    }
    for (size_t i = 0; hr >= 0 && i < m_roi_rows.size(); ++i) {
      const auto& r = m_roi_rows[i];
      hr = port.WriteIntegralU32("VerticalMultiROIOffset", uint32_t(r[0]), uint32_t(i) * inc);
      if (hr >= 0) hr = port.WriteIntegralU32("VerticalMultiROIHeight", uint32_t(r[1] - r[0]), uint32_t(i) * inc);
    }
    return hr < 0 ? hr : S_OK;
  }
  const RoiRect r = Roi();
  const uint32_t full_w = GetBinnedWidth(), full_h = GetBinnedHeight();
  // An all-zero rectangle stands for the full frame. Without this test its width of 0 would count
  // as smaller than the frame and zero sizes would be written.
  const bool all_zero = r == RoiRect{};
  const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
  // Starts as the full binned frame at the origin and is replaced only if the region is smaller in
  // at least one direction.
  uint32_t values[4] = {0, 0, full_w, full_h};
  if (!all_zero && (w < full_w || h < full_h)) {
    values[0] = uint32_t(r.left);
    values[1] = uint32_t(r.top);
    values[2] = w;
    values[3] = h;
  }
  static constexpr const char* kNames[] = {"OffsetX", "OffsetY", "Width", "Height"};
  for (int i = 0; i < 4; ++i) {
    const HRESULT hr = port.WriteIntegralU32(kNames[i], values[i]);
    if (hr < 0) return hr;
  }
  // Issued after all four values so that the command acts on the complete rectangle.
  if (b.description->HasNode("ROIEnable")) {
    const HRESULT hr = port.WriteCommand("ROIEnable");
    if (hr < 0) return hr;
  }
  return S_OK;
}

RoiRect FeatureMappedCam::AlignRoi(const RoiRect& in) {
  const FeatureBinding b = Binding();
  RoiRect r = in;
  resolution_index_ = m_resolution;
  // Gives null when there is no description, so each alignment rule below is simply skipped.
  auto node = [&](const char* name) { return b.description ? b.description->FindNode(name) : nullptr; };
  if (const TLNode* y = node("OffsetY"); y != nullptr && y->int_inc > 1) {
    // Edges move outward so that the result still covers the requested area: with an increment of
    // 8, top 13 and bottom 50 become 8 and 56. The offset's increment serves for both edges.
    r.top = RoundDown(r.top, int32_t(y->int_inc));
    r.bottom = RoundUp(r.bottom, int32_t(y->int_inc));
  }
  if (const TLNode* x = node("OffsetX"); x != nullptr && x->int_inc > 1) {
    r.left = RoundDown(r.left, int32_t(x->int_inc));
    r.right = RoundUp(r.right, int32_t(x->int_inc));
  }
  const int32_t full_w = int32_t(GetBinnedWidth()), full_h = int32_t(GetBinnedHeight());
  // Zero stays zero under the rounding above, so an empty request is still recognised here and
  // becomes the full frame.
  if (r == RoiRect{}) {
    r.right = full_w;
    r.bottom = full_h;
    return r;
  }
  // A region narrower than the minimum grows on the side with more room. In a 1000-pixel frame
  // with minimum 64, 100..110 becomes 100..164, while 900..910 becomes 846..910.
  if (const TLNode* w = node("Width"); w != nullptr && w->int_min > 0 && r.right - r.left < int32_t(w->int_min)) {
    if (r.left < full_w - r.right) r.right = r.left + int32_t(w->int_min);
    else r.left = r.right - int32_t(w->int_min);
  }
  if (const TLNode* h = node("Height"); h != nullptr && h->int_min > 0 && r.bottom - r.top < int32_t(h->int_min)) {
    if (r.top < full_h - r.bottom) r.bottom = r.top + int32_t(h->int_min);
    else r.top = r.bottom - int32_t(h->int_min);
  }
  return r;
}

HRESULT FeatureMappedCam::CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) {
  return CheckRoiN(bounding, rects, count, 1, 1, 1, 1);
}

HRESULT FeatureMappedCam::ApplyBinning() {
  const FeatureBinding b = Binding();
  if (!b.description) return E_UNEXPECTED;
  const auto names = b.description->binning_names();
  // Fewer than two names leave no choice to make, which is reported as S_FALSE and not as a
  // failure.
  if (names.size() < 2) return S_FALSE;
  // Binning is never mirrored: only the camera's own description takes it.
  const FeaturePort port{b.description.get(), b.read, b.write, nullptr, {}};
  // An index beyond the list selects its last entry: index 5 with three names uses index 2. The
  // mode below is limited in the same way.
  const size_t index = std::min<size_t>(m_bin_index, names.size() - 1);
  HRESULT hr = port.WriteEnum("Binning", *names[index]);
  if (hr < 0) return hr;
  const auto modes = b.description->binning_mode_names();
  if (modes.size() > 1) {
    const size_t mode = std::min<size_t>(m_bin_method, modes.size() - 1);
    hr = port.WriteEnum("BinningMode", *modes[mode]);
    if (hr < 0) return hr;
  }
  return S_OK;
}

// ---- Sensor control --------------------------------------------------------------------

HRESULT FeatureMappedCam::DeviceReset() { return WriteCommand("DeviceReset"); }
HRESULT FeatureMappedCam::IspEn(bool on) { return WriteBool("ISP", on); }
HRESULT FeatureMappedCam::SetExpoTimeInternal(uint32_t time) { return WriteU32("ExposureTime", time); }
HRESULT FeatureMappedCam::SetExpoGainInternal(uint16_t gain) {
  const FeatureBinding b = Binding();
  return Port(b).WriteIntegral16("Gain", gain);
}
uint32_t FeatureMappedCam::ReadDefectList(std::vector<uint8_t>&) { return 0; }

// The argument is ignored; ApplyPixelFormat works from the stored format. During streaming nothing
// is written, and the register keeps its value until a later call applies the format.
void FeatureMappedCam::SetHighBitDepth(bool) {
  if (!Streaming()) ApplyPixelFormat();
}
void FeatureMappedCam::SetPixelFormat(uint8_t) {
  if (!Streaming()) ApplyPixelFormat();
}

// Works from the stored mode and mixed-trigger state, not the argument. With no return value,
// failures are only traced, and the second write is tried even if the first one failed.
void FeatureMappedCam::SetTriggerMode(uint8_t) {
  HRESULT hr = WriteBool("TriggerMode", m_trigger_mode.load() != 0);
  if (hr < 0) OSTREL_TRACE("%s: %s, hr = 0x%08x", "SetTriggerMode", "TriggerMode", unsigned(hr));
  hr = WriteBool("SoftwareTriggerAlwaysEnable", m_mixed_trigger.load() != 0);
  if (hr < 0) OSTREL_TRACE("%s: %s, hr = 0x%08x", "SetTriggerMode", "SoftwareTriggerAlwaysEnable", unsigned(hr));
}

HRESULT FeatureMappedCam::SoftwareTrigger(uint16_t count) {
  // The burst length has to be in place before the command fires; if it cannot be written, no
  // trigger is sent.
  const HRESULT hr = WriteU32("BurstCounter", count);
  return hr < 0 ? hr : WriteCommand("SoftwareTrigger");
}

HRESULT FeatureMappedCam::SetLedState(uint8_t index, uint16_t state, uint16_t period) {
  return WriteWords("Led", {index, state, period});
}

// There is no EEPROM or flash access through described features: the size is 0 and each access
// call returns an error without touching the device.
int64_t FeatureMappedCam::ReadEEPROM(uint32_t, void*, uint32_t) { return E_NOTIMPL; }
int64_t FeatureMappedCam::WriteEEPROM(uint32_t, const void*, uint32_t) { return E_NOTIMPL; }
uint32_t FeatureMappedCam::GetEepromSize() { return 0; }
int32_t FeatureMappedCam::RwcFlash(uint32_t, uint32_t, uint32_t, void*) { return E_INVALIDARG; }
HRESULT FeatureMappedCam::SetHeat(int32_t level) { return WriteI32("Heat", level); }
HRESULT FeatureMappedCam::SetTecEnable(int32_t on) { return WriteBool("TECEnable", on != 0); }
// Widening through int32_t keeps the sign, so -100 is sent as 0xFFFFFF9C rather than as a 16-bit
// pattern with zeros above it.
HRESULT FeatureMappedCam::SetTECTarget(int16_t target) { return WriteU32("TECTarget", uint32_t(int32_t(target))); }
HRESULT FeatureMappedCam::SetFanSpeed(int32_t speed) { return WriteI32("Fan", speed); }

HRESULT FeatureMappedCam::SetConversionGain(int32_t gain) {
  const uint64_t flags = ModelFlags();
  if ((flags & (kFlagConversionGain | kFlagHdrGain)) == 0) return E_NOTIMPL;
  // 0 selects LCG and 1 selects HCG. Other values select HDR on models with that flag and MCG on
  // the rest, so 2 can mean either, depending on the model.
  const char* entry = gain == 0 ? "LCG" : gain == 1 ? "HCG" : (flags & kFlagHdrGain) != 0 ? "HDR" : "MCG";
  return WriteEnum("ConversionGain", entry);
}

HRESULT FeatureMappedCam::SetBlackLevel(int32_t level) { return WriteI32("BlackLevel", level); }

HRESULT FeatureMappedCam::GetTemperature(int16_t* temperature) {
  // Starts below kNoTemperature, so a read that succeeds without filling the value is still
  // rejected.
  int32_t value = -2732;
  const HRESULT hr = ReadI32("SensorTemperature", &value);
  if (hr < 0) return hr;
  if (value <= kNoTemperature) return E_FAIL;
  // The pointer may be null, in which case the call only tells whether a valid reading exists.
  if (temperature != nullptr) *temperature = int16_t(value);
  return S_OK;
}

// The argument is ignored; the state written is what PlbIsLowNoise reports at this moment.
HRESULT FeatureMappedCam::SetLowNoiseInternal(int32_t) { return WriteBool("LowNoise", PlbIsLowNoise()); }

// ---- Camera-side image processor (features no description holds) ------------------------

HRESULT FeatureMappedCam::IspSetWB(int32_t red, int32_t green, int32_t blue) {
  if ((PrivateFlag() & kFlagRegisterTrace) != 0) OSTREL_TRACE("%s: %d, %d, %d", "IspSetWB", red, green, blue);
  else OSTREL_TRACE("%s", "IspSetWB");
  // The values travel as unsigned words, so a negative one is sent in two's complement form.
  return WriteWords("WhiteBalance", {uint32_t(red), uint32_t(green), uint32_t(blue)});
}

HRESULT FeatureMappedCam::IspSetBB(uint16_t red, uint16_t green, uint16_t blue) {
  OSTREL_TRACE("%s: %hu, %hu, %hu", "IspSetBB", red, green, blue);
  return WriteWords("BlackBalance", {red, green, blue});
}

HRESULT FeatureMappedCam::IspSetMatrix(const double* matrix) {
  if (matrix == nullptr) return E_POINTER;
  int16_t fixed[9];
  // Fixed point with 1.0 as 1023, truncated toward zero: -0.5 becomes -511. Coefficients have to
  // stay within about 32 either way to fit 16 bits.
  for (int i = 0; i < 9; ++i) fixed[i] = int16_t(matrix[i] * 1023);
  if ((PrivateFlag() & kFlagRegisterTrace) != 0) {
    OSTREL_TRACE("%s: %f, %f, %f, %f, %f, %f, %f, %f, %f", "IspSetMatrix", matrix[0], matrix[1], matrix[2], matrix[3],
                 matrix[4], matrix[5], matrix[6], matrix[7], matrix[8]);
    OSTREL_TRACE("%s: %hd, %hd, %hd, %hd, %hd, %hd, %hd, %hd, %hd", "IspSetMatrix", fixed[0], fixed[1], fixed[2],
                 fixed[3], fixed[4], fixed[5], fixed[6], fixed[7], fixed[8]);
  } else {
    OSTREL_TRACE("%s", "IspSetMatrix");
  }
  return WriteData("Matrix", fixed, sizeof fixed);
}

HRESULT FeatureMappedCam::IspSetAWBRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  OSTREL_TRACE_ERROR("%s = %hu, %hu, %hu, %hu", "IspSetAWBRect", x, y, width, height);
  return WriteWords("AwbRect", {x, y, width, height});
}
HRESULT FeatureMappedCam::IspSetAERect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  OSTREL_TRACE("%s: %hu, %hu, %hu, %hu", "IspSetAERect", x, y, width, height);
  return WriteWords("AeRect", {x, y, width, height});
}
HRESULT FeatureMappedCam::IspSetABBRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  OSTREL_TRACE("%s: %hu, %hu, %hu, %hu", "IspSetABBRect", x, y, width, height);
  return WriteWords("AbbRect", {x, y, width, height});
}

HRESULT FeatureMappedCam::IspSetGamma(const uint16_t* curve, uint8_t bit_depth) {
  // 2^depth entries come from the caller's table: only depths a table can have.
  if (bit_depth < 1 || bit_depth > 16) return E_INVALIDARG;
  if (curve == nullptr) return E_POINTER;
  const uint32_t n = 1u << bit_depth;
  OSTREL_TRACE("%s: bitdepth = %u, n = %u", "IspSetGamma", unsigned(bit_depth), n);
  // Up to 8 bits the curve is sent as one byte per entry, so 8 bits make 256 bytes and only the
  // low byte of an entry survives. Deeper curves are sent as 16-bit entries: 12 bits make 4096
  // entries and 8192 bytes.
  if (bit_depth <= 8) {
    std::vector<uint8_t> bytes(n);
    for (uint32_t i = 0; i < n; ++i) bytes[i] = uint8_t(curve[i]);
    return WriteData("Gamma", bytes.data(), n);
  }
  return WriteData("Gamma", curve, n * 2);
}

// ---- Stream and frame rate -------------------------------------------------------------

HRESULT FeatureMappedCam::Pause(int32_t on) { return WriteU32("Pause", uint32_t(on)); }
HRESULT FeatureMappedCam::DdrFlush() { return WriteCommand("Flush"); }
HRESULT FeatureMappedCam::SetRealtime(uint8_t mode) { return WriteBool("Realtime", mode != 0); }

// A failed read gives 0, so callers cannot tell it from a register that holds 0. GetMinFrameRate
// follows the same rule.
uint32_t FeatureMappedCam::GetMaxFrameRate() {
  uint32_t v = 0;
  return ReadU32("MaxFrameRate", &v) < 0 ? 0 : v;
}
uint32_t FeatureMappedCam::GetMinFrameRate() {
  uint32_t v = 0;
  return ReadU32("MinFrameRate", &v) < 0 ? 0 : v;
}
HRESULT FeatureMappedCam::SetFrameRate(uint32_t value) { return WriteU32("AcquisitionFrameRate", value); }

HRESULT FeatureMappedCam::SetSharpen(int32_t strength) {
  const uint32_t max = uint32_t(int32_t(PlBase::m_model->usmmax));
  // Maps a strength of 500 to the model's maximum. Multiplying first keeps the precision: with a
  // maximum of 100, strength 250 gives 50, where dividing first would give 0.
  return WriteU32("Sharpen", max * uint16_t(strength) / 500);
}

HRESULT FeatureMappedCam::SetDenoise(uint8_t strength) {
  // Zero only switches the filter off and leaves the level register as it was.
  if (strength == 0) return WriteBool("DenoiseEnable", false);
  // Strength is a percentage of the model's maximum, so 30 with a maximum of 50 gives level 15.
  // The level is written before enabling, so the filter does not start with an old one.
  const HRESULT hr = WriteU32("DenoiseLevel", uint32_t(PlBase::m_model->denoisemax) * strength / 100);
  return hr < 0 ? hr : WriteBool("DenoiseEnable", true);
}

HRESULT FeatureMappedCam::SetHwPercent(int32_t percent) { return WriteI32("HwPercent", percent); }
HRESULT FeatureMappedCam::SetAntiShutter(int32_t mode) { return WriteBool("AntiShutter", mode != 0); }

// The four delay setters share one capability bit, so a camera offers them together or not at all
// as far as this check goes.
HRESULT FeatureMappedCam::SetExposurePostDelay(uint32_t delay) {
  return (GetCaps() & kCapDelays) == 0 ? E_NOTIMPL : WriteU32("ExposurePostDelay", delay);
}
HRESULT FeatureMappedCam::SetExposurePreDelay(uint32_t delay) {
  return (GetCaps() & kCapDelays) == 0 ? E_NOTIMPL : WriteU32("ExposurePreDelay", delay);
}
HRESULT FeatureMappedCam::SetLinePostDelay(uint32_t delay) {
  return (GetCaps() & kCapDelays) == 0 ? E_NOTIMPL : WriteU32("LinePostDelay", delay);
}
HRESULT FeatureMappedCam::SetLinePreDelay(uint32_t delay) {
  return (GetCaps() & kCapDelays) == 0 ? E_NOTIMPL : WriteU32("LinePreDelay", delay);
}

HRESULT FeatureMappedCam::GetPower(int32_t* power) {
  return power == nullptr ? E_POINTER : ReadI32("Power", power);
}
HRESULT FeatureMappedCam::SetGlobalReset(int32_t on) { return WriteBool("GlobalReset", on != 0); }

// ---- Sequencer, hardware events -----------------------------------------------------------

HRESULT FeatureMappedCam::GetSequencerMode(uint8_t* mode) {
  uint32_t v = 0;
  const HRESULT hr = ReadU32("SequencerMode", &v);
  if (hr < 0) return hr;
  // Any non-zero register value is reported as 1, and a null pointer is accepted.
  if (mode != nullptr) *mode = v != 0 ? 1 : 0;
  return S_OK;
}
HRESULT FeatureMappedCam::SetSequencerMode(uint8_t mode) {
  const FeatureBinding b = Binding();
  return Port(b).WriteIntegral8("SequencerMode", mode);
}
HRESULT FeatureMappedCam::SetSequencerNumber(uint32_t count) { return WriteU32("SequencerNumber", count); }
HRESULT FeatureMappedCam::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const FeatureBinding b = Binding();
  // Checked here because the step offset below needs the description itself; the simpler setters
  // leave this to the port.
  if (!b.description) return E_UNEXPECTED;
  // Each step has its own register, sequencer_inc apart: with an increment of 4, step 3 is written
  // at offset 12. SetSequencerGain uses the same spacing.
  return Port(b).WriteIntegralU32("SequencerExposureTime", time, step * b.description->sequencer_inc());
}
HRESULT FeatureMappedCam::SetSequencerGain(uint32_t step, uint32_t gain) {
  const FeatureBinding b = Binding();
  if (!b.description) return E_UNEXPECTED;
  return Port(b).WriteIntegralU32("SequencerGain", gain, step * b.description->sequencer_inc());
}

int32_t FeatureMappedCam::GetHwEvent(uint16_t) {
  uint32_t v = 0;
  const HRESULT hr = ReadU32("HwEvent", &v);
  if (hr < 0) return hr;
  return v == 0 ? 1 : 0;
}
HRESULT FeatureMappedCam::EnableHwEvent(uint16_t event, uint8_t on) {
  // Decided by the model flag before any register is touched, whatever the description contains.
  if ((ModelFlags() & kFlagHwEvent) == 0) return E_NOTIMPL;
  return WriteWords("HwEvent", {event, on});
}
HRESULT FeatureMappedCam::SetTestPattern(uint16_t pattern) { return WriteU32("TestPattern", pattern); }

// ---- Environment, cooling, light, serial ----------------------------------------------------

HRESULT FeatureMappedCam::GetChamberHT(int32_t* value) {
  return value == nullptr ? E_POINTER : ReadI32("ChamberHT", value);
}
HRESULT FeatureMappedCam::GetEnvHT(int32_t* value) {
  return value == nullptr ? E_POINTER : ReadI32("EnvHT", value);
}
int32_t FeatureMappedCam::GetTecVoltage() {
  int32_t v = 0;
  // A failed read and a negative value both come back as 0, so the result is never negative.
  return ReadI32("TecVoltage", &v) < 0 || v < 0 ? 0 : v;
}
HRESULT FeatureMappedCam::SetTecVoltage(int32_t value) { return WriteI32("TecVoltage", value); }
HRESULT FeatureMappedCam::SetLightSource(int32_t value) { return WriteI32("LightSource", value); }
// The camera-level serial calls are forwarded to the I/O-level pair at the end, so both routes
// behave alike.
int32_t FeatureMappedCam::WriteUart(const uint8_t* data, uint16_t length) { return UartWrite(data, length); }
int32_t FeatureMappedCam::ReadUart(uint8_t* buffer, uint16_t length) { return UartRead(buffer, length); }

// ---- HDR, modes, texts ------------------------------------------------------------------------

HRESULT FeatureMappedCam::SetHdrKb(uint16_t k, uint16_t b) {
  // The second value is written only if the first succeeded; a failure in between leaves the new k
  // beside the old b.
  const HRESULT hr = WriteU32("HdrK", k);
  return hr < 0 ? hr : WriteU32("HdrB", b);
}
HRESULT FeatureMappedCam::SetHdrThreshold(uint16_t threshold) { return WriteU32("HdrThreshold", threshold); }
HRESULT FeatureMappedCam::SetOverclock(int32_t value) { return WriteI32("OverClock", value); }
HRESULT FeatureMappedCam::SetBitRange(int32_t bits) { return WriteI32("BitRange", bits); }

uint8_t FeatureMappedCam::HasOverClock() {
  const FeatureBinding b = Binding();
  const TLNode* node = b.description ? b.description->FindNode("OverClock") : nullptr;
  // Reports the highest setting from the description without reading the device, so 0 means that
  // the feature is missing or its maximum is 0. The result keeps just the low 8 bits of that
  // maximum.
  return node != nullptr ? uint8_t(node->int_max) : 0;
}

HRESULT FeatureMappedCam::ResetDefect() {
  return (GetCaps() & kCapResetDefect) == 0 ? E_NOTIMPL : WriteCommand("ResetDefect");
}
HRESULT FeatureMappedCam::SetLowPower(int32_t mode) { return WriteBool("LowPower", mode != 0); }
HRESULT FeatureMappedCam::SetDefectHW(int32_t on) { return WriteBool("HwDefect", on != 0); }
HRESULT FeatureMappedCam::SetReadoutMode(uint8_t mode) { return WriteEnum("ReadoutMode", mode != 0 ? "ITR" : "IWR"); }
HRESULT FeatureMappedCam::SetTaillight(int32_t on) { return WriteBool("TailLight", on != 0); }

HRESULT FeatureMappedCam::ReadNamedValue(const char* name, void* buffer, int32_t) {
  if (name == nullptr) return E_INVALIDARG;
  const FeatureBinding b = Binding();
  const std::string* text = nullptr;
  if (std::strcmp(name, "revision") == 0) return S_OK;
  // Names are checked before the description and the buffer, so an unknown name gives E_NOTIMPL
  // whatever the other conditions. It also lets the last branch below take the one remaining name
  // without another comparison.
  const bool known = std::strcmp(name, "productiondate") == 0 || std::strcmp(name, "hwversion") == 0 ||
                     std::strcmp(name, "fpgaversion") == 0;
  if (!known) return E_NOTIMPL;
  if (!b.description) return E_UNEXPECTED;
  if (std::strcmp(name, "productiondate") == 0) text = &b.description->production_date();
  else if (std::strcmp(name, "hwversion") == 0) text = &b.description->hardware_version();
  else text = &b.description->fpga_version();
  if (buffer == nullptr) return E_POINTER;
  // The caller's buffer holds kNamedValueOutSize bytes, terminator included.
  const size_t n = std::min(text->size(), kNamedValueOutSize - 1);
  std::memcpy(buffer, text->data(), n);
  static_cast<char*>(buffer)[n] = '\0';
  return S_OK;
}

HRESULT FeatureMappedCam::SetCDS(int32_t value) { return WriteBool("CDS", value != 0); }
HRESULT FeatureMappedCam::SetMechanicalShutter(uint8_t mode) { return WriteBool("MechanicalShutter", mode != 0); }
HRESULT FeatureMappedCam::GetUptime(uint32_t* seconds) {
  return seconds == nullptr ? E_POINTER : ReadU32("Uptime", seconds);
}

uint32_t FeatureMappedCam::GetActualExposureTime(uint32_t requested) {
  const FeatureBinding b = Binding();
  // Without the node the requested time is the best answer there is, and each failure below falls
  // back to it too.
  if (!b.description || !b.description->HasNode("ActualExposureTime")) return requested;
  // Writing the request and reading the same feature back lets the camera answer with the time it
  // would really use.
  if (Port(b).WriteIntegralU32("ActualExposureTime", requested) < 0) return requested;
  uint32_t actual = 0;
  return TLReadIntegral(b.read, b.description.get(), "ActualExposureTime", &actual, 0) < 0 ? requested : actual;
}

namespace {

NameList NamesOf(std::span<const std::string* const> names) {
  // The list stores pointers into the description's strings, not copies, so its names are valid
  // only while that description is alive.
  NameList list;
  for (const std::string* name : names) list.values[list.count++] = name->c_str();
  return list;
}

}  // namespace

NameList FeatureMappedCam::GetBinningList() {
  const FeatureBinding b = Binding();
  // Without a description the list is empty, which callers see as a count of 0.
  return b.description ? NamesOf(b.description->binning_names()) : NameList{};
}

NameList FeatureMappedCam::GetBinningMethodList() {
  const FeatureBinding b = Binding();
  return b.description ? NamesOf(b.description->binning_mode_names()) : NameList{};
}

// ---- CIo ---------------------------------------------------------------------------------------

HRESULT FeatureMappedCam::IoControl(uint32_t line, uint32_t type, int32_t value, int32_t* out) {
  const IoCode* code = nullptr;
  // Maps the code to its table row from either the read or the write column; types 7 and 8 both
  // find OutputInverter.
  for (const IoCode& c : kIoCodes)
    if (type != 0 && (c.read == type || c.write == type)) code = &c;
  if (code == nullptr) return E_INVALIDARG;
  const FeatureBinding b = Binding();
  if (!b.description) return E_UNEXPECTED;
  const char* feature = code->feature;
  uint32_t offset = code->all_lines ? 0 : line * b.description->io_inc();
  // Codes 15 and 16 are the read and write of the trigger delay. For the software trigger they go
  // to a feature with a single register, so the line offset is dropped.
  if ((type == 15 || type == 16) && line == kSoftwareTriggerLine) {
    feature = "SoftwareTriggerDelay";
    offset = 0;
  }
  // Tested after the substitution above, so a camera may have one delay feature and lack the
  // other.
  if (!b.description->HasNode(feature)) return E_NOTIMPL;
  // Odd types read into out and ignore value; even types write value and ignore out, which may
  // then be null.
  if (type % 2 == 1) {
    if (out == nullptr) return E_POINTER;
    return TLReadIntegral(b.read, b.description.get(), feature, out, offset);
  }
  // No device-module mirror for I/O lines.
  const FeaturePort port{b.description.get(), b.read, b.write, nullptr, {}};
  return port.WriteIntegral32(feature, value, offset);
}

HRESULT FeatureMappedCam::SetTriggerSourceStored(uint8_t source) { return IoControl(0, 14, source, nullptr); }

int32_t FeatureMappedCam::UartWrite(const uint8_t* bytes, uint16_t length) {
  // The result is the HRESULT of the write, so success is a status and not a count of bytes sent.
  return WriteData("UART", bytes, length);
}

int32_t FeatureMappedCam::UartRead(uint8_t* out, uint16_t length) {
  const FeatureBinding b = Binding();
  return Port(b).ReadData(out, length);
}

}  // namespace ostrel

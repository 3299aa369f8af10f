/*
 * Turns what an attached camera answers into the pane's state: format class, colour, capability
 * flags and panel variant. An Ostrel camera is questioned by GatherOstrelAnswers and judged
 * afterwards by ApplyOstrelProbe, while the Varnix and engine routes start from records handed in.
 * The Apply functions raise capability flags but do not clear them, so a flag left over in the
 * state passed in stays set. GroupsDiffer compares two sets of the values decided here.
 */
#include "camera_attach.h"

#include <cstring>
#include <vector>

#include "camera_calls.h"
#include "pixel_formats.h"

namespace kestrix::camera {

namespace {

constexpr uint64_t Bit(int n) { return uint64_t(1) << n; }

constexpr uint64_t kFlagMono = 0x10;
constexpr uint64_t kFlagBinSkip = 0x20;
constexpr uint64_t kFlagCoolA = 0x80, kFlagCoolB = 0x10000;
constexpr uint64_t kFlagTrigger = 0x180000;
constexpr uint64_t kFlagBlackLevel = 0x400000;
constexpr uint64_t kFlagFocusA = 0x800000;
constexpr uint64_t kFlagConversionGain = 0x4000000;

constexpr uint32_t kVarnixEfl = 0x10000, kVarnixAfdm = 0x8000, kVarnixAf = 0x100;
// Parameter ids whose entry's first word says "not offered" (0 = offered).
constexpr int kVarnixBandwidth = 15, kVarnixCodec = 24, kVarnixLightSource = 40;

// A read that fails for a reason other than not implemented still counts as answered. An option
// outside kProbedOptions gives false, so one tested in ApplyOstrelProbe must also be in that list.
bool Answered(const OstrelAnswers& a, uint32_t option) {
  for (size_t i = 0; i < std::size(kProbedOptions); ++i)
    if (kProbedOptions[i] == option) return a.optionResults[i] != kNotImplemented;
  return false;
}

// Stricter than Answered: a negative result fails, and kNotImplemented is itself negative as an
// int32_t.
bool ReadOk(const OstrelAnswers& a, uint32_t option) {
  for (size_t i = 0; i < std::size(kProbedOptions); ++i)
    if (kProbedOptions[i] == option) return a.optionResults[i] >= 0;
  return false;
}

bool AsBool(int v) { return v != 0; }

constexpr uint64_t kFlagFilterWheel = Bit(44);

}  // namespace

bool FilterWheelAmong(EnumerateDevices enumerate) {
  if (enumerate == nullptr) return false;
  std::vector<CameraDevice> devices(OSTREL_MAX_CAMERAS);
  const unsigned count = std::min<unsigned>(enumerate(devices.data()), OSTREL_MAX_CAMERAS);
  for (unsigned i = 0; i < count; ++i)
    if (devices[i].model != nullptr && (devices[i].model->flag & kFlagFilterWheel)) return true;
  return false;
}

OstrelAnswers GatherOstrelAnswers(CameraCalls& camera, bool filterWheelConnected) {
  OstrelAnswers a;
  if (const ModelInfo* model = camera.query_Model()) a.queriedFlags = model->flag;
  const auto capability = [&camera](const char* name) {
    int32_t value = 0;
    return camera.query_Capability(name, &value) >= 0 && value == 1;
  };
  a.isepf = capability("isepf");
  a.supportsGain = capability("issupportgain");
  uint32_t length = 0;
  // Index -1 asks for the length of the list. A failed call, 0 or more than 255 leaves
  // formatListLength at 0, which FormatClassOf treats as no list.
  if (camera.get_DevicePixelFormats(-1, &length) >= 0 && length > 0 && length <= 255) {
    a.formatListLength = int(length);
    uint32_t first = 0;
    if (camera.get_DevicePixelFormats(0, &first) >= 0) a.firstFormat = int(first);
  }
  camera.put_VignetEnable(0);
  for (size_t i = 0; i < std::size(kProbedOptions); ++i) {
    int32_t value = 0;
    a.optionResults[i] = camera.get_Option(kProbedOptions[i], &value);
  }
  a.binningNumber = camera.get_BinningNumber();
  a.filterWheelConnected = filterWheelConnected;
  return a;
}

// The order decides: bit 33 wins over bit 32, and both win over isepf and the list. Without a list
// the announced formats count: fewer than two give 0, exactly two raw ones give 1, anything else
// 3.
uint8_t FormatClassOf(uint64_t flags, bool isepf, int listLength, int firstFormat) {
  if (flags & Bit(33)) return 1;
  if (flags & Bit(32)) return 0;
  if (isepf) return 3;
  const int announced = CountAnnouncedFormats(flags);
  const bool twoRaw = announced == 2 && AllAnnouncedFormatsRaw(flags);
  if (listLength > 1) return 3;
  // A single listed format numbered 14 to 18 gives 2 only if bit 31 is set and exactly two
  // formats, both raw, are announced. If reading it failed, firstFormat is still 0 and the result
  // is 3.
  if (listLength == 1)
    return firstFormat >= 14 && firstFormat <= 18 && (flags & Bit(31)) && twoRaw ? 2 : 3;
  if (announced < 2) return 0;
  return twoRaw ? 1 : 3;
}

// The format class uses the flags the camera reported, but the flag tests below read s.modelInfo,
// which must be filled in before this call.
void ApplyOstrelProbe(const OstrelAnswers& a, CameraPaneState& s) {
  s.formatClass = FormatClassOf(a.queriedFlags, a.isepf, a.formatListLength, a.firstFormat);
  const uint64_t f = s.modelInfo.flag;
  CapabilityFlags& c = s.caps;
  if (f & kFlagMono) s.isColor = 0;
  if (f & (kFlagCoolA | kFlagCoolB)) c.IsCool = 1;
  if (f & kFlagBinSkip) c.IsSampling = 1;
  if (f & kFlagBlackLevel) c.IsBlackLevel = 1;
  if (f & Bit(39)) c.IsHeat = 1;
  // Bit 35 gives 2 whatever the other bits say; otherwise bit 56 counts only together with
  // kFlagConversionGain, giving 3 instead of 1.
  if (f & Bit(35))
    c.SupportCG = 2;
  else if (f & kFlagConversionGain)
    c.SupportCG = (f & Bit(56)) ? 3 : 1;
  if (f & Bit(38)) {
    c.Precise = 1;
    if (Answered(a, 46)) c.SupportBandwidth = 1;
  }
  // The same flags lead to either SupportAF or SupportMotor; whether option 37 is implemented
  // decides which.
  if (f & (kFlagFocusA | Bit(37))) {
    if (Answered(a, 37))
      c.SupportAF = 1;
    else
      c.SupportMotor = 1;
  }
  if (Answered(a, 105)) c.Readout = 1;
  if (ReadOk(a, 53)) c.SupportNR = 1;
  if (ReadOk(a, 110)) c.SupportCDS = 1;
  if (ReadOk(a, 87)) c.SupportHDR = 1;
  if (ReadOk(a, 92)) c.SupportOverclock = 1;
  if (Answered(a, 118) || Answered(a, 75) || Answered(a, 58)) c.SupportShutter = 1;
  if (a.binningNumber > 1) c.SupportHardwareBin = 1;
  if (a.filterWheelConnected) c.Fw = 1;
  // Without a trigger bit the variant stays 0. With one, missing gain support gives 15 before
  // still is looked at; with gain, a still of 2 gives 13 and 0 gives 8.
  s.panelVariant = 0;
  if (f & kFlagTrigger) s.panelVariant = !a.supportsGain ? 15 : s.modelInfo.still > 0 ? 13 : 8;
  if (f & Bit(43)) c.SupportLightSource = 1;
}

void ApplyVarnixProbe(const VarnixDeviceInfo& device, CameraPaneState& s) {
  std::memcpy(static_cast<void*>(&s.varnixInfo), &device, sizeof device);
  const VarnixDeviceInfo& d = s.varnixInfo;
  CapabilityFlags& c = s.caps;
  if (d.params[kVarnixBandwidth].fixed == 0) c.SupportBps = 1;
  if (d.params[kVarnixCodec].fixed == 0) c.SupportCodec = 1;
  if (d.params[kVarnixLightSource].fixed == 0) c.SupportLightSource = 1;
  if (d.flags & kVarnixEfl)
    c.SupportEfl = 1;
  else if (d.flags & kVarnixAfdm)
    c.SupportAFDM = 1;
  else if (d.flags & kVarnixAf)
    c.SupportAF = 1;
  // The first match wins: flags 0x70 give 4, 0x50 give 7, 0x10 gives 3 and 0x40 alone gives 6.
  if (d.flags & 0x20) s.panelVariant = 4;
  else if (d.flags & 0x10) s.panelVariant = (d.flags & 0x40) ? 7 : 3;
  else if (d.flags & 0x800) s.panelVariant = 11;
  else if (d.flags & 0x40) s.panelVariant = 6;
  else s.panelVariant = 2;
}

void ApplyEngineProbe(const EngineAnswers& a, CameraPaneState& s) {
  const uint32_t family = s.familyFlags;
  CapabilityFlags& c = s.caps;
  // Extended HIS is tested before plain HIS because a device can carry both flags and must then
  // get 14, not 10.
  if (family & kFamilyFbs) {
    s.panelVariant = 5;
  } else if (family & kFamilyHisExtended) {
    s.panelVariant = 14;
    if (a.hisBandwidthRange) c.SupportBps = 1;
    if (family & kFamilyFocusEfl) c.SupportEfl = 1;
    else if (family & kFamilyFocusAfdm) c.SupportAFDM = 1;
    else if (family & kFamilyFocusAf) c.SupportAF = 1;
  } else if (family & kFamilyHis) {
    s.panelVariant = 10;
  } else if (family & kFamilySam) {
    s.panelVariant = 12;
  } else {
    // Either of the two lowest bits gives 1: a value of 2 does, while 4 or an empty answer gives
    // 9.
    s.panelVariant = a.whiteBalanceCaps && (*a.whiteBalanceCaps & 3) != 0 ? 1 : 9;
  }
  if (family & kFamilySam) {
    if (a.samLightRange) c.SupportLightSource = 1;
    if (a.liveWindow && a.distinctCodecs >= 2) c.SupportCodec = 1;
  }
  if (family & kFamilyHis) {
    if (a.hisLightRange) c.SupportLightSource = 1;
    if (a.devicePath.find("vid_a547") != std::string::npos) {
      c.SupportCodec = 1;
      s.familyFlags |= kFamilyCodec;
    }
  }
}

bool GroupsDiffer(const GroupDecision& x, const GroupDecision& y) {
  if (x.panelVariant != y.panelVariant || x.formatClass != y.formatClass || AsBool(x.isColor) != AsBool(y.isColor))
    return true;
  // Compared as a number because the variants 1, 2 and 3 all count as true, and a change from 1 to
  // 3 must be noticed.
  if (x.caps.SupportCG != y.caps.SupportCG) return true;
  for (const CapabilityField& field : kCapabilityFields) {
    if (field.member == &CapabilityFlags::SupportCG) continue;
    if (AsBool(x.caps.*field.member) != AsBool(y.caps.*field.member)) return true;
  }
  return false;
}

bool OptionImplemented(CameraCalls* camera, uint32_t option) {
  return camera != nullptr && camera->get_Option(option, nullptr) != kNotImplemented;
}

std::optional<int32_t> ModelDefault(CameraCalls* camera, const char* name) {
  int32_t unused = 0;
  // The default is the return value itself, so the output is ignored and 0 is a valid answer; a
  // null camera is treated like a failed call.
  const int32_t answer = camera != nullptr ? camera->query_Capability(name, &unused) : -1;
  return answer >= 0 ? std::optional<int32_t>(answer) : std::nullopt;
}

}  // namespace kestrix::camera

// The network camera part's settings: one command of the connection per setting,
// sent only when the camera's description lists what it needs; reads of cached or
// asked values; and what the part computes from the description alone (the
// capability word, the region alignment, the frame-rate bounds and the lists).
#include <algorithm>

#include "base/log/trace_log.h"
#include "base/plbase/pixel_formats.h"
#include "base/sensor/roi.h"
#include "catalogue/model_record.h"
#include "network/datagram.h"
#include "network/frame_rate_bounds.h"
#include "network/gimpl.h"
#include "win/hresult.h"

namespace ostrel {
namespace {

// GetTemperature refuses this reading and everything below it, so -2729 is the lowest that reaches
// a caller.
constexpr int32_t kNoTemperature = -2730;

// The settings' paras and what each needs.
constexpr GGate Listed(uint32_t para) { return {GGate::kListed, para}; }
// The argument is a bit number here and in ModelFlag, while Caps takes a mask: DescFlag(17) tests
// bit 17, but Caps(0x200) tests bit 9.
constexpr GGate DescFlag(uint32_t bit) { return {GGate::kFlag, bit}; }
// Tested against the model's flags and not the description, so this need can be met even while
// there is no description.
constexpr GGate ModelFlag(uint32_t bit) { return {GGate::kModelFlag, bit}; }
constexpr GGate Caps(uint32_t bits) { return {GGate::kCaps, bits}; }
// Each row holds a para and up to two needs, which must both be met. A row without a need is sent
// whatever the camera lists. The sequencer rows all hang on para 8276, so a camera listing only
// 8277 gets none of them. The rows for conversion gain and overclock carry no need because their
// setters look up the para themselves, to check its range as well.
constexpr GPutRow kPutReset{3}, kPutIsp{61}, kPutExposure{11}, kPutGain{12}, kPutExposureGain{47}, kPutSpeed{15},
    kPutPrepareStart{0x10000002}, kPutTrigger{kParaTrigger}, kPutLed{27, Listed(27)}, kPutBinSkip{25},
    kPutHeat{32, Listed(32)}, kPutTecEnable{4125, DescFlag(17)}, kPutTecTarget{4126, Listed(4126)},
    kPutFan{4124, Listed(4124)}, kPutConversionGain{19}, kPutBlackLevel{18, Listed(18)},
    kPutLowNoise{22, DescFlag(40)}, kPutFrameRate{4113, ModelFlag(38)}, kPutSharpen{20, Listed(20)},
    kPutDenoise{21, Listed(21)}, kPutHwPercent{24, Listed(24)}, kPutAntiShutter{26, Listed(26)},
    kPutExposurePostDelay{8272, Caps(0x200)}, kPutExposurePreDelay{8273, Caps(0x200)},
    // The line post delay shares the line pre delay's para: the camera has no other.
    kPutLinePostDelay{8275, Caps(0x200)}, kPutLinePreDelay{8275, Caps(0x200)}, kPutGlobalReset{23, Listed(23)},
    kPutSequencerMode{8276, Listed(8276)}, kPutSequencerNumber{8277, Listed(8276)},
    kPutSequencerExposure{8278, Listed(8276)}, kPutSequencerGain{8279, Listed(8276)},
    kPutHwEvent{51, ModelFlag(42)}, kPutTestPattern{38, Listed(38)}, kPutTecVoltage{4127, Listed(4127)},
    kPutLightSource{33, ModelFlag(43), Listed(33)}, kPutHdrThreshold{56}, kPutHdrGain{74, Listed(74)},
    kPutOverclock{63}, kPutBitRange{88, Listed(88)}, kPutSeqTimestampMode{89, Listed(89)},
    kPutResetSensor{64, Listed(64)}, kPutResetSeqTimestamp{84, Listed(84)}, kPutXY{65, Listed(65)},
    kPutResetDefect{66, Caps(0x10000)}, kPutLowPower{67, Listed(67)}, kPutRegister{68}, kPutDefectHw{66},
    kPutReadoutMode{71, Listed(71)}, kPutTaillight{72, Listed(72)}, kPutCds{81, Listed(81)},
    kPutTriggerCancel{85, Listed(85)}, kPutShutter{86, Listed(86)};


}  // namespace

// ---- The gate of a setting ------------------------------------------------------------

bool GImpl::Allows(const GGate& gate) {
  // The description can be null. The listed and flag needs then fail, while the model flag need is
  // still answered and the capability need can pass on what GetCaps takes from the model.
  const DiscoveryRecord* d = description();
  switch (gate.kind) {
    case GGate::kNone: return true;
    // FindPara answers an index, and 0 is a valid one, so the test is for not negative.
    case GGate::kListed: return d != nullptr && FindPara(*d, gate.arg) >= 0;
    case GGate::kFlag: return d != nullptr && FlagBit(d->flag, int(gate.arg));
    case GGate::kModelFlag: return FlagBit(Cam::ModelFlags(), int(gate.arg));
    // One common bit is enough. The word is worked out anew on each call, so it follows the
    // current description.
    case GGate::kCaps: return (GetCaps() & gate.arg) != 0;
  }
  // Reached only by a kind outside the cases above, which then counts as a need not met.
  return false;
}

// The needs are checked before the connection is used, so a camera that lacks the setting gives
// E_NOTIMPL even when it is closed. A setting whose needs are met gives the result of the put
// itself, the camera's own failures included.
HRESULT GImpl::Put(const GPutRow& row, int32_t value) {
  if (!Allows(row.gate) || !Allows(row.also)) return E_NOTIMPL;
  return PutPlain(row.para, value);
}

// The same order of checks as Put, for settings that take several words in one command. The order
// of the words is what the camera reads them by.
HRESULT GImpl::PutValue(const GPutRow& row, std::initializer_list<uint32_t> words) {
  if (!Allows(row.gate) || !Allows(row.also)) return E_NOTIMPL;
  return PutWords(row.para, words);
}

// ---- Plain and value puts ------------------------------------------------------------------

HRESULT GImpl::DeviceReset() { return Put(kPutReset, 1); }
HRESULT GImpl::IspEn(bool on) { return Put(kPutIsp, on ? 1 : 0); }
// The cast only changes the type: a time above 0x7FFFFFFF becomes a negative number with the same
// 32 bits, and those bits are what is sent.
HRESULT GImpl::SetExpoTimeInternal(uint32_t time) { return Put(kPutExposure, int32_t(time)); }
HRESULT GImpl::SetExpoGainInternal(uint16_t gain) { return Put(kPutGain, gain); }
// Time and gain travel in one command, so there is no moment when one is accepted and the other
// still waits for its own put.
HRESULT GImpl::SetExpoBothInternal(uint32_t time, uint16_t gain) { return PutValue(kPutExposureGain, {time, gain}); }
// The second argument is ignored; only the level reaches the camera.
HRESULT GImpl::SetSpeedInternal(uint16_t level, bool) { return Put(kPutSpeed, level); }
HRESULT GImpl::StartSensor() { return Put(kPutPrepareStart, 1); }
HRESULT GImpl::SoftwareTrigger(uint16_t count) { return Put(kPutTrigger, count); }
HRESULT GImpl::SetLedState(uint8_t index, uint16_t state, uint16_t period) {
  return PutValue(kPutLed, {index, state, period});
}
// The pipeline base's skip flag is what the camera takes, not the mode asked for.
HRESULT GImpl::SetBinSkipMode(int32_t) { return Put(kPutBinSkip, m_skip != 0 ? 1 : 0); }
// Only the low 16 bits are sent: 0x10002 goes as 2. Other setters cut their argument to 16 or 8
// bits in the same way, so a value out of range wraps and is not refused.
HRESULT GImpl::SetHeat(int32_t level) { return Put(kPutHeat, uint16_t(level)); }
HRESULT GImpl::SetTecEnable(int32_t on) { return Put(kPutTecEnable, on); }
// The target is signed and is widened with its sign: -50 goes out as 0xFFFFFFCE.
HRESULT GImpl::SetTECTarget(int16_t target) { return Put(kPutTecTarget, target); }
HRESULT GImpl::SetFanSpeed(int32_t speed) { return Put(kPutFan, uint16_t(speed)); }

// Written out because a row can only ask for all its needs, and here either of two model bits is
// enough. The para must be listed too, and its range decides which modes are valid. With a range
// of 0 to 3, mode 3 is sent and mode 4 gives E_INVALIDARG without a put.
HRESULT GImpl::SetConversionGain(int32_t gain) {
  const uint64_t flag = Cam::ModelFlags();
  if (!FlagBit(flag, 26) && !FlagBit(flag, 35)) return E_NOTIMPL;
  const DiscoveryRecord* d = description();
  const int at = d != nullptr ? FindPara(*d, kPutConversionGain.para) : -1;
  if (at < 0) return E_NOTIMPL;
  // The same low byte is checked and sent, so the range test sees exactly the value the camera
  // gets.
  const uint8_t mode = uint8_t(gain);
  const ParaRange& range = d->para[size_t(at)];
  if (mode < range.min || mode > range.max) return E_INVALIDARG;
  return PutPlain(kPutConversionGain.para, mode);
}

HRESULT GImpl::SetBlackLevel(int32_t level) { return Put(kPutBlackLevel, uint16_t(level)); }
// The argument is ignored. The flag comes from PlbIsLowNoise, so that state must be up to date
// before this call.
HRESULT GImpl::SetLowNoiseInternal(int32_t) { return Put(kPutLowNoise, PlbIsLowNoise() ? 1 : 0); }
// The line time is computed at the moment of the call from the current resolution, pixel format
// and region. After one of those changes, the pair sent earlier no longer matches.
HRESULT GImpl::SetFrameRate(uint32_t value) { return PutValue(kPutFrameRate, {value, GetLineTime()}); }
HRESULT GImpl::SetSharpen(int32_t strength) { return Put(kPutSharpen, uint16_t(strength)); }
HRESULT GImpl::SetDenoise(uint8_t strength) { return Put(kPutDenoise, strength); }
// Cut to 8 bits: 0x150 goes as 0x50.
HRESULT GImpl::SetHwPercent(int32_t percent) { return Put(kPutHwPercent, uint8_t(percent)); }
HRESULT GImpl::SetAntiShutter(int32_t mode) { return Put(kPutAntiShutter, uint8_t(mode)); }
HRESULT GImpl::SetExposurePostDelay(uint32_t delay) { return Put(kPutExposurePostDelay, int32_t(delay)); }
HRESULT GImpl::SetExposurePreDelay(uint32_t delay) { return Put(kPutExposurePreDelay, int32_t(delay)); }
HRESULT GImpl::SetLinePostDelay(uint32_t delay) { return Put(kPutLinePostDelay, int32_t(delay)); }
HRESULT GImpl::SetLinePreDelay(uint32_t delay) { return Put(kPutLinePreDelay, int32_t(delay)); }
HRESULT GImpl::SetGlobalReset(int32_t on) { return Put(kPutGlobalReset, on); }
HRESULT GImpl::SetSequencerMode(uint8_t mode) { return Put(kPutSequencerMode, mode); }
HRESULT GImpl::SetSequencerNumber(uint32_t count) { return Put(kPutSequencerNumber, int32_t(count)); }
HRESULT GImpl::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return PutValue(kPutSequencerExposure, {step, time});
}
HRESULT GImpl::SetSequencerGain(uint32_t step, uint32_t gain) { return PutValue(kPutSequencerGain, {step, gain}); }
HRESULT GImpl::EnableHwEvent(uint16_t event, uint8_t on) { return PutValue(kPutHwEvent, {event, on}); }
HRESULT GImpl::SetTestPattern(uint16_t pattern) { return Put(kPutTestPattern, pattern); }
HRESULT GImpl::SetTecVoltage(int32_t value) { return Put(kPutTecVoltage, value); }
HRESULT GImpl::SetLightSource(int32_t value) { return Put(kPutLightSource, uint16_t(value)); }
HRESULT GImpl::SetHdrThreshold(uint16_t threshold) { return Put(kPutHdrThreshold, threshold); }
HRESULT GImpl::SetHdrGain(uint16_t first, uint16_t second) { return PutValue(kPutHdrGain, {first, second}); }

// Only the upper end of the para's range is checked, the same number HasOverClock answers. With a
// maximum of 3, level 3 is sent and 4 gives E_INVALIDARG.
HRESULT GImpl::SetOverclock(int32_t value) {
  const DiscoveryRecord* d = description();
  const int at = d != nullptr ? FindPara(*d, kPutOverclock.para) : -1;
  if (at < 0) return E_NOTIMPL;
  const uint8_t level = uint8_t(value);
  if (level > d->para[size_t(at)].max) return E_INVALIDARG;
  return PutPlain(kPutOverclock.para, level);
}

HRESULT GImpl::SetBitRange(int32_t bits) { return Put(kPutBitRange, uint8_t(bits)); }
HRESULT GImpl::SetModeSeqTimestamp(int32_t mode) { return Put(kPutSeqTimestampMode, uint8_t(mode)); }
HRESULT GImpl::ResetSensor() { return Put(kPutResetSensor, 1); }
HRESULT GImpl::ResetSeqTimestamp(int32_t value) { return Put(kPutResetSeqTimestamp, value); }
HRESULT GImpl::SetXY(int32_t x, int32_t y) { return PutValue(kPutXY, {uint32_t(x), uint32_t(y)}); }
// Para 66 carries two requests: bit 0 resets the defect list, bit 1 turns the
// camera's own defect correction on.
HRESULT GImpl::ResetDefect() { return Put(kPutResetDefect, 1); }
// Doubling moves the low byte's value up by one bit, so 1 becomes 2 and leaves the reset request
// in bit 0 clear. This row has no need, while ResetDefect asks for capability 0x10000.
HRESULT GImpl::SetDefectHW(int32_t on) { return Put(kPutDefectHw, int32_t(uint8_t(on)) * 2); }
HRESULT GImpl::SetLowPower(int32_t mode) { return Put(kPutLowPower, uint8_t(mode)); }
HRESULT GImpl::WriteFpgaRegister(uint16_t reg, uint16_t value) { return PutValue(kPutRegister, {reg, value}); }
HRESULT GImpl::SetReadoutMode(uint8_t mode) { return Put(kPutReadoutMode, mode); }
HRESULT GImpl::SetTaillight(int32_t on) { return Put(kPutTaillight, on); }
HRESULT GImpl::SetCDS(int32_t value) { return Put(kPutCds, uint8_t(value)); }
HRESULT GImpl::SetTriggerCancelMode(uint8_t mode) { return Put(kPutTriggerCancel, mode); }
HRESULT GImpl::SetMechanicalShutter(uint8_t mode) { return Put(kPutShutter, mode); }

// The two values go as separate commands, k first. If k fails, b is not sent. If b fails, the
// camera has already taken the new k, so the caller should treat the pair as unset and send both
// again.
HRESULT GImpl::SetHdrKb(uint16_t k, uint16_t b) {
  // The local shared pointer keeps one connection alive across both puts, even if the part lets go
  // of it in between.
  const std::shared_ptr<GCam> cam = channel();
  if (!cam) return E_UNEXPECTED;
  const HRESULT hr = cam->put(54, k);
  if (hr < 0) return hr;
  return cam->put(55, b);
}

// Sends the percent and, when asked, the frame rate again with the current line time. Positive
// results are folded to S_OK, so a caller sees either a failure or S_OK.
HRESULT GImpl::SetBandwidth(uint8_t percent, bool apply) {
  if (!FlagBit(Cam::ModelFlags(), 38)) return E_NOTIMPL;
  const std::shared_ptr<GCam> cam = channel();
  if (!cam) return E_UNEXPECTED;
  const HRESULT hr = cam->put(4112, percent);
  // A failed percent ends here, so the frame rate is not sent on top of a bandwidth the camera
  // refused.
  if (hr < 0 || !apply) return hr < 0 ? hr : S_OK;
  // Para 4113 needs model bit 38, which was checked at the top, so the row's gate is not asked
  // again. The words are in the same order as in SetFrameRate.
  const HRESULT rate = PutWords(4113, {m_precise, GetLineTime()});
  return rate < 0 ? rate : S_OK;
}

// ---- Reads -------------------------------------------------------------------------------------

HRESULT GImpl::GetTemperature(int16_t* temperature) {
  const DiscoveryRecord* d = description();
  if (d == nullptr || !FlagBit(d->flag, 10)) return E_NOTIMPL;
  int32_t value = 0;
  const HRESULT hr = GCamGetValue(channel(), 4131, value);
  if (hr < 0) return hr;
  // A read can succeed and still carry no temperature: -2730 gives E_FAIL, -2729 is passed on.
  if (value <= kNoTemperature) return E_FAIL;
  // The pointer may be null; the result then only tells whether there is a reading. It is left
  // untouched on each failure above.
  if (temperature != nullptr) *temperature = int16_t(value);
  return S_OK;
}

HRESULT GImpl::GetPower(int32_t* power) {
  int32_t value = 0;
  const HRESULT hr = GCamGetValue(channel(), 34, value);
  // The caller's variable is written only after a successful read, so it keeps its old content on
  // failure. The other reads of this form keep the same rule.
  if (hr >= 0 && power != nullptr) *power = value;
  return hr;
}

HRESULT GImpl::GetSequencerMode(uint8_t* mode) {
  if (!Listed(8276)) return E_NOTIMPL;
  int32_t value = 0;
  const HRESULT hr = GCamGetValue(channel(), 8276, value);
  // Any nonzero value becomes 1, so callers can compare with 1.
  if (hr >= 0 && mode != nullptr) *mode = value != 0 ? 1 : 0;
  return hr;
}

// The result carries both answer and error: negative is a failure, otherwise 1 while the camera
// reports 0 and 0 for anything else. The event number is ignored, so there is one state for all
// events.
int32_t GImpl::GetHwEvent(uint16_t) {
  if (!FlagBit(Cam::ModelFlags(), 42)) return E_NOTIMPL;
  int32_t value = 0;
  const HRESULT hr = GCamGetValue(channel(), 51, value);
  if (hr < 0) return hr;
  return value == 0 ? 1 : 0;
}

HRESULT GImpl::GetChamberHT(int32_t* value) {
  if (!Listed(4132)) return E_NOTIMPL;
  int32_t v = 0;
  const HRESULT hr = GCamGetValue(channel(), 4132, v);
  if (hr >= 0 && value != nullptr) *value = v;
  return hr;
}

HRESULT GImpl::GetEnvHT(int32_t* value) {
  if (!Listed(4133)) return E_NOTIMPL;
  int32_t v = 0;
  const HRESULT hr = GCamGetValue(channel(), 4133, v);
  if (hr >= 0 && value != nullptr) *value = v;
  return hr;
}

// There is no way to report an error here: a failed read and a negative value both give 0, which a
// caller can't tell from a real 0.
int32_t GImpl::GetTecVoltage() {
  int32_t value = 0;
  return GCamGetValue(channel(), 4127, value) < 0 || value < 0 ? 0 : value;
}

HRESULT GImpl::GetUptime(uint32_t* seconds) {
  if (!Listed(87)) return E_NOTIMPL;
  int32_t v = 0;
  const HRESULT hr = GCamGetValue(channel(), 87, v);
  // The value travels as a signed number, and the cast gives back the full unsigned range: a count
  // past 0x7FFFFFFF doesn't turn negative.
  if (hr >= 0 && seconds != nullptr) *seconds = uint32_t(v);
  return hr;
}

HRESULT GImpl::ReadFpgaRegister(uint16_t reg, uint16_t* value) {
  const std::shared_ptr<GCam> cam = channel();
  if (!cam) return E_UNEXPECTED;
  // Four words, of which the first names the register. The others must be zero, hence the braces.
  std::array<uint8_t, 16> words{};
  StoreU32(words.data(), reg);
  std::vector<uint8_t> answer;
  const HRESULT hr = cam->get(69, words, answer, 4, 0);
  if (hr < 0) return hr;
  // LoadU32 reads four bytes, so a shorter answer must be refused first.
  if (answer.size() < 4) return E_INVALIDARG;
  // The register is the low half of the word: 0xABCD1234 gives 0x1234.
  if (value != nullptr) *value = uint16_t(LoadU32(answer.data()));
  return S_OK;
}

// 0 means that the para isn't listed, or that it is listed with a maximum of 0. Both leave nothing
// above level 0 to set.
uint8_t GImpl::HasOverClock() {
  const DiscoveryRecord* d = description();
  const int at = d != nullptr ? FindPara(*d, kPutOverclock.para) : -1;
  return at < 0 ? 0 : uint8_t(d->para[size_t(at)].max);
}

// ---- What the description alone answers ---------------------------------------------------------

uint32_t GImpl::GetCaps() {
  const DiscoveryRecord* d = description();
  // This bit has two sources: model bit 56 here and flag2 bit 6 below. The model's part stays
  // valid without a description.
  uint32_t caps = FlagBit(Cam::ModelFlags(), 56) ? 0x10000 : 0;
  if (d == nullptr) return caps;
  // One listed para of a row is enough to set its bit. Listing only 8275 gives 0x200, which opens
  // all four delay setters.
  struct ByPara {
    uint32_t bit;
    std::initializer_list<uint32_t> paras;
  };
  // Para 89 stands in two rows: alone it gives 0x800000 and 0x40000000, while 84 alone gives only
  // the first. Because the Caps needs read this word, changing a row can also open or close
  // settings.
  static const ByPara kByPara[] = {
      {0x8, {20}},        {0x10, {72}},       {0x20, {21}},        {0x80, {24}},        {0x100, {26}},
      {0x200, {8272, 8273, 8275}}, {0x400, {23}}, {0x1000, {67}},   {0x2000, {71}},     {0x4000, {54, 55, 56}},
      {0x100000, {81}},   {0x800000, {84, 89}}, {0x1000000, {85}}, {0x2000000, {86}},  {0x4000000, {87}},
      {0x8000000, {88}},  {0x40000000, {89}},
  };
  for (const ByPara& b : kByPara) {
    for (uint32_t para : b.paras) {
      if (FindPara(*d, para) >= 0) {
        caps |= b.bit;
        break;
      }
    }
  }
  struct ByFlag2 {
    uint32_t bit;
    int flag2;
  };
  // The bit numbers in flag2 and in the word don't follow the same order, so each pair is spelled
  // out: flag2 bit 2 gives 0x20000, bit 4 gives 0x40.
  static constexpr ByFlag2 kByFlag2[] = {{0x4, 1}, {0x40, 4}, {0x10000, 6}, {0x20000, 2}, {0x40000, 5}};
  for (const ByFlag2& b : kByFlag2)
    if (((d->flag2 >> b.flag2) & 1u) != 0) caps |= b.bit;
  // Any nonzero count sets three bits at once: 0x20000000, 0x10000000 and 0x2.
  if (d->ioctrol != 0) caps |= 0x30000002;
  return caps;
}

// Fits a region to the camera in three steps: round the edges to the steps, replace an empty
// region with the full frame, then widen one that is below the minimum. Without flag bit 3 the
// answer is all zeros, whatever was asked.
RoiRect GImpl::AlignRoi(const RoiRect& rect) {
  const DiscoveryRecord* d = description();
  if (d == nullptr || !FlagBit(d->flag, 3)) return {};
  RoiRect r = rect;
  const auto [fx, fy, fw, fh] = d->roifactor;
  const uint16_t mw = d->roimin[0], mh = d->roimin[1];
  // The camera aligns only when one of its steps is above 2; then every step of 2
  // counts as well (a zero step is none).
  if (std::max({fx, fy, fw, fh}) > 2) {
    // Left and top round down, right and bottom round up, so rounding never cuts off a part of
    // what was asked. With steps 8, 2, 8, 2 the region 13, 5, 100, 61 becomes 8, 4, 104, 62.
    if (fx > 0) r.left -= r.left % fx;
    if (fy > 0) r.top -= r.top % fy;
    if (fw > 0 && r.right % fw != 0) r.right += fw - r.right % fw;
    if (fh > 0 && r.bottom % fh != 0) r.bottom += fh - r.bottom % fh;
  }
  // The index may lie outside the list; width and height are then 0 instead of a read past its
  // end.
  const DescResolution* res = m_resolution < d->res.size() ? &d->res[m_resolution] : nullptr;
  const int32_t width = res != nullptr ? res->width : 0;
  const int32_t height = res != nullptr ? res->height : 0;
  // All zeros asks for the full frame. This must come before the minimum checks, which would
  // otherwise turn it into the smallest region.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return {0, 0, width, height};
  // A region that is too narrow grows toward the side with more free space. At width 1920 and
  // minimum 16, 0 to 8 becomes 0 to 16, while 1912 to 1920 has no space on the right and becomes
  // 1904 to 1920.
  if (mw > 2 && r.right - r.left < mw) {
    if (width - r.right > r.left) {
      r.right = r.left + mw;
    } else {
      r.left = r.right - mw;
    }
  }
  if (mh > 2 && r.bottom - r.top < mh) {
    if (height - r.bottom > r.top) {
      r.bottom = r.top + mh;
    } else {
      r.top = r.bottom - mh;
    }
  }
  return r;
}

// The four steps are the last four of exactly five multi-ROI words; the first word is skipped
// here. A list of any other length leaves each step at 1.
HRESULT GImpl::CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) {
  const DiscoveryRecord* d = description();
  uint32_t steps[4] = {1, 1, 1, 1};
  if (d != nullptr && d->multiroi.size() == 5) {
    for (size_t i = 0; i < 4; ++i) steps[i] = d->multiroi[i + 1];
  }
  return CheckRoiN(bounding, rects, count, steps[0], steps[1], steps[2], steps[3]);
}

// Gathers what the line time and both frame-rate bounds are computed from, so the three always
// work on the same inputs. Without a description the defaults are returned.
RateInputs GImpl::Rates() const {
  RateInputs in;
  const DiscoveryRecord* d = description();
  if (d == nullptr) return in;
  // This points into the description's own list, so the result must be used while that record is
  // alive.
  if (m_resolution < d->res.size()) in.res = &d->res[m_resolution];
  const uint8_t maxbits = Cam::m_model != nullptr ? Cam::m_model->maxbitdepth : 8;
  // An index and not a bit count: 1 only for a deep format on a model above 8 bits. Without a
  // known model, 8 is assumed and the index stays 0.
  in.depth = maxbits > 8 && IsDeepFormat(m_pixel_format) ? 1 : 0;
  const RoiRect roi = Roi();
  in.roi[0] = roi.left;
  in.roi[1] = roi.top;
  in.roi[2] = roi.right;
  in.roi[3] = roi.bottom;
  in.vminmargin = d->vminmargin;
  in.sensorclock = d->sensorclock;
  in.vminmax = d->vminmax;
  return in;
}

uint32_t GImpl::GetLineTime() { return ostrel::LineTime(Rates()); }
// The qualification is needed: the plain name would find this method and not the free function. Of
// the three values only this one depends on the bandwidth.
uint32_t GImpl::GetMaxFrameRate() { return ostrel::GetMaxFrameRate(Rates(), m_bandwidth); }
uint32_t GImpl::GetMinFrameRate() { return ostrel::GetMinFrameRate(Rates()); }

namespace {

// At most the record's room of a camera's list, the count saying how many were
// copied; a longer list is cut with a trace line.
template <typename Record, typename T>
Record CopyList(const std::vector<T>& values, const char* tag) {
  Record record;
  // The smaller of the two lengths bounds both the reads and the writes below, so neither side is
  // overrun.
  const size_t n = std::min(values.size(), record.values.size());
  if (values.size() > n) OSTREL_TRACE("%s: cut, %zu of %zu", tag, n, values.size());
  using Value = typename decltype(record.values)::value_type;
  // Each element is converted to the record's own type, which may be narrower than the list's.
  for (size_t i = 0; i < n; ++i) record.values[i] = Value(values[i]);
  record.count = uint16_t(n);
  return record;
}

}  // namespace

IspStateList GImpl::GetIspState() {
  const DiscoveryRecord* d = description();
  return d != nullptr ? CopyList<IspStateList>(d->ispoffset, "GetIspState") : IspStateList{};
}

// An unknown resolution gives an empty list and no error, so a caller can't tell it from a
// resolution that excludes nothing.
FormatList GImpl::GetExcludedFormats(uint8_t resolution) {
  const DiscoveryRecord* d = description();
  if (d == nullptr || resolution >= d->res.size()) return {};
  return CopyList<FormatList>(d->res[resolution].bytes, "GetExcludedFormats");
}

CapabilityList GImpl::GetCapabilityList() {
  const DiscoveryRecord* d = description();
  return d != nullptr ? CopyList<CapabilityList>(d->extra_formats, "GetCapabilityList") : CapabilityList{};
}

}  // namespace ostrel

/*
 * Turns the camera's settings into register lists with free functions that work on plain values,
 * and sends those lists from the driver's methods. The stored pixel format drives most of it: it
 * gives the ADC class, which selects the set-up words, gain words, line base and timing extension.
 * A change of class therefore runs down a chain of link training, resolution, speed and exposure,
 * each step using what the one before left. The lists overlap in the registers they write, so the
 * order in which they are sent decides the final state. The global-reset flag and the low-noise
 * state are read from the driver when a list is built, and must be stored before the call that
 * applies them.
 */
#include "models/common/hdr_2048.h"

#include <algorithm>
#include <array>

#include "base/sensor/sensor_service.h"
#include "base/usb/usb_requests.h"
#include "models/common/cooler.h"
#include "models/common/group_c_frame_rows.h"
#include "models/frame/step_list.h"
#include "win/clock.h"

namespace ostrel::models::cooled_d {

namespace {

// E with USB 3; the 11-bit class at resolution 0 by depth.
constexpr uint32_t kSpeed7Usb3[] = {1000, 500, 100, 4};
// Replaces the row above only for deep 11-bit-class frames at resolution 0. At speed 3 the line is
// then 330 + 200 = 530 ticks, where the 12-bit class has 560 + 4 = 564.
constexpr uint32_t kSpeed7Usb3Raw11Deep[] = {800, 600, 400, 200};
// Without USB 3, by class, resolution and depth.
struct SpeedColumn {
  // One of these holds a single speed index. The tables below fill it by position, so the order of
  // the fields must not change without them.
  uint32_t full_deep, full, binned_deep, binned;
};
constexpr SpeedColumn kSpeed7Class12[] = {
    {11920, 5680, 2960, 1200}, {5680, 2550, 2160, 800}, {3600, 1520, 1460, 450}, {2550, 996, 1056, 222}};
constexpr SpeedColumn kSpeed7Class11[] = {
    {7530, 3600, 2330, 1000}, {6930, 3300, 2260, 830}, {6330, 3000, 1560, 600}, {5850, 2760, 1316, 490}};

// The cooler switch of the camera: enable 0x4200 off, then its start-up pairs with a
// 5 ms pause after the first, one at a time.
constexpr CoolerRow kCoolerD07{.start_pause_ms = 5};

constexpr uint8_t kEepromSignature[] = {0x4B, 0x4B, 0x4A};

}  // namespace

// ---- Arithmetic -----------------------------------------------------------------------

AdcClass ClassOf(uint8_t format) {
  // Class and HDR are separate questions: formats 14, 15, 17 and 18 are HDR yet fall in the 12-bit
  // class, and only 16 is both HDR and 11-bit.
  return format == kFormatRaw8 || format == kFormatRaw11 || format == kFormatHdr11 ? AdcClass::k11 : AdcClass::k12;
}

bool IsHdrFormat(uint8_t format) { return format >= 14 && format <= 18; }

uint16_t LineBaseOf(AdcClass c) { return c == AdcClass::k11 ? 330 : 560; }

// Without USB 3, any resolution other than 1 uses the full columns. Example: speed 2, 12-bit
// class, resolution 1, deep gives 1460, so a line lasts 560 + 1460 = 2020 ticks, or 40.4 us at 50
// MHz.
uint32_t ExtensionOf7(uint16_t speed, bool usb3, uint8_t resolution, bool deep, AdcClass c) {
  const size_t i = std::min<size_t>(speed, 3);
  if (usb3) {
    if (c == AdcClass::k11 && resolution == 0 && deep) return kSpeed7Usb3Raw11Deep[i];
    return kSpeed7Usb3[i];
  }
  const SpeedColumn& col = (c == AdcClass::k11 ? kSpeed7Class11 : kSpeed7Class12)[i];
  if (resolution == 1) return deep ? col.binned_deep : col.binned;
  return deep ? col.full_deep : col.full;
}

// 0x1007 is not among these words; the gain lists write it. 0x100B, 0x100A and 0x1009 are, and
// they get the fixed values GainList7 uses for HDR, so sending this list overwrites a gain set
// earlier and the gain has to be sent again afterwards.
HwList AdcSetupList7(AdcClass c, bool hdr) {
  const bool c11 = c == AdcClass::k11;
  HwList l;
  l.Fpga(0x100D, c11 ? 0xF07F : 0xE67F).Fpga(0x100C, c11 ? 0x8A55 : 0x8017).Fpga(0x100B, c11 ? 0xA810 : 0xB010);
  l.Fpga(0x100A, c11 ? 0x0915 : 0x0004).Fpga(0x1009, c11 ? 0x099F : 0xC19E);
  l.Fpga(0x1008, c11 ? (hdr ? 0x67F5 : 0x17F5) : 0x67E5).Fpga(0x1005, c11 ? 0x6BA0 : 0x83C0);
  l.Fpga(0x1004, c11 ? 0x0077 : 0x0071).Fpga(0x1003, c11 ? 0x77DB : 0x77DA).Fpga(0x1002, c11 ? 0xC9E6 : 0x29E6);
  return l.Fpga(0x1000, c11 ? 0x7103 : 0x7503).Fpga(0x1F10, c11 ? 1 : 0);
}

HwList GainList7(uint16_t gain_percent, const GainState7& s) {
  const bool c11 = s.adc == AdcClass::k11;
  if (s.hdr && (!s.low_noise || s.global_reset || c11)) {
    if (c11) return HwList().Fpga(0x100B, 0xA810).Fpga(0x100A, 0x0915).Fpga(0x1009, 0x099F).Fpga(0x1007, 0x89F1);
    return HwList().Fpga(0x100B, 0xB010).Fpga(0x100A, 0x0004).Fpga(0x1009, 0xC19E).Fpga(0x1007, 0x89F1);
  }
  const StepGain2 step = StepGainOf2(gain_percent);
  // Zero-based fine step; it relies on step.fine being at least 1, as 0 would wrap. Its bits are
  // spread over three registers: the low three go to the top of 0x1009, the next three to 0x100A,
  // and eight times the step is added in 0x100B. Example in the 12-bit class: fine = 10 gives
  // 0x100B = 0xB050, 0x100A = 1 and 0x1009 = 0x419E.
  const uint32_t fine = step.fine - 1u;
  const uint32_t coarse = s.low_noise ? 34 : step.coarse;
  // With the coarse step held at 34 this is 0x8800 + 0x01F1 = 0x89F1, the same word the fixed HDR
  // lists send.
  const uint32_t d = uint16_t(coarse * 0x400 + 0x01F1);
  if (c11) {
    return HwList()
        .Fpga(0x100B, uint16_t(fine * 8 - 0x5800))
        .Fpga(0x100A, ((fine >> 3) & 7) + 0x0910)
        .Fpga(0x1009, uint16_t(0x099F + fine * 0x2000))
        .Fpga(0x1007, d);
  }
  return HwList()
      .Fpga(0x100B, uint16_t(fine * 8 - 0x5000))
      .Fpga(0x100A, (fine >> 3) & 7)
      .Fpga(0x1009, uint16_t(0x019E + fine * 0x2000))
      .Fpga(0x1007, d);
}

// Each gain becomes a count of 50 % steps above 100 %, rounded down and limited to 31. Step 0
// yields the same bits as step 1, so 100 % and 150 % send identical words.
HwList HdrGainList7(uint16_t first, uint16_t second, AdcClass c) {
  // Gains below 100 % as 100 %.
  const uint32_t k1 = (std::max<uint32_t>(first, 100) - 100) / 50;
  const uint32_t k2 = (std::max<uint32_t>(second, 100) - 100) / 50;
  // The first gain's step sits four bits up: 200 % is step 2 and gives 32. Step 31 gives 0x1F0,
  // which is also the ceiling for anything higher.
  const uint32_t a = k1 == 0 ? 16 : k1 <= 31 ? k1 << 4 : 0x1F0;
  // These starting values are what step 31 would produce, so larger steps keep them unchanged.
  uint32_t b = 7, cw = 0xC000;
  if (k2 == 0) {
    b = 0;
    cw = 0x4000;
  } else if (k2 <= 31) {
    b = k2 >> 2;
    // The cast keeps only the step's low two bits, in bits 14 and 15, while b takes the rest.
    // Example: 350 % is step 5, so b = 1 and cw = 0x14000 cut to 0x4000.
    cw = uint16_t(k2 * 0x4000);
  }
  if (c == AdcClass::k11) {
    return HwList()
        .Fpga(0x100B, uint16_t(a - 0x5800))
        .Fpga(0x100A, (b & 7) + 0x0910)
        .Fpga(0x1009, uint16_t(cw + 0x099F))
        .Fpga(0x1007, 0x89F1);
  }
  return HwList()
      .Fpga(0x100B, uint16_t(a - 0x5000))
      .Fpga(0x100A, b & 7)
      .Fpga(0x1009, uint16_t(cw + 0x019E))
      .Fpga(0x1007, 0x89F1);
}

HwList HdrKbList7(uint16_t k, uint16_t b, AdcClass c) {
  // Both products are cut, not rounded: k = 10 gives 12, and b = 10 in the 11-bit class gives 33.
  const uint16_t kw = uint16_t(uint32_t(double(k) * 1.28));
  const uint16_t bw = c == AdcClass::k11 ? uint16_t(uint32_t(double(b) * 3.33)) : b;
  return HwList().Fpga(0x1F0C, kw).Fpga(0x1F0D, bw);
}

// The 12-bit branches rewrite 0x100D, 0x1008, 0x1002 and 0x1000, which AdcSetupList7 also sets, so
// this list must follow the set-up to have effect.
HwList LowNoiseList7(AdcClass c, bool low_noise, bool global_reset, uint8_t conversion_gain) {
  if (c == AdcClass::k11) return HwList().Fpga(0x0C00, conversion_gain).Fpga(0x0F00, 0);
  if (low_noise && !global_reset) {
    return HwList()
        .Fpga(0x0C00, 3)
        .Fpga(0x0F00, 1)
        .Fpga(0x100D, 0xE47F)
        .Fpga(0x1008, 0x47E5)
        .Fpga(0x1002, 0x89E6)
        .Fpga(0x1000, 0x7103);
  }
  HwList l;
  // Leaving low noise has to put back what it changed: 0xE67F and 0x67E5 here, and 0x29E6 and
  // 0x7503 without the global reset, are the 12-bit set-up words again.
  l.Fpga(0x0C00, conversion_gain).Fpga(0x0F00, 0).Fpga(0x100D, 0xE67F).Fpga(0x1008, 0x67E5);
  return l.Fpga(0x1002, global_reset ? 0xD9E6 : 0x29E6).Fpga(0x1000, global_reset ? 0x7103 : 0x7503);
}

// 0x1002 and 0x1000 are shared with LowNoiseList7; when both lists are sent, the later one decides
// them.
HwList GlobalResetList7(bool on) {
  return HwList().Fpga(0xEC69, on ? 1 : 0).Fpga(0x1002, on ? 0xD9E6 : 0x29E6).Fpga(0x1000, on ? 0x7103 : 0x7503);
}

// ---- Row ----------------------------------------------------------------------------------

namespace {

// Runs during static initialisation through kD07, so whatever FrameRowOf searches must be usable
// by then, and the name must be found because the result is dereferenced unchecked. The board
// settings come last and win over any field CoolOnMap2 also sets.
FamilyRow HdrRow() {
  FamilyRow row;
  row.frame = *cooled_c::FrameRowOf("CCooledD07");
  CoolOnMap2(row);
  HdrBoardSettings(row);
  return row;
}

}  // namespace

void HdrBoardSettings(FamilyRow& row) {
  row.map = &kMap2;
  row.clock = 50.0;
  row.initial_extension = 16;
  row.column_step = 16;
  row.min_width = 128;
  row.min_height = 16;
  row.triple_lists = true;
}

const FamilyRow kD07 = HdrRow();

// ---- Driver ------------------------------------------------------------------------------

CCooledD07::CCooledD07(const FamilyRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : Family2048Model(row, model, config, path) {}

CCooledD07::~CCooledD07() = default;

HRESULT CCooledD07::OpenDevice() {
  const HRESULT hr = Family2048Model::OpenDevice();
  if (FAILED(hr)) return hr;
  for (const uint8_t format : {kFormatHdr11, kFormatHdr12}) {
    // Testing for 0 first keeps m_format_count right when the format is already marked, whether by
    // the record or by an earlier open.
    if (m_supported[format] == 0) {
      m_supported[format] = 1;
      ++m_format_count;
    }
  }
  return hr;
}

// The comparisons are strict, so each bit starts one version later: 0x0109 is the first with 0x8
// and 0x010C the first with 0x400. Version 0x010B passes 0x3000402B on to FamilyCapsOf, 0x010C
// passes 0x3000442B.
uint32_t CCooledD07::GetCaps() {
  uint32_t word = 0x30004023;
  if (version() > 0x0108) word |= 0x8;
  if (version() > 0x010B) word |= 0x400;
  return FamilyCapsOf(word);
}

GainState7 CCooledD07::GainState() const {
  return {.adc = adc_class(), .hdr = IsHdrFormat(m_pixel_format), .low_noise = PlbIsLowNoise(),
          .global_reset = m_global_reset != 0};
}

// ---- Start and the ADC classes ----------------------------------------------------------

void CCooledD07::WriteCalibration() {
  // A short read or a different signature ends the routine quietly with the calibration registers
  // untouched, and the start-up goes on. Otherwise the signature in bytes 72 to 74 is followed by
  // 16 bytes from 75, which go one each to 0x1F30 up to 0x1F3F.
  std::array<uint8_t, 3> signature{};
  if (ReadEEPROM(kEepromSignatureAt, signature.data(), uint32_t(signature.size())) != int64_t(signature.size())) return;
  if (!std::equal(signature.begin(), signature.end(), std::begin(kEepromSignature))) return;
  std::array<uint8_t, 16> block{};
  if (ReadEEPROM(kEepromCalibrationAt, block.data(), uint32_t(block.size())) != int64_t(block.size())) return;
  for (size_t i = 0; i < block.size(); ++i) (void)WriteRegister(this, uint16_t(kCalibrationRegisters + i), block[i]);
}

// The class comes from m_pixel_format, so a new format must be stored before this is called. The
// set-up words go first because the training runs on them; if they fail, no training is tried.
HRESULT CCooledD07::InitAdcTrainingState() {
  HRESULT hr = Send(AdcSetupList7(adc_class(), IsHdrFormat(m_pixel_format)));
  if (FAILED(hr)) return hr;
  const TrainingPlan plan{.tag = "InitAdcTrainingState", .ack = 0x1001};
  return TrainAdcLink(*this, map(), plan);
}

// The argument only picks the branch; the words sent come from adc_class(), that is from the
// stored format. A failed training returns at once, leaving resolution, speed and exposure as they
// were.
void CCooledD07::SetAdcBitMode(AdcClass c) {
  if (c == AdcClass::k11) {
    (void)Send(HwList().Fpga(0x0C00, PlbGetCG()).Fpga(0x0F00, 0).Fpga(0xEC69, 0));
    if (FAILED(InitAdcTrainingState())) return;
  } else {
    // The training comes first in this branch because its set-up list rewrites 0x1002 and 0x1000,
    // which the global-reset and low-noise lists below must have the last word on.
    if (FAILED(InitAdcTrainingState())) return;
    // Reached for RAW8 at start-up: InitSensor asks for the 12-bit branch while the stored format
    // is of the 11-bit class, where the global reset is kept off.
    if (adc_class() == AdcClass::k11) {
      (void)WriteRegister(this, 0xEC69, 0);
    } else {
      (void)Send(GlobalResetList7(m_global_reset != 0));
      (void)SetLowNoiseInternal(0);
      (void)CallExpoProcTime();
    }
  }
  (void)ResolutionRoutine();
  (void)SetSpeed(m_speed, true);
  (void)CallExpoProcTime();
}

HRESULT CCooledD07::InitSensor() {
  ReadEepromRecords();
  HRESULT hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  if (FAILED(hr)) return hr;
  // The link is trained here and again inside SetAdcBitMode. Only this first result can stop the
  // start-up, since SetAdcBitMode returns nothing.
  if (FAILED(hr = InitAdcTrainingState())) return hr;
  (void)ResolutionRoutine();
  (void)WriteRegister(this, map().denoise_control, 8);
  const uint8_t format = m_pixel_format;
  SetAdcBitMode(format == kFormatRaw11 || format == kFormatHdr11 ? AdcClass::k11 : AdcClass::k12);
  (void)WriteRegister(this, map().conversion_gain, format == kFormatHdr11 || format == kFormatHdr12 ? 2 : PlbGetCG());
  (void)SetHdrKb(m_hdr_gain, m_hdr_offset);
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT CCooledD07::ApplyWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  return ProgramWindow(w, h, WindowList2(map(), w, h, x, y, Index() == 1));
}

HRESULT CCooledD07::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)ConfigDdr(window_width(), window_height());
  // E depends on the bus, resolution, depth and class, so it has to be worked out again when one
  // of them changes; SetPixelFormat and SetAdcBitMode call SetSpeed with the unchanged level for
  // that. The largest entry, 11920, fits the 16-bit register.
  const uint32_t e = ExtensionOf7(level, Usb3(), Index(), PlbIsHighDepth(), adc_class());
  // line_ticks() reads the stored extension, so exposures computed after this use the new line
  // length. One computed before it is out of date, which is why SetAdcBitMode ends with the
  // exposure.
  StoreExtension(e);
  return WriteRegister(this, 0x1F0B, uint16_t(e));
}

// The new format is the pipeline's: the ADC retrained when the class changes, the HDR
// coefficients and the conversion gain, then the depth and the speed with the stream
// held. RAW8 clears the depth select: left at 1 from a deeper format, the camera would
// go on sending two bytes a sample into 8-bit frames.
void CCooledD07::SetPixelFormat(uint8_t previous) {
  (void)Pause(1);
  const uint8_t format = m_pixel_format;
  // The member already holds the new format; the old one is known only from the argument. RAW8 to
  // RAW11 keeps the class and skips the training, RAW8 to RAW12 does not.
  const AdcClass now = ClassOf(format);
  // The class follows the format whichever 12-bit-class format came before.
  if (now != ClassOf(previous)) SetAdcBitMode(now);
  uint8_t cg = PlbGetCG();
  if (IsHdrFormat(format)) {
    (void)SetHdrKb(m_hdr_gain, m_hdr_offset);
    cg = 2;
  }
  (void)WriteRegister(this, map().conversion_gain, cg);
  (void)CallExpoProcGain();
  (void)WriteRegister(this, map().hold, 1);
  (void)WriteRegister(this, 0x0200, format != kFormatRaw8 ? 1 : 0);
  (void)SetSpeed(m_speed, true);
  win::SleepMs(1);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(30);
  (void)WriteRegister(this, map().hold, 0);
  (void)Pause(0);
}

HRESULT CCooledD07::SetConversionGain(int32_t gain) {
  // An HDR format pins the conversion gain at 2, so the requested value is dropped and exposure
  // and gain are not sent again.
  if (IsHdrFormat(m_pixel_format)) return WriteRegister(this, map().conversion_gain, 2);
  uint8_t value = uint8_t(gain);
  // Low noise without the global reset overrides the request with 3, the value LowNoiseList7 sends
  // for that state.
  if (m_global_reset == 0 && PlbIsLowNoise()) value = 3;
  (void)WriteRegister(this, map().conversion_gain, value);
  return CallExpoProcBoth();
}

// The low-noise state is the pipeline's, whatever the argument.
HRESULT CCooledD07::SetLowNoiseInternal(int32_t /*on*/) {
  const HwList l = LowNoiseList7(adc_class(), PlbIsLowNoise(), m_global_reset != 0, PlbGetCG());
  const HRESULT hr = Send(l);
  if (adc_class() == AdcClass::k11) return hr;
  // GainList7 depends on the low-noise state, which holds the coarse step at 34, so the gain words
  // are sent again once that state has been applied.
  return CallExpoProcGain();
}

HRESULT CCooledD07::SetGlobalReset(int32_t on) {
  // The 11-bit class has no global reset: the switch is written off whatever was asked.
  if (adc_class() == AdcClass::k11) return WriteRegister(this, 0xEC69, 0);
  (void)Send(GlobalResetList7(on != 0));
  (void)SetLowNoiseInternal(0);
  // SetLowNoiseInternal, called just before, reads m_global_reset and not the argument. The two
  // agree only if the member is stored before this method is called; otherwise 0x1002 and 0x1000
  // end up with the words of the old state.
  return CallExpoProcTime();
}

// b is scaled by the class, so the same coefficients give different words after a class change;
// SetPixelFormat sends them again for HDR formats.
HRESULT CCooledD07::SetHdrKb(uint16_t k, uint16_t b) { return SendBulkPairs(HdrKbList7(k, b, adc_class())); }

HRESULT CCooledD07::SetHdrGain(uint16_t first, uint16_t second) {
  // These are the same four registers GainList7 writes, so whichever of the two lists was sent
  // last is in force.
  return Send(HdrGainList7(first, second, adc_class()));
}

// Enable off, then off: the power stage off; on: the start-up pairs and the enable, the
// cooler marked on only once that went through; the first failure is answered.
HRESULT CCooledD07::SetTecEnable(int32_t on) {
  bool running = false;
  const HRESULT hr = ostrel::SetTec(Port(), running, on != 0, kCoolerD07);
  m_cooler_mode = running ? 1 : 0;
  return hr;
}

// ---- Trigger --------------------------------------------------------------------------------

HwList CCooledD07::PrimingList() const {
  return HwList().Fpga(0xEC03, 1).Append(TriggerPulseList().triples());
}

// Video mode: the flush. A trigger mode: the engine free, then armed again on the
// software source, one frame fired on the short exposure, the exposure and gain again,
// the stored source and the mixed trigger.
HRESULT CCooledD07::StartSensor() {
  if (Trigger()) {
    HRESULT hr = TriggerEnable(0);
    // Only the two engine switches can end the start early; results of the priming writes are
    // ignored, and the flush's result is the answer.
    if (FAILED(hr)) return hr;
    win::SleepMs(1);
    if (FAILED(hr = TriggerEnable(1))) return hr;
    (void)WriteTriggerSource(kSoftwareSource);
    (void)WriteRegister(this, map().frames, 1);
    (void)WriteRegister(this, map().apply, 1);
    (void)SetExpoTimeInternal(100);
    (void)Send(PrimingList());
    // Gives the fired frame time at the short exposure before the real exposure and gain replace
    // it.
    win::SleepMs(50);
    (void)CallExpoProcBoth();
    (void)SetTriggerSource(m_trigger_source);
    (void)WriteRegister(this, kMixedTrigger, m_mixed_trigger.load() != 0 ? 1 : 0);
  }
  // Placed after the priming, because an earlier flush could not cover the frame fired above.
  return DdrFlush();
}

// The new mode is stored; nothing the switch writes is reported. The stream is paused
// around it; the trigger modes prime one frame and put the stored count back.
void CCooledD07::SetTriggerMode(uint8_t /*previous*/) {
  (void)Pause(1);
  win::SleepMs(10);
  // Read once, so that every test below decides on the same mode even if another thread stores a
  // new one meanwhile.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  if (mode == 0) {
    (void)TriggerEnable(0);
    (void)WriteRegister(this, kMixedTrigger, 0);
    (void)WriteRegister(this, kSequencer, 0);
    if (SUCCEEDED(WriteRegister(this, kSequencer, 0))) (void)CallExpoProcBoth();
  } else if (mode == 1 || mode == 2) {
    // Both trigger modes prime on the software source, as PrimingList fires by the software pulse.
    // A mode other than 0, 1 or 2 skips all this and gets just the pause and the flush.
    EnterTrigger();
    if (mode == 1) {
      (void)SetTriggerSource(kSoftwareSource);
    } else {
      (void)WriteRegister(this, kMixedTrigger, m_mixed_trigger.load() != 0 ? 1 : 0);
      (void)WriteTriggerSource(kSoftwareSource);
    }
    (void)WriteRegister(this, map().frames, 1);
    (void)WriteRegister(this, map().apply, 1);
    (void)SetExpoTimeInternal(100);
    (void)Send(PrimingList());
    (void)CallExpoProcBoth();
    (void)SetBurstCount(m_burst_count);
    // Mode 2 gets its own source back only now, after the priming frame has been fired and the
    // exposure and burst count are restored.
    if (mode == 2) (void)SetTriggerSource(m_trigger_source);
  }
  (void)DdrFlush();
  (void)Pause(0);
}

namespace {

// The stop: the stream paused, the engine free, then armed again with no frames pending;
// the stream is resumed on every way out and a failure is still the answer.
constexpr uint16_t kBodyEngineFree = 1;
constexpr uint16_t kBodyEngineArmed = 2;
constexpr Step kStopD07[] = {{.kind = StepKind::kPause, .value = 1, .fail = OnFail::kReturn},
                             step::Body(kBodyEngineFree, OnFail::kReturn), step::Wait(10),
                             step::Body(kBodyEngineArmed, OnFail::kReturn),
                             {.kind = StepKind::kDdrFlush, .fail = OnFail::kReturn}};
constexpr Step kResumeD07[] = {{.kind = StepKind::kPause, .value = 0, .fail = OnFail::kKeep}, step::Wait(10)};
constexpr StepList kStopListD07{.steps = kStopD07, .close = kResumeD07, .close_from = 0};

}  // namespace

HRESULT CCooledD07::SoftwareTrigger(uint16_t count) {
  // A count of 0 means stop and runs the step list; any other count is an ordinary trigger for the
  // base.
  if (count != 0) return Family2048Model::SoftwareTrigger(count);
  struct Hooks final : StepHooks {
    explicit Hooks(CCooledD07& d) : d_(d) {}
    // One hook serves both body steps. Any id other than kBodyEngineArmed frees the engine, so a
    // further body step needs its own case here.
    HRESULT Body(const Step& s) override { return d_.TriggerEnable(s.id == kBodyEngineArmed ? 1 : 0); }
    CCooledD07& d_;
  } hooks(*this);
  return RunSteps(*this, hooks, kStopListD07);
}

// ---- Exposure and gain ------------------------------------------------------------------

HRESULT CCooledD07::SetExpoTimeInternal(uint32_t time) {
  // Must be stored before the next line, because line_ticks() adds it to the extension. With E = 4
  // in the 12-bit class a line is 564 ticks.
  m_line_base = LineBaseOf(adc_class());
  const Exposure2 e = ExposureOf2(time, m_clock_factor, line_ticks(), window_height());
  return Send(ExposureList2(map(), e, false));
}

HRESULT CCooledD07::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  static constexpr uint16_t kStepRegisters[] = {0xEC47, 0xEC48, 0xEC40, 0xEC41, 0xEC44, 0xEC46};
  // Uses the line base that SetExpoTimeInternal last stored; it is not worked out again here.
  const Exposure2 e = ExposureOf2(time, m_clock_factor, line_ticks(), window_height());
  return Send(StepExposureList2(step, kStepRegisters, e.p, e));
}

HRESULT CCooledD07::SetSequencerGain(uint32_t step, uint32_t gain) { return WriteStepGain2(*this, step, gain); }

// The state is gathered at the moment of sending, so a repeated gain call after a change of
// format, low noise or global reset picks the list for the new state.
HRESULT CCooledD07::SetExpoGainInternal(uint16_t gain) { return Send(GainList7(gain, GainState())); }

}  // namespace ostrel::models::cooled_d

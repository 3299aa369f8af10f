/*
 * Turns camera settings into FPGA register writes for two 4096 x 4096 models that share one driver
 * class and differ by three flags in their row. Free functions compute the values and build the
 * write lists; the driver methods add the current state and send them. StartCamera comes before
 * StartSensor: it sets the readout, sample format and HDR pair, and stores the GPS word by which
 * FrameRead later picks the footer. Region, format and bandwidth changes update the inputs of
 * GetMaxFrameRate and then set the frame rate again, so that it follows the new bound.
 */
#include "models/group3/cm2903_driver.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "base/log/trace_log.h"
#include "base/usb/vendor_request.h"
#include "catalogue/model_pixel_format.h"
#include "models/frame/cooling.h"
#include "models/frame/open_form.h"
#include "models/frame/step_list.h"
#include "models/frame/usb_constants.h"
#include "models/common/cooler.h"
#include "models/common/cm2902_driver.h"
#include "models/common/register_pairs.h"
#include "models/common/tec_forms.h"
#include "win/clock.h"

namespace ostrel::models::group3 {

namespace {

constexpr uint8_t kSoftwareSource = 5;
// The answer of 0x6F00 that StartCamera turns into a GPS word of 0, which selects the plain
// footer.
constexpr uint16_t kNoReceiver = 0x9999;
// The catalogue variant on which StartCamera reads 0x6F00; on other variants the register is left
// alone.
constexpr uint16_t kGpsVariant = 2;

constexpr uint32_t kCaps = 0x3000446B;  // reload, mixed and loop trigger, USM, denoise, global reset,
                                        // HDR K/B, sequencer, serial channel
constexpr uint32_t kCapLoopTrigger = 0x40;

// The loop trigger's software pulse.
constexpr ListTriple kPulse[] = {{kTargetFpga, 0xEC0A, 0}, {kTargetFpga, 0xEC0A, 1}, {kTargetFpga, 0xEC0A, 0}};

// The cooler's start-up writes: a 5 ms pause after the fan, none before switching off.
constexpr TecPauses kTecPauses5{.after_fan = 5};

// The version word is read after the chip id has matched; on a wrong id the open fails without
// reaching it.
constexpr OpenTailStep kOpenTail[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenForm kOpen{.chip_reg = 0xFF00, .limit_ms = 1999, .give_up = GiveUp::kMoreThan, .tail = kOpenTail};
// Without a receiver the counter and time stamp are counted back from the end of the
// bytes read; the receiver's 132-byte footer is read from its start.
constexpr VersionedTrailer kFooter[] = {{0, {.length = 68}}};
constexpr TrailerForm kFooterPlain = TrailerFromEnd(68, 100.0);
// Offsets count from the first footer byte: counter at 48, time stamp at 56, GPS block at 64.
constexpr TrailerForm kFooterGps{.length = 132, .counter_at = 48, .stamp_at = 56, .divisor = 100.0, .gps_at = 64};
constexpr UsbConstants kUsb = UsbConstantsOf(SensorBase::kSonyCmos);

// Holds what both models have in common, so a row passes only its label and product ids. The open
// compares the chip id with 0x4040, and a camera answering 0x4041 is refused.
constexpr FrameRow Frame(std::string_view label, std::array<uint16_t, 4> pids) {
  return {.label = label,
          .subsystem = 29,
          .pids = pids,
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb,
          .io_clock = 50.0,
          .usb = kUsb,
          .chip_id = 0x4040,
          .open = &kOpen,
          .trailer = kFooter,
          .caps = kCaps,
          .ring_bytes = 0};
}

}  // namespace

// The empty model keeps the defaults of Cm2903Model, with all three flags true. The driver holds
// its row by reference, so a row must outlive each driver built on it, as these namespace-scope
// constants do.
const Cm2903Row kCM2903 = {.frame = Frame("CM2903", {0x14FD, 0x14FE, 0x159A, 0x159B}), .model = {}};
// With the three flags off, a gain is not written to 0x5000, the rate bound uses one formula for
// both readouts, and K and B go out without offsets.
const Cm2903Row kCM2907 = {.frame = Frame("CM2907", {0x159E, 0x159F, 0x15A0, 0x15A1}),
                           .model = {.gain_register = false, .rate_per_resolution = false, .binned_hdr_offsets = false}};

// ---- Arithmetic ----------------------------------------------------------------------

uint16_t Cm2903SampleBits(uint8_t format) {
  // RAW10 and RAW11 fall to 16 as well, since only RAW8 and RAW12 are singled out.
  return format == RAW8 ? 8 : format == RAW12 ? 12 : 16;
}

// A range test: it relies on the dual-gain formats having consecutive values from HDR8HL to
// HDR14HL.
bool Cm2903DualGain(uint8_t format) {
  return format >= HDR8HL && format <= HDR14HL;
}

// The registers are 16 bits wide, so the time is split and the frame rate keeps its low 16 bits.
// For 5,000,000 us the halves are 0x4C and 0x4B40.
HwList Cm2903ExposureList(uint32_t time_us, uint32_t precise) {
  HwList l;
  return l.Fpga(0x1F05, time_us >> 16).Fpga(0x1F06, time_us & 0xFFFF).Fpga(0x5100, precise & 0xFFFF);
}

// Scales a base rate by the ratio of full height to window height, then by the bandwidth in
// percent. The 17 added to both heights keeps the divisor above zero for an empty window. The
// division comes before the bandwidth factor and drops its fraction, so reordering the terms would
// change results.
uint32_t Cm2903MaxPrecise(const Cm2903Model& model, const Cm2903RateInputs& in) {
  const bool raw8 = in.format == RAW8;
  uint32_t c = 0;
  // On the 2 x 2 readout both heights are halved before the 17 is added. A 2048-line window in
  // RAW8 gives 1041 * 800 / 1041 = 800 at full bandwidth.
  if (model.rate_per_resolution && in.resolution != 0) {
    const uint32_t f = raw8 ? 800 : 400;
    c = (in.resolution_height / 2 + 17) * f / (in.window_height / 2 + 17) * in.bandwidth;
  } else {
    // On a model with one formula the 2 x 2 readout gets 200 whatever the format; at full
    // resolution only RAW8 does, and the other formats get 100.
    const uint32_t f = (!model.rate_per_resolution && in.resolution != 0) || raw8 ? 200 : 100;
    c = (in.resolution_height + 17) * f / (in.window_height + 17) * in.bandwidth;
  }
  // The bound stays within 16 bits, as register 0x5100 needs: the largest sum let through,
  // 6,553,499, gives 65534, which is also the ceiling 0xFFFE.
  return c < 6553500 ? c / 100 : 0xFFFE;
}

HwList Cm2903HdrKbList(const Cm2903Model& model, uint8_t resolution, uint16_t k, uint16_t b) {
  const bool offsets = model.binned_hdr_offsets && resolution != 0;
  // The offset is added before the scaling, and the fraction is cut, not rounded: K 1899 without
  // offset gives 2430.72 and goes out as 2430.
  const double gain = std::trunc((double(k) + (offsets ? 1768.0 : 0.0)) * 1.28);
  // Summed in 32 bits, so that B 0xFFFF plus 207 does not wrap before the limit below is applied.
  const uint32_t offset = uint32_t(b) + (offsets ? 207 : 0);
  // Large K (and B with the offset) pass the 16-bit registers: saturated, not wrapped.
  HwList l;
  return l.Fpga(0x1F0C, uint32_t(std::min(gain, 65535.0))).Fpga(0x1F0D, std::min<uint32_t>(offset, 0xFFFF));
}

// The rectangle holds edges while the registers take origin and size, so {16, 8, 1040, 520} sends
// height 512 and width 1024. The write to 0x1F03 follows the four values.
HwList Cm2903RoiList(const RoiRect& rect) {
  HwList l;
  return l.Fpga(0x0B00, uint32_t(rect.top))
      .Fpga(0x0900, uint32_t(rect.bottom - rect.top))
      .Fpga(0x0A00, uint32_t(rect.left))
      .Fpga(0x0800, uint32_t(rect.right - rect.left))
      .Fpga(0x1F03, 1);
}

RoiRect Cm2903AlignRoi(const RoiRect& rect, int32_t width, int32_t height) {
  return AlignRoiGrown(rect, width, height, 128, 16);
}

// Level 0 would get 150 from the default branch, so SetFanSpeed deals with 0 before it calls this.
uint16_t Cm2903FanValue(int32_t level) {
  switch (level) {
    case 1: return 450;
    case 2: return 300;
    case 4: return 0;
    default: return 150;
  }
}

// ---- Driver --------------------------------------------------------------------------

Cm2903Driver::Cm2903Driver(const Cm2903Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : group2::SonyUsbDriver<Cm2903Driver>(row.frame, model, config, path, kSoftwareSource),
      PlUsb<Cm2903Driver>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
}

Cm2903Driver::~Cm2903Driver() = default;

// The footer is chosen on each call from the GPS word of the last start. Its length has to match
// what the camera appends, 132 or 68 bytes, or the counter and time stamp would be taken from the
// wrong place.
FrameReadPlan Cm2903Driver::FrameRead() {
  FrameReadPlan plan = FrameReadPlanOf(m_frame, m_version);
  plan.trailer = gps_word() != 0 ? &kFooterGps : &kFooterPlain;
  plan.wait_ms = FrameWaitLimitMs(Trigger(), m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

uint32_t Cm2903Driver::GetCaps() {
  return CUsb::GetCaps() | m_frame.caps;
}

uint32_t Cm2903Driver::ResolutionHeight() const {
  const ModelRecord* record = Cam::m_model;
  // Without a resolution table the full sensor height is assumed; below, an index at or past the
  // preview count falls back to entry 0.
  if (record == nullptr || record->restab == nullptr) return 4096;
  return record->restab[m_resolution < record->info.preview ? m_resolution : 0].height;
}

// ---- Start -----------------------------------------------------------------------------

HRESULT Cm2903Driver::StartCamera(uint8_t resolution) {
  // Runs first because the steps below, the HDR pair included, read m_resolution and not the
  // argument.
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  if (Cam::m_model != nullptr && Cam::m_model->variant == kGpsVariant) {
    uint16_t word = 0;
    // A failed read counts as an absent receiver: the start goes on and frames are read with the
    // plain footer.
    if (FAILED(ReadRegister(this, 0x6F00, &word)) || word == kNoReceiver) word = 0;
    m_gps.store(word, std::memory_order_relaxed);
    OSTREL_TRACE("%s: gps = %hu", "InitSensor", word);
  } else {
    m_gps.store(0, std::memory_order_relaxed);
  }
  const uint8_t format = m_pixel_format;
  (void)WriteRegister(this, 0x0200, Cm2903SampleBits(format));
  (void)WriteRegister(this, 0x8000, 8);
  (void)WriteRegister(this, 0x0C00, Cm2903DualGain(format) ? 2 : PlbGetCG());
  // The rate bound is that of the whole readout until WriteRoiRegisters sets a window.
  m_window_height = ResolutionHeight();
  (void)WriteRegister(this, 0x0400, m_resolution);
  // The start answers with the result of this pair alone. It is sent at each start because its
  // offsets can depend on the readout just chosen.
  return SetHdrKb(m_hdr_gain, m_hdr_offset);
}

// Arming writes 0 to 0x1F04, so no frame is let through until a count is written; 0xFFFF leaves
// the gate open for video. If the first write fails, 0xEC00 keeps its value.
HRESULT Cm2903Driver::SwitchTriggerMode(bool on) {
  const HRESULT hr = WriteRegister(this, 0x1F04, on ? 0 : 0xFFFF);
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0xEC00, on ? 1 : 0);
}

HRESULT Cm2903Driver::StartSensor() {
  if (Trigger()) {
    HRESULT hr = SwitchTriggerMode(true);
    if (FAILED(hr)) return hr;
    // Has to follow SwitchTriggerMode, which has just put 0 into 0x1F04. A stored count of 0 means
    // that none was set, so the gate stays closed until a trigger call writes one.
    if (m_burst_count != 0 && SUCCEEDED(WriteRegister(this, 0xEC03, m_burst_count)))
      (void)WriteRegister(this, 0x1F04, m_burst_count);
    (void)SetTriggerSource(m_trigger_source);
    (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load(std::memory_order_relaxed));
  }
  // The flush runs in video and trigger mode alike, and its result is the answer of the start.
  return CUsb::DdrFlush();
}

// ---- Exposure, gain, rate ------------------------------------------------------------------

HRESULT Cm2903Driver::SetExpoTimeInternal(uint32_t time) {
  // The frame rate goes out with every exposure, so m_precise must be up to date before this is
  // called.
  return Send(Cm2903ExposureList(time, m_precise));
}

HRESULT Cm2903Driver::SetExpoGainInternal(uint16_t gain) {
  // On CM2907 the base class answers, with E_NOTIMPL and no register write.
  if (!m_row.model.gain_register) return CSonyCmos::SetExpoGainInternal(gain);
  return WriteRegister(this, 0x5000, gain);
}

// The bound moves with readout, format, window height and bandwidth, so a method that changes one
// of them sets the frame rate again afterwards.
uint32_t Cm2903Driver::GetMaxFrameRate() {
  return Cm2903MaxPrecise(m_row.model, {.resolution = m_resolution,
                                        .format = m_pixel_format,
                                        .resolution_height = ResolutionHeight(),
                                        .window_height = m_window_height,
                                        .bandwidth = m_bandwidth_member});
}

uint32_t Cm2903Driver::GetMinFrameRate() {
  return kCm2903MinPrecise;
}

HRESULT Cm2903Driver::SetBandwidth(uint8_t percent, bool apply) {
  m_bandwidth_member = percent;
  // Setting the same rate again brings it under the new bound: with RAW8 on the whole window, 50
  // percent halves the bound from 200 to 100, and a rate of 140 has to come down.
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

void Cm2903Driver::SetPixelFormat(uint8_t format) {
  (void)Pause(1);
  (void)WriteRegister(this, 0x0200, Cm2903SampleBits(format));
  // Other formats keep the user's conversion gain; a dual-gain format replaces it with 2 and needs
  // the K/B pair sent along.
  uint8_t cg = PlbGetCG();
  if (Cm2903DualGain(format)) {
    (void)SetHdrKb(m_hdr_gain, m_hdr_offset);
    cg = 2;
  }
  (void)WriteRegister(this, 0x0C00, cg);
  // Copied before SetPrecise because GetMaxFrameRate reads the member.
  m_bandwidth_member = m_bandwidth;
  (void)SetPrecise(m_precise);
  (void)Pause(0);
}

void Cm2903Driver::SetHighBitDepth(bool /*deep*/) {
  // The flag is not needed, as m_pixel_format already names the format to apply.
  SetPixelFormat(m_pixel_format);
}

HRESULT Cm2903Driver::SetConversionGain(int32_t gain) {
  // While a dual-gain format is active the requested gain is not sent, and the register stays at
  // 2.
  return WriteRegister(this, 0x0C00, Cm2903DualGain(m_pixel_format) ? 2 : uint16_t(gain));
}

HRESULT Cm2903Driver::SetHdrKb(uint16_t k, uint16_t b) {
  return SendRegisterPairs(*this, Cm2903HdrKbList(m_row.model, m_resolution, k, b));
}

// ---- Region ----------------------------------------------------------------------------

RoiRect Cm2903Driver::AlignRoi(const RoiRect& rect) {
  // The limits are those of the current readout, so on the 2 x 2 one a region cannot pass 2048.
  return Cm2903AlignRoi(rect, int32_t(GetBinnedWidth()), int32_t(ResolutionHeight()));
}

void Cm2903Driver::WriteRoiRegisters(const RoiRect& rect) {
  RoiRect r = rect;
  // An all-zero rectangle stands for the whole frame of the current readout.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) {
    r.right = int32_t(GetBinnedWidth());
    r.bottom = int32_t(ResolutionHeight());
  }
  // Stored before SetPrecise below, since a lower window allows a higher rate: 16 lines in RAW12
  // raise the bound from 100 to 12463.
  m_window_height = uint16_t(r.bottom - r.top);
  (void)Send(Cm2903RoiList(r));
  m_bandwidth_member = m_bandwidth;
  (void)SetPrecise(m_precise);
}

// ---- Trigger ---------------------------------------------------------------------------

HRESULT Cm2903Driver::PulseIfSoftware() {
  // An external source fires by itself, so the pulse is sent only for the software source or while
  // the mixed trigger is on.
  if (m_trigger_source != kSoftwareSource && m_mixed_trigger.load(std::memory_order_relaxed) == 0) return S_OK;
  NoStepHooks hooks;
  const Step pulse[] = {step::Triples(kPulse)};
  return RunSteps(*this, hooks, std::span<const Step>(pulse));
}

// The new mode is read from m_trigger_mode, so the caller stores it before the call. The registers
// change inside a pause, with 10 ms of settling on either side.
void Cm2903Driver::SetTriggerMode(uint8_t /*previous*/) {
  (void)Pause(1);
  win::SleepMs(10);
  switch (m_trigger_mode.load(std::memory_order_relaxed)) {
    case 0:
      (void)SwitchTriggerMode(false);
      (void)WriteRegister(this, 0xEC29, 0);
      // The exposure is processed again only once the sequencer has been switched off.
      if (SUCCEEDED(WriteRegister(this, 0xEC50, 0))) (void)CallExpoProcTime();
      break;
    case 1:
      (void)SwitchTriggerMode(true);
      (void)SetTriggerSource(kSoftwareSource);
      // Software mode always selects source 5, whatever source was stored before.
      break;
    case 2:
      (void)SwitchTriggerMode(true);
      (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load(std::memory_order_relaxed));
      (void)SetTriggerSource(m_trigger_source);
      break;
    default: break;
  }
  (void)Pause(0);
  win::SleepMs(10);
}

// The count selects the action: 0xFFFF starts a loop, 0 cancels pending frames, and other values
// request that many frames.
HRESULT Cm2903Driver::SoftwareTrigger(uint16_t count) {
  if (count == 0xFFFF) {
    if ((GetCaps() & kCapLoopTrigger) == 0) return SwitchTriggerMode(false);
    // The loop count is not stored in m_burst_count, so a later StartSensor does not write it
    // again.
    const HRESULT hr = WriteRegister(this, 0xEC03, 0xFFFF);
    if (FAILED(hr)) return hr;
    (void)PulseIfSoftware();
    return S_OK;
  }
  if (count == 0) {
    // The gate closed and reopened drops the pending frames; the pause is released on
    // every way out.
    class Hooks final : public StepHooks {
     public:
      explicit Hooks(Cm2903Driver& d) : d_(d) {}
      HRESULT Body(const Step& s) override { return d_.SwitchTriggerMode(s.id != 0); }

     private:
      Cm2903Driver& d_;
    } hooks(*this);
    // Body 0 closes the gate and body 1 reopens it, 10 ms apart; a step that fails ends the list
    // early.
    const Step steps[] = {{.kind = StepKind::kPause, .value = 1, .fail = OnFail::kReturn},
                          step::Body(0, OnFail::kReturn), step::Wait(10), step::Body(1, OnFail::kReturn)};
    const Step release[] = {{.kind = StepKind::kPause, .value = 0, .fail = OnFail::kReturn}, step::Wait(10)};
    const HRESULT hr = RunSteps(*this, hooks, StepList{.steps = steps, .close = release, .close_from = 0});
    return FAILED(hr) ? hr : S_OK;
  }
  HRESULT hr = WriteRegister(this, 0xEC03, count);
  if (FAILED(hr)) return hr;
  // Stored only after the camera took the count, because StartSensor writes it again when it arms
  // the trigger.
  m_burst_count = count;
  // In video mode 0x1F04 holds 0xFFFF to let all frames through, and a count written there would
  // end that.
  if (Trigger()) {
    hr = WriteRegister(this, 0x1F04, count);
    if (FAILED(hr)) return hr;
  }
  (void)PulseIfSoftware();
  return S_OK;
}

HRESULT Cm2903Driver::SetBurstCount(uint16_t count) {
  // Zero is refused here because SoftwareTrigger uses it to cancel. Unlike that call, this one
  // sends no pulse.
  if (count == 0) return E_INVALIDARG;
  const HRESULT hr = WriteRegister(this, 0xEC03, count);
  if (FAILED(hr)) return hr;
  m_burst_count = count;
  if (Trigger()) (void)WriteRegister(this, 0x1F04, count);
  return S_OK;
}

// ---- Sensor controls -------------------------------------------------------------------

HRESULT Cm2903Driver::SetSharpen(int32_t strength) {
  HwList l;
  return Send(l.Fpga(0x2A00, uint32_t(strength)).Fpga(0x2B00, uint32_t(strength)));
}

HRESULT Cm2903Driver::SetDenoise(uint8_t strength) {
  HwList l;
  // Strength 0 writes 8 to 0x8000, the same value as StartCamera. The level is a tenth of the
  // strength, cut down: 35 gives 3, and 5 gives 0.
  return Send(l.Fpga(0x8000, strength != 0 ? 0 : 8).Fpga(0x9F00, strength / 10));
}

HRESULT Cm2903Driver::SetGlobalReset(int32_t on) {
  return WriteRegister(this, 0xEC69, on != 0 ? 1 : 0);
}

HRESULT Cm2903Driver::SetSequencerMode(uint8_t mode) {
  const HRESULT hr = WriteRegister(this, 0xEC50, mode);
  // Leaving the sequencer hands timing back to the normal exposure, so that is processed again.
  if (mode == 0 && SUCCEEDED(hr)) (void)CallExpoProcTime();
  return hr;
}

HRESULT Cm2903Driver::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  HwList l;
  // 0xEC52 selects the step and goes first; the time follows in halves, 100,000 as 1 and 0x86A0.
  return Send(l.Fpga(0xEC52, step).Fpga(0xEC44, time >> 16).Fpga(0xEC46, time & 0xFFFF));
}

HRESULT Cm2903Driver::SetSequencerGain(uint32_t step, uint32_t gain) {
  const HRESULT hr = WriteRegister(this, 0xEC52, uint16_t(step));
  // Stops here so that the gain cannot land on a step selected earlier.
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0xEC43, uint16_t(gain));
}

// ---- Cooling ---------------------------------------------------------------------------

HRESULT Cm2903Driver::SetHeat(int32_t level) {
  constexpr CoolerRow kHeater{.heater_level4 = 0};
  // The qualified name is needed, as plain SetHeat would find this member. Switching the heater
  // off answers S_OK even if the write failed.
  const HRESULT hr = ostrel::SetHeat(Port(), level, kHeater);
  return level == 0 ? S_OK : hr;
}

HRESULT Cm2903Driver::SetTecEnable(int32_t on) {
  // The helper also keeps m_cooler_on up to date, which GetTemperature and GetTecVoltage depend
  // on.
  return SetTecPaused(Port(), m_cooler_on, on != 0, kTecPauses5);
}

HRESULT Cm2903Driver::SetTECTarget(int16_t target) {
  return SetTecTarget(Port(), target);
}

// Speed 0 does more than stop the fan: it switches the cooler off as well.
HRESULT Cm2903Driver::SetFanSpeed(int32_t speed) {
  win::SleepMs(20);
  if (speed != 0) {
    const HRESULT hr = WriteRegister(this, 0x4900, 0);
    if (FAILED(hr)) return hr;
    return WriteRegister(this, 0x4C00, Cm2903FanValue(speed));
  }
  // The cooler off as the FPGA-mode write does it (20 ms, flag, write, 100 ms), then
  // the fan and the power stage, each after 20 ms; the first failure is answered.
  win::SleepMs(20);
  // Cleared before the write and left so if it fails, so the next temperature reading is primed.
  m_cooler_on = false;
  HRESULT hr = WriteRegister(this, cooler_reg::kEnable, 0);
  win::SleepMs(100);
  for (uint16_t reg : {cooler_reg::kFanOff, cooler_reg::kPowerStage}) {
    // Checked before each write, so a failed cooler write leaves the fan and the power stage
    // untouched.
    if (FAILED(hr)) return hr;
    win::SleepMs(20);
    hr = WriteRegister(this, reg, 0);
  }
  return hr;
}

HRESULT Cm2903Driver::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  // While the cooler runs the register is read directly, without writes.
  if (!m_cooler_on) {
    // A reading primed by two zero writes; a refused priming answers E_FAIL.
    if (FAILED(WriteRegister(this, cooler_reg::kTemperature, 0))) return E_FAIL;
    win::SleepMs(1);
    if (FAILED(WriteRegister(this, cooler_reg::kTemperature, 0))) return E_FAIL;
    win::SleepMs(1);
  }
  return ReadTenths(Port(), cooler_reg::kTemperature, temperature);
}

int32_t Cm2903Driver::GetTecVoltage() {
  return ReadCoolerValue(Port(), m_cooler_on, cooler_reg::kCoolerValue);
}

}  // namespace ostrel::models::group3

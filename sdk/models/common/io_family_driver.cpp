/*
 * Drives a family of USB cameras from one constant row per member, which picks step lists,
 * register layouts and formulas; branches on the member number cover the rest. StartCamera runs
 * the row's start-up steps, which call back into the driver through the Steps hooks. Window,
 * bandwidth and exposure form a chain: WriteSensorWindow stores the size, SetBandwidth derives the
 * minimum frame and line length from it, and the exposure code works on a snapshot of those
 * fields. A change of resolution, format or window must therefore be stored before the timing is
 * computed again, and the exposure comes last.
 */
#include "models/common/io_family_driver.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/config/implcfg.h"
#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/frame/open_form.h"
#include "models/frame/roi_align.h"
#include "models/frame/usb_constants.h"
#include "win/clock.h"

namespace ostrel {

namespace {

constexpr uint8_t kRaw8 = 0, kRaw12 = 2, kRgb888 = 8, kRaw12Pack = 12, kHdr12HL = 17;
constexpr uint16_t kSoftwareTriggerSource = 5;

}  // namespace

constexpr UsbConstants kIoFamilyUsb = UsbConstantsOf(SensorBase::kSonyCmos);

// The base receives the address of m_resolution_link, so code that changes m_resolution must
// update the link too, as StartCamera and SwitchStill do. The window fields start at the row's
// size, which gives exposure and bandwidth valid inputs before the first window write.
IoFamilyDriver::IoFamilyDriver(const IoFamilyRow& row, const ModelRecord* model, Implcfg* config,
                               const std::string& path)
    : CSonyCmos(&m_resolution_link, kIoFamilyUsb.endpoint, model, config, path, kIoFamilyUsb.transfer_blocks,
                kIoFamilyUsb.framing),
      PlUsb<IoFamilyDriver>(model, config),
      m_row(row),
      m_line_length(row.line_length),
      m_min_frame(row.min_frame),
      m_window_width(row.window_width),
      m_window_height(row.window_height),
      m_window_frame(row.window_height) {
  PlBase::m_sensor = this;
  m_device = &Port();
  m_clock_factor = row.tick_factor;
  m_extended_lines = 1;
  m_strobe_mode = false;
  m_trigger_source = kSoftwareTriggerSource;
}

IoFamilyDriver::~IoFamilyDriver() = default;

const ResolutionEntry& IoFamilyDriver::Resolution() const {
  // An index past the record's resolutions (a caller's stale index) reads the last one.
  const uint32_t count = std::max<uint32_t>(Cam::m_model->info.preview, 1);
  // With three resolutions an index of 7 reads entry 2. A count of 0 was raised to 1 above,
  // because count - 1 would otherwise wrap to a huge bound.
  return Cam::m_model->restab[std::min<uint32_t>(m_resolution, count - 1)];
}

// Skips the first character of the row's name and parses the digits after it, so "D20" gives 20. A
// name without digits there gives 0, which matches none of the member branches.
int IoFamilyDriver::Member() const { return std::atoi(m_row.name + 1); }

bool IoFamilyDriver::Usb3() const { return (Cam::m_model->info.flag & kFlagUsb3) != 0; }

// ---- Open and frames ---------------------------------------------------------------------

HRESULT IoFamilyDriver::OpenDevice() {
  // The poll only: the EEPROM blocks come before the firmware byte on this family.
  const OpenForm form = {.first_wait_ms = m_row.poll_ms, .interval_ms = m_row.poll_ms};
  OpenOutcome polled;
  HRESULT hr = RunOpen(*this, form, m_row.chip_id, polled);
  // A failed open ends here, before the optional reads, and leaves m_version and m_new_firmware as
  // they were.
  if (FAILED(hr)) return hr;
  if (m_row.eeprom_hdr) {
    // Marked parameter blocks; an unmarked or failed read keeps the defaults.
    const D2Records records = ReadD2Records(*this);
    // The two blocks are judged apart: a record with just the temperature mark changes the
    // temperature offset and leaves the HDR defaults alone.
    if (records.hdr) SetDefHdr(records.hdr_gain, records.hdr_offset, records.hdr_threshold);
    if (records.temperature) m_temperature_offset = records.temperature_offset;
  }
  if (m_row.feature_byte) {
    uint8_t feature = 0;
    // The level is set only from a byte that really arrived; a failed request is passed over and
    // the open goes on.
    if (SUCCEEDED(VenReq({1, 0x10, 0, 0}, &feature, 1, nullptr, true))) SetFeatureLevel(feature);
  }
  if (m_row.d16_word) {
    uint16_t high = 0, low = 0;
    (void)ReadRegister(this, 0xF700, &high);
    (void)ReadRegister(this, 0xF500, &low);
    // The halves come from two registers: 0x0012 and 0x3400 join to 0x00123400. Both start at zero
    // because the results of the reads are dropped.
    m_d16_word = uint32_t(high) << 16 | low;
  }
  hr = ReadRegister(this, m_row.version_reg, &m_version);
  if (m_row.new_firmware) {
    // Success whatever the read answered; a failed read leaves the old-firmware forms.
    if (FAILED(hr)) {
      OSTREL_TRACE_ERROR("%s: version read failed, hr = 0x%08x", "OpenUSB", unsigned(hr));
      m_version = 0;
    }
    // Only the low byte counts: 0x0164 ends in 0x64 = 100 and is new firmware, 0x0263 ends in 99
    // and is not.
    m_new_firmware = (m_version & 0xFF) > 99;
    return S_OK;
  }
  // On rows without the new-firmware rule the version read decides the open, so its failure is the
  // answer.
  return hr;
}

FrameReadPlan IoFamilyDriver::FrameRead() {
  FrameReadPlan plan;
  plan.trailer = &kTrailerIo;
  plan.packed12 = Packed12::kUp16;  // packed samples come padded to 16 bytes before the trailer
  // The limit is worked out from the trigger state and longest exposure at this moment; a plan
  // kept across a trigger switch would carry the old limit.
  plan.wait_ms = FrameWaitLimitMs(Trigger(), m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

// The answer moves with the state: where the row asks for it, 0x4 comes with each format but RAW8,
// and 0x8 from version 0x0500 on. Callers must ask again after a format change. The frame rate
// bounds test bit 0x40 of it.
uint32_t IoFamilyDriver::GetCaps() {
  uint32_t caps = CUsb::GetCaps() | m_row.caps;
  if (m_row.caps_lut_by_format && m_pixel_format != kRaw8) caps |= 0x4;
  if (m_row.caps_usm_by_version && m_version >= 0x0500) caps |= 0x8;
  return caps;
}

// Answers the version stored by OpenDevice and makes no USB request, so the value is only
// meaningful after an open.
HRESULT IoFamilyDriver::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  *version = m_version;
  return S_OK;
}

// ---- Register channels -------------------------------------------------------------------

HRESULT IoFamilyDriver::Send(const HwList& list) {
  // An empty list counts as success without a request. Callers rely on this when no case filled
  // their list, and the check must come before front() is read.
  if (list.triples().empty()) return S_OK;
  // The first entry chooses the channel for the whole list, so a list must not mix target 0 with
  // others: with a target-0 row in front, the later rows would lose their targets and go out as
  // host pairs.
  if (list.triples().front().target == 0) {  // host pairs
    std::vector<uint16_t> pairs;
    for (const HwTriple& t : list.triples()) pairs.insert(pairs.end(), {t.reg, t.value});
    return WriteRegisterList(this, pairs.data(), uint32_t(pairs.size()));
  }
  const std::vector<uint16_t> words = list.Words();
  // The bulk write takes its length in bytes, so 12 words are announced as 24.
  return bWriteHwBulk(this, uint32_t(words.size() * 2), words.data());
}

// Turns a table's source code into the number that the present format, resolution and firmware
// give. kConst adds nothing, and kVideoOnly and kIndex0Only give 0 because they act as guards in
// Steps::Skip.
uint16_t IoFamilyDriver::SourceValue(Src src) const {
  const uint8_t f = m_pixel_format;
  const bool hdr = f == kHdr12HL;
  switch (src) {
    case Src::kConst: case Src::kVideoOnly: case Src::kIndex0Only: return 0;
    case Src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case Src::kIndex: return m_resolution;
    case Src::kConversionGain: return PlbGetCG();
    case Src::kLowNoise: return PlbIsLowNoise() ? 1 : 0;
    case Src::kFormatRaw12: return f == kRaw12 ? 1 : 0;
    case Src::kFormatRgb888: return f == kRgb888 ? 1 : 0;
    case Src::kFormatNotRaw8: return f != kRaw8 ? 1 : 0;
    case Src::kFormatRaw12Pack: return f == kRaw12Pack ? 1 : 0;
    case Src::kNewFirmware: return m_new_firmware ? 1 : 0;
    case Src::kHdr12: return hdr ? 1 : 0;
    case Src::kHdr12x64: return hdr ? 64 : 0;
    case Src::kHdr12x2: return hdr ? 2 : 0;
    // Index 0 gives 2 in each format; the other indices give 2 only in HDR12HL.
    case Src::kHdr12OrIndex0x2: return hdr || m_resolution == 0 ? 2 : 0;
  }
  return 0;
}

// The family's sources, guards and named bodies as the frame's step lists ask for them.
class IoFamilyDriver::Steps final : public StepHooks {
 public:
  explicit Steps(IoFamilyDriver& d) : d_(d) {}
  // Treats kIndex0Only as the last valid code: a larger byte yields 0 instead of being cast to an
  // enum value that does not exist. A source added after it would read 0 until this bound moves.
  uint32_t Source(uint8_t src) override { return src <= uint8_t(Src::kIndex0Only) ? d_.SourceValue(Src(src)) : 0; }
  bool Skip(const Step& s) override {
    // kVideoOnly steps drop out in trigger mode, and kIndex0Only steps drop out at each resolution
    // index but 0.
    return (s.src == uint8_t(Src::kVideoOnly) && d_.Trigger()) || (s.src == uint8_t(Src::kIndex0Only) && d_.m_resolution != 0);
  }
  HRESULT Body(const Step& s) override;

 private:
  // Borrowed, not owned: the hooks are locals of SendTable, SendPairs and RunSteps, so the driver
  // outlives them.
  IoFamilyDriver& d_;
};

// Runs the steps that need code instead of a table row. The step's id picks the case; its value
// and register are read only by kIsp. An id without a case answers E_NOTIMPL.
HRESULT IoFamilyDriver::Steps::Body(const Step& s) {
  IoFamilyDriver& d = d_;
  switch (StepOp(s.id)) {
    case StepOp::kRegBulk: {
      const uint16_t pairs[] = {0x0D00, d.m_resolution, 0x0E00, 0};
      return bWriteRegBulk(&d, sizeof(pairs), pairs);
    }
    case StepOp::kMode: d.SetResolutionMode(); return S_OK;
    case StepOp::kWindow: {
      const ResolutionEntry& res = d.Resolution();
      // Takes the path a region change takes too, at the full size of the current resolution, so
      // the stored window size agrees with what is programmed.
      d.WriteSensorWindow(res.width, res.height, 0, 0);
      return S_OK;
    }
    case StepOp::kTriggerTail: {
      // Video mode needs nothing here. In trigger mode the source is set last, and a failed write
      // of the mixed flag keeps it from being set.
      if (!d.Trigger()) return S_OK;
      win::SleepMs(20);
      (void)d.ApplyTriggerSwitch(1);
      const HRESULT hr = WriteRegister(&d, 0xEC29, d.m_mixed_trigger.load() != 0 ? 1 : 0);
      if (FAILED(hr)) return hr;
      return d.SetTriggerSource(d.m_trigger_source);
    }
    case StepOp::kTriggerArmD2:
      if (!d.Trigger()) return S_OK;
      (void)d.ApplyTriggerSwitch(1);
      (void)d.SetTriggerSource(d.m_trigger_source);
      win::SleepMs(5);
      // The flush comes after the switch, the source and 5 ms of settling, and its result alone is
      // answered.
      return d.DdrFlush();
    case StepOp::kIsp: {
      const bool raw = d.Cam::m_config != nullptr && d.Cam::m_config->raw;
      const int32_t isp = d.Cam::m_config != nullptr ? d.Cam::m_config->isp : 0;
      // A value in the step wins; 0 stands for the default, which is 4 on new firmware and 2
      // otherwise. Without a config the enable value is built from isp 0 and raw off.
      const uint16_t demosaic = s.value != 0 ? s.value : (d.m_new_firmware ? 4 : 2);
      return IspInit(d.Port(), IspEnableValue(isp, raw), s.reg, demosaic);
    }
    case StepOp::kStoredHdr:
      (void)d.CUsb::SetHdrKb(d.m_hdr_gain, d.m_hdr_offset);
      // Sends the values that OpenDevice may have replaced from the EEPROM. The qualified calls go
      // straight to the CUsb versions, past any override.
      return d.CUsb::SetHdrThreshold(d.m_hdr_threshold);
    case StepOp::kBlackLevelPorts:
      // One port takes the level as two tagged bytes: 0x012C goes out as 0xB42C and then 0xB501.
      return d.Send(HwList().Fpga(0x1007, 0xB400 | (d.m_black_level & 0xFF)).Fpga(0x1007, 0xB500 | (d.m_black_level >> 8)));
    case StepOp::kBlackLevelSensor: {
      // High-depth formats hold the level 16 times larger than the sensor counts it: 4800 becomes
      // 300 = 0x12C, sent as 0x2C and 1. The mask keeps two upper bits, so the pair carries at
      // most 1023.
      const uint32_t level = d.PlbIsHighDepth() ? d.m_black_level >> 4 : d.m_black_level;
      (void)WriteSonyI2C(&d, 0x30DC, level & 0xFF);
      return WriteSonyI2C(&d, 0x30DD, (level >> 8) & 3);
    }
  }
  return E_NOTIMPL;
}

// Row sources are resolved through the hooks while the table is sent, so the format, resolution
// index and firmware flag must be settled before the call.
HRESULT IoFamilyDriver::SendTable(std::span<const IoTriple> table) {
  Steps hooks(*this);
  return SendTriples(*this, hooks, table);
}

HRESULT IoFamilyDriver::SendPairs(std::span<const IoTriple> table) {
  Steps hooks(*this);
  return SendHostPairs(*this, hooks, table);
}

// ---- Start-up ------------------------------------------------------------------------------

HRESULT IoFamilyDriver::RunSteps(std::span<const Step> steps) {
  Steps hooks(*this);
  // The qualifier is needed: inside the class the bare name would find this method and hide the
  // free function.
  return ostrel::RunSteps(*this, hooks, steps);
}

HRESULT IoFamilyDriver::StartCamera(uint8_t resolution) {
  // This must run before the link is copied: the link takes m_resolution, not the argument, so
  // both hold the same index when the start-up steps pick their tables.
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return RunSteps(m_row.startup);
}

// The results of the stopping writes are dropped and the answer is S_OK, so a caller cannot learn
// from it that the camera is gone. Most variants also block for 10 or 20 ms.
HRESULT IoFamilyDriver::StopCamera() {
  switch (m_row.stop) {
    case StopVariant::kQ1:
      (void)WriteRegister(this, 0x0100, 0);
      (void)WriteSonyI2C(this, 0x3000, 1);
      break;
    case StopVariant::kQ2:
      (void)WriteRegister(this, 0x0100, 0);
      win::SleepMs(10);
      break;
    case StopVariant::kQ3:
      (void)WriteRegister(this, 0x1002, 0x0001);
      win::SleepMs(10);
      break;
    case StopVariant::kQ4:
      (void)WriteRegister(this, 0x0A00, 0);
      (void)WriteRegister(this, 0x0A00, 0);
      (void)WriteRegister(this, 0x1002, 0x0301);
      win::SleepMs(20);
      break;
    case StopVariant::kQ5:
      (void)Send(HwList().Sensor(0x3000, 1).Wait(20));
      break;
    case StopVariant::kQ6:
      (void)WriteSonyI2C(this, 0x3000, 1);
      win::SleepMs(20);
      break;
  }
  return S_OK;
}

namespace {

// D5's binning factor of a resolution index (1 while skipping is selected).
uint32_t BinningOf(uint8_t index, bool skip) {
  if (skip || index == 0) return 1;
  // Index 2 and anything above it count as 16; index 0 has already been answered with 1.
  return index == 1 ? 4 : 16;
}

}  // namespace

// Each member's case stores the new index and its link before SetResolutionMode, which picks table
// and window by m_resolution, and brackets the mode writes with a pair of opposite register
// writes. Members without a case use the PlUsb version.
HRESULT IoFamilyDriver::SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag) {
  const int member = Member();
  const uint8_t previous = m_resolution;
  switch (member) {
    case 1: case 11: case 15: case 17: case 18:
      m_resolution = resolution;
      m_resolution_link = resolution;
      if (SUCCEEDED(Send(HwList().Sensor(0x3000, 1).Wait(20)))) {
        SetResolutionMode();
        win::SleepMs(25);
        (void)Send(HwList().Sensor(0x3000, 0).Wait(20));
      }
      return S_OK;
    case 6:
      m_resolution = resolution;
      m_resolution_link = resolution;
      (void)WriteRegister(this, 0x1002, 1);
      win::SleepMs(20);
      SetResolutionMode();
      win::SleepMs(20);
      (void)WriteRegister(this, 0x1002, 0);
      win::SleepMs(20);
      return S_OK;
    case 5: case 19: {
      // D5 carries the exposure over to the new binning: the same light per output pixel.
      uint32_t time = PlbGetExpoTime();
      // The scaling needs the index in force before the switch, kept in `previous`, since
      // m_resolution is overwritten below. With still at 0 the time stays as it was.
      if (member == 5 && still != 0) {
        const bool skip = m_skip != 0;
        // From index 0 to 1, 10000 us becomes 10000 * 1 / 4 = 2500 us, and back again 10000 us.
        // The 64-bit product keeps a long exposure times 16 from overflowing.
        time = uint32_t(uint64_t(time) * BinningOf(previous, skip) / BinningOf(resolution, skip));
      }
      m_resolution = resolution;
      m_resolution_link = resolution;
      (void)WriteRegister(this, 0x1002, 1);
      win::SleepMs(10);
      SetResolutionMode();
      (void)SetBandwidth(m_bandwidth, false);
      // The bandwidth call has just renewed the line length without touching the exposure, so the
      // exposure follows here: member 5 sets the scaled time, member 19 the stored one again.
      if (member == 5) {
        (void)SetExpoTimeInternal(time);
      } else {
        (void)CallExpoProcBoth();
      }
      (void)WriteRegister(this, 0x1002, 0);
      win::SleepMs(10);
      (void)WriteRegister(this, 0x1002, 0x1000);
      // With still at 0 the ISP goes on. Otherwise the flag decides in reverse: flag 1 turns it
      // off and flag 0 turns it on.
      if (member == 19) (void)IspEn(still == 0 ? true : (flag ^ 1) != 0);
      return DdrFlush();
    }
    case 20:
      // 0x0100 stays 0 from before the mode writes until 50 ms after them, and 0x1000 goes back
      // from 18 to 16 in between. Only the last write is answered.
      m_resolution = resolution;
      m_resolution_link = resolution;
      (void)WriteRegister(this, 0x1000, 18);
      (void)WriteRegister(this, 0x0100, 0);
      SetResolutionMode();
      win::SleepMs(50);
      (void)WriteRegister(this, 0x1000, 16);
      return WriteRegister(this, 0x0100, 0xFFFF);
    case 21:
      m_resolution = resolution;
      m_resolution_link = resolution;
      (void)WriteRegister(this, 0x0100, 0);
      (void)WriteSonyI2C(this, 0x3000, 1);
      SetResolutionMode();
      (void)SetBandwidth(m_bandwidth, false);
      (void)CallExpoProcBoth();
      (void)WriteSonyI2C(this, 0x3000, 0);
      win::SleepMs(50);
      return WriteRegister(this, 0x0100, 0xFFFF);
    default:
      return PlUsb<IoFamilyDriver>::SwitchStill(resolution, still, flag);
  }
}

// The leading 0 makes sure the following 1 is a change, whatever the register held before. Members
// 8 and 9 get the same edge as host pairs, with the count of 6 given in words as in Send.
HRESULT IoFamilyDriver::Pulse() {
  if (Member() == 8 || Member() == 9) {
    const uint16_t pairs[] = {0xEC0A, 0, 0xEC0A, 1, 0xEC0A, 0};
    return WriteRegisterList(this, pairs, 6);
  }
  return Send(HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0));
}

HRESULT IoFamilyDriver::StartSensor() {
  const bool trigger = Trigger();
  HRESULT hr = S_OK;
  switch (m_row.first_push) {
    // Nothing is written for this form. S_FALSE passes a FAILED test, so a caller has to compare
    // for it to know that the start is still to be done.
    case FirstPushForm::kBase: return S_FALSE;
    case FirstPushForm::kGate:
    case FirstPushForm::kGateExposure:
      // Video flushes the frame memory before the gate register goes to 0xFFFF, then clears
      // 0xEC00. A failed write on either path returns before 0xEE00 is written.
      if (!trigger) {
        if (FAILED(hr = DdrFlush())) return hr;
        if (FAILED(hr = WriteRegister(this, m_row.gate, 0xFFFF))) return hr;
        if (FAILED(hr = WriteRegister(this, 0xEC00, 0))) return hr;
      } else {
        if (FAILED(hr = ApplyTriggerSwitch(1))) return hr;
        if (FAILED(hr = SetTriggerSource(m_trigger_source))) return hr;
      }
      if (m_row.first_push == FirstPushForm::kGateExposure) {
        // The gate form's end, then the exposure again; only the last write answers.
        if (FAILED(hr = WriteRegister(this, 0xEE00, 1))) return hr;
        (void)CallExpoProcBoth();
        (void)DdrFlush();
      }
      return WriteRegister(this, 0xEE00, 1);
    case FirstPushForm::kPulse:
      // Trigger mode primes the camera with one frame: software source, a short exposure of 50 or
      // 100 us, and one pulse. The stored exposure and source then go back, so they are in force
      // when 0xEE00 is written.
      if (trigger) {
        if (FAILED(hr = ApplyTriggerSwitch(1))) return hr;
        (void)WriteTriggerSource(kSoftwareTriggerSource);
        (void)SetExpoTimeInternal(Member() == 14 ? 50 : 100);
        if (FAILED(hr = Pulse())) return hr;
        (void)CallExpoProcBoth();
        if (FAILED(hr = SetTriggerSource(m_trigger_source))) return hr;
        win::SleepMs(5);
      }
      (void)WriteRegister(this, 0xEE00, 1);
      return DdrFlush();
    case FirstPushForm::kD20:
      // In trigger mode the registers are switched first, with a flush of their own on the way.
      // The flush after this block runs in both modes and is all that a video start does.
      if (trigger) {
        if (FAILED(hr = WriteRegister(this, 0x0100, 0))) return hr;
        if (FAILED(hr = FlushD20())) return hr;
        if (FAILED(hr = WriteRegister(this, 0xEC00, 1))) return hr;
        if (FAILED(hr = SetTriggerSource(m_trigger_source))) return hr;
      }
      return FlushD20();
  }
  return hr;
}

// Builds the rows without sending them. Any nonzero m writes 10 to 0x1006, while 0xEC00 receives m
// itself.
HwList TriggerSwitchD5Rows(uint8_t m) {
  return HwList().Fpga(0x1002, 0x0001).Fpga(0x1002, 0x1001).Fpga(0x1006, m != 0 ? 10 : 0)
      .Fpga(0x1002, 0x0000).Wait(5).Fpga(0x1002, 0x1000).Fpga(0xEC00, m);
}

// The fast columns serve USB 3 and each binned mode; the slow ones serve USB 2 at full resolution.
// At level 1, USB 3 gives 2370 (2270 with d20), and full resolution over USB 2 gives 3950, or 7900
// when deep. From level 3 on the constants below the table apply, and low_noise matters only
// there.
uint32_t D2LineLength(uint16_t level, bool usb3, bool binned, bool deep, bool low_noise, bool d20) {
  struct Level {
    uint32_t fast_d2, fast_d20, slow_deep, slow;
  };
  constexpr Level kLevels[] = {{4740, 4550, 15800, 7900}, {2370, 2270, 7900, 3950}, {1896, 1790, 5268, 2634}};
  if (usb3 || binned) {
    if (level < 3) return d20 ? kLevels[level].fast_d20 : kLevels[level].fast_d2;
    if (d20) return low_noise ? 1790 : 1480;
    return usb3 ? (low_noise ? 1896 : 1580) : 1580;
  }
  return level < 3 ? (deep ? kLevels[level].slow_deep : kLevels[level].slow) : (deep ? 3872 : 1936);
}

// Positions and widths are given in groups of four columns, so a remainder below four is dropped.
// In the half form y and h count output rows, and the rows for 0x1016 to 0x1018 are worked out on
// doubled lines.
D2Window D2WindowRows(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool half, bool d20) {
  D2Window out;
  const uint32_t b = half ? 6 : (d20 ? 10 : 12);
  const uint32_t a = half ? 2 : (d20 ? 5 : 4);
  const uint32_t yp = half ? 2 * y + 18 : y + 18;
  HwList& list = out.list;
  list.Fpga(0x0B00, b).Fpga(0x0900, h).Fpga(0x0A00, x / 4 + a).Fpga(0x0800, w / 4).Fpga(0x1016, yp);
  if (half) {
    // This is the other branch's sum on doubled lines: (h + 2) * 16 equals (2h + 4) * 8.
    list.Fpga(0x1017, (yp >> 8) + (h + 2) * 16).Fpga(0x1018, (2 * h + 4) >> 5);
  } else {
    // For h = 1080 and y = 300, yp is 318: 0x1017 gets 1 + 1084 * 8 = 8673 and 0x1018 gets 1084 >>
    // 5 = 33.
    list.Fpga(0x1017, (yp >> 8) + (h + 4) * 8).Fpga(0x1018, (h + 4) >> 5);
  }
  // 540 output rows in the half form cost 1080 readout lines. WriteSensorWindow keeps this number
  // in m_window_frame for the exposure and for member 2's frame rate.
  out.readout_lines = half ? 2 * h : h;
  return out;
}

// Accepts the block only if the three marker bytes match and both reads return their full length.
// The short-circuit skips the second read when the marker fails, and on false the record is left
// untouched.
bool ReadHdrDefaults72(Cam& camera, D2Records& record) {
  uint8_t mark[3] = {};
  uint8_t block[6] = {};
  if (camera.ReadEEPROM(72, mark, 3) != 3 || mark[0] != 'K' || mark[1] != 'K' || mark[2] != 'J' ||
      camera.ReadEEPROM(75, block, 6) != 6) {
    return false;
  }
  record.hdr = true;
  // The words are stored high byte first: bytes 0x01 and 0x2C give 300.
  record.hdr_gain = uint16_t(block[0] << 8 | block[1]);
  record.hdr_offset = uint16_t(block[2] << 8 | block[3]);
  record.hdr_threshold = uint16_t(block[4] << 8 | block[5]);
  return true;
}

D2Records ReadD2Records(Cam& camera) {
  D2Records r;
  (void)ReadHdrDefaults72(camera, r);
  uint8_t mark[3] = {};
  uint8_t block[6] = {};
  if (camera.ReadEEPROM(81, mark, 3) == 3 && mark[0] == 'X' && mark[1] == 'L' && mark[2] == 'H' &&
      camera.ReadEEPROM(84, block, 6) == 6) {
    r.temperature = true;
    // The cast makes the word signed, so bytes 0xFF and 0xF6 read as -10. Two of the six bytes are
    // used, yet the whole block must arrive.
    r.temperature_offset = int16_t(block[0] << 8 | block[1]);
  }
  return r;
}

HRESULT IoFamilyDriver::ApplyTriggerSwitch(uint8_t m) {
  HRESULT hr = S_OK;
  const uint16_t gate = m_row.gate;
  switch (m_row.trigger_switch) {
    case TriggerSwitch::kMode1:
    case TriggerSwitch::kD6:
      // Going to trigger the gate drops to 0, the memory is flushed, then 0xEC00 is set. Going to
      // video the flush comes before the gate opens. A failed write ends the sequence, so 0xEC00
      // changes last and only if the steps before it worked.
      if (m != 0) {
        if (FAILED(hr = WriteRegister(this, gate, 0))) return hr;
        if (FAILED(hr = DdrFlush())) return hr;
        return WriteRegister(this, 0xEC00, 1);
      }
      if (FAILED(hr = DdrFlush())) return hr;
      if (FAILED(hr = WriteRegister(this, gate, 0xFFFF))) return hr;
      return WriteRegister(this, 0xEC00, 0);
    case TriggerSwitch::kD2:
      if (FAILED(hr = WriteRegister(this, 0x0100, m != 0 ? 0 : 0xFFFF))) return hr;
      return WriteRegister(this, 0xEC00, m != 0 ? 1 : 0);
    // m goes into the words as a number, with 0x3031 + 2 * m giving 0x3033 for 1, so it has to be
    // 0 or 1.
    case TriggerSwitch::kD3:
      (void)Send(HwList().Fpga(0x1002, 0x0001).Fpga(0x1002, 0x0C01).Fpga(0x1002, 0x3401).Fpga(0x1006, m)
                     .Fpga(0x1004, 0x3031 + 2 * m).Fpga(0x1002, 0x3400).Fpga(0x1002, 0x0000));
      win::SleepMs(10);
      if (FAILED(hr = WriteRegister(this, 0x1002, 0x0C00))) return hr;
      return WriteRegister(this, 0xEC00, m);
    case TriggerSwitch::kD4:
      return Send(HwList().Fpga(0x1002, 0x0001).Fpga(0x1002, 0x1001).Fpga(0x1002, 0xF801).Fpga(0x1006, m != 0 ? 10 : 0)
                      .Fpga(0x1002, 0xF800).Fpga(0x1002, 0x0000).Fpga(0xEC00, m).Wait(10).Fpga(0x1002, 0x1000));
    case TriggerSwitch::kD5: return Send(TriggerSwitchD5Rows(m));
    case TriggerSwitch::kD12:
    case TriggerSwitch::kD13:
      (void)Send(HwList().Fpga(0x1002, 0x0A01).Fpga(0x1002, 0x0001).Fpga(0x1002, 0x0B00 + m).Fpga(0x1002, 0xAE00 + m)
                     .Fpga(0x1002, 0x0000).Fpga(0x1002, 0x0A00));
      win::SleepMs(10);
      // The two forms share the words above; only kD12 also records the mode in 0xEC00.
      return m_row.trigger_switch == TriggerSwitch::kD12 ? WriteRegister(this, 0xEC00, m) : S_OK;
    case TriggerSwitch::kD20:
      // Keeps the order of kMode1, but with 0x0100 as the gate and this member's own flush.
      if (m != 0) {
        if (FAILED(hr = WriteRegister(this, 0x0100, 0))) return hr;
        if (FAILED(hr = FlushD20())) return hr;
        return WriteRegister(this, 0xEC00, 1);
      }
      if (FAILED(hr = FlushD20())) return hr;
      if (FAILED(hr = WriteRegister(this, 0x0100, 0xFFFF))) return hr;
      return WriteRegister(this, 0xEC00, 0);
  }
  return hr;
}

// ---- Frame memory ----------------------------------------------------------------------------

HRESULT IoFamilyDriver::DdrFlush() { return Member() == 20 ? FlushD20() : CUsb::DdrFlush(); }

// Keeps 0xB200 at 1 across the USB stream reset and the 30 ms after it. With the two 1 ms waits a
// complete flush blocks the caller for at least 32 ms.
HRESULT IoFamilyDriver::FlushD20() {
  HRESULT hr = WriteRegister(this, 0xB200, 1);
  if (FAILED(hr)) return hr;
  win::SleepMs(1);
  if (FAILED(hr = Port().StreamReset())) return hr;
  win::SleepMs(30);
  hr = WriteRegister(this, 0xB200, 0);
  win::SleepMs(1);
  return hr;
}

HRESULT IoFamilyDriver::SetRealtime(uint8_t mode) {
  // Stored first, because ConfigDdrFrames hands the flag to ComputeRing and the next ring must
  // follow the new mode.
  m_realtime = mode;
  if (Member() == 12 || Member() == 13) return WriteRegister(this, 0xB000, mode);
  // For these members the register takes a frame count: 0 means real time, otherwise the present
  // ring_count().
  return WriteRegister(this, 0xB600, mode != 0 ? 0 : ring_count());
}

HRESULT IoFamilyDriver::ReloadSensor() {
  if (Member() != 20) return CUsb::ReloadSensor();
  // Video leaves 0xB400 at 0. Trigger mode writes 0 and then 1, so the register changes even if it
  // already held 1.
  if (!Trigger()) return WriteRegister(this, 0xB400, 0);
  (void)WriteRegister(this, 0xB400, 0);
  return WriteRegister(this, 0xB400, 1);
}

HRESULT IoFamilyDriver::IspSetGamma(const uint16_t* curve, uint8_t bit_depth) {
  if (Member() != 13 && Member() != 17) return CUsb::IspSetGamma(curve, bit_depth);
  if (curve == nullptr) return E_POINTER;
  // 256 samples of the table, whatever its length (2 to the model depth entries).
  const uint32_t length = bit_depth >= 16 ? 65536u : (1u << std::max<uint8_t>(bit_depth, 8));
  // At 12 bits the table has 4096 entries and step is 16, so entries 0, 16, up to 4080 are sent. A
  // depth below 8 is read as 8 and one above 16 as 16; the curve must hold that many entries.
  const uint32_t step = length / 256;
  uint16_t block[256];
  for (uint32_t j = 0; j < 256; ++j) block[j] = curve[j * step];
  return VenReq({0, 0xD9, 0, 0x2200}, block, sizeof(block), nullptr, true);
}

HRESULT IoFamilyDriver::SetSharpen(int32_t strength) {
  if (Member() != 13) return E_NOTIMPL;
  (void)WriteRegister(this, 0x2A00, uint16_t(strength));
  return WriteRegister(this, 0x2B00, uint16_t(strength));
}

IspStateList IoFamilyDriver::GetIspState() {
  IspStateList list{};
  if (Member() == 19) {
    list.values[0] = 0xFFFF;
    list.values[1] = 0xFFFF;
    list.count = 2;
  }
  return list;
}

CapabilityList IoFamilyDriver::GetCapabilityList() {
  CapabilityList list{};
  if (Member() == 13 || Member() == 17) {
    list.values[0] = kHdr12HL;
    list.count = 1;
  }
  return list;
}

HRESULT IoFamilyDriver::ConfigDdrFrames(uint32_t width, uint32_t height) {
  const Ring ring = ComputeRing(m_row.ring, {width, height, PlbIsHighDepth(), m_pixel_format, m_realtime != 0});
  if (m_row.ring == RingForm::kNone) return S_OK;
  // Stored ahead of the send, so ring_count() follows the new window even if the transfer fails.
  m_ring_count = ring.count;
  HRESULT hr = Send(ring.bulk);
  for (const auto& pair : ring.packing) {
    // Absent pairs are skipped; the answer is that of the last write made, or of the bulk list
    // when there is no pair.
    if (pair) hr = WriteRegister(this, (*pair)[0], (*pair)[1]);
  }
  return hr;
}

// ---- Exposure, gain, bandwidth --------------------------------------------------------------

ExposureInputs IoFamilyDriver::Snapshot(uint32_t time) const {
  // Copies the shared fields once, so one calculation works on one set of values. The relaxed
  // loads keep each value whole but do not tie them together: a window and a line length may stem
  // from different moments.
  ExposureInputs in;
  in.time_us = time;
  in.line_length = m_line_length.load(std::memory_order_relaxed);
  in.min_frame = m_min_frame.load(std::memory_order_relaxed);
  in.precise = m_precise;
  in.window_width = m_window_width.load(std::memory_order_relaxed);
  in.window_height = m_window_height.load(std::memory_order_relaxed);
  in.window_frame = m_window_frame.load(std::memory_order_relaxed);
  in.resolution = m_resolution;
  in.trigger = Trigger();
  in.hdr12 = m_pixel_format == kHdr12HL;
  in.tick_factor = m_row.tick_factor;
  in.strobe0_us = m_strobe0_us.load(std::memory_order_relaxed);
  in.strobe1_us = m_strobe1_us.load(std::memory_order_relaxed);
  return in;
}

HRESULT IoFamilyDriver::SetExpoTimeInternal(uint32_t time) {
  const ExposureInputs in = Snapshot(time);
  // Only computes: the register list and strobe delays come back in the result, and nothing
  // reaches the camera before Send.
  const ExposureResult r = ComputeExposure(m_row.exposure, in);
  if (m_row.exposure.scheme == ExposureScheme::kPorts || m_row.exposure.scheme == ExposureScheme::kPortsWide) {
    OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u, loopperiod = %u", "SetExpoTimeInternal",
                 r.rate_frame, in.precise, in.line_length, r.loop_period);
  }
  HRESULT hr = Send(r.list);
  if (FAILED(hr)) return hr;
  // The delays come from the same result as the list, so they follow each exposure change. After a
  // failed list they are left alone.
  switch (m_row.exposure.strobe) {
    case StrobeStep::kAfterList:
      // A 32-bit delay goes out as two words, high half first: 0x00012345 is written as 0x0001 and
      // 0x2345.
      hr = WriteRegister(this, 0xEC1C, uint16_t(r.strobe.delay0 >> 16));
      if (SUCCEEDED(hr)) hr = WriteRegister(this, 0xEC1D, uint16_t(r.strobe.delay0));
      hr = WriteRegister(this, 0xEC20, uint16_t(r.strobe.delay1 >> 16));
      if (SUCCEEDED(hr)) hr = WriteRegister(this, 0xEC21, uint16_t(r.strobe.delay1));
      return hr;
    case StrobeStep::kIoWriters:
      (void)CIoUsb::WriteStrobeDelay(TicksOf(int32_t(in.strobe0_us)));
      return CIoUsb::WriteStrobeDelayAlternate(TicksOf(int32_t(in.strobe1_us)));
    default: return hr;
  }
}

HRESULT IoFamilyDriver::SetExpoGainInternal(uint16_t gain) {
  // Conversion gain, low noise and black level go into the list beside the gain itself, so a
  // change of one of them may call for the gain to be written again.
  const GainInputs in = {gain, PlbGetCG(), PlbIsLowNoise(), m_black_level};
  return Send(GainList(m_row.gain, in));
}

uint32_t IoFamilyDriver::BaseLine() const {
  const uint8_t f = m_pixel_format;
  const uint8_t index = m_resolution;
  const BandwidthRow& b = m_row.bandwidth;
  if (b.rule == BaseLineRule::kD12 || b.rule == BaseLineRule::kD13) {
    uint32_t v = 0;
    // The one index that uses the short line: 1 under kD12, 2 under kD13. The other indices share
    // the longer values.
    const uint8_t small = b.rule == BaseLineRule::kD12 ? 1 : 2;
    if (index == small) {
      v = f == kRaw8 || (b.rule == BaseLineRule::kD12 && f == kRaw12Pack) ? 396 : 496;
    } else {
      v = f == kRaw8 ? 498 : (b.rule == BaseLineRule::kD12 && f == kRaw12Pack ? 760 : 996);
    }
    // USB 2 stretches the line tenfold, and twice again for formats other than RAW8: 498 becomes
    // 4980 and 996 becomes 19920.
    if (!Usb3()) v = v * 10 * (f == kRaw8 ? 1 : 2);
    return v;
  }
  // Selects the second column, which belongs either to index 2 alone or to each index but 0, as
  // the row says.
  const bool other = b.other_is_index2 ? index == 2 : index != 0;
  const bool deep = b.rule == BaseLineRule::kDeep ? PlbIsHighDepth() : f == kRaw12;
  uint32_t v = 0;
  if (Usb3()) {
    v = (other ? b.usb3_other : b.usb3_index0)[deep ? 1 : 0];
  } else {
    v = b.usb2[other ? 1 : 0];
    if (deep) v *= 2;
    // This never stacks with the doubling above: under kRaw12Rgb, deep is true for RAW12 alone, so
    // RGB888 gets exactly three times the base.
    if (b.rule == BaseLineRule::kRaw12Rgb && f == kRgb888) v *= 3;
  }
  // Over USB 3 the RGB888 factor applies to member 7 alone.
  if (Usb3() && b.rule == BaseLineRule::kRaw12Rgb && f == kRgb888 && Member() == 7) v *= 3;
  return v;
}

uint32_t IoFamilyDriver::MinFrameNow() const {
  const uint32_t h = m_window_height.load(std::memory_order_relaxed);
  // Indices above 2 share the third entry, which keeps the array access in range.
  const uint8_t index = m_resolution < 3 ? m_resolution : 2;
  const BandwidthRow& b = m_row.bandwidth;
  if (b.hdr_min_frame) {
    // Index 0 counts double in each format, HDR12HL at each index. A 1080-row window gives 2564
    // when doubled and 1484 otherwise; index 2 ignores the height.
    const bool doubled = m_pixel_format == kHdr12HL || index == 0;
    if (index == 2) return doubled ? 7880 : 3940;
    return doubled ? h * 2 + 404 : h + 404;
  }
  const MinFrame& m = b.min_frame[index];
  // A skipping value wins, then a fixed one, then the formula: 1000 rows with mul 1, div 2 and add
  // 20 give 520. A div of 0 is read as 1 to avoid dividing by zero.
  if (m.skipping != 0 && m_skip != 0) return m.skipping;
  return m.fixed != 0 ? m.fixed : h * m.mul / std::max<uint32_t>(m.div, 1) + m.add;
}

// Renews the minimum frame and the ring from the stored window, then the line length, which it
// stores and writes. `apply` says whether the exposure is renewed here too. Rows without a line
// register answer E_NOTIMPL before anything is stored.
HRESULT IoFamilyDriver::SetBandwidth(uint8_t percent, bool apply) {
  const BandwidthRow& b = m_row.bandwidth;
  if (b.write == LineWrite::kNone) return E_NOTIMPL;
  m_min_frame = MinFrameNow();
  (void)ConfigDdrFrames(m_window_width, m_window_height);
  const uint32_t base = BaseLine();
  m_base_line = base;
  const uint32_t line = LineLengthFor(base, percent);
  // Must be stored before SetPrecise below, since exposure snapshots read the line length from
  // this field.
  m_line_length = line;
  HRESULT hr = S_OK;
  switch (b.write) {
    case LineWrite::kNone: break;
    case LineWrite::kReg0700: hr = WriteRegister(this, 0x0700, uint16_t(line)); break;
    case LineWrite::kReg8000: hr = WriteRegister(this, 0x8000, uint16_t(line)); break;
    case LineWrite::kBankHold:
    case LineWrite::kBank0801: {
      HwList list;
      // The line is split into two tagged bytes inside one bracketed list: 1000 = 0x3E8 goes out
      // as 0xD8E8 and 0xD903 here, or as 0x14E8 and 0x1503 in the other form.
      if (b.write == LineWrite::kBankHold) {
        list.Fpga(0x1002, m_row.exposure.hold_on).Fpga(0x1002, 0xD800 | (line & 0xFF));
        list.Fpga(0x1002, 0xD900 | ((line >> 8) & 0xFF)).Fpga(0x1002, m_row.exposure.hold_off);
      } else {
        list.Fpga(0x1002, 0x0801).Fpga(0x1002, 0x1400 | (line & 0xFF)).Fpga(0x1002, 0x1500 | ((line >> 8) & 0xFF));
        list.Fpga(0x1002, 0x0800);
      }
      if (b.timing_pairs) {
        // The same timing pair goes to three banks. For 0x4C00 the words are 0x4C73, then 0x4E00
        // with the second value and 0x4F00 with the first.
        const auto gh = LineTimingPair(line, m_resolution);
        for (const uint16_t bank : {uint16_t(0x4C00), uint16_t(0x7400), uint16_t(0x9C00)}) {
          list.Fpga(0x1008, bank | 0x73).Fpga(0x1008, uint16_t(bank + 0x200) | gh[1]).Fpga(0x1008, uint16_t(bank + 0x300) | gh[0]);
        }
      }
      hr = Send(list);
      if (FAILED(hr)) return hr;
      break;
    }
  }
  // Without `apply` the exposure still rests on the old line length. SwitchStill renews it itself
  // right after such a call.
  if (!apply) return S_OK;
  (void)SetPrecise(m_precise);
  if (b.regain) return CallExpoProcGain();
  return S_OK;
}

uint32_t IoFamilyDriver::GetMaxFrameRate() {
  if (Member() == 20) return 0;
  const uint32_t line = m_line_length;
  if (m_row.loop_trigger_bounds && (GetCaps() & 0x40) != 0 && Trigger()) {
    // Loop trigger: one readout and a microsecond per frame.
    const uint32_t base = ReadoutBase(m_row.exposure, Snapshot(0));
    // base * line / MHz is the readout in microseconds, and the result is in tenths of a frame per
    // second: 1000 lines of 720 ticks at 72 MHz take 10000 us, plus 1, which gives 999.
    return uint32_t(10000000.0 / (double(base) * line / m_row.exposure.clock_mhz + 1.0));
  }
  uint32_t divisor = 1;
  // Member 13 takes divisor 2 in HDR12HL and, at index 0, in each format, matching the doubled
  // case in MinFrameNow.
  if (Member() == 13 && !(m_pixel_format != kHdr12HL && m_resolution != 0)) divisor = 2;
  const uint32_t min_frame = Member() == 2 ? m_window_frame.load() : m_min_frame.load();
  return MaxPreciseOf(m_row.precise_numerator, min_frame, line, divisor);
}

uint32_t IoFamilyDriver::GetMinFrameRate() {
  if (Member() == 20) return 1;
  if (m_row.loop_trigger_bounds && (GetCaps() & 0x40) != 0 && Trigger()) return 0;
  // m_base_line is filled by SetBandwidth, before the percentage is applied, so this bound does
  // not move with the bandwidth setting. Member 2 gets its line from SetSpeedInternal and uses
  // that one.
  const uint32_t base = Member() == 2 ? m_line_length.load() : m_base_line.load();
  return MinPreciseOf(m_row.precise_numerator, base, m_row.largest_frame);
}

HRESULT IoFamilyDriver::SetSpeedInternal(uint16_t level, bool /*force*/) {
  if (Member() != 2 && Member() != 20) return E_NOTIMPL;
  (void)ConfigDdrFrames(m_window_width, m_window_height);
  const uint32_t line =
      D2LineLength(level, Usb3(), m_resolution != 0, PlbIsHighDepth(), PlbIsLowNoise(), Member() == 20);
  // Stored before the exposure runs, because the exposure is counted in lines of this length. The
  // largest value, 15800, fits the 16-bit register.
  m_line_length = line;
  (void)WriteRegister(this, 0x0700, uint16_t(line));
  (void)CallExpoProcBoth();
  return S_OK;
}

// ---- Strobe ------------------------------------------------------------------------------------

HRESULT IoFamilyDriver::Strobe0(uint32_t time_us) {
  // Kept even if the writes below fail: later exposure changes work out the delay again from this
  // field.
  m_strobe0_us = time_us;
  const ExposureInputs in = Snapshot(0);
  // The exposure is computed again only to learn the shutter for the current time; its register
  // list is not sent.
  const ExposureResult r = ComputeExposure(m_row.exposure, Snapshot(PlbGetExpoTime()));
  const uint32_t value = StrobeDelay0Ticks(m_row.strobe_clock, m_row.tick_factor, in.trigger, r.shutter, in.line_length, time_us);
  HRESULT hr = WriteRegister(this, 0xEC1C, uint16_t(value >> 16));
  if (SUCCEEDED(hr)) hr = WriteRegister(this, 0xEC1D, uint16_t(value));
  return hr;
}

HRESULT IoFamilyDriver::Strobe1(uint32_t time_us) {
  m_strobe1_us = time_us;
  const ExposureInputs in = Snapshot(0);
  const ExposureResult r = ComputeExposure(m_row.exposure, Snapshot(PlbGetExpoTime()));
  // Rests on the frame length, where Strobe0 rests on the shutter.
  const uint32_t value =
      StrobeDelay1Ticks(m_row.strobe_clock, m_row.tick_factor, in.trigger, r.frame_length, in.line_length, time_us);
  HRESULT hr = WriteRegister(this, 0xEC20, uint16_t(value >> 16));
  if (SUCCEEDED(hr)) hr = WriteRegister(this, 0xEC21, uint16_t(value));
  return hr;
}

HRESULT IoFamilyDriver::SetStrobeDelayTime(int32_t microseconds) {
  const uint32_t t = uint32_t(std::max(microseconds, 0));
  if (m_row.strobe_clock == 0) {
    // The plain tick writers; the times are kept for the exposure's strobe step.
    (m_strobe_mode ? m_strobe1_us : m_strobe0_us) = t;
    return CIoUsb::SetStrobeDelayTime(microseconds);
  }
  // The delay that is not selected is set to 0 first, so only the one chosen by m_strobe_mode
  // remains in force. A negative time was already raised to 0.
  if (m_strobe_mode) {
    (void)Strobe0(0);
    return Strobe1(t);
  }
  (void)Strobe1(0);
  return Strobe0(t);
}

// ---- Pixel format and bin-or-skip --------------------------------------------------------

void IoFamilyDriver::SetHighBitDepth(bool deep) { ApplyFormat(deep); }
// The new format must already be in m_pixel_format when this is called; the previous one plays no
// part.
void IoFamilyDriver::SetPixelFormat(uint8_t /*previous*/) { ApplyFormat(m_pixel_format != kRaw8); }

void IoFamilyDriver::ApplyFormat(bool deep_argument) {
  // Two views of the depth: hd follows the driver's present state, arg follows the caller. Each
  // variant decides which of them reaches 0x0200, and they may differ when the call comes through
  // SetHighBitDepth.
  const uint16_t hd = PlbIsHighDepth() ? 1 : 0;
  const uint16_t arg = deep_argument ? 1 : 0;
  const uint8_t f = m_pixel_format;
  const int member = Member();
  const auto bandwidth = [&] { (void)SetBandwidth(m_bandwidth, true); };
  // Leaves 0xB200 at 1 on purpose: each case that calls this writes the 0 itself, once depth and
  // bandwidth are in place.
  const auto reset = [&](uint32_t first_wait, bool second_wait) {
    (void)WriteRegister(this, 0xB200, 1);
    win::SleepMs(first_wait);
    (void)Port().StreamReset();
    if (second_wait) win::SleepMs(1);
  };
  switch (m_row.format) {
    case FormatVariant::kF1:
      (void)WriteRegister(this, 0x0200, hd);
      (void)CallExpoProcTime();
      (void)SetSpeed(m_speed, true);
      break;
    case FormatVariant::kF2:
      (void)WriteRegister(this, 0x0200, member == 20 ? arg : hd);
      (void)SetSpeed(m_speed, true);
      break;
    case FormatVariant::kF3:
      (void)WriteRegister(this, 0x0200, arg);
      bandwidth();
      break;
    case FormatVariant::kF4:
    case FormatVariant::kF5: {
      // kF5 is kF4 inside a pause. The stream resumes only after 0xB200 has been released.
      const bool paused = m_row.format == FormatVariant::kF5;
      if (paused) (void)Pause(1);
      reset(1, member != 14);
      (void)WriteRegister(this, 0x0200, member == 14 || member == 16 ? arg : hd);
      bandwidth();
      (void)WriteRegister(this, 0xB200, 0);
      if (paused) (void)Pause(0);
      break;
    }
    // Three brackets nest here: the pause outermost, then the gate, then 0xB200. The gate opens
    // before 0xB200 is released, and the stream resumes 5 ms later.
    case FormatVariant::kF6:
      (void)Pause(1);
      (void)WriteRegister(this, m_row.gate, 0);
      reset(1, true);
      (void)WriteRegister(this, 0x0200, arg);
      bandwidth();
      (void)WriteRegister(this, m_row.gate, 0xFFFF);
      (void)WriteRegister(this, 0xB200, 0);
      win::SleepMs(5);
      (void)Pause(0);
      break;
    case FormatVariant::kF7:
      (void)Pause(1);
      reset(1, true);
      (void)WriteRegister(this, 0x0200, f == kRaw12 ? 1 : 0);
      (void)WriteRegister(this, 0x1F01, f == kRgb888 ? 1 : 0);
      bandwidth();
      (void)WriteRegister(this, 0xB200, 0);
      (void)Pause(0);
      break;
    case FormatVariant::kF8:
      reset(20, true);
      (void)WriteRegister(this, 0x0200, hd);
      (void)WriteRegister(this, 0x0C00, f == kRaw12Pack ? 1 : 0);
      bandwidth();
      (void)WriteRegister(this, 0xB200, 0);
      break;
    case FormatVariant::kF9: {
      reset(20, true);
      const uint16_t h = f == kHdr12HL ? 1 : 0;
      (void)WriteRegister(this, 0x1002, 0x0001);
      (void)WriteRegister(this, 0x0200, f != kRaw8 ? 1 : 0);
      (void)WriteRegister(this, 0x1002, 0x2100 + h);
      (void)WriteRegister(this, 0x1004, h != 0 ? 0x41 : 0x01);
      (void)WriteRegister(this, 0x0C00, 2 * h);
      // Index 0 runs on the HDR words in each format, so these two writes replace the plain ones
      // sent just above.
      if (m_resolution == 0) {
        (void)WriteRegister(this, 0x1002, 0x2101);
        (void)WriteRegister(this, 0x1004, 0x41);
      }
      bandwidth();
      (void)WriteRegister(this, 0x1002, 0x0000);
      (void)WriteRegister(this, 0x1002, 0x0A00);
      (void)WriteRegister(this, 0xB200, 0);
      break;
    }
    // Runs the whole start-up list again instead of changing single registers; its steps read the
    // new format through the hooks.
    case FormatVariant::kF10:
      (void)Pause(1);
      win::SleepMs(1);
      (void)Port().StreamReset();
      win::SleepMs(1);
      (void)RunSteps(m_row.startup);
      // The start-up programs the full window; a region in force goes back, or the
      // camera would send frames of another size than the host reads.
      if (Roi() != RoiRect{}) WriteRoiRegisters(Roi());
      win::SleepMs(5);
      (void)Pause(0);
      break;
  }
}

HRESULT IoFamilyDriver::SetBinSkipMode(int32_t mode) {
  const int member = Member();
  if (member != 5 && member != 8) return CSonyCmos::SetBinSkipMode(mode);
  const bool m = mode != 0;
  HwList list;
  // These members have words of their own at the binned indices only. At another index the list
  // stays empty, Send writes nothing, and the region update still runs.
  if (member == 5 && m_resolution == 1) {
    list.Fpga(0x0D00, 0).Fpga(0x1002, m ? 0x3C09 : 0x3C11);
  } else if (member == 5 && m_resolution == 2) {
    list.Fpga(0x1002, m ? 0x3C09 : 0x3C11).Fpga(0x0D00, 1).Fpga(0x0E00, m ? 0 : 4);
  } else if (member == 8 && m_resolution == 1) {
    list.Fpga(0x1002, 0x3401).Fpga(0x1002, m ? 0x3C11 : 0x3C02).Fpga(0x1004, m ? 0x3041 : 0x3031);
    list.Fpga(0x1004, m ? 0x24 : 0x2C).Fpga(0x1002, 0x3400);
  }
  (void)Send(list);
  (void)UpdateRoiSize(*this, 0, 0);
  return S_OK;
}

// ---- Region and window ------------------------------------------------------------------------

RoiRect IoFamilyDriver::AlignRoi(const RoiRect& rect) {
  const ResolutionEntry& res = Resolution();
  // Columns align to 16 for each member; the row gives the other steps and the minimum sizes. The
  // last flag never holds at index 0, even if the row sets it.
  RoiGrid grid{16, m_row.row_step, m_row.min_width, m_row.min_height, m_row.full_default && m_resolution != 0};
  return AlignRegion(rect, grid, int32_t(res.width), int32_t(res.height));
}

RoiRect IoFamilyDriver::FullWhenEmpty(const RoiRect& rect) const {
  // Only four zeros mean "no region"; an empty rectangle elsewhere passes through unchanged.
  if (rect.left != 0 || rect.top != 0 || rect.right != 0 || rect.bottom != 0) return rect;
  const ResolutionEntry& res = Resolution();
  return {0, 0, int32_t(res.width), int32_t(res.height)};
}

void IoFamilyDriver::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect r = FullWhenEmpty(rect);
  const ResolutionEntry& res = Resolution();
  const uint8_t index = m_resolution;
  const bool skip = m_skip != 0;
  int32_t x = r.left, y = r.top;
  const int32_t w = r.right - r.left;
  int32_t h = r.bottom - r.top;
  bool bandwidth = true;
  switch (Member()) {
    // For these members x counts from the right edge of 1616 columns: a region from 400 to 1200
    // starts at 1616 - 1200 = 416. The cases below do the same with their own widths, or with
    // heights for y.
    case 3: case 7: x = 1616 - r.right; break;
    case 4: case 10: if (index == 0) x = 2048 - r.right; break;
    case 5: if (!(skip && index != 0)) x = int32_t(res.width) - r.right; break;
    case 8: if (index == 0 || !skip) y = int32_t(res.height) - r.bottom; break;
    case 9: if (index == 0) y = 1464 - r.bottom; break;
    case 12:
      if (index == 0) {
        y = 2048 - r.bottom;
        h = m_new_firmware ? r.bottom - r.top : r.bottom - y;
      }
      break;
    case 13: if (index == 1) y = 2048 - r.bottom; break;
    case 16: case 21: if (index == 0) x = 3840 - r.right; break;
    // The last assignment is not part of the if: members 17 and 18 skip the bandwidth step at each
    // index.
    case 17: if (index == 1) x = 3536 - r.right; bandwidth = false; break;
    case 18: if (index == 0) x = 3536 - r.right; bandwidth = false; break;
    case 14: case 19: break;
    default: bandwidth = false; break;
  }
  WriteSensorWindow(uint32_t(w), uint32_t(h), x, y);
  // Has to follow the window write, which stores the height that the minimum frame is worked out
  // from.
  if (bandwidth) (void)SetBandwidth(m_bandwidth, true);
}

const WindowForm& IoFamilyDriver::WindowNow() const {
  const uint8_t index = m_resolution < 3 ? m_resolution : 2;
  const WindowForm& skip = m_row.window_skip[index];
  // The skip form is used only if the row defines one; otherwise skipping falls back to the
  // binning form of the same index.
  if (m_skip != 0 && skip.layout != WindowLayout::kNone) return skip;
  return m_row.window[index];
}

// Ends with the full window at 0, 0, so a region in force is lost and the caller has to write it
// again.
void IoFamilyDriver::SetResolutionMode() {
  const uint8_t index = m_resolution < 3 ? m_resolution : 2;
  const ResolutionEntry& res = Resolution();
  if (Member() == 20) {
    WriteSensorWindow(res.width, res.height, 0, 0);
    const uint16_t pairs[] = {0x0D00, m_resolution, 0x0E00, 0};
    (void)bWriteRegBulk(this, sizeof(pairs), pairs);
    return;
  }
  std::span<const IoTriple> mode = m_row.mode[index];
  if (m_skip != 0 && !m_row.mode_skip[index].empty()) mode = m_row.mode_skip[index];
  if (!mode.empty()) (void)(m_row.mode_as_pairs ? SendPairs(mode) : SendTable(mode));
  WriteSensorWindow(res.width, res.height, 0, 0);
}

// Each value is split into a low byte and five upper bits, so 0x7B0 becomes 0xB0 and 7, and 8191
// is the limit. `reg` moves the x and width registers; y and height stay at 0x3044 to 0x3047.
HwList SensorWindowRows(uint16_t reg, uint32_t x, uint32_t x_high, uint32_t w, uint32_t y, uint32_t h) {
  HwList list;
  list.Sensor(reg, x & 0xFF).Sensor(reg + 1, x_high & 0x1F);
  list.Sensor(reg + 2, w & 0xFF).Sensor(reg + 3, (w >> 8) & 0x1F);
  list.Sensor(0x3044, y & 0xFF).Sensor(0x3045, (y >> 8) & 0x1F);
  list.Sensor(0x3046, h & 0xFF).Sensor(0x3047, (h >> 8) & 0x1F);
  return list;
}

HwList PortWindowRows(const WindowForm& f, uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool hold) {
  const bool p8 = f.layout == WindowLayout::kP8;
  const uint16_t port = p8 ? 0x1003 : 0x1005;
  // All values share one port, so the upper byte names the field: with base 0x2000 a width of
  // 0x790 goes out as 0x2490 and 0x2507.
  const uint16_t base = p8 ? 0x2000 : 0x1000;
  const uint32_t sx = f.x_fixed0 ? 0 : x * f.scale;
  const uint32_t sy = y * f.scale;
  const uint32_t sw = f.width_word != 0 ? f.width_word : w * f.scale + f.mw;
  uint32_t sh_base = f.half_height ? h / 2 : h * f.scale;
  // Replaces the scaled or halved height: 1081 rows round up to 1088. The margin mh is added
  // afterwards, so the sum need not be a multiple of 8.
  if (f.height_round8) sh_base = (h + 7) / 8 * 8;
  const uint32_t sh = sh_base + f.mh;
  HwList list;
  if (hold) list.Fpga(0x1002, 0xF801);
  if (p8) list.Fpga(port, 0x0403);
  list.Fpga(port, base | (sx & 0xFF)).Fpga(port, (base + 0x100) | ((sx >> 8) & 0x1F));
  list.Fpga(port, (base + 0x200) | (sy & 0xFF)).Fpga(port, (base + 0x300) | ((sy >> 8) & f.y_mask));
  list.Fpga(port, (base + 0x400) | (sw & 0xFF)).Fpga(port, (base + 0x500) | ((sw >> 8) & 0x1F));
  list.Fpga(port, (base + 0x600) | (sh & 0xFF)).Fpga(port, (base + 0x700) | ((sh >> 8) & f.y_mask));
  if (hold) list.Fpga(0x1002, 0xF800);
  return list;
}

HwList FpgaWindowRows(const WindowForm& f, uint32_t w, uint32_t fpga_h, uint32_t x, uint32_t y) {
  // With a_add 4, a_xadd 0 and x = 64 the offset is 4 + 64 / 4 = 20. Without a_from_x or b_from_y
  // the offsets are constants.
  const uint32_t a = f.a_add + (f.a_from_x ? (x + f.a_xadd) / 4 : 0);
  const uint32_t b = f.b_add + (f.b_from_y ? y : 0);
  HwList list;
  list.Fpga(0x0800, w / 4).Fpga(0x0900, fpga_h).Fpga(0x0A00, a).Fpga(0x0B00, b);
  return list;
}

void IoFamilyDriver::WriteSensorWindow(uint32_t width, uint32_t height, int32_t x, int32_t y) {
  // The size is stored before anything is sent, because the ring, bandwidth and speed steps at the
  // end read it back from these fields.
  m_window_width = width;
  m_window_height = height;
  const uint8_t index = m_resolution;
  const WindowForm& f = WindowNow();
  const uint32_t ux = uint32_t(x), uy = uint32_t(y), w = width, h = height;
  HwList list;
  uint32_t fpga_h = h;
  const auto sensor_rows = [&](uint16_t reg, uint32_t x_value, uint32_t x_high, uint32_t w_value, uint32_t y_value,
                               uint32_t h_value) {
    list.Append(SensorWindowRows(reg, x_value, x_high, w_value, y_value, h_value).triples());
  };
  switch (f.layout) {
    case WindowLayout::kNone: break;
    case WindowLayout::kSensorD1:
      list.Sensor(0x3040, ux & 0xFF).Sensor(0x3041, (ux >> 8) & 0x1F);
      list.Sensor(0x3042, (w + 24) & 0xFF).Sensor(0x3043, ((w + 24) >> 8) & 0x1F);
      // Rows are doubled: uy >> 7 is the high part of 2 * uy, and a height of 1080 becomes 2 *
      // 1080 + 64 = 2224.
      list.Sensor(0x3044, (2 * uy) & 0xFF).Sensor(0x3045, (uy >> 7) & 0x1F);
      list.Sensor(0x3046, (2 * h + 64) & 0xFF).Sensor(0x3047, ((2 * h + 64) >> 8) & 0x1F);
      break;
    case WindowLayout::kSensorS: sensor_rows(0x303C, ux, ux >> 8, w + 48, uy, h + 48); break;
    case WindowLayout::kSensorS2: sensor_rows(0x303C, 2 * ux, (2 * ux) >> 8, 2 * w + 48, 2 * uy, 2 * h + 48); break;
    case WindowLayout::kSensorSHalf: sensor_rows(0x303C, ux / 2, ux >> 9, w / 2 + 48, uy, h + 48); break;
    case WindowLayout::kP8:
    case WindowLayout::kP5:
      // Halved here as well, to agree with the height that PortWindowRows programs for such a
      // form.
      if (f.half_height) fpga_h = h / 2;
      list.Append(PortWindowRows(f, w, h, ux, uy, (Member() == 4 || Member() == 10) && index == 0).triples());
      break;
    case WindowLayout::kCrop: list.Fpga(0x1003, 0x0400); break;
    case WindowLayout::kCrop5: list.Fpga(0x1003, 0x0400).Fpga(0x1003, 0x0500); break;
    case WindowLayout::kFpgaOnly: break;
    case WindowLayout::kD6Pairs: {
      // A list of its own, because target 0 makes Send use host pairs and must not be mixed with
      // `list`. Index 0 puts x and y in the 0x1002 words and keeps fixed offsets; index 1 puts
      // them in 0xA600 and 0xA800.
      HwList pairs;
      if (index == 0) {
        for (const auto& [word, value] : {std::pair{0x3C00u, ux & 0xFF}, {0x3D00u, (ux >> 8) & 7}, {0x3800u, uy & 0xFF},
                                          {0x3900u, (uy >> 8) & 3}, {0x3E00u, (w + 16) & 0xFF}, {0x3F00u, ((w + 16) >> 8) & 7},
                                          {0x3A00u, (h + 16) & 0xFF}, {0x3B00u, ((h + 16) >> 8) & 3}}) {
          pairs.Add({0, 0x1002, uint16_t(word | value)});
        }
        pairs.Add({0, 0xA200, uint16_t(w / 4)}).Add({0, 0xA400, uint16_t(h)}).Add({0, 0xA600, 2}).Add({0, 0xA800, 22});
      } else if (index == 1) {
        pairs.Add({0, 0xA200, uint16_t(w / 4)}).Add({0, 0xA400, uint16_t(h)});
        pairs.Add({0, 0xA600, uint16_t(ux / 4 + 2)}).Add({0, 0xA800, uint16_t(uy + 10)});
      }
      (void)Send(pairs);
      break;
    }
    case WindowLayout::kD2Rows: {
      const D2Window d2 = D2WindowRows(w, h, ux, uy, index == 1, Member() == 20);
      list.Append(d2.list.triples());
      m_window_frame = d2.readout_lines;
      break;
    }
  }
  // The two layouts excluded here have already sent or added their own width, height and offset
  // rows.
  if (f.layout != WindowLayout::kNone && f.layout != WindowLayout::kD6Pairs && f.layout != WindowLayout::kD2Rows) {
    list.Append(FpgaWindowRows(f, w, fpga_h, ux, uy).triples());
  }
  (void)Send(list);
  // The new size outdates the ring and the timing, so each row renews what its member needs. Where
  // a flush is part of it, it runs after the ring or speed has been set.
  switch (m_row.after_window) {
    case AfterWindow::kSpeed: (void)SetSpeed(m_speed, true); break;
    case AfterWindow::kD2:
      (void)SetSpeed(m_speed, true);
      (void)DdrFlush();
      (void)WriteRegister(this, 0x1000, 18);
      (void)WriteRegister(this, 0x1000, 16);
      break;
    case AfterWindow::kRingFlush:
      (void)ConfigDdrFrames(w, h);
      (void)DdrFlush();
      break;
    case AfterWindow::kRingBandFlush:
      (void)ConfigDdrFrames(w, h);
      (void)SetBandwidth(m_bandwidth, false);
      (void)DdrFlush();
      break;
    case AfterWindow::kRingBandApply:
      (void)ConfigDdrFrames(w, h);
      (void)SetBandwidth(m_bandwidth, true);
      break;
    case AfterWindow::kFlush: (void)DdrFlush(); break;
    case AfterWindow::kRing: (void)ConfigDdrFrames(w, h); break;
    case AfterWindow::kD20: {
      (void)SetSpeed(m_speed, true);
      // Computed after SetSpeed, so that the frame length rests on the new line length. The list
      // below zeroes the timing registers, waits 2 ms and writes them back: a frame length of
      // 70000 is split into 1 and 4464.
      const ExposureResult r = ComputeExposure(m_row.exposure, Snapshot(PlbGetExpoTime()));
      HwList restart;
      restart.Fpga(0x0700, 0).Fpga(0x0500, 0).Fpga(0x0600, 0).Fpga(0x1000, 18).Fpga(0x1F04, 0).Fpga(0x0100, 0);
      restart.Fpga(0xEE00, 0).Wait(2).Fpga(0x0700, m_line_length.load()).Fpga(0x0500, r.frame_length >> 16);
      restart.Fpga(0x0600, r.frame_length & 0xFFFF).Fpga(0x1000, 16).Fpga(0x1F04, 1).Fpga(0x0100, 0xFFFF).Fpga(0xEE00, 1);
      (void)Send(restart);
      (void)FlushD20();
      break;
    }
  }
}

}  // namespace ostrel

/*
 * Drives a family of cooled sensors on two board types, with Rev4() choosing the register set and
 * the row in m_row supplying what differs between models. Start-up runs the row's step list, and
 * Steps lets that list call back into the driver. A window change goes through SetWindow, which
 * stores the geometry, sends the sensor list, recomputes line length and exposure, then writes the
 * frame layout under the 0xB200 hold. Line length, frame rows and the receiver word are atomics
 * shared between these methods, so each must be stored before the step that reads it. Region and
 * depth changes both end up in SetWindow.
 */
#include "models/common/cooled_hold_sensor.h"

#include "base/log/trace_log.h"
#include "base/sensor/sensor_cooler.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cooled_a3_driver.h"
#include "models/common/cooler.h"
#include "models/common/family_a1.h"
#include "models/common/family_a10.h"
#include "models/common/family_a3.h"
#include "models/frame/cooling.h"
#include "models/frame/roi_align.h"
#include "models/frame/usb_constants.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {

namespace {

// After a trigger-mode change: 20 ms, the stream-hold pulse where the board has frame
// memory, then the settling reset; nothing is reported.
constexpr Step kSettleWait[] = {step::Wait(20)};
// Failures are ignored so that the final 0 still reaches 0xB200; ending the list early would leave
// the stream held.
constexpr Step kHoldPulse[] = {step::Write(0xB200, 1, OnFail::kIgnore),
                               step::Wait(1),
                               {.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore},
                               step::Wait(30),
                               step::Write(0xB200, 0, OnFail::kIgnore),
                               step::Wait(1)};
// Runs with or without frame memory. With it the settling after a mode change waits 20 + 32 + 30 =
// 82 ms in all, without it 50 ms.
constexpr Step kSettle[] = {{.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore}, step::Wait(30)};

// The frame-memory flush that answers 0 and always releases.
constexpr Step kFlushReleased[] = {step::Write(0xB200, 1, OnFail::kIgnore),
                                   step::Wait(1),
                                   {.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore},
                                   step::Wait(30),
                                   step::Write(0xB200, 0, OnFail::kIgnore),
                                   step::Wait(1),
                                   step::Result0()};

// The first board's depth-change stop as one list that ends at a failed write.
constexpr uint16_t kDepthStopPairs[] = {0x0A00, 0, 0xB200, 1, kSleepMarker, 1};

// The 3200 x 2200 colour first board's cooler start: fan, start stage, then 0x35 to the
// cooler stage.
constexpr uint16_t kColourCoolerStart[] = {kSleepMarker, 20, 0xB000,       0,  kSleepMarker, 20,
                                           0xD000,       0,  kSleepMarker, 20, 0xA000,       0x35,
                                           kSleepMarker, 20};

}  // namespace

// Adapter between the row's step lists and the driver: a list names a value or an action by id and
// this class resolves it at the moment the step runs. It keeps only a reference, so it must not
// outlive the driver.
class CTecHoldSensor::Steps final : public StepHooks {
 public:
  explicit Steps(CTecHoldSensor& d) : d_(d) {}
  // Supplies the operand of a step whose value depends on the current state. An unknown id reads
  // as 0 and raises no error.
  uint32_t Source(uint8_t src) override {
    switch (src) {
      case step_src::kDepth: return d_.PlbIsHighDepth() ? 1 : 0;
      case step_src::kConversionGain: return d_.PlbGetCG();
      case step_src::kVersion: return d_.m_version;
      case hold_step::kSrcColourFirst: return d_.m_row.colour_board && !d_.Rev4() ? 1 : 0;
      default: return 0;
    }
  }
  // Runs the steps that need driver logic instead of a plain write. Unlike Source, an unknown id
  // is reported, as E_NOTIMPL.
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      case hold_step::kBodyModeTable: return d_.WriteModeTable();
      case hold_step::kBodyFullWindow: {
        // Takes the whole frame of the current resolution from the table, so a region left from
        // before the start is replaced.
        const ResolutionEntry& res = d_.Cam::m_model->restab[d_.Index()];
        return d_.SetWindow(res.width, res.height, 0, 0);
      }
      case hold_step::kBodySpeed: return d_.SetSpeed(d_.m_speed, true);
      case hold_step::kBodyExposure1000: return d_.SetExpoTimeInternal(1000);
      case hold_step::kBodyGps: d_.ReadGps(); return S_OK;
      default: return E_NOTIMPL;
    }
  }

 private:
  CTecHoldSensor& d_;
};

// The window size and row count begin at the full sensor, so speed and exposure calculations have
// usable numbers before the first SetWindow.
CTecHoldSensor::CTecHoldSensor(const HoldSensorRow& row, const ModelRecord* model, Implcfg* config,
                               const std::string& path)
    : CooledModel<CTecHoldSensor>(row.frame, model, config, path),
      m_row(row),
      m_frame_rows(row.sensor->height),
      m_window_w(row.sensor->width),
      m_window_h(row.sensor->height) {}

CTecHoldSensor::~CTecHoldSensor() = default;

uint32_t CTecHoldSensor::GetCaps() {
  // The added capability bit differs by board: 0x10 from version 0x0420 here, 0x1 from the
  // sensor's own caps_from on the first board. Version 0x041F on this path adds nothing.
  if (Rev4()) return CUsb::GetCaps() | (m_version >= 0x0420 ? 0x10u : 0u);
  return CUsb::GetCaps() | (m_version >= Sensor().caps_from ? 0x1u : 0u);
}

HRESULT CTecHoldSensor::ReadFpgaVersion(uint16_t* version) {
  if (!m_row.version_each_query) return CooledModel::ReadFpgaVersion(version);
  return ReadFpgaVersionNow(*this, version);
}

std::span<const VersionedTrailer> CTecHoldSensor::Trailers() const {
  // The receiver's trailer applies only after ReadGps has stored a nonzero word; otherwise the
  // frame keeps its ordinary one.
  if (m_row.gps && m_gps.load(std::memory_order_relaxed) != 0) return m_row.gps_trailer;
  return m_frame.trailer;
}

// ---- Start and stop ----------------------------------------------------------------------------

HRESULT CTecHoldSensor::InitSensor() {
  Steps hooks(*this);
  return RunSteps(*this, hooks, m_row.init);
}

// The position receiver is asked once per start; its trailer holds until the next.
void CTecHoldSensor::ReadGps() {
  if (!m_row.gps) return;
  uint16_t word = 0;
  // A failed read and the answer 0x9999 both become 0, which Trailers and WriteFrameLayout take as
  // no receiver. The start goes on either way.
  if (FAILED(ReadRegister(this, 0x6F00, &word)) || word == 0x9999) word = 0;
  m_gps.store(word, std::memory_order_relaxed);
  OSTREL_TRACE("%s: gps = %hu", "InitSensor", word);
}

void CTecHoldSensor::ShutdownCamera() {
  // This path only zeroes the frame count register; the fan is not touched here.
  if (Rev4()) {
    (void)WriteRegister(this, 0x0100, 0);
    return;
  }
  (void)WriteRegister(this, 0x0A00, 0);
  (void)SetFanSpeed(0);  // stops the cooler with the fan
}

// A failing write ends only this table.
HRESULT CTecHoldSensor::WriteModeTable() {
  // A sensor without a table, or a resolution with an empty list, counts as success so the calling
  // step list carries on.
  if (Sensor().mode_table == nullptr) return S_OK;
  const HwList l = Sensor().mode_table(m_row, Index());
  if (l.triples().empty()) return S_OK;
  return SendGroup(l);
}

// ---- Exposure, gain, speed ---------------------------------------------------------------------

HRESULT CTecHoldSensor::SetExpoTimeInternal(uint32_t time) {
  // The register values depend on line length, resolution index and frame rows as well as on the
  // time, so this has to run again whenever one of those changes.
  return SendGroup(Sensor().exposure(m_row, time, m_line_length.load(std::memory_order_relaxed), Index(),
                                     m_frame_rows.load(std::memory_order_relaxed)));
}

HRESULT CTecHoldSensor::SetExpoGainInternal(uint16_t gain) { return SendGroup(A1GainList(gain)); }

HRESULT CTecHoldSensor::SetSpeedInternal(uint16_t level, bool /*force*/) {
  // The frame memory is set up from the stored window, so SetWindow must update m_window_w and
  // m_window_h before it asks for the speed.
  if (Rev4() && Sensor().speed_frame_memory) {
    (void)ConfigDdrFrames(*this, m_window_w, m_window_h, PlbIsHighDepth(), m_realtime_byte != 0, m_ring_depth);
  }
  const uint32_t l = Sensor().line_length(m_row, level, Index(), Usb3(), PlbIsHighDepth(), m_version);
  // Must be stored before the SetExpoTimeInternal call below, which reads it back; otherwise the
  // exposure would be computed with the previous line length.
  m_line_length.store(l, std::memory_order_relaxed);
  (void)WriteRegister(this, Rev4() ? 0x0700 : 0x8000, uint16_t(l));
  // Reapplies the current exposure time for the new line length. The result returned is that of
  // the exposure alone.
  return SetExpoTimeInternal(PlbGetExpoTime());
}

uint32_t CTecHoldSensor::GetLineTime() {
  if (!m_row.gps) return CooledModel::GetLineTime();
  return A1LineTimeNs(int32_t(m_line_length.load(std::memory_order_relaxed)));
}

// ---- Window, region, frame memory --------------------------------------------------------------

HRESULT CTecHoldSensor::WriteFrameLayout(uint32_t w, uint32_t h) {
  // Depth is read from the current pixel format, so a depth change must update the format before
  // the layout is written.
  const bool deep = PlbIsHighDepth();
  if (Sensor().layout == HoldLayout::k3200) {
    if (Rev4()) return ConfigDdrFrames(*this, w, h, deep, m_realtime_byte != 0, m_ring_depth);
    const A3Packing p = A3PackingOf(w, h, deep, FrameMemory());
    // 0x5A00 is written only when the packing asks for it; the other two registers are written in
    // both cases.
    if (p.new_fpga) (void)WriteRegister(this, 0x5A00, p.regs[0]);
    (void)WriteRegister(this, 0x5C00, p.regs[1]);
    return WriteRegister(this, 0x5E00, p.regs[2]);
  }
  if (!Rev4()) {
    const A1LinePacking p = A1LinePackingOf(w, h, deep);
    (void)WriteRegister(this, 0x5C00, p.word);
    return WriteRegister(this, 0x5E00, p.rows);
  }
  // With a receiver the ring and the transfer length go as one request.
  const bool gps = m_row.gps && m_gps.load(std::memory_order_relaxed) != 0;
  const A1FrameMemory m = A1FrameMemoryOf(w, h, deep, m_realtime_byte != 0, gps);
  // Kept because SetSpeedInternal passes the depth to ConfigDdrFrames on later speed changes.
  m_ring_depth = m.ring.depth;
  // The single request depends on the row's flag, not on the word read: a row with gps whose
  // receiver gave 0 still takes this path, and only the ring calculation sees the difference. It
  // returns S_OK whatever Send answers.
  if (m_row.gps) {
    HwList all = m.ring_rows;
    all.Fpga(0x5A00, m.transfer[0]).Fpga(0x5C00, m.transfer[1]).Fpga(0x5E00, m.transfer[2]);
    (void)Send(all);
    return S_OK;
  }
  (void)Send(m.ring_rows);
  (void)WriteRegister(this, 0x5A00, m.transfer[0]);
  (void)WriteRegister(this, 0x5C00, m.transfer[1]);
  return WriteRegister(this, 0x5E00, m.transfer[2]);
}

HRESULT CTecHoldSensor::SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Stored before any write because the speed step below reads the size, and SetHighBitDepth later
  // replays all four values.
  m_window_w = w, m_window_h = h, m_window_x = x, m_window_y = y;
  const HwList l = Sensor().window(m_row, m_version, Index(), w, h, x, y);
  if (Rev4()) {
    if (!l.triples().empty()) (void)Send(l);
  } else if (m_row.colour_board && Index() == 1) {
    // The colour board's binned crop: every write goes, whatever the one before answered.
    for (const HwTriple& t : l.triples()) (void)WriteRegister(this, t.reg, t.value);
  } else {
    (void)SendPairs(l);
  }
  // The row count must be in place before the forced speed, since the exposure that follows from
  // it is computed against these rows.
  m_frame_rows.store(h, std::memory_order_relaxed);
  (void)SetSpeed(m_speed, true);
  (void)WriteRegister(this, 0xB200, 1);
  (void)WriteFrameLayout(w, h);
  // Releases the hold even when earlier writes failed. Only this write's result reaches the
  // caller.
  return WriteRegister(this, 0xB200, 0);
}

void CTecHoldSensor::FrameOf(uint32_t& width, uint32_t& height) const {
  // First boards with a fixed frame report the full sensor size at every resolution index; the
  // others use the resolution table.
  if (!Rev4() && Sensor().first_board_fixed_frame) {
    width = Sensor().width, height = Sensor().height;
    return;
  }
  const ResolutionEntry& res = Cam::m_model->restab[Index()];
  width = res.width, height = res.height;
}

RoiRect CTecHoldSensor::AlignRoi(const RoiRect& rect) {
  uint32_t width = 0, height = 0;
  FrameOf(width, height);
  // Alignment and WriteRoiRegisters take their bounds from the same FrameOf, so both judge a
  // region against the same frame.
  return Sensor().align(m_row, rect, Index(), width, height);
}

void CTecHoldSensor::WriteRoiRegisters(const RoiRect& rect) {
  uint32_t width = 0, height = 0;
  FrameOf(width, height);
  // Edges become size and offset: left 100, top 50, right 740, bottom 530 gives a 640 x 480 window
  // at (100, 50). No alignment happens here, so pass the rectangle through AlignRoi first.
  const RoiRect r = RegionOrFrame(rect, width, height);
  (void)SetWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Depth, trigger ----------------------------------------------------------------------------

void CTecHoldSensor::SetHighBitDepth(bool deep) {
  // Set the pixel format before calling: this branch writes the depth from PlbIsHighDepth(), and
  // the window and speed steps on both boards read it too.
  if (Rev4()) {
    (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
    if (Sensor().depth_window_rev4) (void)SetWindow(m_window_w, m_window_h, m_window_x, m_window_y);
    (void)SetSpeed(m_speed, true);
    if (!Trigger()) (void)WriteRegister(this, 0x0100, 0xFFFF);
    return;
  }
  // The first board stops frames, holds and resets the stream, and only then changes depth, so no
  // frame mixes the two sample sizes. The window is sent again because line length and packing
  // depend on the depth.
  if (m_row.depth_stop == HoldDepthStop::kPairTable) {
    (void)WriteRegisterList(this, kDepthStopPairs, uint32_t(std::size(kDepthStopPairs)));
  } else {
    (void)WriteRegister(this, 0x0A00, 0);
    (void)WriteRegister(this, 0xB200, 1);
    win::SleepMs(1);
  }
  (void)ostrel::StreamReset(*this);
  win::SleepMs(1);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetWindow(m_window_w, m_window_h, m_window_x, m_window_y);
  (void)WriteRegister(this, 0xB200, 0);
  win::SleepMs(1);
  // In trigger mode the count stays at 0, so frames wait for the next SoftwareTrigger.
  if (Trigger()) return;
  if (m_row.restart_counted) {
    (void)SoftwareTrigger(0xFFFF);
  } else {
    (void)WriteRegister(this, 0x0A00, 0xFFFF);
  }
}

// The count goes to 0x0100 or 0x0A00 depending on the board. The driver itself uses 0xFFFF for
// free running and 0 to stop it.
HRESULT CTecHoldSensor::SoftwareTrigger(uint16_t count) {
  NoStepHooks hooks;
  if (Rev4()) return ostrel::TriggerFrames(*this, hooks, 0x0100, count, kTriggerPulse);
  return ostrel::TriggerFrames(*this, hooks, 0x0A00, count);
}

// The new mode must already be set, since Trigger() decides: entering a trigger mode sends 0 to
// end free running, and video mode sends 0xFFFF to resume it.
void CTecHoldSensor::SetTriggerMode(uint8_t /*previous*/) {
  (void)SoftwareTrigger(Trigger() ? 0 : 0xFFFF);
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, kSettleWait);
  if (FrameMemory()) (void)RunSteps(*this, hooks, kHoldPulse);
  (void)RunSteps(*this, hooks, kSettle);
}

HRESULT CTecHoldSensor::DdrFlush() {
  NoStepHooks hooks;
  switch (m_row.flush) {
    case HoldFlush::kBase: return CSonyCmos::DdrFlush();
    case HoldFlush::kReleased: return RunSteps(*this, hooks, kFlushReleased);
    case HoldFlush::kFrameMemory: break;
  }
  // Without frame memory there is nothing to flush, which counts as success. The kReleased case
  // above does not make this check.
  if (!FrameMemory()) return S_OK;
  return RunSteps(*this, hooks, kFrameMemoryFlush);
}

HRESULT CTecHoldSensor::SetRealtime(uint8_t mode) {
  // Stored before the write because later layout and speed changes read it when they set up the
  // frame memory.
  m_realtime_byte = mode;
  if (Rev4()) return CUsb::SetRealtime(mode);
  return WriteRegister(this, 0xB600, mode);
}

// ---- Sensor controls ---------------------------------------------------------------------------

HRESULT CTecHoldSensor::SetConversionGain(int32_t mode) {
  // Only the low byte counts: 1 and -1 give 1, while 0x100 gives 0.
  const uint8_t on = (mode & 0xFF) != 0 ? 1 : 0;
  if (Sensor().cg_guarded) {
    (void)WriteSensorReg8(this, 0x0710, on);
  } else {
    (void)WriteRegister(this, 0x1007, uint16_t(0x10 << 8 | on));
  }
  // Has the gain processed again after the conversion gain changes, and returns that result in
  // place of the write's.
  return CallExpoProcGain();
}

HRESULT CTecHoldSensor::SetBlackLevel(int32_t level) {
  // The list depends on sample depth, and the single-write path below relies on it holding at
  // least two entries.
  const HwList l = A1BlackLevelList(level, PlbIsHighDepth());
  if (Rev4() && Sensor().black_level_bulk_rev4) return Send(l);
  (void)WriteRegister(this, l.triples()[0].reg, l.triples()[0].value);
  return WriteRegister(this, l.triples()[1].reg, l.triples()[1].value);
}

// ---- Cooling -----------------------------------------------------------------------------------

int32_t CTecHoldSensor::GetTecVoltage() {
  if (!m_row.cooler_value) return CooledModel::GetTecVoltage();
  return ostrel::ReadCoolerValue(Port(), m_cooler_on, cooler_reg::kCoolerValue);
}

HRESULT CTecHoldSensor::SetTecEnable(int32_t on) {
  if (m_row.cooler == HoldCooler::kBoard) return CooledModel::SetTecEnable(on);
  return SetColourTec(on != 0);
}

// The colour boards' own switch-on; the first failure is returned and the cooler flag is
// set only once the switch-on write went through.
HRESULT CTecHoldSensor::SetColourTec(bool on) {
  if (m_row.cooler == HoldCooler::kColourRev4) {
    // Cleared first, so a failure at any later step leaves the cooler marked as off.
    m_cooler_on = false;
    HRESULT hr = WriteRegister(this, cooler_reg::kEnable, 0);
    if (FAILED(hr)) return hr;
    if (!on) return WriteRegister(this, cooler_reg::kPowerStage, 0);
    // The stages are zeroed with waits between them before 0x30 goes to 0x4800, and the enable
    // follows only if the whole list was sent.
    const HwList start = HwList().Fpga(0x4900, 0).Wait(10).Fpga(0x4400, 0).Wait(10).Fpga(0x4800, 0x30);
    if (FAILED(hr = Send(start)) || FAILED(hr = WriteRegister(this, cooler_reg::kEnable, 1))) return hr;
    m_cooler_on = true;
    return S_OK;
  }
  HRESULT hr = SetFpgaReg(Port(), m_cooler_mode, 0, 0x2700);
  if (FAILED(hr)) return hr;
  if (!on) {
    win::SleepMs(20);
    return WriteRegister(this, 0xF000, 0);
  }
  if (FAILED(hr = WriteRegisterList(this, kColourCoolerStart, uint32_t(std::size(kColourCoolerStart))))) return hr;
  // The switch-on works on a local, so a failed write does not record the new state in
  // m_cooler_mode.
  uint8_t switched = 0;
  if (FAILED(hr = SetFpgaReg(Port(), switched, 1, 0x2700))) return hr;
  m_cooler_mode = switched;
  return S_OK;
}

// The colour first board switches its heater off at 0x2500 and on at 0x4500 with the
// level value in 0x4700.
HRESULT CTecHoldSensor::SetHeat(int32_t level) {
  if (m_row.cooler != HoldCooler::kColourFirst) return CooledModel::SetHeat(level);
  if (level == 0) {
    (void)WriteRegister(this, 0x2500, 0);
    return S_OK;
  }
  // The level goes in before the switch-on, and a failure here returns early, so the heater is not
  // switched on with a stale level.
  const HRESULT hr = WriteRegister(this, 0x4700, HeaterLevelValue(level, 0));
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0x4500, 1);
}

HRESULT CTecHoldSensor::SetTaillight(int32_t on) {
  // The version check applies to Rev4() boards only; others go straight to the shared
  // implementation.
  if (Rev4() && m_version < m_row.taillight_from) return E_NOTIMPL;
  return CooledModel::SetTaillight(on);
}

}  // namespace ostrel::models::cooled_a

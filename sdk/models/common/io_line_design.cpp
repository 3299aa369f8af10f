#include "models/common/io_line_design.h"

#include <algorithm>
#include <vector>

#include "models/frame/cooling.h"
#include "models/common/step_chain.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_a {

// ---- Arithmetic -------------------------------------------------------------------------

uint64_t IoTicks(const IoLineRow& row, double microseconds) { return TicksOf(microseconds, row.ticks_per_us); }

HwList& AppendTicks(HwList& list, const TickRegisters& regs, uint64_t count) {
  const TickWords w = SplitTicks(count, regs.width);
  const uint16_t words48[3] = {w.top, w.high, w.low};
  const uint16_t words32[3] = {w.high, w.low, 0};
  const uint16_t* words = regs.width == TickWidth::k48 ? words48 : words32;
  for (size_t i = 0; i < regs.regs.size(); ++i) {
    if (regs.regs[i] != 0) list.Fpga(regs.regs[i], words[i]);
  }
  return list;
}

HwList& AppendEngineTiming(HwList& list, const IoLineRow& row, const EngineTiming& timing) {
  AppendTicks(list, row.exposure, timing.exposure_ticks);
  if (row.offset != 0) list.Fpga(row.offset, uint32_t(std::min<uint64_t>(timing.offset_ticks, 0xFFFF)));
  AppendTicks(list, row.readout, timing.readout_ticks);
  AppendTicks(list, row.period, timing.period_ticks);
  return AppendTicks(list, row.start_line, timing.start_line);
}

uint64_t PeriodTicks(const IoLineRow& row, uint32_t precise) {
  if (precise == 0) return 0;
  return IoTicks(row, double(10000000u / precise));
}

HwList SoftwarePulseList(const IoLineRow& row) {
  HwList l;
  return l.Fpga(row.pulse, 0).Fpga(row.pulse, 1).Fpga(row.pulse, 0);
}

bool PulseWanted(const IoLineRow& row, uint8_t source, bool mixed) { return source == row.software_source || mixed; }

HwList SequencerExposureList(const IoLineRow& row, uint32_t step, uint64_t ticks) {
  HwList l;
  l.Fpga(row.sequencer_step, step);
  return AppendTicks(l, row.step_exposure, ticks);
}

HwList SequencerGainList(const IoLineRow& row, uint32_t step, uint32_t gain_percent) {
  HwList l;
  return l.Fpga(row.sequencer_step, step).Fpga(row.step_gain, uint16_t(GainTenthsDb(gain_percent) + 1));
}

// ---- Precise frame-rate bounds -----------------------------------------------------------

uint32_t PreciseFrameLines(double clock_mhz, uint32_t line_length, uint32_t precise, uint32_t min_frame) {
  const uint64_t numerator = uint64_t(clock_mhz * 10000000.0 + 0.5);
  const uint32_t v =
      FrameLines({.numerator = numerator, .line_length = line_length, .precise = precise, .min_frame = min_frame});
  return std::max(v, min_frame);
}

uint32_t TriggerPreciseMax(double clock_mhz, uint32_t readout_lines, uint32_t line_length) {
  return uint32_t(10000000.0 / (double(readout_lines) * line_length / clock_mhz + 1.0));
}

uint32_t TriggerPreciseMin(double clock_mhz, uint32_t line_length) {
  return uint32_t(10000000.0 / (double(line_length) * (65535.0 / clock_mhz) + 15000000.0));
}

// ---- Bodies over the driver -------------------------------------------------------------

HRESULT SendIoList(RegisterPort& port, const IoLineRow& row, const HwList& list) {
  if (list.triples().empty()) return S_OK;
  if (row.form == IoListForm::kTriples) return WriteTriples(port, list);
  std::vector<uint16_t> pairs;
  pairs.reserve(list.triples().size() * 2);
  for (const HwTriple& t : list.triples()) pairs.insert(pairs.end(), {t.reg, t.value});
  return port.WriteRegBulk(pairs.data(), uint32_t(pairs.size() * sizeof(uint16_t)));
}

HRESULT SendSoftwarePulse(RegisterPort& port, const IoLineRow& row, PulseForm form) {
  if (form == PulseForm::kOneList) return SendIoList(port, row, SoftwarePulseList(row));
  for (const uint16_t v : {0, 1, 0}) {
    const HRESULT hr = port.WriteRegister(row.pulse, v);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

namespace {

HRESULT PulseIfWanted(IoLineDriver& d, const IoLineRow& row, PulseForm form) {
  CIoUsb& io = d.IoLines();
  if (!PulseWanted(row, io.m_trigger_source, d.IoLineMixed())) return S_OK;
  return SendSoftwarePulse(*io.m_device, row, form);
}

}  // namespace

HRESULT TriggerFramesIoLine(IoLineDriver& d, const IoLineRow& row, uint16_t count) {
  if (count == 0) return d.IoLineRearm();
  CIoUsb& io = d.IoLines();
  if (count == 0xFFFF) {
    if (row.continuous == ContinuousRule::kLeaveTriggerMode) return d.IoLineTriggerWriter(false);
    const HRESULT hr = io.m_device->WriteRegister(row.frames, 0xFFFF);
    if (FAILED(hr)) return hr;
    return PulseIfWanted(d, row, row.continuous_pulse);
  }
  // A failed count or pulse is answered: otherwise a trigger reports success for frames
  // that never come.
  const HRESULT hr = io.SetBurstCount(count);
  if (FAILED(hr)) return hr;
  return PulseIfWanted(d, row, row.count_pulse);
}

HRESULT RearmIoLine(IoLineDriver& d, CUsb& usb, uint32_t count_wait_ms) {
  StepChain c;
  c.Then([&] { return usb.Pause(1); })
      .Wait(10)
      .Then([&] { return d.IoLineTriggerWriter(false); })
      .Then([&] { return d.IoLines().SetBurstCount(1); })
      .Wait(count_wait_ms)
      .Then([&] { return d.IoLineTriggerWriter(true); })
      .Then([&] { return usb.DdrFlush(); })
      .Then([&] { return usb.Pause(0); })
      .Wait(10);
  if (FAILED(c.result())) (void)usb.Pause(0);
  return c.result();
}

HRESULT SetSequencerIoLine(IoLineDriver& d, const IoLineRow& row, uint8_t on) {
  const HRESULT hr = d.IoLines().m_device->WriteRegister(row.sequencer_on, on);
  if (SUCCEEDED(hr) && on == 0) (void)d.IoLineReapply();
  return hr;
}

void EnterTriggerModeIoLine(IoLineDriver& d, const IoLineRow& row, uint8_t mode) {
  CIoUsb& io = d.IoLines();
  (void)d.IoLineTriggerWriter(true);
  if (mode == 1) {
    (void)io.SetTriggerSource(row.software_source);
  } else {
    (void)io.m_device->WriteRegister(row.mixed, d.IoLineMixed() ? 1 : 0);
  }
}

HRESULT LeaveTriggerWritesIoLine(IoLineDriver& d, const IoLineRow& row) {
  RegisterPort& port = *d.IoLines().m_device;
  (void)port.WriteRegister(row.mixed, 0);
  return port.WriteRegister(row.sequencer_on, 0);
}

HRESULT SetDdrRealtimeIoLine(RegisterPort& port, uint8_t mode, uint16_t ring_count, uint16_t reg) {
  return port.WriteRegister(reg, mode != 0 ? 0 : ring_count);
}

}  // namespace ostrel::models::uncooled_a

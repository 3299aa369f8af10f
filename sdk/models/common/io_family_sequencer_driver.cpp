// The driver's exposure sequencer: on/off and one entry's exposure time or gain.
#include "models/common/io_family_driver.h"
#include "models/common/io_family_sequencer.h"

namespace ostrel {

// S_OK tells only that the mode write worked; the result of restoring the normal exposure is
// dropped.
HRESULT IoFamilyDriver::SetSequencerMode(uint8_t mode) {
  const HRESULT hr = WriteRegister(this, 0xEC50, mode);
  if (FAILED(hr)) return hr;
  if (mode == 0) (void)CallExpoProcBoth();  // the normal exposure and gain again
  return S_OK;
}

// The rows follow the line length, frame minimum, resolution and trigger state at the moment of
// the call.
HRESULT IoFamilyDriver::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  SequencerTimeInputs in;
  in.entry = step;
  in.time_us = time;
  in.tick_factor = m_row.tick_factor;
  in.line_length = m_line_length.load(std::memory_order_relaxed);
  in.precise = m_precise;
  in.min_frame = m_min_frame.load(std::memory_order_relaxed);
  in.window_frame = m_window_frame.load(std::memory_order_relaxed);
  in.resolution = m_resolution;
  in.trigger = Trigger();
  return Send(SequencerTimeList(SequencerFormsOf(Member()), in));
}

// The gain is cut to 16 bits, and conversion-gain setting 2 is taken as HDR.
HRESULT IoFamilyDriver::SetSequencerGain(uint32_t step, uint32_t gain) {
  const SequencerForms& forms = SequencerFormsOf(Member());
  const uint16_t code = SequencerGainCode(forms.gain, uint16_t(gain), PlbGetCG(), PlbGetCG() == 2);
  if (forms.gain_bulk) return Send(HwList().Fpga(0xEC52, step).Fpga(0xEC43, code));
  // The code row carries no entry number, so a failed entry write must stop the code from being
  // sent.
  const HRESULT hr = WriteRegister(this, 0xEC52, uint16_t(step));
  return FAILED(hr) ? hr : WriteRegister(this, 0xEC43, code);
}

}  // namespace ostrel

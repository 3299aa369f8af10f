// The exposure sequencer of the I/O family as arithmetic: the register rows of one
// entry's exposure time (tick, line and window forms) and one entry's gain code.
// Entry 0 is the camera's normal exposure and gain.
#pragma once

#include <cstdint>

#include "models/frame/hw_list.h"

namespace ostrel {

enum class SeqTimeForm : uint8_t { kTick, kLine, kWindow };
enum class SeqLead : uint8_t { kNone, kFive, kD4, kD5, kD14 };
enum class SeqGainForm : uint8_t { k03dB, k03dBHigh, k03dBCgNotLow, k03dBCgHigh, k01dB, k01dBPlusOne, kD2 };

struct SequencerForms {
  SeqTimeForm time;
  SeqLead lead;        // tick form: the lead time subtracted from the exposure
  double clock_mhz;    // line form: the sensor clock (0: lines counted in ticks)
  uint32_t k_numerator;// line form: clock x 10,000,000
  uint32_t margin;     // line form
  SeqGainForm gain;
  bool gain_bulk;      // one bulk block, else two writes
};

const SequencerForms& SequencerFormsOf(int d);

struct SequencerTimeInputs {
  uint32_t entry = 0;
  uint32_t time_us = 0;
  double tick_factor = 0;       // I/O-clock ticks per microsecond
  uint32_t line_length = 0;     // L
  uint32_t precise = 0;         // p
  uint32_t min_frame = 0;       // the member's minimum frame length
  uint32_t window_frame = 0;    // B of the window form
  uint8_t resolution = 0;
  bool trigger = false;
};

// The rows of one entry's exposure time in the order they are written: FPGA triples
// for the bulk forms, host pairs (target 0) for the line form.
// The tick count saturates at 0xFFFFFFFF instead of wrapping for long entries.
HwList SequencerTimeList(const SequencerForms& forms, const SequencerTimeInputs& in);

// The 16-bit gain code of one entry (`cg` the conversion-gain setting, `hdr` its HDR form).
uint16_t SequencerGainCode(SeqGainForm form, uint16_t gain, uint8_t cg, bool hdr);

}  // namespace ostrel

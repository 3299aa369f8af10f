// The settings pass the 800 x 620 cameras' device-data targets share (13C6's class and
// its rows, and the 800 x 600 camera that answers the same operations): in video and both
// trigger modes, with the mode change before each, a strobe kept across the input's
// exposure, gain, a region, the thermometer, the sequencer, a trigger count of [12] and the
// cancel.
#pragma once

#include "model_open_fuzz.h"

namespace fuzz_models {

template <class Driver>
void TriggerModeRounds800x620(Driver& d, const uint8_t* data, size_t size, size_t strobe_words) {
  for (const uint8_t mode : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
    const uint8_t previous = d.m_trigger_mode;
    d.m_trigger_mode = mode;
    d.SetTriggerMode(previous);
    StrobeExposureAndGain(d, data, size, strobe_words, ExposureOf(data));
    WriteInputRegion(d, data);
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    (void)d.SetSequencerMode(data[12] & 1);
    (void)d.SetSequencerExpoTime(data[12] % 8, uint32_t(data[7] | data[8] << 8));
    (void)d.SetSequencerGain(data[12] % 8, uint32_t(data[4]) * 40);
    (void)d.SoftwareTrigger(uint16_t(data[12]));
    (void)d.SoftwareTrigger(0);
  }
  (void)d.StopCamera();
}

}  // namespace fuzz_models

/*
 * Supplies the two rows of the 2992 x 3000 pair and the overrides that join the shared sensor
 * helpers to the camera's port. The sequencer overrides build a register list from the arguments
 * and send it, handing the result of the send back to the caller.
 */
#include "models/cooled_c/cooled_2992.h"

#include <algorithm>
#include <span>

#include "models/common/group_c_frame_rows.h"

namespace ostrel::models::cooled_c {

const Cooled2992Row kC08{.frame = *FrameRowOf("CCooledC08"),
                         .variant = {.window = kWindow2992Mono,
                                     .colour = false,
                                     .dummy_count_at_least_one = true,
                                     .dummy_gives_source_back = true,
                                     .arms_external_mode = true,
                                     .cancel_line_after_exposure = true,
                                     .cancel_settle_ms = 50,
                                     .trigger_settle_ms = 10}};
// Differs from kC08 in window, colour, the order of the trigger cancel and its last sleep, 10 ms
// against 50.
const Cooled2992Row kC09{.frame = *FrameRowOf("CCooledC09"),
                         .variant = {.window = kWindow2992Colour,
                                     .colour = true,
                                     .dummy_count_at_least_one = true,
                                     .dummy_gives_source_back = true,
                                     .arms_external_mode = true,
                                     .cancel_line_after_exposure = false,
                                     .cancel_settle_ms = 10,
                                     .trigger_settle_ms = 10}};

// m_row is bound only after the base is built, so the base constructor must not reach variant() or
// colour(). It is a reference, so the row has to outlive the camera.
CCooledC08::CCooledC08(const Cooled2992Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : Sensor2992Io(row.frame, kIoClock2992, {.line_length = 1000, .width = 2992, .height = 3000, .min_frame = 0,
                                             .min_line = 0},
                   model, config, path),
      m_row(row) {}

CCooledC08::~CCooledC08() = default;

// The flag is stored before the base's call and stays changed even if that call fails.
HRESULT CCooledC08::SetRealtime(uint8_t mode) {
  m_realtime = mode;
  return CUsb::SetRealtime(mode);
}

HRESULT CCooledC08::IspSetGamma(const uint16_t* curve, uint8_t bit_depth) {
  return UploadGamma2992(Port(), curve, bit_depth);
}

// The entry is computed from the line length, window height, readout and low-noise state at the
// time of the call. The step is cut to 16 bits, so 65537 addresses step 1.
HRESULT CCooledC08::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return Send(SequencerExposureList2992(uint16_t(step), time,
                                        {.line_length = line_length(),
                                         .window_height = window_height(),
                                         .index = uint8_t(m_resolution),
                                         .low_noise = PlbIsLowNoise()}));
}

HRESULT CCooledC08::SetSequencerGain(uint32_t step, uint32_t gain) {
  return Send(SequencerGainList2992(uint16_t(step), gain));
}

}  // namespace ostrel::models::cooled_c

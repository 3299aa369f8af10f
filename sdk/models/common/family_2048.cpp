/*
 * Turns window sizes, levels and strengths into register lists and values, most of them addressed
 * through one of two constant maps that the caller picks. These builders only compute, and sending
 * a list is left to the caller. The link training alone talks to the camera: it polls over USB and
 * sleeps between steps, so it blocks its caller.
 */
#include "models/common/family_2048.h"

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/denoise_map.h"
#include "win/clock.h"

namespace ostrel::models::cooled_d {

namespace {

// The first register stands apart; the other 21 run from 0xB200 to 0xDA00.
constexpr std::array<uint16_t, 22> Map1Range() {
  std::array<uint16_t, 22> r{};
  r[0] = 0xA000;
  for (size_t i = 1; i < r.size(); ++i) r[i] = uint16_t(0xB200 + (i - 1) * 0x200);
  return r;
}
constexpr std::array<uint16_t, 22> Map2Range() {
  std::array<uint16_t, 22> r{};
  for (size_t i = 0; i < r.size(); ++i) r[i] = uint16_t(0x8100 + i * 0x100);
  return r;
}

}  // namespace

const RegisterMap kMap1 = {
    .train_start = 0x7000, .train_state = 0x7E00, .train_restart = 0x6400, .apply = 0x7200,
    .frames = 0x7400, .expo_hi = 0x7C00, .expo_lo = 0x7600, .resolution = 0x8200, .mode = 0x8400,
    .conversion_gain = 0xAE00, .denoise_control = 0xF800,
    .win_row = 0xA800, .win_rows = 0xA400, .win_column = 0xA600, .win_columns = 0xA200,
    .readout_row = 0x8000, .readout_rows = 0x6200, .hold = 0xE800,
    .ring = {0x5000, 0x5200, 0x5400, 0x5600, 0x5800}, .reload = 0xE400, .usm_a = 0x4000, .usm_b = 0x4200,
    .denoise_range = Map1Range(), .denoise_spatial = {0xDC00, 0xDE00, 0xF000, 0xF200, 0xF400, 0xF600}};

// The maps reuse addresses for different roles: 0x8000 is denoise_control here but readout_row in
// the first map, so the map must match the camera.
const RegisterMap kMap2 = {
    .train_start = 0x1F02, .train_state = 0x1F01, .train_restart = 0x1F0A, .apply = 0x1F03,
    .frames = 0x1F04, .expo_hi = 0x1F05, .expo_lo = 0x1F06, .resolution = 0x0D00, .mode = 0x0E00,
    .conversion_gain = 0x0C00, .denoise_control = 0x8000,
    .win_row = 0x0B00, .win_rows = 0x0900, .win_column = 0x0A00, .win_columns = 0x0800,
    .readout_row = 0x1F08, .readout_rows = 0x1F09, .hold = 0xB200,
    .ring = {0xB600, 0xB800, 0xBA00, 0xBC00, 0xBE00}, .reload = 0xB400, .usm_a = 0x2A00, .usm_b = 0x2B00,
    .denoise_range = Map2Range(), .denoise_spatial = {0x9700, 0x9800, 0x9900, 0x9A00, 0x9B00, 0x9C00}};

DdrRing DdrRingOf(const RegisterMap& map, uint32_t w, uint32_t h, bool deep, bool realtime, RingUnits units) {
  DdrRing r;
  const uint32_t pixels = w * h;  // 32 bits, as the camera counts them
  // In word units two 8-bit samples share a word, and frame_bytes then counts words. In bytes,
  // 2048 x 2048 at 8 bits gives 4194304 + 4104 = 4198408, and 512000000 / 4198408 - 1 = 120
  // frames.
  const RingLayout ring = units == RingUnits::kWords
                              ? FrameRing(deep ? pixels : pixels / 2, kFrameMarginWords, kRingWords)
                              : FrameRing(uint64_t(pixels) * (deep ? 2 : 1), kFrameMargin, kRingMemory);
  r.frame_bytes = ring.slot_bytes;
  r.frames = ring.depth;
  r.ring.Fpga(map.ring[0], realtime ? 0 : r.frames)
      .Fpga(map.ring[1], r.frame_bytes & 0xFFF8)
      .Fpga(map.ring[2], r.frame_bytes >> 16)
      .Fpga(map.ring[3], ring.ring_bytes & 0xFFFF)
      .Fpga(map.ring[4], ring.ring_bytes >> 16);
  // Units are samples, so 256 deep ones are also 512 bytes. For 2048 x 2048 at 8 bits, 4194368 /
  // 512 is 8192 blocks with 64 over, written as 64 / 8 = 8.
  const uint32_t unit = deep ? 256 : 512;
  const uint32_t sent = pixels + (deep ? 32 : 64);
  const uint32_t blocks = sent / unit;
  r.packing.Fpga(0x5A00, (sent % unit) / (deep ? 4 : 8)).Fpga(0x5C00, blocks & 0xFFFF).Fpga(0x5E00, blocks >> 16);
  return r;
}

RoiRect AlignRoi2048(const RoiRect& in, uint32_t width, uint32_t height, int32_t column_step, int32_t min_w,
                     int32_t min_h) {
  const RoiGrid grid{.column_step = column_step, .row_step = 4, .min_width = min_w, .min_height = min_h};
  return AlignRegion(in, grid, int32_t(width), int32_t(height));
}

// Level 3 takes the default and so does 0, so a caller must handle level 0 itself.
uint16_t FanSpeedValue(uint16_t level) {
  switch (level) {
    case 1: return 450;
    case 2: return 300;
    case 4: return 0;
    default: return 150;
  }
}

uint32_t FamilyCaps(uint32_t word, uint64_t record_flags) {
  return word | (((record_flags >> 56) & 1) != 0 ? 0x10000u : 0u);
}

HwList UnsharpList(const RegisterMap& map, uint16_t level) {
  // Levels 0 to 2 give 0, and the quotient fits its byte up to level 767.
  const uint8_t v = uint8_t(level / 3);
  return HwList().Fpga(map.usm_a, v).Fpga(map.usm_b, v);
}

// The leading 0 makes the 1 a rising edge even if the register was left at 1.
HwList TriggerPulseList() { return HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0); }

HwList DenoiseList(const RegisterMap& map, uint8_t strength) {
  return DenoiseCoefficientList(
      {.range = map.denoise_range, .spatial = map.denoise_spatial, .control_reg = map.denoise_control}, strength);
}

// Write results are dropped, so a lost write shows only as a state that never reaches 3. With the
// default plan a failure sleeps at least 116 ms: ten waits of 10 and eight restarts of 2.
HRESULT TrainAdcLink(CUsb& usb, const RegisterMap& map, const TrainingPlan& plan) {
  uint16_t state = 0;
  for (uint16_t poll = 0; poll < plan.polls; ++poll) {
    state = 0;
    (void)WriteRegister(&usb, map.train_start, 1);
    win::SleepMs(plan.start_wait_ms);
    if (FAILED(ReadRegister(&usb, map.train_state, &state))) state = 0;
    // This comes before the second read, so a link that moves from 1 to 3 is acknowledged once.
    if ((state == 1 || state == 3) && plan.ack != 0) (void)WriteRegister(&usb, plan.ack, 0x3B32);
    if (state == 1) {
      win::SleepMs(2);
      if (FAILED(ReadRegister(&usb, map.train_state, &state))) state = 0;
    } else if (state == 3) {
      win::SleepMs(2);
    }
    if (state == 3) {
      (void)WriteRegister(&usb, map.apply, 1);
      return S_OK;
    }
    // The last poll skips the restart because no poll would follow to read its outcome.
    if (!plan.restart || poll == 0 || poll + 1 >= plan.polls) continue;
    (void)WriteRegister(&usb, map.train_restart, 1);
    win::SleepMs(plan.restart_wait_ms);
    (void)WriteRegister(&usb, map.train_start, 1);
  }
  OSTREL_TRACE_ERROR("%s: train state timeout, %hu", plan.tag, state);
  return kTrainingTimeout;
}

}  // namespace ostrel::models::cooled_d

// What the seven cooled 2048 x 2048 cameras share (CCooledD01-D03, D07-D10): an FPGA
// that times the sensor, trains its serial ADC link at every start, keeps frames in a
// DDR ring of 512,000,000 bytes and answers one of two register maps; the trigger and
// timer block 0xEC00-0xEC69 is the same in both. The bodies here are free functions over
// a map: register lists for the ring, the packing and the denoise block, the region
// rule, the fan and capability values, and the link training.
//
// Threads: none of their own; the camera object serialises the calls on one camera.
#pragma once

#include <array>
#include <cstdint>

#include "base/sensor/cam.h"
#include "base/usb/cusb.h"
#include "models/frame/frame_math.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"

namespace ostrel::models::cooled_d {

inline constexpr uint32_t kSensorSide = 2048;
inline constexpr uint32_t kRingMemory = 512000000;
inline constexpr uint32_t kFrameMargin = 4104;  // bytes the camera adds to every frame of the ring
inline constexpr uint32_t kRingWords = 256000000;
inline constexpr uint32_t kFrameMarginWords = 4096;
inline constexpr HRESULT kTrainingTimeout = HRESULT(0x8007001Fu);

// The roles whose registers differ between the two maps.
struct RegisterMap {
  uint16_t train_start, train_state, train_restart, apply;
  uint16_t frames;  // frames to output: 0xFFFF free run, 0 stop, n per trigger
  uint16_t expo_hi, expo_lo;
  uint16_t resolution, mode;
  uint16_t conversion_gain;
  uint16_t denoise_control;
  uint16_t win_row, win_rows, win_column, win_columns;
  uint16_t readout_row, readout_rows;
  uint16_t hold;
  std::array<uint16_t, 5> ring;  // frames, frame bytes lo / hi, ring bytes lo / hi
  uint16_t reload;
  uint16_t usm_a, usm_b;
  std::array<uint16_t, 22> denoise_range;
  std::array<uint16_t, 6> denoise_spatial;
};

// Map 1 (CCooledD01, D08, D09, D10).
extern const RegisterMap kMap1;
// Map 2 (CCooledD02, D03, D07).
extern const RegisterMap kMap2;

// ---- The DDR ring and the transfer packing ------------------------------------------------

struct DdrRing {
  uint32_t frame_bytes = 0;  // window bytes + 4104
  uint16_t frames = 0;       // 512,000,000 / frame bytes - 1, kept for the real-time switch
  HwList ring;               // the five ring registers (frames 0 in real-time mode)
  HwList packing;            // 0x5A00 remainder, 0x5C00 / 0x5E00 blocks
};
// How the ring counts: bytes (512,000,000 of them, 4104 added to a frame) or, on the HDR
// camera, 16-bit words (256,000,000, 4096 added; a frame of 8-bit samples is half its
// pixels).
enum class RingUnits : uint8_t { kBytes, kWords };
// w x h samples (two bytes each when deep) a frame; the transfer is the frame plus 64
// bytes in blocks of 512 bytes with the rest in 8-byte words.
DdrRing DdrRingOf(const RegisterMap& map, uint32_t w, uint32_t h, bool deep, bool realtime,
                  RingUnits units = RingUnits::kBytes);

// ---- Regions -------------------------------------------------------------------------------

// Rows on 4, columns on `column_step` (8, the HDR camera 16); all zero is the whole
// `width` x `height`; a region below `min_w` x `min_h` grows away from the nearer edge.
RoiRect AlignRoi2048(const RoiRect& in, uint32_t width, uint32_t height, int32_t column_step, int32_t min_w,
                     int32_t min_h);

// ---- Cooling, fan, capabilities ----------------------------------------------------------

// The fan speed register's value of a non-zero level: 450, 300, 150, 0 for levels 1 to 4,
// 150 above.
uint16_t FanSpeedValue(uint16_t level);
// The capability word over its model's base word: 0x10000 when bit 56 of the record's
// flag word is set.
uint32_t FamilyCaps(uint32_t word, uint64_t record_flags);

// ---- Camera-side image processing -----------------------------------------------------------

// The unsharp mask: both registers = level / 3.
HwList UnsharpList(const RegisterMap& map, uint16_t level);
// The 29 denoise pairs of `strength`: 22 range weights, six spatial ones, the control
// value last (8 with the filter bypassed at strength 0).
HwList DenoiseList(const RegisterMap& map, uint8_t strength);

// The software trigger's pulse on 0xEC0A: 0, 1, 0.
HwList TriggerPulseList();

// ---- ADC link training ---------------------------------------------------------------------

// A training: ten polls; each starts the training, waits (10 ms) and reads the state: 3
// is trained, 1 is read once more 2 ms later (either acknowledged first where the plan
// names a register). Between polls from the second on the link is restarted, where the
// plan restarts (the restart held 2 ms); a link trained is applied. A failed read counts
// as state 0. The last poll's failure logs "<tag>: train state timeout, <state>" and
// answers 0x8007001F.
struct TrainingPlan {
  uint16_t polls = 10;
  const char* tag = "InitSensor";
  uint16_t ack = 0;  // written 0x3B32 on state 1 or 3; 0: none
  bool restart = true;
  uint32_t start_wait_ms = 10;
  uint32_t restart_wait_ms = 2;
};
HRESULT TrainAdcLink(CUsb& usb, const RegisterMap& map, const TrainingPlan& plan = {});

}  // namespace ostrel::models::cooled_d

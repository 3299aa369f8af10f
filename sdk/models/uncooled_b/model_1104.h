// CModel1104 (monochrome), CModel1102 and CModel1158 (colour): the 4640 x 3506 sensor on
// the simpler uncooled board. Full-frame readout only: no region, no long exposure. The
// sensor's registers go through the board's two-step sensor window; the board paces the
// frames (frame length 0x4000 / 0x5000 in lines of the 0x8000 line length) and counts
// released frames in 0x0A00 (0 stops, n frames, 0xFFFF runs). Readout modes by index:
// 0 full 4640 x 3506, 1 binned 2 x 2 (2304 x 1750), 2 binned 3 x 3 (1536 x 1168).
//
// 1104 and 1102 trigger, and set the black level themselves; 1102 only checks its
// start-up's writes differently. 1158 has no trigger input and always streams: it keeps
// the sensor base's trigger and black level, starts and switches its readout mode with
// the mode rows and reads every requested frame twice, the second delivered (the row's
// `still_reads`). The still-mode camera 1156 on the 0x230A board shares none of this.
//
// Gain code and the exposure's arithmetic are the cooled 4640 board's bodies
// (common/family_4640.h); only the frame-length register and 8-bit frame differ.
//
// Not a row of CUncooled4640 (same sensor on the cooled boards): the simpler board's
// exposure and gain rows sent one by one against the A7 boards' bodies, no region, long
// exposure, flush or realtime switch, and 1158's continuous start and still switch.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or depth: the
// line length is a relaxed atomic, read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "models/common/family_4640.h"
#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::uncooled_b {

// How a member starts: 1104 ends on a refused first list; 1102 writes the first list's
// two rows one by one (only the first refusal ends it) and also ends on a refused second
// list; 1158 runs its own resolution start and mode switch (`WriteModeRegisters`).
enum class Start1104 : uint8_t { kMono, kColour, kContinuous };

struct Row1104 {
  FrameRow frame{};                                     // the roster's row
  const cooled_b::LineTable4640& (*lines)() = nullptr;  // the member's speed table
  Start1104 start = Start1104::kMono;
};

extern const Row1104 kCModel1104;
extern const Row1104 kCModel1102;
extern const Row1104 kCModel1158;

// ---- Arithmetic -----------------------------------------------------------------------

// The line length of speed `level` in `mode` (a level outside the member's table 6440),
// doubled for deep readout on USB 2.
uint32_t LineLength1104(const Row1104& row, uint16_t level, uint8_t mode, bool deep, bool usb3);

// lines = trunc(t x 588.929 / (2 m L) + 0.5) (m = 6 at mode 0 deep, else 5; 0 past 32
// bits or for L 0, then 1) counted back from V = 3710 (mode 0 deep), 3809 (mode 0 8-bit),
// 2051 (mode 1) or 1540 (mode 2) with margin 10; sensor 0x56 = 0, 0x57 = S & 0x1FFF, then
// 0x4000 = V >> 16 and 0x5000 = the low word.
cooled_b::Exposure4640 ExposureOf1104(uint32_t time_us, uint32_t line_length, uint8_t mode,
                                      bool deep);

// Sensor 0x52 = the gain code (the cooled board's law), 0x54 = 0x100.
HwList GainList1104(uint16_t gain_percent, uint8_t mode, bool deep);

// The black level's sensor value: v x 4 at 8 bits, v / 4 deep, v itself deep in mode 0.
uint32_t BlackLevel1104(int32_t level, uint8_t mode, bool deep);

// 0x2000 = mode and 0x1200 = 4 (mode 0 deep), 1 (mode 0 8-bit), 2 or 3.
HwList ModeRegisters1104(uint8_t mode, bool deep);

// ---- Driver ----------------------------------------------------------------------------

class CModel1104 : public uncooled_a::UncooledModel<CModel1104> {
 public:
  CModel1104(const Row1104& row, const ModelRecord* model, Implcfg* config,
             const std::string& path);
  ~CModel1104() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetFanSpeed(int32_t speed) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  // 1158's readout-mode switch (the still flag unused); the others have none.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // sensor 0x0A = 1, 0x0A00 = 0, 0x0A00 = n, each only after the one before went through.
  HRESULT TriggerFrames(uint16_t n);

  const Row1104& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }

 private:
  uint8_t Mode() const { return m_resolution > 2 ? 2 : uint8_t(m_resolution); }
  bool Deep() const { return PlbIsHighDepth(); }
  bool OwnTrigger() const { return m_row.start != Start1104::kContinuous; }
  HRESULT Sensor(const HwList& list);  // sensor rows and waits; the first refusal ends it
  HRESULT WriteModeRegisters();
  HRESULT StartMono();
  HRESULT StartContinuous();

  const Row1104& m_row;
  std::atomic<uint32_t> m_line_length{6440};
};

}  // namespace ostrel::models::uncooled_b

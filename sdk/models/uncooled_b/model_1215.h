// CModel1215: the monochrome 4640 x 3506 camera without cooling whose FPGA has the
// cooled third board's layout. Sensor registers go through the FPGA's two-step window;
// the FPGA paces the frames (frame length 0x4000 / 0x4100 in lines of the 0x4200 line
// length at 54 ticks a microsecond), counts released frames in 0x0A00 and gates its
// output with 0x5200 while window, depth or start-up registers change. Index 0 reads
// 4640 x 3506 (a region only with 8 bits), index 1 bins 2 (2304 x 1750), index 2 bins
// 3 (1536 x 1160); every read carries the mode's 20 further rows and a 20-byte trailer
// that holds nothing decoded. A single frame above 5 s is one long exposure; the
// camera's register 0xE200 (0xE400 at index 0 deep) then tells where the picture
// begins, within those 20 rows.
//
// What it shares:
// - with the first board's uncooled cameras (CModel1184): the gain code with +3 dB at
//   index 0 deep, the first board's line table, black level, region rule and the
//   trigger body (cooled_a::TriggerA7First): a count above one frame with an exposure
//   above 5 s writes nothing and answers 0, the long path takes one frame;
// - with the cooled third board (cooled_a::CTecA7Rev3): the exposure law
//   (SetExpoTimeByLines1), the window writers (SetSensorWindow11 and the long-exposure
//   one), the long-exposure start (TriggerFrames1), the footer read (DataProcess_PSV),
//   the depth change, the second variant's start-up, the realtime switch 0x5100 and the
//   flush around the gate.
// Form1215 holds what the trigger body takes from this class: the third board's
// writers and start, and 0xE600 = 1 after 0xB600 = 0 when a short exposure leaves an
// armed long one.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window;
// those members are relaxed atomics (cooled_a::A7State), each read once per use.
#pragma once

#include <string>

#include "models/cooled_a/family_a7.h"
#include "models/frame/frame_row.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_b {

struct Row1215 {
  FrameRow frame{};  // the roster's row
};

extern const Row1215 kCModel1215;

// The trigger form of this camera (see above).
extern const cooled_a::A7FirstTriggerForm kForm1215;

class CModel1215 : public uncooled_a::UncooledModel<CModel1215> {
 public:
  CModel1215(const Row1215& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1215() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT DdrFlush() override;
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // What the sensor's bodies take, and what tests read back.
  cooled_a::A7Caller caller() { return {*this, *this, m_state}; }
  const cooled_a::A7State& state() const { return m_state; }

 private:
  cooled_a::A7State m_state;
};

}  // namespace ostrel::models::uncooled_b

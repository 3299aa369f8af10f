// CModel1184 (monochrome) and CModel1182 (colour): the 4640 x 3506 camera without
// cooling on the first board of this sensor. Sensor registers go through the FPGA's
// two-step window, the FPGA paces the frames (frame length 0x4000 / 0x5000 in lines of
// the 0x8000 line length) and counts released frames in 0x0A00 (0 stops, n frames,
// 0xFFFF runs). Index 0 reads 4640 x 3506 (a region only with 8 bits), index 1 bins 2
// (2304 x 1750), index 2 bins 3 (1536 x 1160). A single frame above 5 s is one long
// exposure with the sensor re-programmed; the first byte of the 4-byte trailer then
// tells where the picture begins.
//
// Board and sensor are the cooled first board's (cooled_a/family_a7.h): exposure law,
// gain code, line table, black level, region rule, window writers, trigger, depth
// change, start-up and frame read are its bodies over this class's caller. What differs
// here is in Form1184: a count above one frame with an exposure above 5 s writes
// nothing and answers 0 (the long path takes one frame), and the depth change's FPGA
// rows. The next model on this sensor takes the same bodies with its own form.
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

struct Row1184 {
  FrameRow frame{};  // the roster's row
};

extern const Row1184 kCModel1184;
extern const Row1184 kCModel1182;

// The trigger and depth form of this family (see above).
extern const cooled_a::A7FirstTriggerForm kForm1184;

class CModel1184 : public uncooled_a::UncooledModel<CModel1184> {
 public:
  CModel1184(const Row1184& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1184() override;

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
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // What tests read back.
  const cooled_a::A7State& state() const { return m_state; }

 private:
  cooled_a::A7Caller caller() { return {*this, *this, m_state}; }
  cooled_a::A7State m_state;
};

}  // namespace ostrel::models::uncooled_b

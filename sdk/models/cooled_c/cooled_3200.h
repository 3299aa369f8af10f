// The cooled 3200 x 2200 pair (chip id 0x428A) over the arithmetic of sensor_3200.h:
// CCooledC06 (monochrome) and CCooledC07 (colour, the camera's image processor set up at
// the end of the start-up), one class over two rows. The sensor is reached through the
// write ports 0x1002-0x1019; the line length reaches the sensor with every bandwidth,
// the frame and shutter with every exposure. The group frame's stop (port 0x1002 = 1)
// and still switch (the readout, the bandwidth kept, exposure and gain again, the
// flush); the cooler registers 0x4000-0x4E00 with the target after 40 ms.
//
// Not a row of CCooledC02 (the same write ports 0x1002-0x1019 and group frame): the
// sensor times its lines and frames in its own registers at 74.25 MHz, with a
// long-exposure set above 5 s and the FPGA 1035 trigger rule, where C02's camera holds
// frame length x line length x precise at 50 MHz.
//
// Threads: as GroupCModel.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "models/common/group_c_model.h"
#include "models/frame/frame_row.h"

namespace ostrel::models::cooled_c {

struct Cooled3200Row {
  FrameRow frame{};
  // The colour camera: the image processor at start, a refused trigger table or line
  // length answered at once, the camera window's y offsets 0x13 / + 17 (0x14 / + 16).
  bool colour = false;
};

extern const Cooled3200Row kC06;
extern const Cooled3200Row kC07;

class CCooledC06 : public GroupCModel<CCooledC06> {
 public:
  static constexpr uint32_t kCaps = 0x30000003;

  CCooledC06(const Cooled3200Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooledC06() override;

  // ---- Cam slots ---------------------------------------------------------------------
  // 0x40 on the trigger-rate FPGAs.
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetTECTarget(int16_t target) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What CooledModel and the group frame call ----------------------------------------
  HRESULT InitSensor();
  HRESULT ResolutionRoutine();

  // ---- Model routines --------------------------------------------------------------------
  // SetSensorWindow4 / SetSensorWindow5: the window, then its ring and the flush.
  void WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // ConfigDdrFrames5 / ConfigDdrFrames6.
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);
  // The sensor's trigger input, then port 0x1002 = 0x0C00 and the engine.
  HRESULT ApplyTriggerEnable(bool on);

  bool colour() const { return m_row.colour; }
  bool trigger_rate() const;
  uint32_t shutter_lines() const { return m_shutter.load(std::memory_order_relaxed); }
  uint32_t frame_length() const { return m_frame_length.load(std::memory_order_relaxed); }

 private:
  uint8_t Index() const { return uint8_t(m_resolution); }
  HRESULT Strobe();

  const Cooled3200Row& m_row;
  std::atomic<uint32_t> m_shutter{12};
  std::atomic<uint32_t> m_frame_length{0};
};

}  // namespace ostrel::models::cooled_c

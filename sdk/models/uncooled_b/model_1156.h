// CModel1156: the colour 1920 x 1200 camera on the sensor with chip id 0x230A that E317
// also drives (the same clock, line lengths, gain code, exposure rows, start-up table,
// format and mode rows; see model_11c2.h). It streams continuously: no trigger input,
// no region of interest, no black level of its own (the sensor base's answers). Index 0
// is the full mode (1320-line frames), index 1 the 2 x 2 mode (660 lines), in which the
// FPGA gets half the stored line length.
//
// Its still capture switches the readout mode and keeps the picture's brightness: on the
// way into the still readout the exposure registers get the exposure in force scaled by
// the square of the bin ratio ((old + 1)^2 / (new + 1)^2), without touching the
// pipeline's exposure; on the way back the pipeline's exposure is applied again.
//
// Not a row of CModel11C2 (same sensor, start-up and exposure rows): a still switch that
// changes the readout and carries the exposure by the bin ratio, none of 11C2's trigger,
// window writer, regions or black level.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed: the line
// length is a relaxed atomic, read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/step_list.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_b {

inline constexpr uint32_t kInitialLine1156 = 3750;

struct Row1156 {
  FrameRow frame{};  // the roster's row
};

extern const Row1156 kCModel1156;

// ---- Arithmetic -----------------------------------------------------------------------

// The exposure the still switch writes when the readout goes from index `from` to `to`:
// t x (from + 1)^2 / (to + 1)^2, saturated at 32 bits.
uint32_t StillExposure1156(uint32_t time_us, uint8_t from, uint8_t to);

// The run list that ends the start-up and the mode switch: the group released, black
// level 0, out of standby, 25 ms.
std::span<const ListTriple> RunRows1156();

// ---- Driver ----------------------------------------------------------------------------

class CModel1156 : public uncooled_a::UncooledModel<CModel1156>, public StepHooks {
 public:
  CModel1156(const Row1156& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1156() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  HRESULT SetFanSpeed(int32_t speed) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  // The readout switch around still frames (`still` 1 on the way in).
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row1156& row() const { return m_row; }
  uint8_t mode() const { return uint8_t(m_resolution_link) == 1 ? 1 : 0; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }

 private:
  const Row1156& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine1156};
  uint8_t m_still_from = 0;  // the readout a still switch leaves
  bool m_still_on = false;   // while a switch enters the still readout
};

}  // namespace ostrel::models::uncooled_b

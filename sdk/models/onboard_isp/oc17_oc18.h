// The colour cameras with on-camera processing on the sensor with chip id 0x678E (3840 x
// 2160, a full and a half-size readout): Oc17 and Oc18. They share Oc16's sensor
// registers, hold bracket, camera window and resolutions (PairSensorModel, oc16_oc23.h)
// but send every register group as one bulk request (sensor pairs 0xDB, camera pairs
// 0xDA), and take their line length from the window width and a rate value rather than
// a fixed table. Oc18 differs in one start row and in its sensor reset.
//
// Threads: as PairSensorModel.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/step_list.h"
#include "models/onboard_isp/oc16_oc23.h"

namespace ostrel::models::onboard_isp {

// ---- Arithmetic -------------------------------------------------------------------------

// A rate value R (8 bits, deep) and the shortest line length L of one column.
struct RateCell {
  uint16_t rate[2];
  uint16_t min;
};
// A speed level's cells: USB 3 at index 0 and 1, USB 2 at index 0 and 1.
struct RateLevel {
  RateCell usb3_full, usb3_half, usb2_full, usb2_half;
};

// HMAX = width x 742,500,000 / (R x 8,640,000 at index 0, R x 4,320,000 at index 1),
// truncated, at least L; a level past the table has R = L = 500. The divisor is taken in
// 64 bits (R = 500 at index 0 would wrap 32) and the quotient held at 0xFFFF.
uint32_t RateLineLength(std::span<const RateLevel> table, uint16_t level, bool usb3, uint8_t index, bool deep,
                        uint32_t window_width);

// ---- Driver ----------------------------------------------------------------------------

struct RowOc17 {
  FrameRow frame{};
  PairSensorRow sensor{};
  std::span<const RateLevel> rates{};
  std::span<const uint16_t> start_group{};  // group G after the sample depth
  bool resets = false;                      // ResetSensor (Oc18); else the base's answer
};

extern const RowOc17 kOc17;
extern const RowOc17 kOc18;

inline constexpr uint16_t kChipId678e = 0x678E;

class COc17 : public PairSensorModel<COc17> {
 public:
  COc17(const RowOc17& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~COc17() override;

  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT ResetSensor() override;
  HRESULT OwnBody(const Step& step);

  const RowOc17& oc_row() const { return m_oc_row; }

 private:
  const RowOc17& m_oc_row;
};

}  // namespace ostrel::models::onboard_isp

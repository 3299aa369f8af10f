// The 6224 x 4168 sensor of cameras 1293 (register pairs) and 154C (register triples): its
// readout tables as (port, word) rows, port 0x1000 + bank with the sensor address in the
// word's high byte and the data low, and 0x2000 the readout select of the pair FPGA.
//
// Readout 0 sends the port word 0x1000 = 0x0100, the depth's table (select, 0x1000 = 0x02xx
// and 47 rows of banks 0, 5, 6 and 10) and the common table (76 rows of banks 0-2, 4-7 and
// 10). Readouts 1 and 2 send one table each: their select and readout word, the 8-bit depth
// rows and the common rows merged in bank and address order, the common 0x1000 = 0x2A0A
// taken as 0x2A04. The triple FPGA's full-readout tables are the readout-0 rows in that
// same order, one per depth and low-noise setting.
//
// Rows the camera is known to send stand verbatim. The others are placeholders of 0 on
// sensor addresses no write of either driver uses (bank 0 0x60-0x6F, bank 5 0x10-0x1B,
// bank 6 0x78-0x7F, bank 10 0x20-0x22; 0x40-0x49 of banks 1, 2 and 4-7 and 10): replace
// them with the sensor maker's values when a real camera is at hand (the simulator takes
// any value).
#pragma once

#include <cstddef>
#include <span>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/cm2811_driver.h"

namespace ostrel::models::uncooled_f {

inline constexpr size_t kDepthRows1293 = 49;
inline constexpr size_t kCommonRows1293 = 76;
inline constexpr size_t kModeRows1293 = 126;
inline constexpr size_t kFullRows1293 = 125;  // the triple FPGA's full-readout table

// Readout 0's table of the depth: select 0x2000 = 0 deep, else 1, first.
std::span<const HwTriple> DepthTable1293(bool deep);
std::span<const HwTriple> CommonTable1293();
// Readout 1's (`index` 1) or 2's table; 1 for any other index.
std::span<const HwTriple> ModeTable1293(uint8_t index);
// The full readout in one table: 0x1000 = 0x0100 (0x0101 with low noise), the depth rows
// after their select and the common rows, in the order of readout 1's table. Low noise
// sets bank 2's 0xD3 and, deep, takes the 8-bit values of bank 6's 0x77 and bank 10's
// 0x2F-0x32, 0x36 and 0x37.
std::span<const HwTriple> FullResolutionTable1293(bool deep, bool low_noise);

// The 68-byte footer of both cameras: counter and tick count at 104.727 MHz.
inline constexpr VersionedTrailer kFooter6224[] = {{0, TrailerFromEnd(68, 104.727)}};

// The pair FPGA's readout tables in the group-2 driver's form.
extern const group2::Cm2811Tables kPairTables1293;

// The frame's stop and still forms of both cameras call the still's index, the readout
// tables and the frame timing by role. A driver names its frame timing step
// FrameTimingStep(percent, entering still): the first failed write, the stored precise
// value put back after the still's fastest rate.
template <class Driver>
class FrameFormHooks6224 final : public StepHooks {
 public:
  FrameFormHooks6224(Driver& d, uint8_t resolution, bool still)
      : d_(d), resolution_(resolution), still_(still) {}
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      case step_body::kSetResolution:
        d_.m_resolution = resolution_;
        d_.m_resolution_link = resolution_;
        return S_OK;
      case step_body::kSetupStep:
        d_.WriteModeTable();
        return S_OK;
      case step_body::kFrameTiming1:
      case step_body::kFrameTiming2:
        return d_.FrameTimingStep(d_.m_bandwidth, still_);
      default:
        return E_NOTIMPL;
    }
  }

 private:
  Driver& d_;
  uint8_t resolution_;
  bool still_;
};

}  // namespace ostrel::models::uncooled_f

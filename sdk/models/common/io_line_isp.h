// The colour I/O-line cameras with on-camera processing on the 0x541A sensors: Oc08
// (2448 x 2048, two indices), Oc25 (4096 x 3000) and Oc31 (4496 x 4496, three each), the
// colour twins of Ua16, Ua22 and Ua26. They keep the twins' driver (timing engine,
// trigger counts, sequencer, precise frame rate, thermometer, 68-byte trailer) and differ
// in rows: the reduced indices always skip, the full-resolution window reads the whole
// sensor width and the camera crops (0x0A00, x from the left), their own read-out lists,
// frame-length minimums and line lengths, and the processor's set-up after table D,
// whose 0xEE00 = 1 is written only once the processor took its set-up.
//
// A subclass rather than a row of CUa541a: it overrides the still switch (exposure and gain
// re-applied, not rescaled), the readout and window lists, the always-skipping bin/skip and
// table D's processor set-up; the rest is the twins' driver over their rows.
//
// Threads: as the twins' driver.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/hw_list.h"
#include "models/common/onboard_isp.h"
#include "models/common/io_line_541a.h"

namespace ostrel::models::onboard_isp {

// A reduced index's camera window: 0x0800 = w / wdiv, 0x0900 = h x hmul, 0x0A00 = x /
// xdiv + 2, 0x0B00 = y x ymul + yadd (the camera halves index 2 again, so it is given
// the index-1 read-out's size).
struct ReducedWindowIsp541a {
  uint8_t wdiv = 4;
  uint8_t hmul = 1;
  uint8_t xdiv = 4;
  uint8_t ymul = 1;
  uint16_t yadd = 34;
};

// The window of one model: at index 0 the sensor's full width `fixed_width` from column
// 0 with the height (h + vadd, rounded down to 8 where `round8`) and start row
// `start_row`; at the reduced indices the skipping window, its two page-3 words written
// apart from the list where `pages_apart`.
struct WindowIsp541a {
  uint16_t fixed_width = 0;
  uint16_t vadd = 47;
  bool round8 = true;
  uint16_t start_row = 67;
  bool pages_apart = false;
  std::array<ReducedWindowIsp541a, 2> reduced{};
};

// The ISP state record's words (two one-byte entries each) and its count.
struct IspStateRow {
  uint8_t count = 2;
  uint8_t set_words = 2;  // the first words 0xFFFF, the rest up to `count` 0
};

// The twin's row with this model's values, and what the twin has not.
struct RowIoLineIsp : uncooled_a::Row541a {
  ProcessorRow processor{};
  WindowIsp541a window{};
  std::array<std::span<const HwTriple>, 3> modes{};  // the read-out mode list per index
  IspStateRow isp_state{};
};

extern const RowIoLineIsp kOc08;
extern const RowIoLineIsp kOc25;
extern const RowIoLineIsp kOc31;

// The processor codes every start writes: Bayer 4, demosaic 1.
inline constexpr IspCodes kCodesIoLineIsp{4, 1};

// ---- Arithmetic -----------------------------------------------------------------------

// The ISP state record of the row: `set_words` words 0xFFFF, the rest up to `count` 0.
IspStateList IspStateOf(const IspStateRow& row);

// The read-out mode list of `index` (clamped to the model's last index).
HwList ReadoutModeListIsp541a(const RowIoLineIsp& row, uint8_t index);

// The window lists of `index`: `apart` holds the rows written one by one before `list`.
struct WindowListsIsp541a {
  HwList apart;
  HwList list;
};
WindowListsIsp541a SensorWindowIsp541a(const RowIoLineIsp& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x,
                                       uint32_t y);

// ---- Driver ----------------------------------------------------------------------------

class COcIoLine : public uncooled_a::CUa541a {
 public:
  COcIoLine(const RowIoLineIsp& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~COcIoLine() override;

  IspStateList GetIspState() override;
  // No bin/skip switch: the reduced indices always skip.
  HRESULT SetBinSkipMode(int32_t mode) override;

  // The twin's still switch with exposure and gain re-applied from the pipeline (not
  // rescaled) and the processor switched at its end.
  void StillExposure(uint32_t time) override;
  void StillEnd(uint8_t still, uint8_t raw) override;

  HwList ReadoutModeList() const override;
  void SendWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) override;
  // Table D without its 0xEE00 row, then IspInit; 0xEE00 = 1 only after the processor
  // took its set-up, so a failed set-up fails the start.
  HRESULT SendTableD(std::span<const HwTriple> table_d) override;

  const RowIoLineIsp& isp_row() const { return m_isp; }

 private:
  const RowIoLineIsp& m_isp;
};

}  // namespace ostrel::models::onboard_isp

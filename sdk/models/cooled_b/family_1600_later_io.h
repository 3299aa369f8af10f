// The 1600 x 1100 sensor (chip id 0x432A) on the later cooled board with the I/O block:
// the colour TB10 and the monochrome TB29. The camera paces the frames itself: it holds
// the line length (0x0700, in ticks of its 50 MHz clock) and the frame length
// (0x0500 / 0x0600), and the sensor gets only its shutter. Sensor access, the start-up
// table, the hold and the gain are the first board's (family_1600_first.h); the frame
// output runs continuously in video mode (0x0100 = 0xFFFF) and stops in a trigger mode,
// where triggers and the frames-per-trigger count release the frames. The colour row
// sets up its image processor at start.
//
// Not a row of CTb1600First (the same sensor and base, common/family_1600_first.h): the
// camera holds line and frame length in 50 MHz ticks and gives the sensor only its
// shutter, where the first board's sensor counts its own lines at 74.0371 MHz; and the
// frame output runs continuously in video mode and stops in a trigger mode.
//
// Threads: as the first-board class (Sensor1600Model).
#pragma once

#include <cstdint>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/common/cooled_b_model.h"
#include "models/common/family_1600_first.h"

namespace ostrel::models::cooled_b {

extern const Sensor1600Row kTB10;
extern const Sensor1600Row kTB29;

// ---- Arithmetic -----------------------------------------------------------------------

// Line length in camera ticks of percentage p (0 counts as 1): 436 on USB 3, 3320 on
// USB 2 (doubled at high depth); even, at most 0xFFFE.
uint32_t LineLengthLater1600(uint8_t percent, bool usb3, bool deep);

// 500,000,000 / (frame_min x line length); 0 while either is 0.
uint32_t PreciseMaxLater1600(const Timing1600& t);

struct ExposureLater1600 {
  uint32_t lines = 0;
  uint32_t frame = 0;    // V, camera 0x0500 / 0x0600
  uint32_t shutter = 0;  // SHS
  uint64_t ticks = 0;    // I/O ticks of the exposure, saturated at 48 bits
  HwList list;           // the 18 triples
};
// A line length of 0 counts one line; a precise value of 0 takes the minimum frame length.
ExposureLater1600 ExposureLaterOf1600(uint32_t time_us, const Timing1600& t);

// ---- Driver ----------------------------------------------------------------------------

class CTb1600LaterIo : public Sensor1600Model<CTb1600LaterIo> {
 public:
  static constexpr bool kWindowFromRight = false;

  CTb1600LaterIo(const Sensor1600Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb1600LaterIo() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT StartSensor() override;
  void SetTriggerMode(uint8_t mode) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT SetConversionGain(int32_t gain) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();

  // ---- Family routines ------------------------------------------------------------------
  HRESULT ConfigDdrFrames1600(uint32_t w, uint32_t h);
  HRESULT ApplyTriggerMode1(uint8_t f);

 private:
  // Video: flush, frames out continuously, trigger engine off; each failure answered.
  HRESULT RunContinuously();
};

}  // namespace ostrel::models::cooled_b

// The cooled 5440 x 3648 mono/colour pair of group C (chip id 0x183A): CCooledC12
// (monochrome) and CCooledC13 (colour, the camera's image processor set up at start with
// Bayer 4, demosaic 2), one class over two rows. Three readouts (full, 2 x 2 and 3 x 3
// binned); the sensor's 8-bit registers behind the camera's window registers 0x1000 +
// bank; line length, frame length and the trigger block in cycles and lines of the
// 49.005 MHz sensor clock; a frame-memory ring sized from the window, packed in 1024-byte
// blocks of a row; the cooler, fan and heater on the fixed registers 0x4000-0x4E00.
//
// The sensor is the one of the cooled group-B later board with the I/O block
// (common/family_5440_io.h): its start-up table, exposure, gain, line lengths,
// frame-rate bounds, window rows, sequencer rows and region rule serve here. What this
// board adds is here: the readout values of its mode table, the frame ring and the
// class itself on the group frame (trigger block, stop form 5, still form 6).
//
// Not a row of CTb5440Io (the same sensor, whose bodies it calls): its own mode-table
// readout values and a frame ring in 1024-byte blocks of a row, on the group-C frame
// (trigger block, stop form 5, still form 6) instead of CooledBModel.
//
// Threads: as GroupCModel.
#pragma once

#include <cstdint>
#include <string>

#include "base/sensor/cam.h"
#include "models/common/family_5440_io.h"
#include "models/common/group_c_model.h"
#include "models/common/io_family_timing.h"
#include "models/frame/frame_row.h"

namespace ostrel::models::cooled_c {

// Sensor 0:03-0:07 of the full, 2 x 2 and 3 x 3 readouts.
inline constexpr cooled_b::ModeValues5440 kModeValues5440C = {
    {{0x00, 0x00, 0x03, 0x10, 0x00}, {0x22, 0x19, 0x11, 0x50, 0x00}, {0x33, 0x2E, 0x18, 0x10, 0x00}}};

// ConfigDdrFrames31: a frame of w x h bytes (x 2 deep) + 4096 in 512,000,000 bytes of
// memory, the ring's rows 0xB600-0xBE00 (0xB600 = 0 in real time, the count kept), then
// a row's transfer as whole 1024-byte blocks and 16-byte units (0x5A00) and the blocks of
// the frame (0x5C00). Width and height are taken as 16 bits.
Ring ConfigDdrFrames31(uint32_t w, uint32_t h, bool deep, bool realtime);

struct Cooled5440Row {
  FrameRow frame{};
  bool colour = false;  // the image processor after the stream start
  // The output window's top offsets (0x0B00) of the full and the binned readouts.
  cooled_b::Sensor5440Row window{};
};
extern const Cooled5440Row kC12;
extern const Cooled5440Row kC13;

class CCooledC12 : public GroupCModel<CCooledC12> {
 public:
  static constexpr uint32_t kCaps = 0x30000803;
  // Video mode gives the exposure back whatever the sequencer switch-off answered.
  static constexpr TriggerBlock kTrigger{.exposure_always = true};

  CCooledC12(const Cooled5440Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooledC12() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  // The ring for the window, the line length of the mode, link, depth and percentage,
  // and with `apply` the frame rate again. Every write is made; the first failure is
  // answered (the pipeline keeps the percentage for the next start).
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  // InitModeSensor31: the start-up burst, the readout, the stream (the colour camera's
  // image processor), 0xEE00, and in a trigger mode the engine armed on the remembered
  // source. The first three steps' failures are answered, the rest is not.
  HRESULT InitSensor();

  // ---- Model routines --------------------------------------------------------------------
  HRESULT ResolutionRoutine();
  // WriteModeTable31: the readout's table, its full window, the line length without
  // re-apply and the pipeline's exposure and gain; nothing is reported.
  void WriteModeTable31();
  // WriteModeWindow31: the output window, the ring and the flush; every step is made,
  // the first failure answered.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);

  bool colour() const { return m_row.colour; }

 private:
  uint8_t Mode() const { return uint8_t(m_resolution); }
  cooled_b::Timing5440 Timing() const {
    return {.line_length = line_length(), .frame_min = min_frame(), .precise = m_precise, .mode = Mode()};
  }

  const Cooled5440Row& m_row;
};

}  // namespace ostrel::models::cooled_c

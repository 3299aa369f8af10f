// CModel1213: the uncooled colour 4640 x 3506 camera on the third board of this sensor
// (chip id 0x1200 at 0xFFFF, version word at 0xFEFF). Sensor registers are 16-bit
// pairs through the FPGA's window; the FPGA paces the frames (frame length 0x4000 /
// 0x4100 in lines of the 0x4200 line length), gates them with 0x5200 and counts released
// frames in 0x0A00 (0 stops, n frames, 0xFFFF runs). Index 0 reads 4640 x 3506 (a region
// only with 8 bits), index 1 bins 2 (2304 x 1750), index 2 bins 3 (1536 x 1160); every
// read carries 20 rows more, which the record's preset frame size makes room for. A
// single frame above 5 s is one long exposure through the long window; its frame's
// start is corrected by the footer register the camera reports.
//
// The board is the cooled third board's (cooled_a/family_a7.h): exposure law, gain code,
// line table, black level, region rule, window and long-exposure window writers,
// trigger, depth change, start-up, frame read with the footer correction, realtime,
// flush and capabilities are its bodies over this class's caller. What differs here:
// - the transfer size of a frame (0x5A00, 0x5C00, 0x5E00) counts bytes of the whole
//   frame: r = w x N + 32 in 256-byte blocks and 4-byte units deep, r = w x N + 64 in
//   512-byte blocks and 8-byte units at 8 bits (TransferOf1213);
// - a count other than 0, 1 and 0xFFFF writes nothing and answers 0;
// - the fan is the plain 0x0C00 switch; no thermometer (E_NOTIMPL).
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

struct Row1213 {
  FrameRow frame{};  // the roster's row
};

extern const Row1213 kCModel1213;

// The trigger form of this camera (see above).
extern const cooled_a::A7TriggerForm kTrigger1213;

// The frame's transfer size of a w-pixel window over `lines` lines (see above); the
// blocks fill 0x5C00 (low 16 bits) and 0x5E00 (the rest).
cooled_a::A7LineTransfer TransferOf1213(uint32_t width, uint32_t lines, bool deep);

class CModel1213 : public uncooled_a::UncooledModel<CModel1213> {
 public:
  CModel1213(const Row1213& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1213() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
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
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT DdrFlush() override;
  HRESULT ReloadSensor() override;
  std::span<const VersionedTrailer> Trailers() const;
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // The window writer (the stored window again after a trigger or depth change).
  void WriteWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y);

  // What tests read back.
  const cooled_a::A7State& state() const { return m_state; }

 private:
  cooled_a::A7Caller caller() { return {*this, *this, m_state, TransferOf1213}; }
  cooled_a::A7State m_state;
};

}  // namespace ostrel::models::uncooled_b

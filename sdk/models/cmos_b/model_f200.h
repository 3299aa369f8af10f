// Camera F200: the 1600 x 1200 sibling of the 3.1 MP 8-bit-address sensor on the CCmos
// base. Two resolutions (1600 x 1200 and the sensor's 2 x 2 mode, 800 x 600, which keeps
// the whole window), six speed levels of a clock mode and a timing value; frames of exactly
// width x height bytes. No identity check: the open is the USB open with the legacy step.
// A still capture drops to level 0 and rewrites the exposure for it; its end re-applies
// the current speed through the pipeline.
//
// Not a row of CModel1186: the speed writes the clock at once, the window is the index's,
// and the line length is the level's table value, not the region's.
//
// Threads: the camera object serialises open, start, stop and settings; the exposure
// reads only the pipeline's resolution index and speed level.
#pragma once

#include <cstdint>
#include <string>

#include "base/sensor_bases/ccmos.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

class CModelF200 : public CCmos, public PlUsb<CModelF200> {
 public:
  CModelF200(const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModelF200() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  // A level above 5 leaves the speed registers and still answers 0.
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;

  // ---- Model routines ----------------------------------------------------------------
  HRESULT WriteShutterWidth(uint32_t time, uint16_t level);
  void SetSensorWindow();
  uint8_t index() const { return uint8_t(m_resolution_link); }

 private:
  HRESULT WriteRows(const HwList& rows, bool stop_at_failure);

  int m_resolution_link = 0;
};

}  // namespace ostrel::models::cmos_b

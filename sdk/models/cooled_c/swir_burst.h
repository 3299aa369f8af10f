// The later board of the short-wave infrared sensors: CCooledC19 (1280 x 1024, sensor
// model 990, with a mechanical shutter) and CCooledC22 (640 x 512, sensor model 991).
// The sensor programming is the older board's (swir_family.h); what differs is the
// transport, almost every group of writes one camera-side burst of triples with the
// camera's own pauses in it, and the register map (kSwirBurstMap). The stream is held
// with Pause 1 / 0, the cooler, fan and sharpening are the base's.
//
// Not a row of CCooledC17 (the same sensor programming): its writes go as camera-side
// bursts of triples with the camera's own pauses in them and its register map is
// kSwirBurstMap, where C17 sends every group as bulk pairs through the window; a row
// would take the transport as a column of SwirRow.
#pragma once

#include <cstdint>
#include <string>

#include "models/cooled_c/swir_family.h"

namespace ostrel::models::cooled_c {

extern const SwirRow kC19;
extern const SwirRow kC22;

class CCooledC19 : public GroupCModel<CCooledC19> {
 public:
  static constexpr uint32_t kCaps = 0x30000963;

  CCooledC19(const SwirRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooledC19() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) override;
  HRESULT bWriteRoiList(const RoiRect* rects, uint32_t count, const RoiRect& bounding) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetDenoise(uint8_t strength) override;
  HRESULT SetAntiShutter(int32_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT SetOverclock(int32_t value) override;
  uint8_t HasOverClock() override { return 1; }
  HRESULT SetMechanicalShutter(uint8_t state) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();

  // ---- Model routines --------------------------------------------------------------------
  HRESULT ResolutionRoutine();
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);
  HRESULT SetSyncMode(uint8_t mode);

  const SwirRow& row() const { return m_row; }

 private:
  // The 1280 x 1024 camera's shutter is announced from device version 0x0A00 on.
  bool ShutterBoard() const;
  SwirTiming TimingNow() const;
  bool Overclocked() const { return m_overclock != 0; }
  bool AntiShutterOn() const;
  HRESULT Burst(const HwList& list) { return SendHwList(*this, list); }
  HRESULT TriggerBurst();
  uint32_t FrameLinesNow() const { return SwirFrameLines(m_row, m_resolution, window_height()); }

  const SwirRow& m_row;
  uint32_t m_frame_lines = 1070;
};

}  // namespace ostrel::models::cooled_c

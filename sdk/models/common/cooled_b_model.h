// The anatomy every cooled group-B driver class shares: the group-A frame (sensor part
// on CSonyCmos, pipeline part PlUsb, the row's open form and trailer, the version word
// kept from the open), with the cooling and board controls of the class's row: cooler,
// target, fan, heater, temperature and drive read-outs, capability bits, frame-memory
// flush, real time, reload, tone curve and sequencer steps. A family class derives from
// CooledBModel<itself> (and CIoUsb where its board has the I/O block) and supplies
// InitSensor and ShutdownCamera.
//
// Runs on it: every TB family class (cooled_b's and the family_* files here) directly or
// through CooledBIoFrame (TB11 / TB12, TB14 / TB15 on the shared sensor bodies),
// LaterBoardModel and Sensor1600Model (TB03 / TB04, TB10 / TB29).
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "base/config/implcfg.h"
#include "base/sensor/cio_usb.h"
#include "base/sensor/isp_registers.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cooled_model.h"
#include "models/common/group_b_board_controls.h"
#include "models/common/group_c_bodies.h"
#include "models/frame/hw_list.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

// A trigger of one frame longer than 5 s: the later boards without the I/O block run it
// as the sensor's long single frame.
inline constexpr uint32_t kLongSingleUs = 5000000;
inline bool LongSingleFrame(uint16_t count, uint32_t time_us) { return count == 1 && time_us > kLongSingleUs; }
// A 32-bit value as two camera rows: bits 16-31 to `high_reg`, bits 0-15 to `low_reg`.
inline HwList& FpgaWords32(HwList& l, uint16_t high_reg, uint16_t low_reg, uint32_t value) {
  return l.Fpga(high_reg, value >> 16).Fpga(low_reg, value & 0xFFFF);
}

template <class D>
class CooledBModel : public cooled_a::CooledModel<D> {
  using Base = cooled_a::CooledModel<D>;

 public:
  uint32_t GetCaps() override { return CUsb::GetCaps() | cooled_b::GetCaps(m_board, 0, 0, this->m_version); }
  HRESULT SetRealtime(uint8_t mode) override {
    m_realtime = mode;
    return cooled_b::SetRealtime(this->Port(), m_board, mode, m_ring_frames);
  }
  HRESULT DdrFlush() override { return cooled_b::DdrFlush(this->Port(), m_board); }
  HRESULT IspSetGamma(const uint16_t* curve, uint8_t bit_depth) override {
    return cooled_b::IspSetGamma(this->Port(), m_board, curve, bit_depth);
  }
  HRESULT ReloadSensor() override {
    return cooled_b::ReloadSensor(this->Port(), m_board, this->m_trigger_mode.load(std::memory_order_relaxed));
  }
  HRESULT SetTecEnable(int32_t on) override {
    return cooled_b::SetTec(this->Port(), m_board, this->m_cooler_mode, on != 0);
  }
  HRESULT SetTECTarget(int16_t target) override { return cooled_b::SetTECTarget(this->Port(), m_board, target); }
  HRESULT SetFanSpeed(int32_t speed) override {
    return cooled_b::SetFanSpeed(this->Port(), m_board, this->m_cooler_mode, speed);
  }
  HRESULT SetHeat(int32_t level) override { return cooled_b::SetHeat(this->Port(), m_board, level); }
  HRESULT GetTemperature(int16_t* temperature) override {
    return cooled_b::GetTemperature(this->Port(), m_board, this->m_cooler_mode, temperature);
  }
  int32_t GetTecVoltage() override { return cooled_b::GetTecVoltage(this->Port(), m_board, this->m_cooler_mode); }
  // 0 hands the exposure and gain back to the ordinary values at once.
  HRESULT SetSequencerMode(uint8_t mode) override {
    const HRESULT hr = WriteSequencerMode(this->Port(), mode);
    if (FAILED(hr)) return hr;
    if (mode == 0) (void)this->CallExpoProcBoth();
    return S_OK;
  }
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override {
    return cooled_b::SetSequencerExpoTime(this->Port(), m_board, step, time, m_step_clock);
  }
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override {
    return cooled_b::SetSequencerGain(this->Port(), m_board, step, gain);
  }

  const BoardControlRow& board() const { return m_board; }
  uint16_t ring_frames() const { return m_ring_frames; }
  uint8_t cooler_flag() const { return this->m_cooler_mode; }

 protected:
  // `step_clock`: the I/O clock the sequencer's step exposures count in.
  CooledBModel(const FrameRow& frame, const BoardControlRow& board, double step_clock, const ModelRecord* model,
               Implcfg* config, const std::string& path)
      : Base(frame, model, config, path), m_board(board), m_step_clock(step_clock) {}

  // The frame ring as one table and the packing words one write each, the packing written
  // either way; the first failed request is answered.
  HRESULT SendRingAndPacking(const HwList& ring, const HwList& packing) {
    HRESULT hr = this->Send(ring);
    for (const HwTriple& t : packing.triples()) {
      const HRESULT written = WriteRegister(this, t.reg, uint16_t(t.value));
      if (SUCCEEDED(hr)) hr = written;
    }
    return hr;
  }
  // The colour rows' image processor: Bayer 4 and the row's demosaic method.
  HRESULT InitIsp(uint16_t demosaic) { return InitIspOfConfig(4, demosaic); }

  // The frame ring of a w x h window in one table and the whole-frame transfer as
  // plain writes (the 3200 x 2200 later board's form); the ring's frames are kept for
  // the real-time switch. The first failure is answered.
  HRESULT WriteDdrFrames3200(uint32_t w, uint32_t h) {
    const cooled_c::DdrFrames3200 memory =
        cooled_c::DdrFrames3200Of(w, h, this->PlbIsHighDepth(), m_realtime != 0);
    m_ring_frames = memory.frames;
    const HRESULT sent = this->Send(memory.ring);
    const std::vector<uint16_t> transfer = cooled_a::HostPairsOf(memory.transfer);
    HRESULT last = S_OK;
    for (size_t i = 0; i + 1 < transfer.size(); i += 2) last = WriteRegister(this, transfer[i], transfer[i + 1]);
    return FAILED(sent) ? sent : last;
  }

  // The trigger of the later boards without the I/O block whose sensor has a long-exposure
  // control (the 1291 sensors): one frame of more than 5 s arms the long single frame
  // (control 0x10, count pulse 0, 1, 10 ms, 0, control 0x11, 0xB600 = 1, 1 ms, the flush,
  // 10 ms, count 1, 5 ms, `restart` = 0x05, the optional 100 ms, 0xB600 = 1); any other
  // count the ordinary run (0xB600 = 0, control 0x10, `restart` = 0x01, count 0, 1 ms,
  // the flush, 10 ms) and then the count, whose result is answered. Pairs go one at a
  // time; the first failure ends the trigger.
  struct LongSingleForm {
    uint16_t control;  // the sensor's long-exposure control register
    uint16_t restart;  // the sensor register that restarts its readout
    bool pause = false;  // 100 ms before the last hold write of the long sequence
  };
  HRESULT TriggerOrLongSingle(uint16_t count, const LongSingleForm& form) {
    constexpr uint16_t kFrames = 0x0A00, kLongArmed = 0xB600;
    HRESULT hr = S_OK;
    if (LongSingleFrame(count, this->PlbGetExpoTime())) {
      HwList arm;
      cooled_a::SensorByte(arm, form.control, 0x10).Fpga(kFrames, 0).Fpga(kFrames, 1).Wait(10).Fpga(kFrames, 0);
      cooled_a::SensorByte(arm, form.control, 0x11).Fpga(kLongArmed, 1).Wait(1);
      if (FAILED(hr = this->SendPairs(arm))) return hr;
      if (FAILED(hr = this->DdrFlush())) return hr;
      HwList release;
      release.Wait(10).Fpga(kFrames, 1).Wait(5);
      cooled_a::SensorByte(release, form.restart, 0x05);
      if (form.pause) release.Wait(100);
      release.Fpga(kLongArmed, 1);
      return this->SendPairs(release);
    }
    HwList ordinary;
    ordinary.Fpga(kLongArmed, 0);
    cooled_a::SensorByte(ordinary, form.control, 0x10);
    cooled_a::SensorByte(ordinary, form.restart, 0x01).Fpga(kFrames, 0).Wait(1);
    if (FAILED(hr = this->SendPairs(ordinary))) return hr;
    if (FAILED(hr = this->DdrFlush())) return hr;
    win::SleepMs(10);
    return WriteRegister(this, kFrames, count);
  }

  // The colour cameras' image processor with the configuration's enable (its isp
  // setting and raw flag), Bayer pattern `bayer` and demosaic `method`.
  HRESULT InitIspOfConfig(uint16_t bayer, uint16_t method) {
    const bool raw = Cam::m_config != nullptr && Cam::m_config->raw;
    const int32_t isp = Cam::m_config != nullptr ? Cam::m_config->isp : 0;
    return IspInit(this->Port(), IspEnableValue(isp, raw), bayer, method);
  }

  // The boards without a frame counter re-run the start-up: the legacy stop, the
  // start-up, the region size, the flush and the legacy start; results not looked at.
  void RestartSensor() {
    (void)this->bLegacyInit(0);
    (void)static_cast<D&>(*this).InitSensor();
    (void)UpdateRoiSize(*this, 0, 0);
    win::SleepMs(10);
    (void)this->DdrFlush();
    (void)this->bLegacyInit(3);
  }
  // Their trigger: one start-up per trigger whatever the count, with `trigger_init` set
  // so that the start-up runs in the trigger mode. The first failure of the stop,
  // flush, start-up and flush is answered; the legacy start and the flag's reset run
  // whatever happened.
  HRESULT TriggerByRestart(uint8_t& trigger_init) {
    trigger_init = 1;
    HRESULT hr = this->bLegacyInit(0);
    if (SUCCEEDED(hr)) hr = this->DdrFlush();
    if (SUCCEEDED(hr)) hr = static_cast<D&>(*this).InitSensor();
    if (SUCCEEDED(hr)) {
      (void)UpdateRoiSize(*this, 0, 0);
      win::SleepMs(10);
      hr = this->DdrFlush();
    }
    const HRESULT closing = this->bLegacyInit(3);
    trigger_init = 0;
    return FAILED(hr) ? hr : FAILED(closing) ? closing : S_OK;
  }

  const BoardControlRow& m_board;
  const double m_step_clock;
  uint16_t m_ring_frames = 0;
  uint8_t m_realtime = 0;
};

// A group-B frame with the I/O block and the timing members the shared sensor bodies of
// cooled_c keep (their values before the start-up sets them: the class's constructor).
template <class D>
class CooledBIoFrame : public CooledBModel<D>, public CIoUsb {
 public:
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 protected:
  using CooledBModel<D>::CooledBModel;
  void StoreLineLength(uint32_t l) { m_line_length.store(l, std::memory_order_relaxed); }
  void StoreWindow(uint32_t w, uint32_t h) {
    m_window_w.store(w & 0xFFFF, std::memory_order_relaxed);
    m_window_h.store(h & 0xFFFF, std::memory_order_relaxed);
  }

 private:
  std::atomic<uint32_t> m_line_length{0};
  std::atomic<uint32_t> m_window_w{0};
  std::atomic<uint32_t> m_window_h{0};
};

}  // namespace ostrel::models::cooled_b

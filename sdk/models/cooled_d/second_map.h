// The second FPGA register map of the large-sensor cameras (CCooledD11-D13): the FPGA
// hosts the sensor behind the same page windows 0x1000 + page as the first map, but
// takes its bursts as {register, value} pairs (request 0xDA), gates the stream at
// 0x0A00, keeps the line period at 0x8000 and the frame length at 0x4000/0x5000, and
// drives the cooler, heater and fan on registers of its own (the cooler switch 0x4700
// through the FPGA mode byte, the thermometer 0x8800). The frame ring (0xE200-0xE600)
// exists from FPGA version 0x200 on.
//
// The arithmetic and the register lists are free functions; SecondMapModel<D> holds the
// operations the three cameras share over the group-C frame (trigger block on 0x0A00 /
// 0xEC30 held by bLegacyInit, the cooler row, fan, real time, sharpening, denoise,
// reload, the sequencer gain, the frame memory and the line period).
//
// Threads: as GroupCModel.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/register_port.h"
#include "models/common/cooler.h"
#include "models/common/group_c_model.h"
#include "models/frame/cooling.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_d {

namespace second_map {
inline constexpr uint16_t kDepth = 0x0200;  // 1 above 8 bits
inline constexpr uint16_t kStreamGate =
    0x0A00;  // 0 stop, 0xFFFF free run, 1 long-exposure sequence
inline constexpr uint16_t kSensorPage = 0x1000;  // + page: (address << 8) | data
inline constexpr uint16_t kReadoutMode = 0x2000;
inline constexpr uint16_t kHeaterEnable = 0x2500;
inline constexpr uint16_t kHeaterLevel = 0x2A00;
inline constexpr uint16_t kFanLevel = 0x2B00;
inline constexpr uint16_t kFrameHigh = 0x4000;  // frame length in lines, high word
inline constexpr uint16_t kFrameLow = 0x5000;   // and low word
inline constexpr std::array<uint16_t, 3> kFrameLess300ms = {0x4400, 0x4500,
                                                            0x4600};  // bits 32-47, 16-31, 0-15
inline constexpr uint16_t kCoolerSwitch = 0x4700;                     // through SetFpgaReg
inline constexpr uint16_t kCoolerTarget = 0x4800;
inline constexpr uint16_t kPackRest = 0x5A00;
inline constexpr uint16_t kPackBlocksLow = 0x5C00;
inline constexpr uint16_t kPackBlocksHigh = 0x5E00;
inline constexpr uint16_t kLinePeriod = 0x8000;
inline constexpr uint16_t kTecVoltage = 0x8300;   // the cooler drive read-back of the family
inline constexpr uint16_t kTemperature = 0x8800;  // signed tenths of a degree
inline constexpr uint16_t kWindowWidth = 0xA200;  // output width / 4
inline constexpr uint16_t kWindowHeight = 0xA400;
inline constexpr uint16_t kWindowColumn = 0xA600;   // horizontal start word
inline constexpr uint16_t kWindowMode = 0xA800;     // mode constant
inline constexpr uint16_t kRealtimeEarly = 0xB000;  // the real-time flag below FPGA version 0x200
inline constexpr uint16_t kFanControl = 0xB100;     // 0 while the fan runs
inline constexpr uint16_t kReload = 0xB400;
inline constexpr uint16_t kLongExposure = 0xB600;  // 1 during the long-exposure sequence
inline constexpr uint16_t kSharpenA = 0xBC00;
inline constexpr uint16_t kSharpenB = 0xBD00;
inline constexpr uint16_t kStartup = 0xBE00;  // 14 at the end of the start-up
inline constexpr uint16_t kLowNoise = 0xDF00;
inline constexpr uint16_t kFanStop = 0xE000;
inline constexpr uint16_t kCoolerStop = 0xF000;
// Frame count (0 = real time), frame bytes low (multiple of 8) and high word, ring bytes
// low and high word.
inline constexpr std::array<uint16_t, 5> kRing = {0xE200, 0xE300, 0xE400, 0xE500, 0xE600};
inline constexpr uint16_t kTriggerEngine = 0xEC00;
inline constexpr std::array<uint16_t, 3> kExposureTicks = {0xEC05, 0xEC06,
                                                           0xEC10};  // 72 a microsecond, 48 bits
inline constexpr uint16_t kStrobe = 0xEC0A;
inline constexpr std::array<uint16_t, 3> kLines766 = {0xEC24, 0xEC29,
                                                      0xEC25};  // 766 line periods, 48 bits
inline constexpr uint16_t kTransferLines = 0xEC28;
inline constexpr std::array<uint16_t, 2> kShutterTicks = {0xEC2A, 0xEC2B};  // shutter x line period
inline constexpr uint16_t kMixedTrigger = 0xEC30;
inline constexpr uint16_t kSequencer = 0xEC50;
inline constexpr uint16_t kSequencerStep = 0xEC52;
inline constexpr uint16_t kLongTrigger = 0xEC62;
inline constexpr uint16_t kStarted = 0xEE00;  // 1 at the end of StartSensor
// The FPGA version from which the frame ring registers exist.
inline constexpr uint16_t kRingVersion = 0x0200;
inline constexpr uint32_t kRingMemory = 512000000;
}  // namespace second_map

// Page-0 register `address` = `data` through the page window, as a list row.
HwList& PageZero(HwList& l, uint8_t address, uint32_t data);

// The values of `values` on the registers `regs`, in order (a list as another map
// places it); the two have the same length.
HwList OnRegisters(const HwList& values, std::span<const uint16_t> regs);

// ---- Frame memory ---------------------------------------------------------------------

// The frame memory of a w x h window (16 bits each): the ring of 512,000,000 bytes in
// frames of the window's bytes + 4096 (0xE200 = 0 in real time; no ring rows below FPGA
// version 0x200) and the transfer layout 0x5A00-0x5E00 (blocks of 1024 samples and the
// rest in 16ths at 8 bits; of 512 and 8ths deep, the frame plus 64 or 32).
struct SecondMapRing {
  uint16_t frames = 0;  // the ring's count, kept for the real-time switch
  HwList ring;          // 0xE200-0xE600
  HwList packing;       // 0x5A00, 0x5C00, 0x5E00
};
SecondMapRing RingOfSecondMap(uint32_t w, uint32_t h, bool deep, bool realtime,
                              uint16_t fpga_version);

// ---- Exposure ----------------------------------------------------------------------------

// What a model's exposure computed: the 48-bit tick count (72 a microsecond), the frame
// length F, the shutter S and the frame period less 0.3 s in ticks (modulo 2^64).
struct SecondMapExposure {
  uint64_t ticks = 0;
  uint32_t lines = 0, frame = 0, shutter = 0;
  uint64_t frame_less_300ms = 0;
};
// How the exposure ticks reach the trigger block: three words (bits 32-47, 16-31, 0-15 on
// 0xEC05, 0xEC06, 0xEC10) or two (bits 16-31 and 0-15 on 0xEC05, 0xEC06).
enum class ExposureWords : uint8_t { kThree, kTwo };
// The exposure pairs: the shutter on page-0 `shutter_address` and the next address
// (7 bits high), F on 0x4000/0x5000, the ticks, the shutter's ticks (0xEC2A/0xEC2B),
// 766 line periods (0xEC24, 0xEC29, 0xEC25) and the frame less 0.3 s (0x4400-0x4600).
HwList ExposureListSecondMap(const SecondMapExposure& x, uint32_t line_length,
                             uint8_t shutter_address, ExposureWords words = ExposureWords::kThree);
// A sequencer step's 8 pairs: 0xEC52 = step, the ticks' bits 16-31 and 0-15 (0xEC41,
// 0xEC42), S (0xEC43), F (0xEC45 high, 0xEC44 low), S x line period (0xEC38, 0xEC39).
HwList SequencerExposureListSecondMap(uint32_t step, const SecondMapExposure& x,
                                      uint32_t line_length);
// A sequencer step's gain: 0xEC52 = step, 0xEC53 = 0xEC54 = 0x1000 - 409500 / g.
HwList SequencerGainListSecondMap(uint32_t step, uint32_t gain_percent);
// The frame length F as 0x4000 = high word, 0x5000 = low word.
HwList FrameLengthList(uint32_t frame);

// ---- Camera-side processing ----------------------------------------------------------------

// Both sharpening registers = (s / 3) & 0xFF.
HwList SharpenListSecondMap(uint16_t strength);
// The 29 denoise values of the first map (22 weights, six spatial weights, the strength)
// on this map's registers.
HwList DenoiseListSecondMap(uint8_t strength);

// ---- Cooling, fan, real time -----------------------------------------------------------------

// The cooler on 0x4700 (start stage 0xB100, 0xD000, 0xA000 = 0x30; stop 0xF000), target
// 0x4800, heater 0x2500/0x2A00 (level 4: 0), thermometer 0x8800 primed while the cooler
// is off (a failed priming answers E_FAIL).
extern const FirstGenerationCooler kSecondMapCooler;

// Waits 20 ms. Level 0 switches the cooler off (clearing the mode byte), then 20 ms,
// 0xE000 = 0, 20 ms, 0xF000 = 0, the first failure ending it and answered. Another level
// keeps the fan running (0xB100 = 0) at 0x2B00 = 450, 300, 150, 0 for levels 1 to 4 and
// 150 above; both written, the first failure answered.
HRESULT SetFanSecondMap(RegisterPort& port, uint8_t& cooler_mode, int32_t level);

// Below FPGA version 0x200 the early flag 0xB000 = 1 whatever `on` is (the camera's own
// rule); from it the ring's count at 0xE200, 0 in real time.
HRESULT SetRealtimeSecondMap(RegisterPort& port, uint16_t fpga_version, bool on,
                             uint16_t ring_frames);

// 0x8000 = the line period, then 0xEC28 = `transfer_lines`; both written, the first
// failure answered.
HRESULT WriteLinePeriod(RegisterPort& port, uint32_t line_length, uint16_t transfer_lines);

// ---- The shared operations ----------------------------------------------------------------

// A class derives from SecondMapModel<itself> and supplies InitSensor, ResolutionRoutine
// and ApplyTriggerEnable(on) (its sensor's writes around the gate and the engine).
template <class D>
class SecondMapModel : public cooled_c::GroupCModel<D> {
  using Base = cooled_c::GroupCModel<D>;

 public:
  // The gate 0x0A00, the mixed trigger 0xEC30, the sensor side held by bLegacyInit, the
  // engine switched by the class's ApplyTriggerEnable.
  static constexpr cooled_c::TriggerBlock kTrigger{.gate = second_map::kStreamGate,
                                                   .mixed = second_map::kMixedTrigger,
                                                   .legacy_hold = true,
                                                   .own_enable = true};

  cooled_a::BoardControls Controls() const { return {.first = &kSecondMapCooler}; }

  HRESULT SetFanSpeed(int32_t speed) override {
    return SetFanSecondMap(this->Port(), this->m_cooler_mode, speed);
  }
  HRESULT SetRealtime(uint8_t mode) override {
    this->m_realtime = mode;
    return SetRealtimeSecondMap(this->Port(), this->version(), mode != 0, this->m_ring_frames);
  }
  int32_t GetTecVoltage() override {
    return ReadCoolerValue(this->Port(), this->m_cooler_mode != 0, second_map::kTecVoltage);
  }
  HRESULT SetSharpen(int32_t strength) override {
    return this->SendBulkPairs(SharpenListSecondMap(uint16_t(strength)));
  }
  HRESULT SetDenoise(uint8_t strength) override {
    return this->SendBulkPairs(DenoiseListSecondMap(strength));
  }
  // In a trigger mode re-armed (0 then 1), in video mode 0.
  HRESULT ReloadSensor() override {
    if (this->Trigger()) {
      (void)WriteRegister(this, second_map::kReload, 0);
      return WriteRegister(this, second_map::kReload, 1);
    }
    return WriteRegister(this, second_map::kReload, 0);
  }
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override {
    return this->SendBulkPairs(SequencerGainListSecondMap(step, gain));
  }
  void SetTriggerMode(uint8_t /*previous*/) override { this->SwitchTriggerMode(kTrigger); }
  // The stream armed or running, then 0xEE00 = 1; the first failure.
  HRESULT StartSensor() override {
    const HRESULT hr = this->ArmOrRun(kTrigger);
    if (FAILED(hr)) return hr;
    return WriteRegister(this, second_map::kStarted, 1);
  }

  // The ring (not checked) and the transfer layout (every row written, the first failure
  // answered); the ring's count is kept for the real-time switch.
  HRESULT ConfigFrameMemory(uint32_t w, uint32_t h) {
    const SecondMapRing r =
        RingOfSecondMap(w, h, this->PlbIsHighDepth(), this->m_realtime != 0, this->version());
    if (!r.ring.triples().empty()) {
      this->m_ring_frames = r.frames;
      (void)this->SendBulkPairs(r.ring);
    }
    return SetTransferLayout(r.packing);
  }
  // Only the transfer layout of a w x h window (the cameras without the ring).
  HRESULT SetTransferLayout(uint32_t w, uint32_t h) {
    return SetTransferLayout(RingOfSecondMap(w, h, this->PlbIsHighDepth(), false, 0).packing);
  }
  // The line period kept and written, then 0xEC28.
  HRESULT WriteLinePeriod(uint32_t line_length, uint16_t transfer_lines) {
    this->StoreLineLength(line_length);
    return cooled_d::WriteLinePeriod(this->Port(), line_length, transfer_lines);
  }

 protected:
  using Base::Base;

 private:
  HRESULT SetTransferLayout(const HwList& packing) {
    HRESULT hr = S_OK;
    for (const HwTriple& t : packing.triples())
      hr = cooled_c::FirstFailure(hr, WriteRegister(this, t.reg, t.value));
    return hr;
  }
};

}  // namespace ostrel::models::cooled_d

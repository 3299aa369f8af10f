// The cooled camera Cd14 (9552 x 6336, chip id 0x1291 at 0xFFFF) on CSonyCmos with the
// I/O mix-in: the second FPGA register map of group D (sensor pages behind 0x1000 + page,
// register lists as {register, value} pairs by request 0xDA, the stream gate 0x0A00, the
// line length 0x8000 and the frame length 0x4000 / 0x5000) with a timing engine of 72
// ticks a microsecond. Six readouts (full, 2 x 2 twice, 3 x 3, 4 x 4, 6 x 6); software and
// external trigger on four I/O lines with counted frames, a software pulse, a sequencer
// and four trigger-output delays; cooler with a voltage limit, heater, thermometer and
// two humidity and temperature sensors; camera-side denoise, sharpening and a digital
// gain of 1, 2, 4 or 8; a 196-byte trailer with frame statistics.
//
// The arithmetic is free functions answering register lists; the class is the group
// frame with the I/O mix-in (GroupCModel) over the row, its trigger counts, pulse and
// sequencer the I/O-line design's bodies over this map's registers and clock.
//
// Not a camera on SecondMapModel (second_map.h, the same second map as D11-D13): its
// trigger counts, pulse and sequencer are the I/O-line design's bodies over four lines
// with output delays, its cooler holds a voltage limit, and it adds the digital gain,
// the chamber sensors and the statistics trailer over six readouts of its own line table.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed, window or
// depth, and the cooling reads on any thread: the members those paths share are relaxed
// atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/usb/cusb.h"
#include "models/common/group_c_model.h"
#include "models/frame/cooling.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/common/io_line_design.h"

namespace ostrel::models::cooled_d {

inline constexpr uint16_t kChipIdCd14 = 0x1291;
inline constexpr double kClockCd14 = 72.0;            // timing-engine ticks a microsecond
inline constexpr uint16_t kRingVersionCd14 = 521;     // the frame ring from this FPGA version word on
inline constexpr uint32_t kLongSingleCd14 = 5000000;  // us: a single trigger above takes the long path

// A readout: its size and binning factor (the catalogue's resolution table).
struct ReadoutCd14 {
  uint32_t width, height;
  uint8_t factor;
};
inline constexpr std::array<ReadoutCd14, 6> kReadoutsCd14 = {
    {{9552, 6336, 1}, {4776, 3168, 2}, {4776, 3168, 2}, {3184, 2112, 3}, {2388, 1584, 4}, {1592, 1056, 6}}};
// The readout of an index; any index past the table counts as the full readout.
const ReadoutCd14& ReadoutOfCd14(uint8_t index);

struct RowCd14 {
  FrameRow frame{};
};
extern const RowCd14 kCd14;

// The trailer: counter at 48, ticks at 56 at 104.727 a microsecond, frame words E, B, A,
// C, D at 64, 72, 88, 96, 104 and the mean of the sum at 8 over the words at 120 and 128.
extern const TrailerStatistics kStatisticsCd14;

// ---- Arithmetic -----------------------------------------------------------------------

// What the exposure computes: ticks = t x 72 (64 bits), lines n, frame length V, start
// line S and the frame period less 0.3 s, M = L x V - 21,600,000 (modulo 2^64).
struct ExposureCd14 {
  uint64_t ticks = 0;
  uint32_t lines = 0, frame = 0, start = 0;
  uint64_t frame_less_300ms = 0;
  friend bool operator==(const ExposureCd14&, const ExposureCd14&) = default;
};
// n = (72 t + L / 2) / L (0 for L 0 or past 32 bits); V = h + 60, 2h + 60 at indices 1, 4
// and 5. Two-line mode (index 0 without low noise, 3, 5): n at least 2, S = (V - n) / 2
// below V - 2 lines, else S = 3 and V = n + 6; one-line mode: n at least 1, S = V - n
// below V - 1, else S = 3 and V = n + 3; a V past 32 bits is 0xFFFFFFFF.
ExposureCd14 ExposureOfCd14(uint32_t time_us, uint32_t line_length, uint32_t window_height, uint8_t index,
                            bool low_noise);
// The 21 exposure pairs: V, t, S on page 0 0x16/0x17, the ticks (48 bits on 0xEC05,
// 0xEC06, 0xEC09), L x S, 10 L (48 bits), n, S and M.
HwList ExposurePairsCd14(uint32_t time_us, const ExposureCd14& x, uint32_t line_length);
// A sequencer step's exposure: 0xEC52 = step, t, the ticks' low 32 bits, S, V, n, L x S.
HwList SequencerExposureCd14(uint32_t step, uint32_t time_us, const ExposureCd14& x, uint32_t line_length);

// The gain: digital factor 4 from 12601 % to 12800 %, 2 from 6301 % to 12600 %, else 1;
// the analogue value d = g / factor; code 4095 - 409500 / d (d below 100 % taken as 100 %).
struct GainCd14 {
  uint8_t factor = 1;
  uint32_t analogue = 0;
  uint16_t code = 0;
  friend bool operator==(const GainCd14&, const GainCd14&) = default;
};
GainCd14 GainOfCd14(uint32_t gain_percent);
// The five gain pairs: the code twice on page 0 0x2E-0x31, then 0x4300 = g.
HwList GainPairsCd14(uint32_t gain_percent);
// The sensor word of a digital gain factor (1, 2, 4, 8: page 0 0x3E = 0x00, 0x10, 0x20,
// 0x30); none for any other factor.
std::optional<uint16_t> DigitalGainWordCd14(int32_t factor);

// The line length of a speed level on a USB 3 or other record in a readout: the table's,
// and at indices 0 and 1 scaled by the window's share of the readout's width + 48, never
// below the readout's floor.
uint32_t LineLengthCd14(uint16_t level, bool usb3, uint8_t index, bool deep, bool low_noise, uint32_t width);

// The window of w x h at (x, y) counted from the readout's far edges: the sensor's
// columns and rows at indices 0 and 1 (14 pairs), its rows only at 2 to 5 (10 pairs); then
// 0xA200 = w / 4, 0xA400 = h and the readout's crop words. 16-bit arithmetic.
HwList WindowListCd14(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The line packing and the frame-memory ring of a w x h window: padding p to 16 (8 deep)
// columns, F = h (w + 4p) + 192 (96 deep) in blocks of 1024 (512 deep); frames of
// E = h (w + 4p) (x 2 deep) + 4096 bytes, R = 512,000,000 / E - 1 of them (16 bits).
struct DdrFramesCd14 {
  HwList packing;  // 0x5B00, 0x5A00, 0x5C00, 0x5E00
  uint16_t frames = 0;
  HwList ring;  // 0xE200-0xE600
};
DdrFramesCd14 DdrFramesOfCd14(uint32_t w, uint32_t h, bool deep, bool realtime);

// Left down and right up to 16 columns (index 0), 8 (index 1) or 4; rows as asked; all
// zero the whole readout; at least 128 x 32.
RoiRect AlignRoiCd14(const RoiRect& rect, uint8_t index);

// A trigger-output delay of t us in ticks of 72 a microsecond on its register pair (high,
// low); none when the ticks do not fit 32 bits.
enum class DelayCd14 : uint8_t { kExposurePre, kExposurePost, kLinePre, kLinePost };
std::optional<HwList> DelayListCd14(DelayCd14 which, uint32_t time_us);

// A humidity and temperature pair: the signed temperature word x 0.1 x 10, truncated, in
// the low 16 bits, the humidity word in the high 16.
int32_t HumidityTemperatureOfCd14(uint16_t temperature, uint16_t humidity);

// The capability word: 0x300406AF (the library adds its own bits).
inline constexpr uint32_t kCapsCd14 = 0x300406AF;

// The readout table of an index by depth and low noise: the full readouts' four tables
// and the binned tables B (indices 2 and 4) and C (3 and 5) are the sensor's, shared with
// the monochrome 9568 x 6380 camera (kD13).
std::span<const uint16_t> ReadoutTableCd14(uint8_t index, bool deep, bool low_noise);

// ---- Driver ----------------------------------------------------------------------------

class CCd14 : public cooled_c::GroupCModel<CCd14>, public uncooled_a::IoLineDriver {
 public:
  static constexpr uint32_t kCaps = kCapsCd14;

  CCd14(const RowCd14& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCd14() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetExpoBothInternal(uint32_t time, uint16_t gain) override;
  // The packing and ring, the line length at 0x8000, then 0xEC28 = 3000, whose result
  // is answered.
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  // The free run or the armed engine at the end of the start, then 0xEE00 = 1.
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetHeat(int32_t level) override;
  // No fan control: the fan runs with the cooler's start stage. The frame's fan registers
  // are this camera's exposure words.
  HRESULT SetFanSpeed(int32_t /*speed*/) override { return E_NOTIMPL; }
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t strength) override;
  HRESULT SetHwPercent(int32_t percent) override;
  HRESULT SetExposurePostDelay(uint32_t delay) override;
  HRESULT SetExposurePreDelay(uint32_t delay) override;
  HRESULT SetLinePostDelay(uint32_t delay) override;
  HRESULT SetLinePreDelay(uint32_t delay) override;
  HRESULT SetGlobalReset(int32_t on) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT GetChamberHT(int32_t* value) override;
  HRESULT GetEnvHT(int32_t* value) override;
  int32_t GetTecVoltage() override;
  HRESULT SetTecVoltage(int32_t limit) override;
  HRESULT GetDigitalGain(int32_t* factor) override;
  HRESULT SetDigitalGain(int32_t factor) override;

  // The cooler target as the camera holds it (0x5100); a failed read leaves `target`.
  HRESULT GetTECTarget(int16_t* target);

  // ---- What the frame calls ------------------------------------------------------------
  std::span<const VersionedTrailer> Trailers() const;
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);
  // After the defect table's read at open: 0xE700 = 1 when the camera holds none.
  void OnRawDefect(const uint8_t* bytes, uint32_t length) override;
  // The switch of the trigger engine, as the frame's trigger block calls it.
  HRESULT ApplyTriggerEnable(bool on) { return ApplyTriggerMode6(on ? 1 : 0); }

  // ---- What the I/O-line design calls ------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load() != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return ApplyTriggerMode6(on ? 1 : 0); }
  HRESULT IoLineRearm() override { return RestartTrigger(); }
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // ---- Model routines --------------------------------------------------------------------
  // 0x2000 = index, the readout's table, its extra registers, then its whole window.
  HRESULT WriteReadoutMode2();
  // The window kept and written, then the speed again with force, whose result is answered.
  HRESULT SetSensorWindow14(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The packing, and from FPGA version 521 the ring (1 when it went out).
  HRESULT ConfigDdrFrames7(uint32_t w, uint32_t h);
  HRESULT ApplyTriggerMode6(uint16_t on);

  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint8_t digital_gain() const { return m_digital_gain.load(std::memory_order_relaxed); }
  bool cooler_flag() const { return m_cooler_mode != 0; }

 private:
  ExposureCd14 Exposure(uint32_t time_us) const;
  // The gain pairs with the digital factor written first (not checked).
  HwList GainWithFactor(uint32_t gain_percent);
  HRESULT SetDelay(DelayCd14 which, uint32_t time_us);
  HRESULT ReadPair(uint16_t first, int32_t* value);
  // 0x1000 = 0x0210, 0x1001 = 0x9E01: the sensor out of its long-exposure state.
  HRESULT SensorArmed();
  // The software pulse register by register, on the software source or with the mixed
  // trigger.
  HRESULT PulseIfWanted();
  HRESULT LongSingleFrame();
  HRESULT RestartTrigger();

  const RowCd14& m_row;
  std::atomic<uint8_t> m_digital_gain{1};
};

}  // namespace ostrel::models::cooled_d

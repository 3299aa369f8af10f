// The uncooled cameras on the 5440 x 3648 sensor with chip id 0x183A that run on a speed
// level: Ua23 (monochrome, four resolutions, a region of interest, window divisors by
// the FPGA version word), Ua24 (colour, three fixed windows) and Ua36 (Ua24 with
// software trigger, fan switch and black level). The sensor sits behind the camera's
// window (register 0x1000 + page, value address << 8 | data); lines of L clocks at 48
// per microsecond; the frame length in 0x4000 / 0x5000; the frame count in 0x0A00 (0
// stops, n frames, 0xFFFF runs). The sensor block, readout words, gain and shutter
// words below also serve the frame-memory camera Ua01 (chip_183a_frame_memory.h).
//
// Not a row of CUa01 (chip_183a_frame_memory.h), which sends this sensor block, gain and
// shutter: these run on a speed level at 48 clocks a microsecond and count frames in
// 0x0A00, where Ua01's line length follows the bandwidth and its frame length the precise
// rate.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/open_1200.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_a {

inline constexpr uint16_t kChipId183a = 0x183A;

// ---- What the 0x183A cameras share --------------------------------------------------------

// Two tables as one, for start tables built from shared blocks.
template <size_t A, size_t B>
constexpr std::array<ListTriple, A + B> JoinTables(const std::array<ListTriple, A>& a,
                                                   const std::array<ListTriple, B>& b) {
  std::array<ListTriple, A + B> out{};
  for (size_t i = 0; i < A; ++i) out[i] = a[i];
  for (size_t i = 0; i < B; ++i) out[A + i] = b[i];
  return out;
}

// The sensor set-up every 0x183A camera writes first: 27 words on pages 0, 3, 5 and 6.
inline constexpr std::array<ListTriple, 27> kSensorBlock183a = {
    step::Pair(0x1000, 0x5837), step::Pair(0x1000, 0x5A2B), step::Pair(0x1003, 0x1211), step::Pair(0x1003, 0x5500),
    step::Pair(0x1003, 0x8100), step::Pair(0x1005, 0x2E02), step::Pair(0x1005, 0x300B), step::Pair(0x1005, 0x310B),
    step::Pair(0x1005, 0x320B), step::Pair(0x1005, 0x330B), step::Pair(0x1005, 0x340B), step::Pair(0x1005, 0x350B),
    step::Pair(0x1005, 0x3F1D), step::Pair(0x1005, 0x411D), step::Pair(0x1005, 0x4500), step::Pair(0x1005, 0x4902),
    step::Pair(0x1005, 0x4B00), step::Pair(0x1005, 0x5502), step::Pair(0x1005, 0x6305), step::Pair(0x1005, 0xA400),
    step::Pair(0x1005, 0xA507), step::Pair(0x1005, 0xAA00), step::Pair(0x1005, 0xD116), step::Pair(0x1005, 0xD215),
    step::Pair(0x1005, 0xD314), step::Pair(0x1006, 0x5C01), step::Pair(0x1006, 0x5E01)};

// Ua23's head: 100 ms, sensor standby, 10 ms, the sensor block.
inline constexpr auto kHeadUa23 = JoinTables(
    std::array<ListTriple, 3>{step::Sleep(100), step::Pair(0x1000, 0x0003), step::Sleep(10)}, kSensorBlock183a);
static_assert(kHeadUa23.size() == 30);

// The sensor leaves standby and starts: 0:00 = 2, 10 ms, 0:00 = 0, 30 ms, 0:01 = 0x11.
inline constexpr std::array<ListTriple, 5> kLeaveStandby183a = {step::Pair(0x1000, 0x0002), step::Sleep(10),
                                                                step::Pair(0x1000, 0x0000), step::Sleep(30),
                                                                step::Pair(0x1000, 0x0111)};

inline constexpr uint16_t kFrames183a = 0x0A00;  // 0 stops, n frames, 0xFFFF runs

// Ua24's and Ua36's run table (17 pairs): the sensor's settings, then out of standby.
inline constexpr auto kRun183a = JoinTables(
    std::array<ListTriple, 12>{step::Pair(0x1000, 0x0800), step::Pair(0x1000, 0x0D00), step::Pair(0x1000, 0x0E00),
                               step::Pair(0x1000, 0x0F00), step::Pair(0x1000, 0x1000), step::Pair(0x1000, 0x1100),
                               step::Pair(0x1000, 0x1A00), step::Pair(0x1000, 0x4501), step::Pair(0x1000, 0x6F00),
                               step::Pair(0x1000, 0x7000), step::Pair(0x1000, 0x7100), step::Pair(0x1000, 0x7200)},
    kLeaveStandby183a);
static_assert(kRun183a.size() == 17);

// The bodies Ua24's still switch calls: the readout mode of the current index, then the
// exposure's gain again.
inline constexpr uint16_t kBodyReadoutMode183a = 1;
inline constexpr uint16_t kBodyExpoGain183a = 4;
// The other bodies and the source the lists below call.
inline constexpr uint8_t kSrcFan183a = 1;  // 1 while the pipeline keeps a fan level other than 0
inline constexpr uint16_t kBodyStartExposure183a = 2;  // Ua36's 1000 us before the trigger restarts
inline constexpr uint16_t kBodyPowerUp183a = 3;        // the start-up again
inline constexpr uint16_t kBodyExpoTime183a = 5;       // CallExpoProcTime

// Ua36's start-up, still switch and stop, and Ua23's restart for a new depth (its still
// switch), for the drivers that run them as they stand: such a driver answers the
// bodies and sources above, step_src::kDepth, and takes the trigger step as its frame
// count restart.
std::span<const Step> StartStepsUa36();
std::span<const Step> StillStepsUa36();
std::span<const Step> StopStepsUa36();
std::span<const Step> RestartStepsUa23();

// Ua23, Ua24: the frame count off, 10 ms, off.
inline constexpr Step kStop183a[] = {step::Write(kFrames183a, 0, OnFail::kIgnore), step::Wait(10),
                                     step::Write(kFrames183a, 0, OnFail::kIgnore)};
// Ua24's still switch after the index is stored: stopped, the sensor in standby, the new
// mode and the gain, out of standby, then running from the last write (answered).
inline constexpr Step kStillUa24[] = {step::Write(kFrames183a, 0, OnFail::kIgnore),
                                      step::Wait(10),
                                      step::Write(kFrames183a, 0, OnFail::kIgnore),
                                      step::Write(0x1000, 0x0003, OnFail::kIgnore),
                                      step::Body(kBodyReadoutMode183a, OnFail::kIgnore),
                                      step::Body(kBodyExpoGain183a, OnFail::kIgnore),
                                      step::Table(kLeaveStandby183a, OnFail::kIgnore),
                                      step::Write(kFrames183a, 0, OnFail::kIgnore),
                                      step::Wait(10),
                                      step::Write(kFrames183a, 0xFFFF)};

// The sensor's readout-mode words 0:03-0:07 of the full, 2 x 2 and 3 x 3 readouts.
using ReadoutWords183a = std::array<uint16_t, 5>;
inline constexpr std::array<ReadoutWords183a, 3> kReadoutWords183a = {{{0x0300, 0x0400, 0x0503, 0x0610, 0x0700},
                                                                       {0x0322, 0x0419, 0x0511, 0x0650, 0x0700},
                                                                       {0x0333, 0x042E, 0x0518, 0x0610, 0x0700}}};
// The five words of `readout` (0 full, 1 2 x 2, 2 3 x 3) as camera pairs.
HwList& ReadoutList183a(HwList& list, uint8_t readout);

// The shutter S at sensor 0:0B / 0:0C and the frame length V at 0x4000 / 0x5000.
HwList ShutterList183a(const ShutterTiming& timing);

// The gain code v = -204800 / g (gains below 100 % as 100 %) at sensor 0:09 (low byte)
// and 0:0A (bits 8-10).
HwList GainList183a(uint32_t gain_percent);

// The open of Ua24, Ua36 and the later chips' twins: the 0x1200 boards' 2-second form
// (read at once, 30 ms after each mismatch), no version reads.
inline constexpr const OpenForm& kOpenUsb183a = kOpenUsb1200TwoSeconds;

// The frame count restarted: 0x0A00 = 0 (a failure answered at once, the count then
// never written), 10 ms, 0x0A00 = count, whose result is answered.
HRESULT TriggerRestart(CUsb& usb, uint16_t count);
// 0x0C00 = 1 for a level other than 0, else 0.
HRESULT SetFanSpeed0C00(CUsb& usb, int32_t level);
// Sensor 0:45 = level / 4 at high depth, level x 4 at 8 bits, kept to 8 bits.
HRESULT SetBlackLevel0045(CUsb& usb, int32_t level, bool deep);

// ---- The speed-level cameras ----------------------------------------------------------------

enum class Model183a : uint8_t { kUa23, kUa24, kUa36 };

struct Row183a {
  FrameRow frame{};
  Model183a model = Model183a::kUa24;
};

extern const Row183a kUa23;
extern const Row183a kUa24;
extern const Row183a kUa36;

inline constexpr uint32_t kWidth183a = 5440;
inline constexpr uint32_t kHeight183a = 3648;
inline constexpr uint32_t kLineClock183a = 48;  // clocks per microsecond of the line length
inline constexpr uint32_t kInitialLine183a = 2320;
// Ua23's FPGA counts as new from this version word: window divisor 4, other mode words,
// the long trailer.
inline constexpr uint16_t kNewFpga183a = 0x0500;

// The common open with the version word at 0xFEFF after it, whose result is not looked
// at (Ua23).
extern const OpenForm kOpenUsb183aVersion;

// ---- Arithmetic -----------------------------------------------------------------------

// The line length of a speed level at resolution index `index` on a USB 3 or USB 2
// record, 8-bit or high depth; levels past 2 give 736 (doubled at high depth on USB 2).
uint32_t LineLength183a(Model183a model, uint16_t level, bool usb3, uint8_t index, bool deep);

// The exposure at line length L: lines from t x 48 (Ua23 rounded, Ua24 and Ua36 less the
// resolution's start offset), at least 4, counted back from the resolution's frame
// length with margin 15; the 3744-line rule for short exposures in the 3 x 3 readout.
// `window_height`: Ua23's last full-resolution window height (its 8-bit frame length).
ShutterTiming Exposure183a(Model183a model, uint32_t time_us, uint32_t line_length, uint8_t index, bool deep,
                           uint32_t window_height);

// Ua24 and Ua36: the ten pairs of a resolution (readout words, the fixed window, 0x2000
// = index); empty for another index.
HwList ModeList183a(uint8_t index);
// The same ten pairs with the window words 0xA200, 0xA400, 0xA600, 0xA800 of `window`.
using Window183a = std::array<uint16_t, 4>;
HwList ModeList183a(uint8_t index, const Window183a& window);

// Ua23: the readout-mode pairs of a resolution at FPGA version `version`.
HwList ModeList183aUa23(uint8_t index, bool deep, uint16_t version);

// Ua23's window words (0xA200-0xA800) of a resolution at FPGA version `version`; at
// index 0 with 8-bit samples the sensor's vertical crop first and the fixed top row
// `top_8bit` (40 on Ua23; the first board's other cameras differ).
HwList WindowList183aUa23(uint8_t index, bool deep, uint16_t version, uint32_t w, uint32_t h, uint32_t x,
                          uint32_t y, uint16_t top_8bit = 40);

// Window words as the board takes them: with the sensor's row crop (index 0, 8-bit
// samples) as one list that its first refused word ends, else word by word; no result
// is looked at.
void SendWindowWords183a(CUsb& usb, const HwList& words, bool one_list);

// Ua23's regions: left on 80 columns (48 past index 1) and top on 4 rows down, right
// and bottom up; only at index 0 then at least 240 x 1800 inside 5440 x 3648 (all zero
// the whole frame).
RoiRect AlignRoi183aUa23(const RoiRect& rect, uint8_t index, int32_t width, int32_t height);

// ---- Driver ----------------------------------------------------------------------------

class CUa183a : public UncooledModel<CUa183a>, public StepHooks {
 public:
  CUa183a(const Row183a& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CUa183a() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- Handle and anatomy ------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);
  HRESULT InitSensor();
  void ShutdownCamera();

  // The mode of the current index, then the speed with force (line length and exposure
  // follow).
  HRESULT WriteReadoutMode();
  // Ua23: the window words, then the speed with force.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row183a& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint8_t index() const { return uint8_t(m_resolution_link); }

 private:
  bool Ua23() const { return m_row.model == Model183a::kUa23; }
  bool Ua36() const { return m_row.model == Model183a::kUa36; }
  const OstrelResolution& IndexSize() const;

  const Row183a& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine183a};
  std::atomic<uint32_t> m_window_h{kHeight183a};
};

}  // namespace ostrel::models::uncooled_a

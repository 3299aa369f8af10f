// Family A5: the cooled 3008 x 3008 camera, monochrome and colour, on the first board
// and on the fourth board revision. One class, CTecA5, over four rows.
//
// The sensor reads in three modes (the resolution index: full, 2 x 2 and 3 x 3 binned),
// each with an 8-bit and a deep sample path; the full mode also has a low-noise
// readout. Both boards write the same sensor rows through the FPGA sensor window (sensor
// 0xPPAA = D is FPGA 0x10PP = 0xAA << 8 | D); the first board sends register lists as
// one bulk pair request and keeps a per-line transfer layout and the first cooler
// generation (switch 0x4700, target 0x4800, fan 0xB100, heater 0x2500/0x2700,
// thermometer 0x8800); the fourth revision sends lists as bulk triples, moved most FPGA
// registers, buffers frames in the camera and has the second cooler generation.
// Time counts in periods of a 72 MHz clock; a frame of 300 ms or more runs on a 48-bit
// long-exposure count.
//
// Threads: not locked; the camera object serialises the settings. The exposure may run
// on the pipeline's thread while the caller changes speed or window: the members those
// paths share are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cam.h"
#include "models/common/cooled_model.h"
#include "models/frame/frame_math.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_a {

enum class A5Board : uint8_t { kFirst, kRev4 };

// Where the mode set-up writes the readout-mode register.
enum class A5ModeWrite : uint8_t {
  kBinnedOnly,  // first board: 1 or 2 in the binned modes, nothing in the full mode
  kAfterClear,  // the mode in the binned modes, 0 right after sensor 0x0001 = 0 in the full mode
  kFirst,       // the mode before anything else, in every mode
};

// The FPGA registers of a board.
struct A5Map {
  uint16_t frame_high, frame_low;      // frame length in lines
  std::array<uint16_t, 3> long_count;  // bits 32-47, 16-31, 0-15 of the long-exposure count
  uint16_t line;                       // line length
  uint16_t mode;                       // readout mode
  uint16_t sample_path;                // the full-mode tables' sample path: 1 8-bit, 2 deep
  uint16_t width, height, start,
      code;           // output window: width / 4, height, horizontal start, readout code
  uint16_t trigger;   // trigger count
  uint16_t long_arm;  // long-exposure arm of the trigger sequences
};

struct A5Row {
  FrameRow frame;
  A5Board board = A5Board::kFirst;
  A5ModeWrite mode_write = A5ModeWrite::kBinnedOnly;
  bool single_frame_mark =
      false;                // sensor 0x0002 = 0x11 (not 0x10) for one frame on the normal path
  bool long_settle = true;  // the long path waits 100 ms before it arms
};

extern const A5Row kCTecA5Mono;
extern const A5Row kCTecA5MonoRev4;
extern const A5Row kCTecA5Color;
extern const A5Row kCTecA5ColorRev4;

const A5Map& A5MapOf(const A5Row& row);

inline constexpr uint32_t kA5StartLineLength = 1000;
// Frames of 300 ms and longer run on the long-exposure count: 300 ms in clock periods.
inline constexpr int64_t kA5LongBase = 21600000;
// A single triggered frame longer than this runs the long single-frame sequence.
inline constexpr uint32_t kA5LongSingleUs = 5000000;

// ---- Arithmetic ------------------------------------------------------------------------

// The line length of speed `level` (every level above 1 as 2).
uint32_t A5LineLength(bool usb3, uint8_t mode, bool deep, bool low_noise, uint16_t level);

struct A5Exposure {
  uint32_t lines = 0;  // never 0
  uint64_t frame = 0;  // frame length V
  uint32_t shutter = 0;
  int64_t long_count =
      0;  // frame time less 300 ms in clock periods; the 48 bits written as they fall
  HwList list;
};
// The exposure of `time_us` at line length `line` in a window `height` rows high. A
// line length of 0 gives one line.
A5Exposure A5ExposureOf(const A5Map& map, uint32_t time_us, uint32_t line, uint32_t height,
                        uint8_t mode, bool low_noise);

// The 12-bit inverse gain code in sensor 0x0030/0x0031.
HwList A5GainList(uint16_t gain_percent);
// The 14-bit black level (b, or b x 64 + 32 at 8 bits), written twice.
HwList A5BlackLevelList(uint16_t level, bool deep);

// The region rule: a 16-pixel, 12-line grid, all zero the whole mode, at least 96 x 24,
// grown towards the side with more room. `width`, `height`: the mode's frame.
RoiRect A5AlignRoi(const RoiRect& rect, uint32_t width, uint32_t height);

// The window rows of mode `mode`: the sensor's crop and the FPGA's output window.
HwList A5WindowList(const A5Map& map, uint8_t mode, bool low_noise, uint32_t w, uint32_t h,
                    uint32_t x, uint32_t y);

// First board: the per-line transfer layout (0x5A00, 0x5C00, 0x5E00).
std::array<uint16_t, 3> A5LineTransfer(uint32_t w, uint32_t h, bool deep);

// Fourth revision: the frame memory and the per-frame transfer layout, eight rows.
struct A5FrameBuffering {
  RingLayout ring{};
  HwList rows;
};
A5FrameBuffering A5FrameBufferingOf(uint32_t w, uint32_t h, bool deep, bool realtime);

// The sensor configuration tables: the full mode deep or 8-bit, normal or low noise,
// and the two binned modes.
enum class A5Table : uint8_t { kFullDeep, kFullDeepLowNoise, kFull8, kFull8LowNoise, kBin2, kBin3 };
A5Table A5TableOf(uint8_t mode, bool deep, bool low_noise);
HwList A5TableList(A5Table table);

// ---- Driver ----------------------------------------------------------------------------

class CTecA5 : public CooledModel<CTecA5> {
 public:
  CTecA5(const A5Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTecA5() override;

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
  HRESULT SetConversionGain(int32_t mode) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT SetHighFullwell(int32_t on) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT DdrFlush() override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  BoardControls Controls() const;
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- Family operations ---------------------------------------------------------------
  HRESULT WriteModeSetup();
  HRESULT SetSensorWindowA5(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // What tests read back.
  const A5Row& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint16_t ring_depth() const { return m_ring_depth; }

 private:
  class Steps;
  bool Rev4() const { return m_row.board == A5Board::kRev4; }
  uint8_t Mode() const { return uint8_t(m_resolution); }
  bool LowNoise() const { return PlbIsLowNoise(); }
  // First board: one bulk pair request; fourth revision: one bulk triple request.
  HRESULT SendList(const HwList& list) { return Rev4() ? Send(list) : SendBulkPairs(list); }
  HRESULT WriteTransfer(uint32_t w, uint32_t h);
  HRESULT WriteFullWindow();

  const A5Row& m_row;
  const A5Map& m_map;
  std::atomic<uint32_t> m_line_length{kA5StartLineLength};
  std::atomic<uint32_t> m_window_w;
  std::atomic<uint32_t> m_window_h;
  uint16_t m_ring_depth = 0;
  uint8_t m_realtime_byte = 0;
};

}  // namespace ostrel::models::cooled_a

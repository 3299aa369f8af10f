// Family A8: the cooled 5440 x 3648 camera, monochrome and colour, on the first board
// and on the fourth board revision. One class, CTecA8, over four rows.
//
// The sensor reads in four modes (the resolution index: full, a 4096 x 2160 crop, 2 x 2
// and 3 x 3 binned) and sits behind the FPGA sensor window (sensor 0xPPAA = D is FPGA
// 0x10PP = 0xAA << 8 | D) on both boards. The first board plays its lists host-side,
// counts 48 ticks per microsecond, holds its stream at 0xE800 and has the first cooler
// generation (switch 0x2700, target 0x2600, fan 0xB000, thermometer 0x6000, no
// heater); the fourth revision sends its lists as bulk triples, counts 49 ticks per
// microsecond, buffers frames in the camera and has the second cooler generation with
// a heater. A single triggered frame longer than 5 s runs the sensor's long-exposure
// mode instead of the trigger counter.
//
// The first board's window writer and both boards' trigger sequences serve other
// groups' cameras too: their registers come from the free functions and lists below.
//
// Not the driver of cooled_b's TB41 / TB43 (family_5440.h), which call this first board's
// exposure, line base, window writer, region rule and trigger: they run on the group-B
// base (cooling, flush on 0xB200, real time, reload, tone curve and sequencer by the
// group-B row, and a still switch that rewrites the mode table), where this first board
// has the first cooler generation and holds its stream at 0xE800; their start-up, their
// exposure and gain transport, crop and binned mode values and version read are their
// own (family_5440.h lists them). The fourth revision's bulk triples and frame memory are
// A8's alone.
//
// Threads: not locked; the camera object serialises the settings. The exposure may run
// on the pipeline's thread while the caller changes speed or window: the members those
// paths share are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "base/sensor/cam.h"
#include "models/common/cooled_model.h"
#include "models/frame/frame_math.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cooled_a {

enum class A8Board : uint8_t { kFirst, kRev4 };

struct A8Row {
  FrameRow frame;
  A8Board board = A8Board::kFirst;
  // The fourth-revision colour board: the window keeps its offsets, a depth change
  // re-applies speed and window, and the version word is read at each query.
  bool keeps_offsets = false;
};

extern const A8Row kCTecA8Mono;
extern const A8Row kCTecA8MonoRev4;
extern const A8Row kCTecA8Color;
extern const A8Row kCTecA8ColorRev4;

inline constexpr uint32_t kA8Width = 5440;
inline constexpr uint32_t kA8Height = 3648;
inline constexpr int32_t kA8StartLineLength = 2320;
inline constexpr uint16_t kA8StartFrameRows = 3728;
// A single triggered frame longer than this runs the long-exposure mode.
inline constexpr uint32_t kA8LongSingleUs = 5000000;

// ---- Arithmetic ------------------------------------------------------------------------

struct A8Exposure {
  uint32_t lines = 0;  // at least 4
  uint32_t frame = 0;  // frame length V
  uint32_t shutter = 0;
  HwList list;  // sensor 0x000B/0x000C, then the frame length high and low words
};
// The exposure of `time_us` at `line_length` ticks in resolution `index`, whose full
// mode counts from `frame_rows` (the window height). A line length of 0 or a count
// past 32 bits gives 4 lines.
A8Exposure A8ExposureOf(A8Board board, uint32_t time_us, int32_t line_length, uint8_t index, uint32_t frame_rows);

// The 11-bit inverse gain code 2048 - 204800 / g in sensor 0x0009/0x000A.
HwList A8GainList(uint16_t gain_percent);

// The line length of speed `level` in resolution `index`; the full mode scales with
// the window width.
int32_t A8LineLength(uint16_t level, uint8_t index, bool usb3, bool deep, uint32_t width);
// The parts of it: the speed table's base, and the line length of a base (the full
// mode scaled by the width, at least 720 on USB 3 and 7200 on USB 2).
uint32_t A8LineBase(uint16_t level, uint8_t index, bool usb3, bool deep);
int32_t A8LineOfBase(uint32_t base, uint8_t index, bool usb3, uint32_t width);

// The readout mode of `index`: sensor 0x0003-0x0007, the board's mode register, then
// 0x0200 = depth.
HwList A8ModeList(A8Board board, uint8_t index, bool deep);

// The first board's window writer rows of resolution `index` (sensor crop in the full
// mode, then the FPGA output window 0xA200-0xA800).
HwList A8WindowRows(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The fourth revision's output window, four rows.
HwList A8Rev4WindowRows(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// First board: the line transfer in 512-byte blocks (0x5A00, 0x5C00, 0x5E00).
std::array<uint16_t, 3> A8LineTransfer(uint32_t w, uint32_t h, bool deep);

// Fourth revision: the frame memory and transfer length of a window, eight rows.
struct A8FrameMemory {
  RingLayout ring{};
  HwList rows;
};
A8FrameMemory A8FrameMemoryOf(uint32_t w, uint32_t h, bool deep, bool realtime);

// The region rule. First board: an 8 x 4 grid; in the full mode at least 240 x 240
// (all zero: the whole sensor); in the other modes only the grid. Fourth revision: a
// 16 x 16 grid, at least 256 x 32, all zero the whole mode, in every mode.
RoiRect A8AlignRoi(A8Board board, const RoiRect& rect, uint8_t index, uint32_t width, uint32_t height);

// Black level: (level >> 2 when deep, else level << 2) & 0xFF in sensor 0x0045.
uint8_t A8BlackLevelCode(uint16_t level, bool deep);

// ---- The trigger sequence ------------------------------------------------------------

// A board's trigger lists: the stop, restart, long-exposure exit, arm and start, each
// one step over its table, and the trigger-count register.
struct A8TriggerForm {
  uint16_t count_reg;
  Step stop, restart, exit, arm, start;
};
extern const A8TriggerForm kA8TriggerFirst;
extern const A8TriggerForm kA8TriggerRev4;

// The trigger of `count` frames at an exposure of `exposure_us`: 0 stops, 0xFFFF runs
// continuously; a single frame longer than 5 s arms the sensor's long-exposure mode
// (`long_exposure` set), and the next short trigger leaves it first. Above 5 s a count
// other than 0, 1 and 0xFFFF cannot be honoured: E_INVALIDARG, nothing written.
// Answers the first failed write or stream reset, else 0.
HRESULT A8Trigger(CUsb& usb, const A8TriggerForm& form, bool& long_exposure, uint32_t exposure_us, uint16_t count);

// ---- The first board's window writer ------------------------------------------------------

// What the window writer asks of the driver that calls it: the board's trigger and the
// forced speed re-application (line length, then exposure) at the current level.
struct A8WindowCaller {
  CUsb& usb;
  uint8_t index;  // the resolution index
  bool deep;      // samples deeper than 8 bits
  bool video;     // no trigger mode: continuous frames run again afterwards
  std::function<HRESULT(uint16_t)> trigger;
  std::function<HRESULT()> speed;
  // The window rows in place of A8WindowRows (a board whose deep full mode keeps the
  // sensor's rows as they are); empty: A8WindowRows.
  std::function<HwList(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y)> rows = {};
};
// The trigger stopped and the stream reset; the window rows of the index; the speed
// re-applied; the line transfer written with the stream held; continuous frames again
// in video mode. Answers the stream release's result; the writes between are not
// looked at.
HRESULT SetSensorWindow10(const A8WindowCaller& caller, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The first board's depth switch: in the full mode the sensor's depth rows (0x0005,
// 0x0006, 0x0007 by `high_depth`, one write each), then 0x0200 = `deep`, then `window`
// (the window writer with the stored window), whose answer is returned; the writes
// before it are not looked at.
HRESULT SetPixelDepthWin10(CUsb& usb, uint8_t index, bool high_depth, bool deep, const std::function<HRESULT()>& window);

// ---- Driver ----------------------------------------------------------------------------

class CTecA8 : public CooledModel<CTecA8> {
 public:
  CTecA8(const A8Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTecA8() override;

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
  HRESULT GetTemperature(int16_t* temperature) override;
  int32_t GetTecVoltage() override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT DdrFlush() override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  BoardControls Controls() const;
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- Family operations ---------------------------------------------------------------
  HRESULT LoadSensorMode();
  HRESULT SetSensorWindow10(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT SetWindowA8Rev4(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT SetFrameMemoryA8Rev4(uint32_t w, uint32_t h);

  // What tests read back.
  const A8Row& row() const { return m_row; }
  int32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t frame_rows() const { return m_frame_rows.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint16_t ring_depth() const { return m_ring_depth; }
  bool long_exposure() const { return m_long_exposure; }

 private:
  class Steps;
  bool Rev4() const { return m_row.board == A8Board::kRev4; }
  uint8_t Mode() const { return uint8_t(m_resolution); }
  const ResolutionEntry& Resolution() const { return Cam::m_model->restab[Mode()]; }
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
    return Rev4() ? SetWindowA8Rev4(w, h, x, y) : SetSensorWindow10(w, h, x, y);
  }

  const A8Row& m_row;
  std::atomic<int32_t> m_line_length{kA8StartLineLength};
  std::atomic<uint32_t> m_frame_rows{kA8StartFrameRows};
  std::atomic<uint32_t> m_window_w{kA8Width};
  uint32_t m_window_h = kA8Height;
  uint32_t m_window_x = 0;
  uint32_t m_window_y = 0;
  uint16_t m_ring_depth = 0;
  uint8_t m_realtime_byte = 0;
  bool m_long_exposure = false;
};

}  // namespace ostrel::models::cooled_a

// Family A3: the cooled 3200 x 2200 camera: monochrome and colour on the first board,
// colour on the fourth board revision. One class, CTecA3, over three rows.
//
// Two resolutions: the full frame and 1600 x 1100 binned. The first board writes every
// register singly (register groups through WriteRegisterList), counts the exposure in
// 1/20 us and cuts lines into USB blocks (1024-byte blocks on the colour board from
// FPGA version 0x400); the fourth revision sends its tables as bulk triples, counts in
// 1/50 us, buffers frames in the camera and shares its window and ring writers with the
// monochrome fourth-revision camera of the same sensor. Cooling: the monochrome board
// has the 1600 x 1100 camera's first-generation cooler without a heater, the colour
// board its own switch-on and a heater, the fourth revision the second generation.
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

enum class A3Board : uint8_t { kFirst, kRev4 };

struct A3Row {
  FrameRow frame;
  A3Board board = A3Board::kFirst;
  bool colour = false;
};

extern const A3Row kCTecA3Mono;
extern const A3Row kCTecA3Color;
extern const A3Row kCTecA3ColorRev4;

inline constexpr uint32_t kA3StartLineLength = 2000;
inline constexpr uint32_t kA3Width = 3200;
inline constexpr uint32_t kA3Height = 2200;
// The colour board's FPGA version from which lines go in 1024-byte blocks, the binned
// window starts one column and two rows earlier, the frame memory flushes and the
// faster line lengths hold.
inline constexpr uint16_t kA3NewFpga = 0x0400;

// ---- Arithmetic ------------------------------------------------------------------------

// The line length of speed `level` at resolution `index` (every other level or index:
// 2000), doubled in high depth where the board's table does not depend on depth.
uint32_t A3LineLength(const A3Row& row, uint16_t level, uint8_t index, bool usb3, bool deep,
                      uint16_t version);

struct A3Exposure {
  uint32_t lines = 0;  // never 0
  uint64_t frame = 0;
  uint32_t shutter = 0;
  TickWords copy{};  // first board: (t - 5 us) in 1/20 us, saturated
  HwList list;
};
// The exposure of `time_us` at line length `line`, resolution `index` and frame-height
// base `base`. A line length of 0, or an exposure below 5 us, gives one line.
A3Exposure A3ExposureOf(const A3Row& row, uint32_t time_us, uint32_t line, uint8_t index,
                        uint32_t base);

// The region rule: the board's grid (monochrome 8 x 4, colour 16 x 16); at index 0 all
// zero is the whole frame and a rectangle is at least 64 x 64, grown towards the side
// with more room.
RoiRect A3AlignRoi(const A3Row& row, const RoiRect& rect, uint8_t index);

// First board: the window rows at resolution `index` (index 1: the FPGA's crop).
HwList A3WindowList(const A3Row& row, uint16_t version, uint8_t index, uint32_t w, uint32_t h,
                    uint32_t x, uint32_t y);

// First board: the line packing (0x5A00 only from the new FPGA, 0x5C00, 0x5E00).
struct A3Packing {
  bool new_fpga = false;
  std::array<uint16_t, 3> regs{};  // 0x5A00 (new FPGA), 0x5C00, 0x5E00
  friend bool operator==(const A3Packing&, const A3Packing&) = default;
};
A3Packing A3PackingOf(uint32_t w, uint32_t h, bool deep, bool new_fpga);

// ---- Driver ----------------------------------------------------------------------------

class CTecA3 : public CooledModel<CTecA3> {
 public:
  CTecA3(const A3Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTecA3() override;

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
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetHeat(int32_t level) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT DdrFlush() override;
  HRESULT SetTaillight(int32_t on) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  BoardControls Controls() const;
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- The window writers and the frame memory ----------------------------------------
  HRESULT SetWindowA3(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // What tests read back.
  const A3Row& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t frame_base() const { return m_base.load(std::memory_order_relaxed); }
  uint16_t ring_depth() const { return m_ring_depth; }

 private:
  class Steps;
  bool Rev4() const { return m_row.board == A3Board::kRev4; }
  // The colour board's newer FPGA (the fourth revision has its own map).
  bool NewFpga() const { return m_row.colour && !Rev4() && m_version >= kA3NewFpga; }
  uint8_t Index() const { return uint8_t(m_resolution); }
  HRESULT SendGroup(const HwList& list) { return Rev4() ? Send(list) : SendPairs(list); }
  HRESULT WriteModeTable();
  HRESULT WritePacking(uint32_t w, uint32_t h);

  const A3Row& m_row;
  std::atomic<uint32_t> m_line_length{kA3StartLineLength};
  std::atomic<uint32_t> m_base{kA3Height};
  uint32_t m_window_w = kA3Width;
  uint32_t m_window_h = kA3Height;
  uint32_t m_window_x = 0;
  uint32_t m_window_y = 0;
  uint16_t m_ring_depth = 0;
  uint8_t m_realtime_byte = 0;
};

}  // namespace ostrel::models::cooled_a

// CModel1205 and CModel1203: the two 2048 x 2046 cameras of the I/O-line series' controller
// without the I/O mix-in (no trigger, no sequencer, nothing decoded in the 20 bytes after
// the pixels). Their controller has the older register map: window 0x8040 / 0x8240,
// exposure 0x9640 / 0x9E40, line 0x9840, link training 0x9040 / 0x9240. Each start checks
// the second chip id 0x1201 at 0xFF40 before it trains the sensor link.
//
// CModel1205 takes CModel12FE's gain codes and a 16-word sensor set-up; CModel1203 is
// CModel1205 with the differences of its board: its version word at 0xFE40 (read at open),
// the second conversion-gain register from version 512, its own exposure, gain and line
// lengths, the frame memory held around a depth change, and denoise from version 768.
// The transfer blocks and the denoise weights are the series' bodies.
//
// Not members of CIoSeries (the series' later controller): the older register map without
// the I/O mix-in and the second chip id before each training. 1203 is not a row of 1205:
// its exposure counts half-rounded lines against a line register where 1205 carries the
// speed's blanking in the exposure, and the version word gates its second conversion gain
// and denoise.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_b {

inline constexpr uint16_t kOlderWidth = 2048;
inline constexpr uint16_t kOlderHeight = 2046;
inline constexpr uint16_t kOlderBinnedHeight = 1022;  // not half of 2046: the binned table's row
inline constexpr uint16_t kSecondChipRegister = 0xFF40;
inline constexpr uint16_t kSecondChipId = 0x1201;

// What sets the two cameras apart.
struct OlderMapRow {
  FrameRow frame{};
  uint32_t line_ticks = 534;     // exposure lines = (t x clocks + ticks / 2) / ticks
  uint32_t line_clocks = 50;
};

extern const OlderMapRow kCModel1205;
extern const OlderMapRow kCModel1203;

// ---- Arithmetic -------------------------------------------------------------------------

// (t x clocks + ticks / 2) / ticks in 64 bits; 0 past 32 bits and for ticks 0.
uint32_t HalfRoundedLines(uint32_t time_us, uint32_t clocks, uint32_t ticks);

// CModel1205's line register of `lines` at blanking B: B below 2048 lines, then
// B - lines + 2048 up to B + 2048 lines, 0 from there on.
uint32_t Blanking1205(uint32_t lines, uint32_t blanking);
// 0x9840 = the blanking, 0x9E40 / 0x9640 = the lines' high and low words.
HwList ExposureList1205(uint32_t time_us, uint32_t blanking);
// The line blanking of a speed level (levels past 3 as 3): by record, off USB 3 by depth.
uint32_t LineBlanking1205(uint16_t level, bool usb3, bool deep);
// 0x1048 = code x 16 + code / 4, 0x1047 = code x 0x4000 + 0x263A (16 bits) of the wide
// gain code; the HDR conversion gain's fixed pair 0x0363 / 0x663A whatever the gain.
HwList GainList1205(uint16_t gain_percent, bool hdr);
// Rows on 2 and columns on 8 (top and left down, bottom and right up); all zero is the
// whole `width` x `height`; a region narrower or lower than `min_side` (32, binned 16)
// grows away from the nearer edge.
RoiRect AlignRoi1205(const RoiRect& rect, int32_t width, int32_t height, int32_t min_side);

// The window: 0xA800 = y, 0xA400 = h, 0xA600 = x, 0xA200 = w, 0x8040 = y, 0x8240 =
// h + 2, every value but the 2 doubled when binned (the binned readout counts sensor
// pixels).
HwList WindowListOlder(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool binned);

// CModel1203's gain words: step = (1.5 g - 100) / 50, c = 2 x step at most 50; 0x104B =
// c x 8 + 0xB000, 0x104A = (c >> 3) & 7, 0x1049 = (c & 7) << 13 + 0x19E; HDR its fixed
// three words.
HwList GainList1203(uint16_t gain_percent, bool hdr);
// CModel1203's line length of a speed level: by record, off USB 3 by depth and binning.
uint16_t LineLength1203(uint16_t level, bool usb3, bool deep, bool binned);

// ---- Driver ----------------------------------------------------------------------------

class CModel1205 : public uncooled_a::UncooledModel<CModel1205> {
 public:
  CModel1205(const OlderMapRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1205() override;

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  // Not offered: the sensor base's answer.
  HRESULT SetDenoise(uint8_t strength) override { return CSonyCmos::SetDenoise(strength); }
  // The version word read from the board each time it is asked.
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // The second chip id, the set-up, the link training, window, resolution and
  // conversion gain, then the frame memory on (answered).
  virtual HRESULT InitSensor();
  virtual void ShutdownCamera();

  const OlderMapRow& row() const { return m_row; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  bool binned() const { return index() != 0; }
  uint16_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint16_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint16_t ResolutionWidth() const { return binned() ? kOlderWidth / 2 : kOlderWidth; }
  uint16_t ResolutionHeight() const { return binned() ? kOlderBinnedHeight : kOlderHeight; }

 protected:
  // Every 100 ms for 2 s: the depth at 0x0200, then 0xFF40 read; 0x8007001F and the
  // time-out line with the value last read when 0x1201 never comes.
  HRESULT CheckSecondChipId();
  // At most 10 attempts: 0x9040 = `start`, `first_ms`, the state 0x7E00 (1: `again_ms`,
  // read again; 3: `again_ms`), `ack` = 0x3B32 on state 1 or 3 where `ack` is not 0.
  // 0x8007001F and the time-out line after the last attempt.
  struct Training {
    uint16_t start = 1;
    uint32_t first_ms = 200, settle_ms = 20, again_ms = 20;
    uint16_t ack = 0;
  };
  HRESULT TrainLink(const Training& plan);
  // Every row through WriteRegister, whatever the earlier ones answer; the last result.
  HRESULT WriteEach(const HwList& list);
  HRESULT SetTransferBlocks(uint16_t w, uint16_t h);
  void StoreWindow(uint16_t w, uint16_t h);
  void SetWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);

 private:
  const OlderMapRow& m_row;
  std::atomic<uint16_t> m_window_w{kOlderWidth};
  std::atomic<uint16_t> m_window_h{kOlderHeight};
  std::atomic<uint32_t> m_blanking{0};
};

class CModel1203 : public CModel1205 {
 public:
  CModel1203(const OlderMapRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1203() override;

  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT SetDenoise(uint8_t strength) override;
  // The word read at open.
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  HRESULT InitSensor() override;
  void ShutdownCamera() override;

  // The second conversion-gain register 0xAE40, on boards from version 512.
  bool second_cg() const { return m_version > 511; }
};

}  // namespace ostrel::models::uncooled_b

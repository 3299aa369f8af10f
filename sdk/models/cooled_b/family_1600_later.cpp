/*
 * Programs the 1600 x 1100 sensor and the frame timing of a camera that paces its own frames.
 * Settings run down one chain: a region goes to SetWindow1600, which stores the height and sets
 * the speed again; the speed fixes the line length and then repeats the exposure, which loads both
 * stored values. InitSensor goes through the same steps once, after the sensor's start-up writes
 * and before it releases frames through the frame count.
 */
#include "models/cooled_b/family_1600_later.h"

#include <vector>

#include "models/common/family_a1.h"
#include "models/common/group_b_frame_rows.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

// The same sensor on group A's first board: the 20 MHz exposure with the frame length of
// the rows plus 76, the 0xA200 output window and the 512-byte line packing.
const cooled_a::A1Row& A1FirstBoard() {
  // Built on the first call, and the language lets just one thread build it; the exposure can come
  // here from the pipeline's thread.
  static const cooled_a::A1Row row{.frame = {}, .board = cooled_a::A1Board::kFirst};
  return row;
}

}  // namespace

// Line lengths are ticks of the 20 MHz clock: 360 is 18 us a line, so the shortest full frame of
// 1100 + 76 lines takes 21.168 ms at level 0 and half of that at level 2.
const Sensor1600LaterRow kTB28{.frame = *FrameRowOf("TB28"),
                               .board = BoardControlRowOf("TB28"),
                               .usb3_lines = {360, 240, 180},
                               .release_then_stop = true};
const Sensor1600LaterRow kTB30{.frame = *FrameRowOf("TB30"),
                               .board = BoardControlRowOf("TB30"),
                               .usb3_lines = {1040, 720, 520},
                               .release_then_stop = false};

std::vector<uint16_t> StartupPairsLater1600() {
  const std::vector<HwTriple>& table = StartupTable1600().triples();
  std::vector<uint16_t> pairs;
  pairs.reserve(table.size() * 2 + 2);
  // The extra write goes in ahead of table entry 48, so 165 triples become 166 pairs, the 332
  // words reserved above. The page picks the window register and the address is the high byte:
  // 04:30 = 0x31 becomes 0x1004, 0x3031.
  for (size_t i = 0; i < table.size(); ++i) {
    if (i == 48) {
      HwList extra;
      const HwTriple& t = Sensor1600(extra, 0x0430, 0x31).triples()[0];
      pairs.insert(pairs.end(), {t.reg, uint16_t(t.value)});
    }
    pairs.insert(pairs.end(), {table[i].reg, uint16_t(table[i].value)});  // the pause is a sleep pair
  }
  return pairs;
}

int32_t LineLengthLaterNoIo1600(const Sensor1600LaterRow& row, uint16_t level, bool usb3, bool deep) {
  constexpr int32_t kUsb2[3] = {1800, 1200, 900};
  // Tested first because the level indexes the three-entry arrays below.
  if (level > 2) return 2000;
  if (usb3) return row.usb3_lines[level];
  return deep ? 2 * kUsb2[level] : kUsb2[level];
}

CTb1600Later::CTb1600Later(const Sensor1600LaterRow& row, const ModelRecord* model, Implcfg* config,
                           const std::string& path)
    : LaterBoardModel(row.frame, *row.board, 0, model, config, path), m_row(row) {}

CTb1600Later::~CTb1600Later() = default;

// The qualified name matters: a plain SendPairs would call this method again without end.
HRESULT CTb1600Later::SendPairs(const HwList& list) { return CooledModel::SendPairs(list); }

HRESULT CTb1600Later::InitSensor() {
  const std::vector<uint16_t> startup = StartupPairsLater1600();
  HRESULT hr = WriteRegisterList(this, startup.data(), uint32_t(startup.size()));
  if (FAILED(hr)) return hr;
  HwList second;
  Sensor1600(second, 0x0420, 0x50);
  Sensor1600(second, 0x0421, 0x16);
  Sensor1600(second, 0x0424, 0x50);
  Sensor1600(second, 0x0425, 0x16);
  if (FAILED(hr = SendPairs(second.Wait(10)))) return hr;
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  HwList fourth;
  for (const auto& [pa, data] : {std::pair<uint16_t, uint8_t>{0x02DC, 0x00}, {0x0702, 0x09}, {0x063C, 0xF0},
                                 {0x0404, 0x00}, {0x0644, 0x02}, {0x0645, 0x03}, {0x0600, 0x00}, {0x0426, 0x93},
                                 {0x07C0, 0x00}, {0x07C1, 0x00}}) {
    Sensor1600(fourth, pa, data);
  }
  if (FAILED(hr = SendPairs(fourth))) return hr;
  (void)WriteRegister(this, 0x1007, uint16_t(0x1000 | PlbGetCG()));  // sensor 07:10 = the conversion gain
  HwList hold;
  Sensor1600(hold, 0x0234, 0x01);
  Sensor1600(hold, 0x023C, 0x00);
  Sensor1600(hold, 0x02E2, 0x0C);
  Sensor1600(hold, 0x02E3, 0x0C);
  Sensor1600(hold, 0x0234, 0x00);
  (void)SendPairs(hold);
  (void)SetWindow1600(kWidth1600, kHeight1600, 0, 0);
  (void)SetSpeed(m_speed, true);
  // 0x0200 in this list is sensor page 02, address 00, sent through window register 0x1002; the
  // depth written earlier went to the camera's own register 0x0200.
  HwList run;
  Sensor1600(run, 0x0720, 0x1F);
  Sensor1600(run, 0x0740, 0x00);
  Sensor1600(run, 0x0798, 0x3F);
  Sensor1600(run, 0x0200, 0x00).Wait(10).Fpga(0x2000, 0);
  if (FAILED(hr = SendPairs(run))) return hr;
  (void)SetExpoTimeInternal(1000);
  // SoftwareTrigger writes 0 to 0x0A00 and then the count, so a release_then_stop row started in
  // trigger mode writes 0, 0xFFFF, 0, 0. In video mode both rows end with the count at 0xFFFF.
  if (m_row.release_then_stop) {
    if (FAILED(hr = SoftwareTrigger(0xFFFF))) return hr;
    win::SleepMs(200);
    if (Trigger() && FAILED(hr = SoftwareTrigger(0))) return hr;
  } else if (!Trigger() && FAILED(hr = SoftwareTrigger(0xFFFF))) {
    return hr;
  }
  win::SleepMs(10);
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT CTb1600Later::SetWindow1600(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Kept before the first write, so RewriteWindow repeats the last window asked for even if a
  // write failed.
  m_window_w = w, m_window_h = h, m_window_x = x, m_window_y = y;
  (void)SendPairs(cooled_a::A1WindowList(A1FirstBoard(), w, h, x, y));
  // Must precede the speed, whose exposure takes its minimum frame length from this height.
  m_frame_height.store(h, std::memory_order_relaxed);
  (void)SetSpeed(m_speed, true);
  (void)WriteRegister(this, 0xB200, 1);
  // Depends on the depth as well as the size: 1600 x 1100 gives 0x0803 and 4400 in 8 bits, 0x1006
  // and 7700 deep. Both values go out between 0xB200 = 1 and 0xB200 = 0.
  const cooled_a::A1LinePacking packing = cooled_a::A1LinePackingOf(w, h, PlbIsHighDepth());
  (void)WriteRegister(this, 0x5C00, packing.word);
  (void)WriteRegister(this, 0x5E00, packing.rows);
  return WriteRegister(this, 0xB200, 0);
}

HRESULT CTb1600Later::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const int32_t l = LineLengthLaterNoIo1600(m_row, level, Usb3(), PlbIsHighDepth());
  // Stored before the exposure below, which converts microseconds to lines with it.
  m_line_length.store(l, std::memory_order_relaxed);
  (void)WriteRegister(this, 0x8000, uint16_t(l));
  return SetExpoTimeInternal(PlbGetExpoTime());
}

HRESULT CTb1600Later::SetExpoTimeInternal(uint32_t time) {
  const cooled_a::A1Exposure e = cooled_a::A1ExposureOf(A1FirstBoard(), time, m_line_length.load(std::memory_order_relaxed),
                                                        m_frame_height.load(std::memory_order_relaxed));
  return SendPairs(e.list);
}

// A gain of 200 % gives trunc(0.30103 x 200) = 60; anything up to 100 % gives 0.
HRESULT CTb1600Later::SetExpoGainInternal(uint16_t gain) { return SendPairs(GainList1600(gain)); }

RoiRect CTb1600Later::AlignRoi(const RoiRect& rect) {
  return cooled_a::A1AlignRoi(A1FirstBoard(), rect, kWidth1600, kHeight1600);
}

void CTb1600Later::WriteRoiRegisters(const RoiRect& rect) {
  RoiRect r = rect;
  // Only the all-zero rectangle is replaced. Others are used as they come, so right and bottom
  // must not lie before left and top, or the unsigned sizes wrap.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) r = {0, 0, int32_t(kWidth1600), int32_t(kHeight1600)};
  (void)SetWindow1600(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

}  // namespace ostrel::models::cooled_b

// CModel120B: the sensor-port cameras 120B (1440 x 1080), 10C8 and 125C (2048 x 1536),
// 10CA, 14D5 and 125E (2448 x 2048), each binned 2 x 2 at index 1, and 1266 and 1264 (800 x
// 620 on the 0x433A sensor, one resolution), on CSonyCmos with the I/O mix-in. The sensor
// is written through the FPGA's page ports; the FPGA times exposure, readout, trigger and
// sequencer at its I/O clock, 50 ticks a microsecond, or 48.001 on an FPGA older than
// 0x0300, which the open finds: such a board also takes its window in units of 8 pixels
// (where the camera's form says so), packs no lines, skips the flush on trigger changes and
// sends a 60-byte trailer. 1266 and 1264 run on that older interface always (48.001 MHz, no
// packing or flush) and take the 0x433A sensor's open, feature word, thermometer and lower
// frame-rate bound (model_1264.h).
//
// One class over rows: the exposure and gain row (sensor_port_timing.h), the window and
// band row (sensor_port_window.h), the start-up as a step list, and the initial members.
// Start, trigger-mode change and the cancel's re-arm run on the frame's step interpreter.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes bandwidth, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/frame/frame_row.h"
#include "models/frame/step_list.h"
#include "models/common/onboard_isp.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"
#include "models/common/model_14d5.h"
#include "models/common/sensor_port_timing.h"
#include "models/common/sensor_port_window.h"

namespace ostrel::models::uncooled_c {

// The members a camera starts with, until the first bandwidth recomputes them.
struct Initial120B {
  uint32_t line_length = 0, width = 0, height = 0, min_frame = 0, base_line = 0;
};

struct Row120B {
  FrameRow frame{};
  const Timing120B* timing = nullptr;
  const Window120B* window = nullptr;
  std::span<const Step> start{};  // InitSensor
  Initial120B initial{};
  // A cancel's flush and restart are answered (120B's are not).
  bool rearm_tail_answered = true;
  // The camera-side image processor's codes for the start-up's processor step.
  onboard_isp::IspCodes isp{};
  // A window list of the camera's own (index, w, h, x, y); null: the window row's form.
  HwList (*window_list)(uint8_t, uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;
  // The 0x433A sensor's bodies (1264's open, feature word, thermometer, lower frame-rate
  // bound) and the older FPGA interface from construction on.
  bool sensor_433a = false;
  // 0: none. Else the FPGA version from which the camera keeps frames in its memory: its
  // ring and whole-frame blocks take the line packing's place, a depth change runs inside
  // the 0xB200 hold, every window write and the start end in a flush. Such a camera's
  // realtime switch is the ring count at 0xB600 (0 on) at every version.
  uint16_t frame_memory_from = 0;
};
extern const Row120B kCModel120B;
extern const Row120B kCModel10C8;
extern const Row120B kCModel125C;
extern const Row120B kCModel10CA;
// 14D5: 10CA's row (the 0x250A sensor's start pairs, readout list and trigger switch of
// model_14d5.h), its start answering the depth word.
extern const Row120B kCModel14D5;
extern const Row120B kCModel125E;
extern const Row120B kCModel1266;
// 1264, 1266's monochrome twin: the same sensor tables, its own run rows and window list,
// no processor, the trigger tail answered.
extern const Row120B kCModel1264;
// The image-processor members on the same sensors and FPGA (their window, band and
// start-up tables in model_1209.h): 1209 on 120B's timing with its own window writer,
// 123F on 10C8's timing, 1260 on 125C's, 123D on 10CA's.
extern const Row120B kCModel1209;
extern const Row120B kCModel123F;
extern const Row120B kCModel1260;
extern const Row120B kCModel123D;
// 1262 on 125E's sensor and timing, its own open (0x1600 = 0x1111 inside the chip-id poll)
// and its frame memory from FPGA 0x0600.
extern const Row120B kCModel1262;

// Rows the start-up tables of these cameras hold: the given head rows, then placeholder
// trims of sensor page 0x11 from address 0x10 up to the table's length, which no given
// row and no write of these drivers touches. The simulator takes any value; replace the
// placeholders with the sensor maker's values when a real camera is at hand.
template <size_t N, size_t H>
constexpr std::array<ListTriple, N> SetUpTable120B(const ListTriple (&head)[H]) {
  static_assert(N > H && N - H <= 0xF0);
  std::array<ListTriple, N> t{};
  for (size_t i = 0; i < H; ++i) t[i] = head[i];
  for (size_t i = H; i < N; ++i) t[i] = step::Pair(0x1011, uint16_t((0x10 + i - H) << 8));
  return t;
}

// The start-up list of a row (tests read its tables through it).
std::span<const Step> StartList120B(const Row120B& row);

class CModel120B : public uncooled_a::UncooledModel<CModel120B>,
                   public CIoUsb,
                   public uncooled_a::IoLineDriver,
                   public StepHooks {
 public:
  CModel120B(const Row120B& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel120B() override;

  // The open of the roster's form; an FPGA older than 0x0300 gives the old clock and
  // clears the new-FPGA flag.
  HRESULT OpenDevice();

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT SetRealtime(uint8_t mode) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  // The window of the current index, kept as the window; results are not looked at.
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT SetTriggerSync(bool on);

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SetTriggerSync(on); }
  // Count 0: trigger mode left and entered again under the legacy stop; the stream is
  // started again whichever step fails, and the failure is answered.
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  Link12 link() const;
  const Row120B& row() const { return m_row; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  bool new_fpga() const { return m_new_fpga; }
  uint32_t line_length() const { return m_window.line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window.width.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window.height.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_window.min_frame.load(std::memory_order_relaxed); }
  uint32_t base_line() const { return m_window.base_line.load(std::memory_order_relaxed); }
  // The FPGA keeps frames in the camera's memory (the row's version reached).
  bool frame_memory() const { return m_row.frame_memory_from != 0 && m_version >= m_row.frame_memory_from; }
  uint16_t ring_count() const { return m_ring_count.load(std::memory_order_relaxed); }

 private:
  const OstrelResolution& IndexSize() const;
  // The ring and the whole-frame blocks of a w x h window; results are not looked at.
  void LayOutFrameMemory(uint32_t w, uint32_t h);

  const Row120B& m_row;
  Window12State m_window;
  bool m_new_fpga = true;
  std::atomic<uint16_t> m_ring_count{0};
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_c

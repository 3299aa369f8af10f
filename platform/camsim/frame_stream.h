// Frame streaming of a simulated camera: the device side of the bulk frame endpoint.
//
// A FrameStream plugs itself into a SimCamera as its frame source and watches the
// camera's decoded operations for the requests that steer the stream:
//   start  a write of 1 to the profile's start register; legacy: request 0x01 step 3;
//          where the profile says so, the start command 0x8A
//   stop   a write of 0 to the start register; request 0x01 step 0, 0x17, 0x88
//   gate   the profile's gate register: a non-zero write starts a stopped stream, and
//          while it holds 0 frames are held outside trigger mode
//   run    the profile's run register: while it holds 0 no frame is read out
//   pause  request 0x89 (value 1 pause, 0 resume)
//   flush  request 0x2A (the frame being sent is dropped)
//   flow   the profile's flow request: value 0 holds the frames, any other lets them go
// Tests may call Start/Stop/Pause/Flush directly as well.
//
// Delivery: free run, N frames, or one frame per trigger; frames are due one period
// apart on the installed clock (the frame time the host programmed where the profile
// names its registers, else the profile's period). Each frame is the pattern of frame_pattern.h (copied
// from a prebuilt buffer, so the simulator is never the bottleneck) plus a trailer,
// cut into transfers of the host's read length. A frame that ends on a full transfer
// is followed by an empty one. With the C2630 framing the empty transfer also follows
// a remainder that is not a multiple of 16384 bytes and an early end, where the last
// data transfer is cut short and the missing bytes follow on their own. A camera that
// reads its picture in fields, skips lines or reads by quadrants and taps (FieldReadout,
// LineSkipReadout, TapReadout) sends the rows in its readout's order, and a field that
// is a run of its own ends as a frame does.
//
// The trace gets one kFrame op per frame sent: address = frame index, value = sequence
// number, length = bytes; and one kFrameWithheld op per frame held back because the
// programmed geometry differs from the expected one: address = frame index, value =
// the programmed width << 16 | height.
//
// Threads: Serve runs on the pipe's worker thread and alone owns the frame being
// sent; control calls come from any thread. `mutex_` guards the control state; it is
// never held while waiting or copying. The camera reports the operations of each
// control request after handling it, on the requesting thread.
//
// Lifetime: destroy the device handles that read from the camera (their pipe workers
// call Serve) before the stream.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "camsim/frame_pattern.h"
#include "camsim/test_chart.h"
#include "camsim/profile.h"
#include "camsim/sim_camera.h"
#include "camsim/trailer.h"

namespace camsim {

inline constexpr uint32_t kNoRegister = 0xFFFFFFFFu;
inline constexpr uint32_t kNever = 0xFFFFFFFFu;

// A picture that leaves the camera in interlaced fields (a CCD's readout) rather than row
// after row. Field f carries the readout rows f, f + fields, f + 2 fields, ...; the fields
// leave in the order `first`, `first` + 1, ... (mod fields). Each field begins with
// `lead_lines` lines that carry no picture, and the readout has `rows` rows in all (0: the
// picture's height); rows past the picture and lead lines carry 0. With `separate_runs`
// each field is its own run of transfers, ending in a short one (or an empty one after a
// full one), and the k-th field sent (k from 0) carries k x `run_growth` bytes of 0 after
// its rows. One field is the plain readout. For 8- and 16-bit samples.
struct FieldReadout {
  uint32_t fields = 1;
  uint32_t first = 0;
  uint32_t lead_lines = 0;
  uint32_t rows = 0;
  bool separate_runs = false;
  uint32_t run_growth = 0;
};

// A readout mode that skips lines: while `mode_register` (in `mode_space`) holds
// `mode_value`, whatever the geometry, the camera reads `lines` lines of `width` pixels,
// of which the lines `first_line`, `first_line` + `line_step`, ... carry the `height` rows
// of the picture (width x height); the other lines carry 0. One run.
struct LineSkipReadout {
  Space mode_space = Space::kRegister;
  uint32_t mode_register = kNoRegister;  // kNoRegister: no such mode
  uint32_t mode_value = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t lines = 0;
  uint32_t first_line = 0;
  uint32_t line_step = 1;
};

// A sensor read from its four corners towards its centre, by taps. With `quadrants`
// each line leaves as two half-lines: the left halves of the upper (lines + 1) / 2 lines
// top-down, then of the others bottom-up, then the right halves the same way. 8-bit
// half-lines also leave in the taps' order where `taps` > 1 and the half-line is a whole
// number of groups: the right half mirrored (its taps read from the picture's edge), the
// half-line cut into `groups` equal groups of blocks of `taps` x `run` pixels (pixel
// t + taps x i of a block is tap t's i-th), each tap sends its `run`-pixel piece of
// every block, the groups taken in `passes` passes (every passes-th group, from group 0,
// then from group 1, ...), the taps one after another; every `word`-byte word of what
// results then leaves in reverse order. Two-byte samples keep their order within a half.
struct TapReadout {
  bool quadrants = false;
  uint32_t taps = 1;
  uint32_t run = 1;
  uint32_t groups = 1;
  uint32_t passes = 1;
  uint32_t word = 1;
};

struct ModeSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// A value of a readout-mode register and what it divides the frame by both ways.
struct ModeDivisor {
  uint32_t value = 0;
  uint32_t divisor = 1;
};

// While the on-sensor controller's state variable holds `state`, it outputs the size
// held in its variables `width_variable` and `height_variable` (0: none).
struct ControllerOutput {
  uint16_t state = 0;
  uint16_t width_variable = 0;
  uint16_t height_variable = 0;
};

// A number the host programs into up to three registers of one space: each register's
// low `bits` bits, shifted left by `shift`, summed. `behind_port`: the registers are
// the sensor's own, read from what went through the board's sensor port.
struct RegisterPart {
  uint32_t address = kNoRegister;
  uint8_t shift = 0;
  uint8_t bits = 16;
};
struct ProgrammedNumber {
  Space space = Space::kRegister;
  std::array<RegisterPart, 3> parts{};
  bool behind_port = false;
  constexpr bool empty() const { return parts[0].address == kNoRegister; }
  constexpr bool Holds(Space s, uint32_t address) const {
    if (s != space || behind_port) return false;
    for (const RegisterPart& p : parts) {
      if (p.address != kNoRegister && p.address == address) return true;
    }
    return false;
  }
};

// How a gain code becomes a factor on the light, against the code at the defaults `r`:
// kDecibels 10^((c - r) x parameter / 20) (parameter dB a code); kLinear (c + parameter)
// / (r + parameter); kInverse (parameter - r) / (parameter - c) (the sensors whose code
// takes away from a full scale of `parameter`); kReciprocal r / c.
enum class GainRule : uint8_t { kNone, kDecibels, kLinear, kInverse, kReciprocal };

// How the sensor's exposure and analogue gain follow from what the host programs, so
// that the chart is as bright as they make it. The exposure is `length` (or
// `length_constant` where it has no registers) less `shutter`, at least 1, times
// `line_period` where it has one: lines times the line's ticks for the sensors that
// count their exposure back from the frame's end, or a timer's ticks. The gain is
// `gain`'s code under `gain_rule`. A camera whose length or line period the host has
// not set, or set to 0, shows the chart as drawn; a gain it has not set is the gain the
// chart is drawn at. A sensor written through a port
// of the board (`sensor_port` | the register's high byte, in `port_space`; the value its
// low byte << 8 | the data) has its numbers `behind_port` read from what went through it.
struct ExposureForm {
  ProgrammedNumber length;
  int64_t length_constant = 0;
  // Exposures longer than a frame on the sensors that count whole frames: `frames` less
  // `frames_offset` more frames of `frame_constant` ticks (0: `length_constant`) come
  // before the count-down, for the timers whose frame is not their count-down's length.
  ProgrammedNumber frames;
  uint32_t frames_offset = 0;
  int64_t frame_constant = 0;
  ProgrammedNumber shutter;
  ProgrammedNumber line_period;
  ProgrammedNumber gain;
  GainRule gain_rule = GainRule::kNone;
  float gain_parameter = 0;
  Space port_space = Space::kRegister;
  uint32_t sensor_port = kNoRegister;
  constexpr bool DecodesExposure() const { return !length.empty() || !shutter.empty(); }
  constexpr bool DecodesGain() const { return gain_rule != GainRule::kNone && !gain.empty(); }
};

// Where a window the host programs lies in the sensor's full frame, so that the window
// shows its part of the chart. Each offset is (`number`'s value - `bias`) x `unit` /
// `per` pixels (rows) of the full frame, from its left (top) edge to the window's, or
// `from_far_edge` from its right (bottom) edge to the window's right (bottom) side; an
// offset never programmed is 0. Numbers `behind_port` are read from the sensor port
// the exposure form names.
struct WindowOffset {
  ProgrammedNumber number;
  int32_t bias = 0;
  uint16_t unit = 1;
  uint16_t per = 1;
  bool from_far_edge = false;
};
struct WindowForm {
  WindowOffset x;
  WindowOffset y;
  constexpr bool empty() const { return x.number.empty() && y.number.empty(); }
};

// Frame description of a profile.
struct FrameProfile {
  FrameGeometry geometry;
  TrailerLayout trailer;
  uint32_t period_ms = 33;
  bool c2630_framing = false;
  // Register that starts (non-zero) and stops (0) the stream.
  Space start_space = Space::kRegister;
  uint32_t start_register = kNoRegister;
  // Whether the current firmware's start command (request 0x8A) starts the stream too:
  // boards that never write the start register.
  bool start_on_command = false;
  // The stream gate. In video mode a gate of 0 holds every frame (closing it drops the
  // frame being sent, as a stop does); in trigger mode the gate is 0 by design ("no
  // frame until triggered") and triggers release frames whatever it holds. A non-zero
  // write starts the stream when it is not running; reopening a running stream keeps
  // its pause and timing.
  Space gate_space = Space::kRegister;
  uint32_t gate_register = kNoRegister;
  // A gate that counts: a value other than 0 and `loop_burst` lets that many frames go
  // (outside trigger mode) and holds the rest until the gate is written again.
  bool gate_counts = false;
  // A vendor request (OUT, no data) that holds the frames while its last value was 0 and
  // lets them flow after any other (0: none): a host that holds the flow after each
  // triggered frame and lets it run for the next trigger.
  uint8_t flow_request = 0;
  // The readout runs only while this register (in the gate's space) holds non-zero: a
  // camera holds it at 0 while its timing is loaded. Writing 0 drops the frame being
  // sent; writing it starts no stream. kNoRegister: the readout always runs.
  uint32_t run_register = kNoRegister;
  // The C2630 chip's packet format (request 0x11: width in wValue, height in wIndex)
  // gives the frame size where no window registers do.
  bool size_by_format_request = false;
  // Registers the host programs the region size into (kNoRegister: none; a height
  // register alone: a window of rows whose lines are sent whole).
  Space geometry_space = Space::kRegister;
  uint32_t width_register = kNoRegister;
  uint32_t height_register = kNoRegister;
  uint32_t width_unit = 1;  // pixels per unit of the width register
  // Where these are set, the width and height registers hold the window's last column
  // and row (inclusive) and these its first: a sensor programmed by its window's edges.
  uint32_t x_start_register = kNoRegister;
  uint32_t y_start_register = kNoRegister;
  // The sensor's odd increments (same space): n > 1 reads two columns (rows) of every
  // n + 1, so a window of w sends (w + n - 1) / (n + 1) x 2 of them.
  uint32_t column_increment_register = kNoRegister;
  uint32_t row_increment_register = kNoRegister;
  // Where these are set, the width and height registers hold the low byte of the size
  // and these its high byte (a sensor of 8-bit registers).
  uint32_t width_high_register = kNoRegister;
  uint32_t height_high_register = kNoRegister;
  // A readout-mode register (same space) whose value 0..3 picks the width unit in
  // place of `width_unit` (boards whose width word counts in the mode's own units).
  uint32_t unit_mode_register = kNoRegister;
  std::array<uint8_t, 4> units_by_mode{};
  uint32_t width_extra_units = 0;  // units the width register carries beyond the width sent
  uint32_t height_extra_rows = 0;  // rows the height register carries beyond the rows sent
  // The width and height registers hold the size less one (a sensor's column and row
  // size), which the skip registers' low three bits plus one divide (the sensor sends
  // every n-th column or row of its window).
  bool size_minus_one = false;
  uint32_t column_skip_register = kNoRegister;
  uint32_t row_skip_register = kNoRegister;
  // A readout-mode register (same space) whose value n makes the sensor send its size
  // divided by n + 1 both ways (its binned readouts), with or without window registers.
  uint32_t binning_register = kNoRegister;
  // Registers that switch the sample encoding (same space as the geometry): non-zero
  // selects two-byte samples, three-byte RGB.
  uint32_t depth_register = kNoRegister;
  // The significant bits of the two-byte samples: a sensor of fewer bits never sends
  // more, and the library scales its samples by them.
  uint8_t depth_bits = 16;
  uint32_t rgb_register = kNoRegister;
  // The depth register counts on a camera without width and height registers (its
  // picture keeps the profile's size).
  bool depth_without_window = false;
  // While this register holds `hold_value` (or the port below says so) the camera is
  // in trigger mode: a frame starts only for a trigger. A write of 1 to
  // `pulse_register` (the software pulse) triggers in trigger mode while
  // `line_mode_register` holds `line_mode_software` or `combined_register` is
  // non-zero; `ExternalTrigger` triggers in trigger mode always. Each trigger
  // releases the count in `burst_register`; a count of `loop_burst` triggers without
  // end. A write of 1 to `flush_register` (as request 0x2A) drops pending frames.
  // Without these registers the camera waits for triggers that never come.
  uint32_t hold_register = kNoRegister;
  uint32_t hold_value = 1;
  uint32_t pulse_register = kNoRegister;
  uint32_t burst_register = kNoRegister;
  uint32_t line_mode_register = kNoRegister;
  uint32_t line_mode_software = 5;
  uint32_t combined_register = kNoRegister;
  uint32_t loop_burst = 0xFFFF;
  uint32_t flush_register = kNoRegister;
  // A sensor board programmed through a port register (high byte: the board's register,
  // low byte: its value) is in trigger mode while its board register
  // `port_trigger_address` holds non-zero, whatever `hold_register` holds.
  uint32_t port_register = kNoRegister;
  uint32_t port_trigger_address = 0;
  // While this register holds `double_height_value` the sensor reads two lines per
  // programmed line (a readout mode that halves the window it is given).
  uint32_t double_height_register = kNoRegister;
  uint32_t double_height_value = 0;
  // While this register holds `half_height_value` the sensor sends one line per two
  // programmed lines (a 2 x 2 readout whose window is counted in sensor lines).
  uint32_t half_height_register = kNoRegister;
  uint32_t half_height_value = 1;
  // ... and one pixel per two programmed in a line as well (a camera that halves the
  // window it is given in both directions).
  bool half_width_too = false;
  // The halved readout sends two of every four lines (and columns): floor(n / 4) x 2.
  bool half_in_pairs = false;
  // While `reduction_switch_register` holds non-zero, the code in `reduction_register`
  // shrinks the window it is given: its bits 0-1 and 2-3 are the log2 of the column and
  // the row reduction (binned or skipped alike; bit 4 picks which).
  uint32_t reduction_switch_register = kNoRegister;
  uint32_t reduction_register = kNoRegister;
  // Rows the camera sends after the picture, at its width (a footer area some boards
  // read out with every frame). A programmed line count includes them.
  uint32_t rows_after = 0;
  // While this register holds `packed_value` the samples travel as 12-bit pairs in
  // three bytes (same space as the geometry).
  uint32_t packed_register = kNoRegister;
  uint32_t packed_value = 1;
  // The frame time the host programs, where the profile knows its registers: the frame
  // length in lines (`frame_length_high` << 16 | `frame_length_low`) times the line
  // period in ticks of a `line_clock_hz` clock (`line_period_register`), all in the
  // geometry's space. It applies while both hold non-zero values, else `period_ms`;
  // a new value reschedules the frame being exposed.
  uint32_t frame_length_high = kNoRegister;
  uint32_t frame_length_low = kNoRegister;
  uint32_t line_period_register = kNoRegister;
  uint32_t line_clock_hz = 0;
  // How the picture's rows leave the camera (interlaced fields, a line-skipping mode).
  FieldReadout fields{};
  LineSkipReadout line_skip{};
  TapReadout taps{};  // in place of the fields: a quadrant sensor's half-lines and taps
  // A readout-mode register (same space) whose value 0..3 picks a fixed frame size
  // (0 x 0: the profile's): sensors whose modes set the size, with no window registers.
  uint32_t size_mode_register = kNoRegister;
  std::array<ModeSize, 4> sizes_by_mode{};
  // A readout-mode register (same space) whose listed values divide the window (without
  // window registers: the size) by their divisor both ways, any other value by none:
  // skipping or binning modes named by bits of a sensor's read-mode word.
  uint32_t divisor_mode_register = kNoRegister;
  std::array<ModeDivisor, 2> divisors_by_mode{};
  // The output sizes of the profile's on-sensor controller by its state, for a camera
  // without window registers: the frame is the size its variables hold for the state it
  // is in (unwritten variables: the size the rest of this description gives).
  std::array<ControllerOutput, 2> controller_outputs{};
  // The depth register's value that selects two-byte samples (0: any but 0), for a
  // register whose other values choose readout modes.
  uint32_t depth_two_byte_value = 0;
  // The depth register's bits that hold the depth (the others a path or mode code the
  // camera shares the register with); the value above is compared after this mask.
  uint32_t depth_mask = 0xFFFFFFFFu;
  // Exposure and gain: the chart's level is (exposure / `reference_exposure_ticks`) x
  // (gain factor / that of `reference_gain_code`), the references being what the
  // camera's driver programs at its defaults (line-clock ticks: lines x line period),
  // so that a camera at its defaults shows the chart as drawn. A reference of 0 leaves
  // the exposure out.
  ExposureForm exposure{};
  uint64_t reference_exposure_ticks = 0;
  uint32_t reference_gain_code = 0;
  // Where the programmed window lies (empty: the whole chart is drawn into the window).
  WindowForm window{};
};

enum class Delivery : uint8_t { kFreeRun, kCount, kTriggered };

enum class GeometrySource : uint8_t {
  kProfile,          // the profile's geometry
  kRegistersStrict,  // the programmed size must equal the expected one, else the frame is withheld
  kRegistersLenient  // the programmed size is sent, whatever the host expects
};

// Faults of the frame stream. Block indices count the transfers of a frame from 0;
// each fault fires once, in the next frame that reaches it.
struct StreamFaults {
  uint32_t short_block_at = kNever;  // this transfer carries `short_by` bytes less
  uint32_t short_by = 1;
  uint32_t silence_at = kNever;      // before this transfer the device is silent
  uint32_t silence_ms = 0;
  uint32_t stall_at = kNever;        // this transfer and the `stall_count` - 1 after it stall
  uint32_t stall_count = 1;
  uint32_t unplug_at = kNever;       // the device drops off the bus at this transfer
  uint32_t sequence_gap = 0;         // skipped sequence numbers before the next frame
  bool corrupt_trailer = false;      // the next frame's trailer is garbled
  uint32_t early_end = 0;            // C2630: bytes the last data transfer is cut short
  // Bytes written over every frame's trailer from `trailer_patch_at` (clipped to the
  // trailer): a device whose counter, time stamp or flags say anything.
  uint32_t trailer_patch_at = 0;
  std::vector<uint8_t> trailer_patch;
};

class FrameStream {
 public:
  struct Settings {
    FrameProfile frame;
    Delivery delivery = Delivery::kFreeRun;
    uint32_t frame_count = 0;  // kCount: frames to send after each Start
    GeometrySource geometry_source = GeometrySource::kProfile;
    uint32_t pattern_period = 4;  // frames whose pattern differs; pattern of frame f = f % period
    // A bright bar moves down the picture frame by frame (over the prebuilt pattern),
    // so a live view shows that frames arrive; ExpectedFrame leaves it out.
    bool moving_bar = false;
    // What the frames show: the hash pattern (every sample checkable) or the test chart
    // as the sensor of `chart_layout` reads it, which people and outside tools can
    // read; with noise, frame f shows the chart's noise of f % kChartNoiseFrames.
    bool chart = false;
    ChartLayout chart_layout;
  };
  static constexpr uint32_t kChartNoiseFrames = 2;

  // Installs itself on `camera` (frame source and operation observer) until destroyed.
  // `unplug` is called for the unplug fault (the test routes it to its simulator).
  FrameStream(SimCamera& camera, Settings settings, std::function<void()> unplug = {});
  // From the camera's profile (which must have a frame description).
  explicit FrameStream(SimCamera& camera, std::function<void()> unplug = {});
  ~FrameStream();
  FrameStream(const FrameStream&) = delete;
  FrameStream& operator=(const FrameStream&) = delete;

  void Start();
  void Stop();
  void Pause(bool on);
  void Flush();
  // Trigger-gated delivery: `count` more frames may go.
  void Trigger(uint32_t count = 1);
  // A trigger on the camera's input line; ignored outside trigger mode.
  void ExternalTrigger();
  void SetFaults(const StreamFaults& faults);

  bool Running() const;
  uint64_t FramesSent() const;
  // Bytes of one frame as sent (pixels and trailer) at the current geometry.
  size_t FrameBytes() const;
  // The bytes of frame `index` with sequence number `sequence` sent `time_ns` after
  // the start, for comparisons in tests.
  std::vector<uint8_t> ExpectedFrame(uint64_t index, uint64_t sequence, uint64_t time_ns) const;
  // The rows the moving bar covers in frame `index` of a picture `height` rows high:
  // [first, first + count).
  static std::pair<uint32_t, uint32_t> BarRows(uint64_t index, uint32_t height);
  // The time between frames as the camera is programmed now.
  uint64_t PeriodNs() const;
  // The factor exposure and gain put on the chart's light as the camera is programmed
  // now (1 where the profile decodes neither).
  float ExposureLevel() const;
  // The number the host programmed into `n`'s registers; none before it set any of them.
  std::optional<uint64_t> Programmed(const ProgrammedNumber& n) const;

  // The frame source (public for the camera's FrameSource).
  usb::SimResult Serve(uint8_t* data, uint32_t length, uint32_t& transferred, win::Event& cancel);

 private:
  struct Current {
    bool active = false;
    std::shared_ptr<const std::vector<uint8_t>> pixels;
    std::shared_ptr<const std::vector<uint8_t>> bar;  // the moving bar's rows (null: none)
    size_t bar_begin = 0, bar_end = 0;                // the bytes of the pixels it covers
    std::vector<uint8_t> trailer;
    size_t position = 0;
    uint32_t transfer = 0;
    bool empty_pending = false;
    bool early_end_done = false;
    uint64_t index = 0;
    uint64_t sequence = 0;
    uint64_t generation = 0;  // the control generation the frame belongs to
    std::vector<size_t> run_ends;  // where each run but the last ends (fields sent apart)
    size_t run = 0;                // the run being sent
    bool run_empty_pending = false;  // the empty transfer that closes a run ending on a full one
  };

  void OnOperation(const Op& op);
  void OnGate(uint32_t value);
  void OnPort(uint32_t word);
  // Under `mutex_`: the camera holds its trigger-mode indicator.
  bool TriggerModeLocked() const;
  // The camera is programmed for its line-skipping readout.
  bool LineSkipActive() const;
  // Waits (cancel-aware) until a frame may start and prepares it; false on cancel.
  bool BeginFrame(win::Event& cancel);
  // The prebuilt pixels of frame `index` at `geometry`; entries of other geometries are
  // let go (the frame being sent keeps its own reference).
  std::shared_ptr<const std::vector<uint8_t>> Pattern(const FrameGeometry& geometry, const ChartWindow& window,
                                                      uint64_t index, float level);
  // The part of the full frame `scene` the programmed window of `sent` (`span` before the
  // readout reduced it) shows; the whole chart where the profile has no window form.
  ChartWindow WindowOf(const FrameGeometry& scene, const FrameGeometry& sent, uint32_t span_width,
                       uint32_t span_height) const;
  std::shared_ptr<const std::vector<uint8_t>> Bar(const FrameGeometry& geometry, float level);
  // Under `mutex_`: the registers' frame time, 0 when they do not tell it.
  uint64_t ProgrammedPeriodNsLocked() const;
  uint64_t PeriodNsLocked() const;
  void OnPeriodRegister();
  void EndFrame();

  SimCamera& camera_;
  const Settings settings_;
  const std::function<void()> unplug_;

  mutable std::mutex mutex_;
  bool running_ = false;
  bool paused_ = false;
  uint64_t generation_ = 0;  // bumped by start, stop and flush: the frame being sent is dropped
  uint32_t remaining_ = 0;   // kCount: frames left; kTriggered: triggers pending
  uint32_t held_release_ = 0;  // frames the triggers released in trigger mode
  uint32_t gate_left_ = 0;     // frames a counting gate still lets go
  bool port_trigger_ = false;  // the sensor board's trigger mode (port_register)
  bool flow_held_ = false;     // the flow request's last value was 0
  uint32_t format_width_ = 0, format_height_ = 0;  // the last packet format (0: none yet)
  uint64_t next_due_ns_ = 0;
  uint64_t period_from_ns_ = 0;  // when the period that ends at next_due_ns_ began
  uint64_t start_ns_ = 0;
  uint64_t next_index_ = 0;
  uint64_t next_sequence_ = 0;
  uint64_t frames_sent_ = 0;
  StreamFaults faults_;
  struct PatternEntry {
    FrameGeometry geometry;
    ChartWindow window;
    uint64_t variant;
    float level;
    std::shared_ptr<const std::vector<uint8_t>> pixels;
  };
  std::vector<PatternEntry> pattern_cache_;
  // The chart without noise at `clean_geometry_` (null: none yet), under `mutex_`.
  std::shared_ptr<const std::vector<uint8_t>> clean_chart_;
  FrameGeometry clean_geometry_;
  ChartWindow clean_window_;
  float clean_level_ = 1.0f;
  // The sensor registers written through the exposure form's port, under `mutex_`.
  std::map<uint32_t, uint8_t> port_sensor_;
  // The frame pixels (pattern or chart, the chart at exposure level `level`, the part
  // `window` shows) of frame `index` in `geometry`, not cached.
  std::vector<uint8_t> Picture(const FrameGeometry& geometry, const ChartWindow& window, uint64_t index,
                               float level) const;
  // The chart's layout at exposure level `level`.
  ChartLayout LayoutAt(float level) const;
  uint64_t PictureVariant(uint64_t index) const;
  FrameGeometry bar_geometry_;                  // owned by the serving thread
  std::shared_ptr<const std::vector<uint8_t>> bar_;
  float bar_level_ = 1.0f;                      // the light bar_ was built for
  win::Event wake_{win::Event::ResetMode::kAuto};

  Current current_;  // owned by the serving thread
};

}  // namespace camsim

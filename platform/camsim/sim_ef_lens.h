// Device side of an EF lens behind the camera's lens-interface controller: the lens
// registers (commands at 0x3001-0x3034, answers at 0x3100-0x311A), a focus motor with
// end stops whose moves take time, an aperture in eighth-stop codes, a zoom that a
// test turns, and the per-frame focus statistic. The statistic follows a scripted
// sharpness(position) curve: straight lines between the points a test gives, so a
// test knows where the peak is without knowing how the search works.
//
// The model sends two kinds of device event through `on_event` (kind byte first, then
// the payload the camera would send): 3, the motion report when a move ends (state
// byte 0; as a remote camera's lens does, also "still moving" reports, state byte 1,
// while a move runs when a test asks for them), and 4, the focus statistic of each
// frame while frames flow.
//
// Threads: the model runs one thread of its own (started by Start, joined by Stop or
// the destructor) that ends moves and emits frames on the process clock; `on_event`
// is called on it without the model's lock held. Register calls may come from any
// thread; the model's lock guards its state.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "win/event.h"
#include "win/hresult.h"
#include "win/thread.h"

namespace camsim {

class SimEfLens {
 public:
  using EventSink = std::function<void(uint8_t kind, std::span<const uint8_t> payload)>;

  struct Config {
    uint16_t id = 241;
    uint16_t shortest_focal = 50;
    uint16_t longest_focal = 50;
    int32_t travel = 4000;       // motor positions from end stop to end stop
    int32_t start_position = 1500;
    uint32_t steps_per_ms = 10;  // motor speed
    uint8_t widest_code = 13;
    uint8_t narrowest_code = 72;
    uint8_t aperture_code = 24;
    uint16_t data_words[2] = {0x1234, 0x0042};
    uint16_t interface_word = 0;  // register 0x311A (0x6666: the host waits patiently)
    uint32_t frame_ms = 33;
    double scene_level = 15000;   // W of each statistic
    // Sharpness F against the motor position (0 = lower end stop); at least one point.
    std::vector<std::pair<int32_t, double>> curve = {{0, 100}, {4000, 100}};
  };

  explicit SimEfLens(Config config);
  ~SimEfLens();
  SimEfLens(const SimEfLens&) = delete;
  SimEfLens& operator=(const SimEfLens&) = delete;

  // Starts the model's thread; events go to `sink`.
  bool Start(EventSink sink);
  void Stop();

  HRESULT WriteRegister(uint16_t address, uint16_t value);
  HRESULT ReadRegister(uint16_t address, uint16_t* value);

  // Test controls.
  void SetFocal(uint16_t focal);
  void SetFramesFlowing(bool on);
  void SetScene(double level, std::vector<std::pair<int32_t, double>> curve);
  void SetLocked(bool locked);
  // Makes the lens drop its motion reports (a silent lens).
  void SetSilent(bool silent);
  // While a move runs, a "still moving" report every `every_ms` (0: none, the default).
  void SetMovingReports(uint32_t every_ms);
  // Makes the status register answer "busy" for ever.
  void SetNeverReady(bool never);
  // Makes the focus motor stay where it is; each move still ends with a report.
  void SetJammed(bool jammed);
  // From now on each frame's sharpness is `per_frame` above the last one's offset (the
  // light changing while the lens stands still); the offset reached so far stays.
  void SetSharpnessDrift(double per_frame);

  int32_t MotorPosition();  // physical position, 0 = lower end stop
  uint8_t ApertureCode();
  uint32_t Moves();         // focus moves started so far
  uint32_t Writes(uint16_t address);
  // The signed step counts of every focus-by-steps command so far.
  std::vector<int16_t> StepCommands();

 private:
  void Run();
  template <class T>
  void StoreLocked(T& field, T value) {
    std::lock_guard lock(mutex_);
    field = value;
  }
  void BeginMoveLocked(int32_t target);
  int32_t PositionAtLocked(uint64_t now_ms) const;
  double SharpnessLocked(int32_t position) const;

  Config config_;
  std::mutex mutex_;
  win::Event wake_{win::Event::ResetMode::kAuto};
  win::Thread thread_;
  EventSink sink_;
  bool stop_ = false;
  bool frames_ = true;
  bool silent_ = false;
  uint32_t moving_every_ms_ = 0;
  uint64_t next_moving_report_ms_ = 0;
  bool never_ready_ = false;
  bool jammed_ = false;
  double drift_per_frame_ = 0;
  double drift_ = 0;  // added to every frame's sharpness
  bool locked_ = false;
  uint16_t focal_;
  int32_t position_;     // physical, valid when no move is running
  int32_t counter_zero_ = 0;  // physical position at which the counter reads 0
  bool moving_ = false;
  int32_t move_from_ = 0;
  int32_t move_to_ = 0;
  bool move_hits_stop_ = false;
  uint64_t move_start_ms_ = 0;
  uint64_t move_end_ms_ = 0;
  uint64_t next_frame_ms_ = 0;
  uint32_t sequence_ = 0;
  uint32_t moves_ = 0;
  uint8_t aperture_;
  std::vector<std::pair<uint16_t, uint32_t>> write_counts_;
  std::vector<int16_t> steps_;
};

}  // namespace camsim

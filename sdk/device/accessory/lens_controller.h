// The EF lens controller: drives the lens-interface controller inside the camera
// through IAF (register and storage access), takes the lens motion reports and focus
// statistics from the camera's device events, and runs the five operating modes
// (initialise, manual, one-shot autofocus, continuous autofocus, back to manual) on
// a polling thread of its own.
//
// Threads and ownership. The camera object owns the controller (Create after the first
// open, destroy at close, never from the controller's thread). Three parties share it
// without a lock:
//   - caller threads: the Put*/Get* slots write the requested command and mode, the
//     fixed-distance parameters, the region, the selected stop and the target, and
//     read the lens information and the autofocus state;
//   - the device-event path (OnDeviceEvent): writes the motion report and the focus
//     statistic;
//   - the polling thread: reads all of these, and writes everything else.
// Every field more than one party touches is an atomic; the focus statistic is
// published by its sequence number (release) after its values. Every wait of the
// polling thread has a limit on the process clock, so a silent lens or a stopped
// stream cannot hold it, and every loop ends when the controller stops.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "device/accessory/lens_table.h"
#include "device/camera/camera_interfaces.h"
#include "win/hresult.h"
#include "win/thread.h"

namespace ostrel::accessory {

// 48 bytes, as Ostrel_get_LensInfo fills it.
struct LensInfo {
  uint16_t id;
  uint8_t zero;
  uint8_t lock;  // 0x80 when the lens reports its lock bit
  uint16_t focal_max;
  uint16_t focal_cur;
  uint16_t focal_min;
  uint16_t focus_range;  // upper - lower limit
  uint16_t focus_pos;    // position - lower limit
  uint16_t zero2;
  uint16_t data[2];
  uint8_t aperture_cur;
  uint8_t aperture_widest;
  uint8_t aperture_narrowest;
  uint8_t selected_stop;
  int32_t target;
  int32_t stop_count;
  const char* const* stop_texts;
  const char* name;
};
static_assert(sizeof(LensInfo) == 48);

struct AFState {
  int32_t mode;
  int32_t result;
  uint8_t stops_ready;
};

class LensController {
 public:
  // Limits of the waits the lens protocol leaves open-ended.
  static constexpr uint32_t kMoveTimeoutMs = 5000;    // a motion report after a move
  static constexpr uint32_t kReadyTimeoutMs = 3000;   // a ready answer of the interface
  static constexpr uint32_t kSampleTimeoutMs = 2000;  // a focus statistic (frames stopped)

  // Null when the polling thread cannot be started. `remote`: the camera's transport
  // is not USB.
  static std::unique_ptr<LensController> Create(IAF* af, bool remote);
  ~LensController();
  LensController(const LensController&) = delete;
  LensController& operator=(const LensController&) = delete;

  // Device events: kind 3 (motion report, 5 payload bytes), kind 4 (focus statistic,
  // 16 payload bytes). Other kinds and short payloads are ignored.
  void OnDeviceEvent(uint8_t kind, std::span<const uint8_t> payload);

  // Caller side. Image sizes are the camera's current output size.
  HRESULT GetLensInfo(LensInfo* info) const;
  HRESULT GetAFState(AFState* state) const;
  HRESULT PutAFMode(uint32_t mode, bool fixed_distance, uint32_t near, uint32_t far);
  HRESULT PutAFRoi(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t image_width,
                   uint32_t image_height);
  HRESULT GetAFRoi(int32_t* x, int32_t* y, int32_t* width, int32_t* height, uint32_t image_height) const;
  HRESULT PutAFAperture(uint32_t stop);
  HRESULT PutAFFMPos(int32_t position);
  // Option 107: 1 stores the lens state, any other value restores it.
  HRESULT LensState(int32_t value);
  int32_t Mode() const { return mode_.load(std::memory_order_relaxed); }
  int32_t Result() const { return result_.load(std::memory_order_relaxed); }
  int32_t Tracking() const { return tracking_.load(std::memory_order_relaxed); }

 private:
  struct Flags {
    bool bit2 = false;
    bool end_stop = false;
    bool reported = false;  // false: no motion report came (silent lens or stopped)
  };
  struct Sample {
    int32_t direction = 0;
    int32_t position = 0;
    double value = 0;
  };

  LensController(IAF* af, bool remote);
  void LensThread();
  bool Running() const { return running_.load(std::memory_order_relaxed); }
  void Pause(uint32_t ms);

  // Lens traffic.
  void Command(uint16_t address, uint16_t value);
  uint16_t Read(uint16_t address);
  void WaitLensReady();
  void LensInterfaceInit();
  void LensInit();
  void CalibrateFocusRange();
  int32_t CalibrateEnd(uint16_t address, uint16_t value);
  Flags WaitLensMove();
  bool MoveFocus(bool to_end, int32_t steps);
  void ReadApertureRange();
  void ReadLensLockBit();
  void ReadFocalLength();
  void CL_Get_Focus_Motor_Cur();
  void BuildApertureStops();
  void ApertureFullyOpen();
  void ApertureFullyClosed();
  void SetScanWindow();
  void ManualLensControl();
  void ConsumeStatistic();

  // Autofocus (lens_autofocus.cpp).
  void ResetAutoFocus();
  bool WaitFocusSample();
  void RecordFocusSample();
  bool CoarseFocusScan(int32_t mode);
  void EvaluateFocusRun(int32_t mode);
  void AutoFocusOnce(int32_t mode);
  void TrackFocus();
  bool Stuck(int32_t& previous, int32_t& repeats) const;
  void Reverse();
  void AfterMoveRecord();
  int32_t ResultByWindow() const;

  IAF* af_;
  const bool remote_;
  bool patient_;
  win::Thread thread_;

  // Shared with callers and the event path.
  std::atomic<bool> running_{true};
  std::atomic<int32_t> command_{5};
  std::atomic<int32_t> mode_{5};
  std::atomic<int32_t> result_{0};
  std::atomic<int32_t> tracking_{0};
  std::atomic<uint64_t> report_{0};  // bit 40: present; kind, position, state, flags below
  std::atomic<double> focus_f_{0};
  std::atomic<double> focus_w_{0};
  std::atomic<uint32_t> device_sequence_{0};
  std::atomic<uint64_t> region_{0};  // x, bottom-based y, width, height (16 bits each)
  std::atomic<int32_t> region_state_{2};
  std::atomic<bool> fixed_distance_{false};
  std::atomic<uint32_t> near_{0};
  std::atomic<uint32_t> far_{0};
  std::atomic<int32_t> selected_stop_{0};
  std::atomic<int32_t> target_{0};
  // The LensInfo copy (absolute positions).
  std::atomic<uint16_t> id_{0};
  std::atomic<uint8_t> lock_{0};
  std::atomic<uint16_t> focal_max_{0};
  std::atomic<uint16_t> focal_cur_{0};
  std::atomic<uint16_t> focal_min_{0};
  std::atomic<int32_t> upper_{0};
  std::atomic<int32_t> position_{0};
  std::atomic<int32_t> lower_{0};
  std::atomic<uint16_t> data0_{0};
  std::atomic<uint16_t> data1_{0};
  std::atomic<uint8_t> aperture_cur_{0};
  std::atomic<uint8_t> aperture_widest_{0};
  std::atomic<uint8_t> aperture_narrowest_{0};
  std::atomic<int32_t> stop_count_{0};
  std::atomic<int32_t> first_stop_{0};
  std::atomic<uint8_t> stops_ready_{0};
  std::atomic<const LensTableEntry*> entry_{nullptr};

  // Polling thread only.
  uint32_t consumed_sequence_ = 0;
  double f_ = 0;
  double w_ = 0;
  double prev_w_ = 0;
  bool sample_lost_ = false;
  uint8_t stops_[kStopCount] = {};
  double f_number_ = 1;
  bool end_stop_ = false;
  bool manual_ = false;
  int32_t direction_ = 0;
  int32_t window_low_ = 0;
  int32_t window_high_ = 0;
  const FocusCurve* curve_ = nullptr;
  uint16_t curve_focal_ = 0;
  // Autofocus state.
  int32_t fine_step_ = 20, fine_max_ = 60, coarse_min_ = 150, coarse_max_ = 1500;
  int32_t step_ = 0;
  int32_t run_state_ = 0;
  int32_t reversals_ = 0;
  bool boundary_reversal_ = false;
  int32_t drops_ = 0;
  double trend_ = 0;
  Sample history_[5] = {};
  std::vector<double> run_;
  double best_value_ = 0;
  int32_t best_position_ = 0;
  int32_t best_number_ = 0;
  double focused_f_ = 0;
  double focused_w_ = 0;
};

// True when the focus value `f` has moved away from the focused value far enough to
// start a new autofocus run (the allowed distance grows with the focused value).
bool FocusValueChanged(double focused, double f);

// DllLensName: the name of the first table entry with `id`, or null.
const char* LensNameForId(uint16_t id);

}  // namespace ostrel::accessory

// The GenTL manager: loads the producers named at start, then polls their devices
// every 3 seconds on its own thread for the library's life, and tells the caller when
// the set of devices changed.
//
// Threads: the manager thread runs the start-up pass, every device pass and the
// change callable. `modules_mutex_` guards the module list (appended by the start-up
// pass, read by the caller's enumeration, open and close).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogue/model_table.h"
#include "gentl/tl_module.h"
#include "win/condition_variable.h"
#include "win/thread.h"

namespace ostrel {

inline constexpr uint32_t kDevicePassMs = 3000;
// Module indexes are written into identifiers as 8-bit numbers.
inline constexpr size_t kMaxModules = 256;

class TLMngr {
 public:
  TLMngr(std::vector<std::string> paths, std::function<void()> change, ModelTable& models);
  // Stops the thread (a pass in progress ends first), then closes the modules.
  ~TLMngr();
  TLMngr(const TLMngr&) = delete;
  TLMngr& operator=(const TLMngr&) = delete;

  void EnumTL(std::vector<CameraDevice>& list);
  std::shared_ptr<TLCam> FindTLCam(const std::string& id);
  std::vector<std::shared_ptr<TLModule>> modules();
  // Completed poll rounds (every module's pass done), for tests.
  uint32_t rounds() const { return rounds_.load(); }
  bool start_done() const { return start_done_.load(); }

 private:
  void Run();
  void StartUp();
  std::shared_ptr<TLModule> OpenProducer(const std::string& path, uint32_t index);

  const std::vector<std::string> paths_;
  std::function<void()> change_;
  ModelTable& models_;
  std::atomic<bool> running_{true};
  std::atomic<bool> start_done_{false};
  std::atomic<uint32_t> rounds_{0};
  std::mutex wake_mutex_;
  bool stop_ = false;  // under wake_mutex_
  win::ConditionVariable wakeup_;
  std::mutex modules_mutex_;
  std::vector<std::shared_ptr<TLModule>> modules_;
  win::Thread thread_;
};

// Prepares the CameraLink protocol map in the folder that GENICAM_CLPROTOCOL names.
void EnsureCLProtocolMap();

// Opens a bound producer's system and every interface of it, in order. Answers null,
// or the entry point that failed first with its code in `error` (what was opened
// before stays in `system` and `interfaces` for the caller to close).
const char* OpenSystem(const GenTLFunctions& f, TL_HANDLE& system,
                       std::vector<std::shared_ptr<TLInterface>>& interfaces, GC_ERROR& error);

}  // namespace ostrel

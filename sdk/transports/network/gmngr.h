// The network camera manager: one per process. It keeps a broadcast socket on every
// usable adapter, broadcasts discovery once a second, keeps the camera list (one
// connection per camera, keyed by sid), and runs the loop thread that owns every
// receive: replies, answers, events, the connections' pumps and time-outs, expiry.
//
// Threads and locks: the loop thread alone inserts and removes cameras, walks the
// list without the lock and changes the adapter list; other threads read the list
// (EnumGige, LookupGCam) under `list_mutex_`, which guards the list, the names and
// display names in it, the adapter list's membership (the loop changes it only
// under the lock) and the manager's own FIFO. No other lock is taken while it is
// held. The hot-plug callback runs on the loop thread with no lock held.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/model_table.h"
#include "network/adapter.h"
#include "network/adapter_watch.h"
#include "network/gcam.h"
#include "network/gige_queue.h"
#include "network/session_counter.h"
#include "ostrel.h"

namespace ostrel {

// Cameras heard on one adapter that the list takes: a flood of invented ids must not
// grow it (or the model table) without end. Cameras of catalogue models have a
// reserve beyond the cap, and new cameras of other models are taken at a bounded rate;
// cameras already listed are refreshed whatever the counts.
inline constexpr size_t kCamerasPerAdapter = 256;
inline constexpr size_t kCatalogueReserve = 64;
inline constexpr uint32_t kNewCamerasPerSecond = 32;

class GMngr : public GQueue {
 public:
  // Starts the loop thread over the adapters ListAdapters gives; camera records go
  // to `models`; session bytes come from the counter named `session_name`.
  GMngr(std::function<void()> hotplug, ModelTable& models,
        const std::string& session_name = SessionCounter::DefaultName());
  // A manager without its loop thread: the caller plays the loop (parsers' fuzzing).
  struct NoLoop {};
  GMngr(NoLoop, ModelTable& models, const std::string& session_name);
  ~GMngr() override;

  // One datagram from an adapter socket (loop thread): a discovery reply or the
  // answer to the manager's current command; what became of it is counted.
  Fate OnAdapterDatagram(AdapterEntry& entry, std::span<const uint8_t> datagram, const sockaddr_in& from);

  // Installs the callback when none is installed: true when it did.
  bool InstallCallback(std::function<void()> hotplug);

  // Copies of the listed cameras' entries, in sid order.
  void EnumGige(std::vector<CameraDevice>& list);
  // By sid (the text after the first character), else by sn; empty when none.
  std::shared_ptr<GCam> LookupGCam(const std::string& id);
  // The camera's address text for `id`; E_INVALIDARG when none has it.
  int32_t GetGigeCamLabel(const std::string& id, char* label, size_t size);

  // An identity command (para 0 or 1, payload and time-out filled in) for `cam`, by
  // broadcast on the camera's adapter; waited for. 0, E_INVALIDARG when that adapter
  // is no longer listed (nothing is sent), RPC_E_TIMEOUT or the camera's result.
  int32_t put(const std::shared_ptr<GCmd>& cmd, const GCam& cam);

  // The camera's user name, read under the list lock (renames change it).
  std::string NameOf(const GCam& cam);
  SessionCounter& sessions() { return sessions_; }
  // What the adapter list holds (open and closed entries, in order).
  struct AdapterView {
    std::string name;
    std::string address_text;
    uint32_t index = 0;
    uint32_t mtu = 0;
    bool open = false;
  };
  std::vector<AdapterView> Adapters();
  // What became of the datagrams on the adapter sockets.
  DatagramCounts datagrams() const { return adapter_counts_.Read(); }
  // Changes counted and not yet handled by the loop.
  uint32_t changes() const { return changes_.load(); }
  size_t CameraCount();

 protected:
  void req(GCmd& cmd) override;
  void Wake() override;

 private:
  void loop();
  Fate discovery(const uint8_t* body, size_t length, AdapterEntry& entry, const sockaddr_in& from);
  void ReadAdapter(AdapterEntry& entry);
  void Broadcast();
  void hotplug();
  // Adapter maintenance, on the loop thread: the first list and the watcher; a
  // change compares the list with the system's; closed entries no camera uses go.
  void initloop();
  void notifyproc();
  void cleanadapter(bool retry);
  // The watcher's thread: every listed camera is marked lost once.
  void notifystop();
  void CountChange(const char* tag);
  std::shared_ptr<GCam> NewConnection(AdapterEntry& entry, int hsize, const DiscoveryRecord& record);
  // Whether a camera not yet listed may join the list of `entry` (loop thread).
  bool Admit(const AdapterEntry& entry, const DiscoveryRecord& record);

  // New-camera admission per adapter: the current one-second window and what was
  // refused (each refusal kind is traced once per adapter). Loop thread only.
  struct Admission {
    uint32_t window_start = 0;
    uint32_t admitted = 0;
    bool full_said = false;
    bool rate_said = false;
  };
  std::map<const AdapterEntry*, Admission> admission_;

  std::function<void()> hotplug_;
  std::atomic<bool> has_callback_{false};
  std::mutex install_mutex_;  // one installation at a time
  std::atomic<bool> running_{true};
  ModelTable& models_;
  std::mutex list_mutex_;
  int wake_ = -1;
  std::list<AdapterEntry> adapters_;  // entries never move: cameras point at them
  std::map<std::string, std::shared_ptr<GCam>> cameras_;
  SessionCounter sessions_;
  uint32_t last_broadcast_ = 0;
  std::atomic<uint32_t> changes_{0};
  DatagramCounters adapter_counts_;
  std::unique_ptr<AdapterWatcher> watcher_;  // made and used by the loop thread
  std::thread thread_;
};

// Display name of a listed camera: its user name, else its oem name, else its model.
std::string DisplayNameOf(const DiscoveryRecord& record);

}  // namespace ostrel

// The control connection of one network camera: commands with their sequence
// numbers and repeats, answers handed to waiting callers, events acknowledged and
// delivered, the parameter cache the camera fills by notification, and the heartbeat
// while a session is open.
//
// Threads: the manager's loop thread runs next, onread and timeout (and so every
// send, the answer matching, the event callback and the cache writes); callers on
// any thread queue commands and wait. `mutex_` (the queue's) guards the FIFO, the
// sequence counter and the cache; the session byte and the last receive are atomics.
// The event callback runs on the loop thread with no lock held: it must not wait for
// a network command.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "network/adapter.h"
#include "network/datagram.h"
#include "network/discovery_record.h"
#include "network/geng.h"
#include "network/gige_queue.h"
#include "ostrel.h"
#include "win/clock.h"

namespace ostrel {

class GMngr;
struct ModelRecord;
class Implcfg;
class SessionCounter;

// Local commands, run in order in the channel and never sent.
inline constexpr uint32_t kLocalCancel = 0x20000001;
inline constexpr uint32_t kLocalTimeout = 0x20000002;
inline constexpr uint32_t kLocalRetry = 0x20000003;
inline constexpr uint32_t kLocalLost = 0x20000004;
inline constexpr uint32_t kParaOpen = 0x10000000;
inline constexpr uint32_t kParaClose = 0x10000001;
inline constexpr uint32_t kParaTrigger = 0x2029;
inline constexpr uint32_t kEventCameraLost = 0x81;
// An open refused for a camera that answered from outside its adapter's subnet.
inline constexpr int32_t kNetworkUnreachable = int32_t(0x800704CFu);

// Where a datagram leaves: the connection's unicast or broadcast socket.
enum class GChannel { kUnicast, kBroadcast };

// The command datagram of `cmd` (kinds 'P', 'G', 'O', 'C'), or empty when its payload
// exceeds the room of its form.
std::vector<uint8_t> BuildCommandDatagram(const GCmd& cmd);
// The room for a payload of `para` and `kind` (1279, 1280, 1024 or 1486 bytes).
size_t PayloadRoom(uint32_t para, uint8_t kind);

class GCam : public GQueue, public StreamChannel {
 public:
  using EventCallback = std::function<void(uint32_t code, int32_t length, const uint8_t* data)>;
  using Sink = std::function<long(GChannel, std::span<const uint8_t>)>;

  // With an adapter and a dotted address inside the adapter's subnet, the unicast
  // socket (connected to the camera's control port) and the broadcast socket
  // (connected to 255.255.255.255 and that port), both bound to the adapter's
  // address, made by the first command or open (none while the camera is only
  // listed). A camera outside the subnet is `foreign` and gets neither.
  GCam(const DiscoveryRecord& record, const AdapterEntry* adapter);
  ~GCam() override;

  // Sessions, on callers' threads.
  // Opens a session: 0; 0x800700AA when one is open, when the packet driver reports
  // the adapter busy (with the owner's gigebusy, else the library's GigeBusy) or when
  // the camera answers busy; 0x800704CF for a foreign camera; else the open
  // command's error (E_UNEXPECTED without a session counter). The first open also asks whether the camera drops repeated
  // commands itself (para 82). The event callback runs from the grant to close.
  int32_t open(Implcfg* owner, EventCallback event);
  // Ends the session (only a trace line without one): stops the stream, cancels what
  // is queued, says goodbye, and returns once no callback runs any more.
  void close();
  // 0 when a stream engine was stopped (its statistics saved), 1 (S_FALSE) when
  // there was none.
  int32_t stop();
  // The camera part's start stores the engine it built; the liveness check then
  // samples its acknowledgements from 1500 ms on.
  void SetEngine(std::shared_ptr<GEng> engine);
  // The first liveness sample falls 1500 ms from now.
  void RestartLiveness();
  // The engine while streaming (a reference for the caller's call), else empty.
  std::shared_ptr<GEng> engine() const {
    std::lock_guard lock(engine_mutex_);
    return engine_;
  }
  // Where the stream goes: the camera's address and stream port, the adapter's
  // address, the session byte and the stream sizes chosen at discovery.
  StreamEndpoint endpoint() const;
  // The statistics the last stop saved (zeros before any).
  StreamStatistics statistics();
  // Where the engine's frames go (the camera part's frame path), on the receive thread:
  // frames as packets, and frames a level-2 packet driver wrote into a front buffer.
  // A change waits for a callback that runs, so once the callbacks are cleared none
  // runs any more.
  using PacketCallback = std::function<void(GPkt* const* packets, uint32_t count)>;
  using DriverFrameCallback = std::function<void(FrontBuffer* buffer, uint32_t length)>;
  void SetPacketCallback(PacketCallback callback);
  void SetFrameCallbacks(PacketCallback packets, DriverFrameCallback frames);
  // The defect-pixel list the camera part stored once read (empty: read the camera).
  std::vector<uint8_t> defects() const {
    std::lock_guard lock(defect_mutex_);
    return defects_;
  }
  void SetDefects(std::vector<uint8_t> bytes) {
    std::lock_guard lock(defect_mutex_);
    defects_ = std::move(bytes);
  }
  // Where session bytes come from (the manager's machine-wide counter).
  void SetSessionCounter(SessionCounter* counter) { sessions_ = counter; }
  // The manager whose queue carries the identity writes (null: none).
  void SetManager(GMngr* manager) { manager_ = manager; }
  GMngr* manager() const { return manager_; }
  bool cmdseq_unknown() const { return cmdseq_unknown_; }

  // Callers, any thread.
  // A put of `cmd` (para, value, payload filled in); with `wait`, 0, the camera's
  // negative result or RPC_E_TIMEOUT; E_INVALIDARG for a payload above its room.
  int32_t put(const std::shared_ptr<GCmd>& cmd, bool wait, uint16_t extra);
  // A waited put of val0 = value.
  int32_t put(uint32_t id, int32_t value);
  int32_t get(uint32_t para, const std::array<uint8_t, 16>& value, std::vector<uint8_t>& answer,
              uint16_t limit, uint16_t extra);
  // A block in pieces of 1024 bytes (val0 the piece, val1 the count), queued at once
  // in order, each with a waiter so the retry rule repeats a lost one; the first
  // failure is the answer.
  int32_t PutPieces(uint32_t para, const uint8_t* data, size_t length, uint16_t extra);

  // Manager's loop thread, in this order each pass.
  void next();
  // What became of the datagram (it is also counted).
  Fate onread(std::span<const uint8_t> datagram);
  // Counted at the manager's reader when the simulated loss drops a datagram.
  void CountLost() { counts_.Count(Fate::kIgnored); }
  DatagramCounts datagrams() const { return counts_.Read(); }
  bool timeout();

  void update(std::span<const uint8_t> datagram) override;

  // A session without the open exchange (tests of the channel): the session byte (0:
  // none) also goes into the heartbeat; a new session starts the camera's event
  // numbering afresh.
  void SetSession(uint8_t session);
  uint8_t session() const { return session_.load(); }
  void SetEventCallback(EventCallback callback);
  // Where datagrams go (tests; production: the sockets below).
  void SetSink(Sink sink);
  int unicast() const { return unicast_.load(); }
  int broadcast() const { return broadcast_.load(); }
  void SetWake(std::function<void()> wake);
  bool cmdseq() const { return cmdseq_; }
  void SetCmdseq(bool on) { cmdseq_ = on; }

  // The machine-wide stop: the first call marks the camera lost and delivers event
  // 0x81 (to a session's callback only); later calls change nothing. True when it
  // marked the camera.
  bool ReportLost();
  bool lost_reported() const { return lost_reported_; }

  // Cached values, for GCamGetValue.
  bool Cached(uint32_t para, int32_t& value);
  uint32_t last_receive() const { return last_receive_.load(); }
  // A discovery reply through the camera's own adapter: it is alive.
  void Refresh() { last_receive_ = win::TickCount(); }
  uint16_t gvcplost() const { return gvcplost_.load(); }
  // The simulated-loss test of the manager's reader: true = drop this datagram.
  bool SimulatedLoss();

  const DiscoveryRecord& record() const { return record_; }
  // The listed entry: display name, "~" + sid, model information. The manager's
  // list mutex guards it and the user name.
  CameraDevice entry{};
  // The model record behind `entry.model` (found or built from the description).
  const ModelRecord* model_record = nullptr;
  // Takes a new user name and the display name that follows from it; false when the
  // name is the same. Caller holds the manager's list mutex.
  bool Rename(const std::string& name);
  // Stream sizes chosen at discovery: header, packet (header + payload), payload.
  int32_t stream_header = 0;
  int32_t stream_packet = 0;
  int32_t stream_payload = 0;
  // Answered from outside its adapter's subnet: no socket, nothing is ever sent to it.
  bool foreign() const { return foreign_; }
  // The adapter entry the camera was found on (the manager owns it).
  const AdapterEntry* adapter() const { return adapter_; }

 protected:
  void req(GCmd& cmd) override;
  bool IsCoalesced(uint32_t para) const override;
  bool IsCached(uint32_t para) const override;
  void Wake() override;

 private:
  void OpenSockets();
  Fate Classify(std::span<const uint8_t> datagram);
  void heartbeat();
  void deliver(uint32_t code, int32_t length, const uint8_t* data);
  void Acknowledge(std::span<const uint8_t> datagram);
  void RunLocal(GCmd& cmd);
  long Send(GChannel channel, std::span<const uint8_t> datagram);
  std::shared_ptr<GCmd> NewCommand(uint32_t para, uint8_t kind, uint16_t extra) const;

  DiscoveryRecord record_;
  const AdapterEntry* adapter_;
  bool foreign_ = false;
  SessionCounter* sessions_ = nullptr;
  GMngr* manager_ = nullptr;
  Implcfg* owner_ = nullptr;  // under mutex_, from the grant to close
  std::mutex sockets_mutex_;  // one maker of the sockets
  bool sockets_made_ = false;  // under sockets_mutex_
  std::atomic<int> unicast_{-1};
  std::atomic<int> broadcast_{-1};
  Sink sink_;
  std::function<void()> wake_;
  std::map<uint32_t, int32_t> cache_;  // under mutex_
  std::atomic<uint32_t> last_receive_;
  std::atomic<uint32_t> heartbeat_tick_{0};
  // The heartbeat's session byte: set when a session is granted, 0 from close on.
  std::atomic<uint8_t> heartbeat_session_{0};
  std::atomic<bool> cmdseq_unknown_{true};
  std::atomic<bool> lost_reported_{false};
  DatagramCounters counts_;
  std::atomic<uint32_t> last_event_seq_{0};  // reset by a new session on a caller's thread
  std::atomic<bool> cmdseq_{false};
  std::atomic<uint8_t> session_{0};
  std::atomic<uint16_t> gvcplost_;
  std::atomic<uint32_t> drop_threshold_;
  std::atomic<int32_t> callback_use_{0};
  std::mutex callback_mutex_;  // guards event_callback_ against a change while unused
  EventCallback event_callback_;
  std::mt19937 random_;

  // StreamChannel, on the engine's receive thread.
  void OnFrame(GPkt* const* packets, uint32_t count) override;
  void OnDriverFrame(FrontBuffer* buffer, uint32_t length) override;
  void OnFatal(uint32_t code) override { deliver(code, 0, nullptr); }
  bool HasSession() override { return session_.load() != 0; }
  // Written by the camera part's start and the stops, read by the liveness check.
  // A mutex rather than libstdc++'s atomic shared_ptr, whose internal lock bit
  // ThreadSanitizer cannot see.
  mutable std::mutex engine_mutex_;
  std::shared_ptr<GEng> engine_;
  std::atomic<uint32_t> lastack_{0};
  std::atomic<uint32_t> engtick_{0};
  mutable std::mutex defect_mutex_;
  std::vector<uint8_t> defects_;
  std::mutex stream_mutex_;  // guards the saved statistics
  StreamStatistics statistics_{};
  // Held while a frame callback runs and while the callbacks change.
  std::mutex frame_mutex_;
  PacketCallback packet_callback_;
  DriverFrameCallback frame_callback_;
};

// The start of a stream on the connection: with no buffers it stops (GCam::stop's
// answer); else it builds the engine unless one exists, and answers the engine's
// start result, or 1 when frames arrive in the device object's own buffers (driver
// level 2), else 0. A failed engine stays until a stop: a later start answers its
// result again. E_UNEXPECTED for an empty connection.
int32_t GCamStart(const std::shared_ptr<GCam>& cam, const StreamRequest& request, bool stop);

// The exported-style helpers over a connection (E_UNEXPECTED for an empty one).
int32_t GCamPutValue(const std::shared_ptr<GCam>& cam, uint32_t para, const std::array<uint8_t, 16>& value);
int32_t GCamGetInt(const std::shared_ptr<GCam>& cam, uint32_t para, uint32_t argument, int32_t& out);
int32_t GCamGetValue(const std::shared_ptr<GCam>& cam, uint32_t para, int32_t& out);
// A data block: above 1024 bytes (para not 0x4008) in pieces of 1024 with val0 the
// piece and val1 the count, all queued at once, each waited for; the first failure
// is the answer. Para 0 (6 bytes: the new MAC) and para 1 (the 49-byte IP
// configuration record) rewrite the camera's identity through the manager's queue,
// by broadcast on the camera's adapter.
int32_t GCamPutData(const std::shared_ptr<GCam>& cam, uint32_t para, const uint8_t* data,
                    size_t length, uint16_t extra);
// The identity write of para 0 or 1: E_INVALIDARG for another length, E_UNEXPECTED
// without manager, else what GMngr::put answers.
inline constexpr size_t kIpRecordSize = 49;
int32_t IdentityWrite(GCam& cam, uint32_t para, const uint8_t* data, size_t length, uint16_t extra);

}  // namespace ostrel

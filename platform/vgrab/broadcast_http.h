// Broadcasting: the live video of a handle served as an HTTP multipart MJPEG stream
// ("GET /live.mjpg"), bound to the loopback address unless the user sets another.
//
// Threads and ownership:
// - The handle owns the server through its consumer table (attached as "broadcast");
//   the user-interface thread starts it (Listen + Attach) and stops it (Detach, which
//   calls Close).
// - The handle's frame thread calls Consume: it only replaces the newest frame under
//   `frame_mu_` and wakes the server thread, so a slow client never slows the engine.
// - The server thread (a win::Thread owned by the server, joined by Close) owns the
//   listening socket and every client: it accepts, reads requests, encodes the
//   newest frame to JPEG (overlays burnt in) and writes to each client from that
//   client's queue of at most kClientQueueFrames parts; older parts are skipped.
// - The alarm thread (owned likewise) waits on the platform clock for the earliest
//   client time-out and wakes the server thread, which blocks in poll() otherwise;
//   time-outs therefore follow the clock, the virtual one in tests.
// Locks: frame_mu_ (newest frame, wake-up flag), alarm_mu_ (alarm time, stopping),
// stats_mu_ (the counters read by other threads); none is held while taking another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "engine_parts.h"
#include "frame.h"
#include "settings_group.h"
#include "win/condition_variable.h"
#include "win/thread.h"

namespace vgrab {

inline constexpr const char* kDefaultBroadcastAddress = "127.0.0.1";
inline constexpr int32_t kDefaultBroadcastPort = 8554;
inline constexpr const char* kBroadcastPath = "/live.mjpg";
// A request header beyond this many bytes is refused and the client closed.
inline constexpr size_t kMaxRequestHeader = 8192;
// A client that sends nothing while its request is incomplete, or takes nothing while
// data waits for it, is closed after this much clock time.
inline constexpr uint32_t kClientStallMs = 10000;
// The whole request head must arrive within this much clock time of the connection,
// however the bytes trickle in.
inline constexpr uint32_t kRequestHeadMs = 10000;
// A streaming client that has been sent nothing for this long (no frames come) is let
// go; a viewer reconnects when the video comes back.
inline constexpr uint32_t kStreamIdleMs = 60000;
// Connections at once, in all and from one address. When all are taken, the oldest
// connection still sending its request makes room for a new one.
inline constexpr size_t kMaxBroadcastClients = 256;
inline constexpr size_t kMaxClientsPerAddress = 16;
// Encoded frames waiting per client beside the one being sent.
inline constexpr size_t kClientQueueFrames = 2;
inline constexpr int kBroadcastJpegQuality = 85;

// Where the server listens: the settings "broadcastaddress" (a dotted IPv4 address)
// and "broadcastport" (1..65535) of the group "vgrab"; a value read back that is
// not valid gives the default.
struct BroadcastEndpoint {
  std::string address = kDefaultBroadcastAddress;
  int32_t port = kDefaultBroadcastPort;
};
// Whether `text` is a dotted IPv4 address (the only form the server binds).
bool ValidBroadcastAddress(std::string_view text);
BroadcastEndpoint ReadBroadcastEndpoint(const SettingsOwner& owner);
// Writes the endpoint; an invalid address or port is not written (false).
bool WriteBroadcastEndpoint(const SettingsOwner& owner, const BroadcastEndpoint& endpoint);
// The same for the owner of the engine's start-up record.
BroadcastEndpoint ReadBroadcastEndpoint();
bool WriteBroadcastEndpoint(const BroadcastEndpoint& endpoint);

// What the request bytes received so far call for. Pure: the server and the fuzz
// target judge the same bytes the same way.
enum class RequestVerdict {
  kIncomplete,  // no blank line yet, within the header limit
  kLiveStream,  // "GET /live.mjpg HTTP/1.x" with a well-formed header
  kNotFound,    // a well-formed request for anything else (404)
  kBadRequest,  // malformed, or bytes after the header (one request per connection)
  kTooLarge,    // more than kMaxRequestHeader bytes without the end of the header
};
RequestVerdict ReadRequest(std::span<const uint8_t> bytes);

// The response that starts the stream, and one part of it.
std::string StreamResponseHead();
std::string StreamPart(std::span<const uint8_t> jpeg);

struct BroadcastStats {
  size_t streaming = 0;        // clients receiving the stream now
  uint64_t encoded = 0;        // frames encoded
  uint64_t missed = 0;         // parts a slow client never got (its queue was full)
  uint64_t closed_stalled = 0; // clients closed for a time-out
  uint64_t refused = 0;        // requests answered with an error status
  uint64_t turned_away = 0;    // connections closed at once: too many from their address
  uint64_t displaced = 0;      // unfinished requests closed to make room for a new one
};

class BroadcastServer final : public FrameConsumer {
 public:
  // The overlays to burn into each frame (read per frame; may answer null).
  using OverlaySource = std::function<std::shared_ptr<OverlayPainter>()>;

  // Listens on `address`:`port` (port 0: any free port) and starts the threads;
  // null with a message in *error when the address cannot be bound.
  static std::shared_ptr<BroadcastServer> Listen(const std::string& address, int32_t port, OverlaySource overlays,
                                                 std::string* error);
  ~BroadcastServer() override;
  BroadcastServer(const BroadcastServer&) = delete;
  BroadcastServer& operator=(const BroadcastServer&) = delete;

  // The bound address and port.
  const std::string& address() const { return address_; }
  int32_t port() const { return port_; }
  BroadcastStats Stats() const;

  void Consume(const FramePtr& frame) override;
  void Close() override;

 private:
  BroadcastServer(int listen_fd, int wake_fd, std::string address, int32_t port, OverlaySource overlays);
  void Wake();
  void Serve();
  void AlarmLoop();
  void SetAlarm(uint64_t at_ns);

  const int listen_fd_;
  const int wake_fd_;  // eventfd: a frame, an alarm or the stop
  const std::string address_;
  const int32_t port_;
  const OverlaySource overlays_;

  std::mutex frame_mu_;
  FramePtr newest_;
  uint64_t newest_number_ = 0;  // counts the frames consumed
  bool stopping_ = false;

  std::mutex alarm_mu_;
  win::ConditionVariable alarm_changed_;
  uint64_t alarm_ns_ = 0;  // 0: none
  bool alarm_stopping_ = false;

  mutable std::mutex stats_mu_;
  BroadcastStats stats_;

  std::mutex close_mu_;  // Close from the handle and from the destructor
  bool closed_ = false;
  win::Thread server_thread_;
  win::Thread alarm_thread_;
};

}  // namespace vgrab

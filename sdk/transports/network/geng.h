// The stream engine of one streaming network camera, socket path: the stream socket
// (non-blocking, connected to the camera's stream port), the reply socket (broadcast
// to the stream port) for host acknowledgements and resend requests, the start and
// stop packets, and the receive thread that drains the socket into the receiver's
// buffers and hands complete frames to the channel.
//
// Threads: the receive thread runs the loop and every callback into the channel.
// Callers on any thread store the settings and read the counters (atomics); `eloop`
// changes only by compare-exchange or stores of stop. Users hold a shared reference
// for the length of a call; the engine made by MakeGEng is never destroyed on its
// own receive thread: a last release there is handed to a thread of its own.
#pragma once

#include <netinet/in.h>

#include <array>
#include <atomic>
#include <mutex>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/camera/front_buffer.h"
#include "network/gpkt.h"
#include "network/packet_driver.h"
#include "network/packet_driver_records.h"
#include "network/stream_layout.h"
#include "network/stream_receiver.h"

namespace ostrel {

// What the engine calls on the receive thread.
class StreamChannel {
 public:
  virtual void OnFrame(GPkt* const* packets, uint32_t count) = 0;
  // A fatal stop: raised only while the channel has a session.
  virtual void OnFatal(uint32_t code) = 0;
  virtual bool HasSession() = 0;
  // A frame the packet driver wrote into a bound front buffer (level 2).
  virtual void OnDriverFrame(FrontBuffer* buffer, uint32_t length) {
    (void)buffer;
    (void)length;
  }

 protected:
  ~StreamChannel() = default;
};

struct StreamEndpoint {
  std::string sid;
  std::string camera_ip;  // dotted
  uint16_t stream_port = 0;
  sockaddr_in local{};    // the adapter's address, port 0
  uint8_t session = 0;
  uint32_t header_bytes = 16;
  uint32_t packet_bytes = 0;
  uint32_t payload_bytes = 0;
  uint8_t header_kind = 0;
  std::array<uint8_t, 6> adapter_mac{};
  std::array<uint8_t, 6> camera_mac{};
};

struct StreamRequest {
  uint8_t resolution = 0;
  uint8_t pixel_format = 0;
  int32_t width = 0, height = 0;  // of the resolution entry
  int32_t extrabytes = 0;
  uint32_t wait_percent = 0;
  StreamRect roi;
  std::vector<std::array<uint32_t, 4>> extra;
  size_t max_regions = 0;  // the camera's maxroi (0: only the packet's room)
  uint16_t gvsplost = 0;
  // The packet driver: the level option (below 0 off, 0 the driver's, 1 or 2), whether
  // a busy adapter fails the start, and the front buffers a level-2 driver fills.
  int32_t driver_level = 0;
  bool gigebusy = false;
  std::vector<FrontBuffer*> buffers;
};

// Engine settings by id (GCam::put's stream ids).
inline constexpr uint32_t kStreamWaitPercent = 0x40000001;
inline constexpr uint32_t kStreamFlush = 0x40000002;
inline constexpr uint32_t kStreamPause = 0x40000003;
inline constexpr uint32_t kStreamGvspLost = 0x40000004;

class GEng final : private AssemblySink {
 public:
  enum Loop : int32_t { kStop = 0, kInterrupting = 1, kInterrupted = 2, kRun = 3 };

  GEng(const StreamEndpoint& endpoint, const StreamRequest& request, StreamChannel& channel);
  ~GEng();
  GEng(const GEng&) = delete;
  GEng& operator=(const GEng&) = delete;

  // 0, or the error that kept the engine from starting (no thread then).
  int32_t start_result() const { return start_result_; }
  uint32_t drvapi() const { return drvapi_; }
  bool driver() const { return driver_ >= 0; }
  // The packet driver's version (first number 0: no driver in use).
  std::array<uint32_t, 3> driver_version() const { return driver_ >= 0 ? version_ : std::array<uint32_t, 3>{}; }
  uint16_t gvsplost() const { return receiver_->gvsplost(); }
  // Hands frame buffers back to a level-2 driver: 0, the driver's error, or
  // 0x8000FFFF below level 2. Calls on one engine run one after another.
  int32_t cycle(FrontBuffer* const* buffers, uint32_t count);
  bool interrupt_grab(bool enter);
  StreamStatistics statdrv() const;
  // A setting by id; false for an id that is not the engine's.
  bool put(uint32_t id, int32_t value);
  void SetCountLost(bool on) { receiver_->SetCountLost(on); }
  uint32_t ack() const { return receiver_->counters().ack.load(std::memory_order_relaxed); }
  const StreamCounters& counters() const { return receiver_->counters(); }
  int32_t eloop() const { return eloop_.load(); }
  // The stream socket's receive buffer as the kernel granted it (0 without socket).
  int receive_buffer() const { return receive_buffer_; }
  const sockaddr_in& local_address() const { return local_; }
  const std::vector<uint8_t>& start_packet() const { return start_packet_; }
  // Ends the receive loop (its thread then sends the stop packet and ends).
  void RequestStop() { eloop_.store(kStop); }
  // True on the engine's own receive thread.
  bool OnReceiveThread() const;

 private:
  void OnFrame(GPkt* const* packets, uint32_t count) override { channel_.OnFrame(packets, count); }
  void SendReply(std::span<const uint8_t> datagram) override;
  int32_t OpenSockets();
  void loop();
  void loopsock();
  void fatal(uint32_t reason);
  // The packet driver road.
  void OpenDriver(const StreamRequest& request);
  bool checkdrv(const StreamRequest& request);
  void BindDriver(const StreamRequest& request);
  void loopdrv();
  void putdrv(uint32_t id, uint32_t value);
  void CloseDriver();
  int32_t Control(uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out);

  const StreamEndpoint endpoint_;
  StreamChannel& channel_;
  std::atomic<int32_t> eloop_{kRun};
  int32_t start_result_ = 0;
  StreamSizes sizes_;
  std::unique_ptr<StreamReceiver> receiver_;
  std::vector<uint8_t> start_packet_;
  int stream_ = -1;
  int reply_ = -1;
  sockaddr_in local_{};
  int receive_buffer_ = 0;
  std::atomic<bool> fatal_reported_{false};
  std::thread thread_;
  std::atomic<std::thread::id> thread_id_{};
  PacketDriverBackend* backend_ = nullptr;
  int driver_ = -1;
  int driver_event_ = -1;  // an eventfd the driver signals
  uint32_t drvapi_ = 1;
  std::array<uint32_t, 3> version_{};
  DriverSharedArea shared_{};
  std::vector<FrontBuffer*> bound_;
  std::vector<uint8_t> level1_record_;
  std::mutex cycle_mutex_;  // one return record per engine
};

// An engine whose last release on its own receive thread (inside a callback) is
// carried out on another thread, since destruction joins the receive thread.
std::shared_ptr<GEng> MakeGEng(const StreamEndpoint& endpoint, const StreamRequest& request,
                               StreamChannel& channel);

}  // namespace ostrel

// The stream side of a simulated network camera, independent of the host code (it
// shares only the protocol constants): on a start packet it streams frames of the
// requested resolution, format, region and payload size in packets with its
// profile's 16- or 18-byte header, sends a camera acknowledgement after each frame
// and while it waits, serves resend requests from a ring of recent frames and sends a
// drop notice for a frame that has left the ring. The host's acknowledgements pace
// it (at most `window` frames ahead of the last one the host delivered); the stop
// packet ends it. A seeded fault plan acts on what it sends, and a trace records
// what it did for tests to compare with the host's statistics.
//
// Threads: one sender thread owns the sockets, the ring and the plan; the trace and
// the settings are under `mutex_` or atomics.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "netcamsim/camera_profile.h"
#include "netcamsim/datagram_tap.h"

namespace netcamsim {

struct StreamFaults {
  uint32_t seed = 1;
  double first_loss = 0;   // per datagram of a first send
  double resend_loss = 0;  // per datagram of a resend
  uint32_t reorder = 0;    // packets of a frame shuffled within windows of this many
  double duplicate = 0;    // per datagram sent twice
};

struct StreamTrace {
  std::vector<uint8_t> start;     // the last start packet received
  uint32_t starts = 0, stops = 0;
  uint32_t frames_sent = 0;       // frames whose packets went out
  uint64_t packets_sent = 0;      // first sends, duplicates included
  uint64_t lost_by_plan = 0;      // first sends the plan dropped
  uint64_t resend_lost = 0;       // resent packets the plan dropped
  uint64_t resends_served = 0;    // packets resent
  uint32_t resend_requests = 0;
  uint32_t drops = 0;             // drop notices sent
  uint32_t host_acks = 0;
  uint32_t raw_sent = 0;          // storm and raw datagrams sent
  uint64_t datagrams_out = 0;     // every datagram the kernel took for the host's stream socket
  uint32_t last_host_ack = 0;
  uint32_t settled = 0;           // frames the host delivered or the camera gave up, in order
  // (frame, packet) of every first send the plan dropped, and of every packet asked for.
  std::set<std::pair<uint32_t, uint32_t>> lost, requested;
};

class SimStream {
 public:
  // At `host_order_ip`:profile.stream_port; frames of the profile's resolutions and
  // extrabytes, header kind from the profile.
  SimStream(uint32_t host_order_ip, DescriptionProfile profile);
  ~SimStream();
  SimStream(const SimStream&) = delete;
  SimStream& operator=(const SimStream&) = delete;

  int error() const { return error_; }
  // Hears only datagrams from `host_order_ip` (0: from anyone), as SimCamera's.
  void AcceptOnlyFrom(uint32_t host_order_ip) { only_from_ = host_order_ip; }
  // Frames per start (0: until stopped).
  void SetFrameLimit(uint32_t frames) { frame_limit_ = frames; }
  void SetWindow(uint32_t frames) { window_ = frames; }
  // A frame every `ms` of clock time, as a sensor at its frame rate (0: as fast as the
  // host's acknowledgements let it).
  void SetFramePeriod(uint32_t ms) { period_ms_ = ms; }
  void SetFaults(const StreamFaults& faults);
  // Ignores this many start packets (a camera whose stream port is not ready yet).
  void SetIgnoreStarts(uint32_t n) { ignore_starts_ = n; }
  // Queues `count` malformed datagrams from the stream port to the host's stream
  // socket, sent between frames by the sender thread: none passes the host's image
  // packet test for a live frame (short, foreign, header-only, frame 0, no packets,
  // packet numbers past their count, counts past any frame, unknown kinds, stray
  // acknowledgements and empty drop notices), plus `oversized` datagrams longer than
  // a packet. Seeded; answers at once.
  void Storm(uint32_t count, uint32_t oversized, uint32_t seed);
  // One datagram of `bytes` bytes to the host's stream socket, sent by the sender thread.
  void SendRaw(std::vector<uint8_t> bytes);
  // Ring of frames kept for resends.
  static constexpr uint32_t kRing = 8;

  StreamTrace Trace();
  // The bytes of frame `frame` (image and trailer) as a camera of `profile` renders
  // them: a pattern with the frame counter in its first four bytes, then the trailer
  // items of the profile's frameinfo list that lie inside its extrabytes.
  static void RenderFrame(uint32_t frame, std::vector<uint8_t>& out, size_t bytes, const DescriptionProfile& profile);
  // The trailer's values: the sequence number is the frame number, the time stamp
  // the frame's start in tsclock ticks (a frame every kFrameMs), the exposure and
  // gain fixed, other items a value of the frame and the item.
  static constexpr uint32_t kFrameMs = 33;
  static constexpr uint32_t kExposureUs = 10000;
  static constexpr uint16_t kGain = 150;
  static void TrailerValues(uint32_t frame, const DescriptionProfile& profile, size_t bytes,
                            const std::function<void(size_t at, uint8_t byte)>& put);
  // Image bytes of a region for a pixel format code.
  static size_t ImageBytes(uint32_t width, uint32_t height, uint8_t format);

 private:
  struct Slot {
    uint32_t frame = 0;
    uint32_t count = 0;
    std::vector<uint8_t> packets;  // count x packet bytes, each datagram at i x packet
    std::vector<uint16_t> lengths;
  };
  void Run();
  void Handle(const ReceivedDatagram& d, bool own);
  void Start(const std::vector<uint8_t>& b, const sockaddr_in& from);
  void Prerender();
  void SendFrame();
  void Resend(uint32_t frame, uint32_t first, uint32_t last);
  void SendControl(uint8_t kind, uint32_t frame);
  void Flush(std::vector<std::pair<const uint8_t*, size_t>>& batch);
  void SendPending();
  bool Draw(double p);

  DescriptionProfile profile_;
  DatagramTap own_;  // its address and stream port: start, stop, the data
  DatagramTap any_;  // any address: the host's broadcast acknowledgements and requests
  int error_ = 0;
  int stop_fd_ = -1;
  std::atomic<uint32_t> frame_limit_{0};
  std::atomic<uint32_t> window_{2};
  std::atomic<uint32_t> period_ms_{0};

  // Sender thread.
  bool streaming_ = false;
  uint8_t session_ = 0;
  sockaddr_in host_{};
  uint32_t header_ = 16;
  uint32_t payload_ = 1408;
  size_t frame_bytes_ = 0;
  uint32_t next_frame_ = 1;
  uint32_t next_due_ = 0;  // the clock tick the next frame is due (with a period)
  uint32_t acked_ = 0;  // the host's last delivered frame, or the last one given up
  uint32_t started_frames_ = 0;
  uint32_t idle_rounds_ = 0;
  std::vector<Slot> ring_;
  std::vector<std::vector<uint8_t>> pending_;  // under mutex_: raw datagrams to send
  std::atomic<uint32_t> ignore_starts_{0};
  std::atomic<uint32_t> room_{1424};  // header + payload of the current stream
  std::atomic<uint64_t> out_{0};
  std::atomic<uint32_t> only_from_{0};
  std::vector<uint8_t> frame_;

  std::mutex mutex_;  // the trace, the plan and the random source
  StreamFaults faults_;
  std::mt19937 random_{1};
  StreamTrace trace_;
  std::thread thread_;
};

}  // namespace netcamsim

/*
 * Runs one camera stream over sockets or a packet driver. The constructor builds the start packet,
 * computes sizes, tries the driver, opens the sockets and, if no step failed, starts the receive
 * thread. That thread sends the start packet, stays in loopsock or loopdrv until eloop_ becomes
 * kStop, then sends the stop packet. Callers pause it through eloop_: interrupt_grab asks, the
 * loop confirms. The destructor joins the thread before it closes the sockets and the driver,
 * since the thread uses them to its end.
 */
#include "network/geng.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/log/trace_log.h"
#include "base/plbase/pixel_formats.h"
#include "network/gige_protocol.h"
#include "network/gige_socket.h"
#include "win/clock.h"
#include "win/hresult.h"

namespace ostrel {
namespace {

// 16 << 20 is 16,777,216 bytes. Linux doubles the requested value for its own bookkeeping, so the
// size read back in OpenSockets can be larger than this.
constexpr int kReceiveBuffer = 16 << 20;
// The low 16 bits hold the Win32 code: 0x80070490 & 0xFFFF is 0x490, or 1168, and that is the
// number the traces print as errno.
constexpr int32_t kErrorNotFound = int32_t(0x80070490u);  // ERROR_NOT_FOUND
constexpr int32_t kErrorBusy = int32_t(0x800700AAu);      // ERROR_BUSY
constexpr int32_t kUnexpected = int32_t(0x8000FFFFu);
// Bounds one wait for the socket or the driver event, so both loops notice a stop, flush or
// interrupt even when nothing arrives.
constexpr uint32_t kPollMs = 5;
constexpr uint32_t kIdleMs = 2;

const char* LoopName(int32_t v) {
  switch (v) {
    case GEng::kStop: return "stop";
    case GEng::kInterrupting: return "interrupting";
    case GEng::kInterrupted: return "interrupted";
    case GEng::kRun: return "run";
    default: return "na";
  }
}

// errno is copied first, because the trace call may change it before it is converted.
int32_t SocketError(const char* tag) {
  const int e = errno;
  OSTREL_TRACE_ERROR("%s: errno = %u", tag, unsigned(e));
  return win::HresultFromErrno(e);
}

}  // namespace

// Each step runs only while start_result_ is still 0, so the first error is the one kept. The
// receiver is built even after a failure, because the accessors and the destructor use receiver_
// without a null check.
GEng::GEng(const StreamEndpoint& endpoint, const StreamRequest& request, StreamChannel& channel)
    : endpoint_(endpoint), channel_(channel) {
  const char* sid = endpoint_.sid.c_str();
  OSTREL_TRACE("%s: sid = %s, res = %hhu, format = %hhu, wait percent = %u", "GEng", sid, request.resolution,
               request.pixel_format, request.wait_percent);
  StartPacketFields f;
  f.session = endpoint_.session;
  f.resolution = request.resolution;
  f.deep = IsDeepFormat(request.pixel_format);
  f.payload_bytes = endpoint_.payload_bytes;
  f.pixel_format = request.pixel_format;
  f.roi = request.roi;
  f.extra = request.extra;
  start_packet_ = BuildStartPacket(f, request.max_regions);
  if (start_packet_.empty()) {
    OSTREL_TRACE_ERROR("%s: too many regions, n = %zu", "startpkt", request.extra.size());
    start_result_ = kStreamInvalidArg;
  }
  if (start_result_ == 0) {
    start_result_ = ComputeStreamSizes(request.width, request.height, request.pixel_format, request.extrabytes,
                                       endpoint_.packet_bytes, endpoint_.payload_bytes, sizes_);
  }
  if (start_result_ == 0) {
    OSTREL_TRACE("%s: gsize = %u, maxnum = %u, mem = %llu", "GEng", sizes_.gsize, sizes_.maxnum,
                 static_cast<unsigned long long>(sizes_.pool_bytes));
  }
  // Must come before the pool is made, since the drvapi_ it sets decides whether a pool is needed.
  // Finding no usable driver leaves driver_ at -1 and the start goes on with sockets; only a busy
  // adapter with gigebusy set fails it.
  if (start_result_ == 0) OpenDriver(request);
  // Without a pool (a failed start, or a driver that fills front buffers) the
  // receiver still answers counters and statistics (zeros).
  StreamSizes pool = start_result_ == 0 ? sizes_ : StreamSizes{};
  if (drvapi_ >= 2) pool.pool_bytes = 0;
  receiver_ = std::make_unique<StreamReceiver>(pool, endpoint_.header_bytes,
                                               endpoint_.payload_bytes, endpoint_.session, request.wait_percent,
                                               static_cast<AssemblySink&>(*this));
  receiver_->SetGvspLost(request.gvsplost);
  receiver_->Seed(uint32_t(win::SteadyNs()));
  // The receiver's own status counts only below level 2, where packets land in its pool.
  if (start_result_ == 0 && drvapi_ < 2) start_result_ = receiver_->status();
  // The sockets are opened with a driver too: the start and stop packets go out through stream_,
  // and the bind record needs the local port.
  if (start_result_ == 0) start_result_ = OpenSockets();
  // Comes after OpenSockets and the receiver because it reads local_ and, below level 2, the
  // address of the pool.
  if (start_result_ == 0 && driver_ >= 0) BindDriver(request);
  if (start_result_ < 0) {
    eloop_ = kStop;
    return;
  }
  // The thread starts last, when everything it reads is set. If the exception left the
  // constructor, ~GEng would not run and the open descriptors would stay behind, so the failure
  // becomes a start result.
  try {
    thread_ = std::thread([this] { loop(); });
  } catch (const std::system_error&) {
    OSTREL_TRACE_ERROR("%s: no thread", "GEng");
    start_result_ = kStreamOutOfMemory;
    eloop_ = kStop;
  }
}

int32_t GEng::OpenSockets() {
  in_addr camera{};
  if (::inet_pton(AF_INET, endpoint_.camera_ip.c_str(), &camera) != 1) {
    OSTREL_TRACE_ERROR("%s: bad ip, %s", "socknew", endpoint_.camera_ip.c_str());
    return kStreamInvalidArg;
  }
  stream_ = socknew(endpoint_.local, false);
  if (stream_ < 0) return SocketError("socknew");
  // The endpoint's port is 0, so the kernel picks one; getsockname learns which, and BindDriver
  // passes it on.
  socklen_t length = sizeof local_;
  if (::getsockname(stream_, reinterpret_cast<sockaddr*>(&local_), &length) != 0) {
    // The error is taken before sockclose, which could overwrite errno.
    const int32_t hr = SocketError("getsockname");
    sockclose(stream_);
    return hr;
  }
  // The system may clamp the size; a smaller buffer is no failure.
  if (::setsockopt(stream_, SOL_SOCKET, SO_RCVBUFFORCE, &kReceiveBuffer, sizeof kReceiveBuffer) != 0) {
    (void)::setsockopt(stream_, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
  }
  length = sizeof receive_buffer_;
  (void)::getsockopt(stream_, SOL_SOCKET, SO_RCVBUF, &receive_buffer_, &length);
  OSTREL_TRACE("%s: rcvbuf = %d", "socknew", receive_buffer_);
  const sockaddr_in to = MakeAddress(ntohl(camera.s_addr), endpoint_.stream_port);
  // Once connected, the socket receives datagrams from this address and port only, sends need no
  // address, and an ICMP refusal shows up as ECONNREFUSED on a later call.
  if (::connect(stream_, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    const int32_t hr = SocketError("sockconn");
    sockclose(stream_);
    return hr;
  }
  OSTREL_TRACE("%s: host = %s:%hu, camera = %s:%hu", "socknew", DottedText(local_.sin_addr).c_str(),
               ntohs(local_.sin_port), endpoint_.camera_ip.c_str(), endpoint_.stream_port);
  // Trouble with the reply socket does not fail the start: frames can still arrive, though
  // SendReply has no other way out.
  reply_ = socknew(endpoint_.local, true);
  if (reply_ >= 0) {
    const sockaddr_in all = MakeAddress(INADDR_BROADCAST, endpoint_.stream_port);
    if (::connect(reply_, reinterpret_cast<const sockaddr*>(&all), sizeof all) != 0) {
      OSTREL_TRACE_ERROR("%s: errno = %u", "sockconn", unsigned(errno));
    }
  }
  return 0;
}

GEng::~GEng() {
  OSTREL_TRACE("%s: %s", "~GEng", endpoint_.sid.c_str());
  // The loop sees the stop after its current wait at the latest, and the thread then still sends
  // the stop packet on stream_, so nothing may be closed before the join returns.
  eloop_ = kStop;
  if (thread_.joinable()) thread_.join();
  // Read after the join, when the loop adds nothing more, and before CloseDriver, because with a
  // driver the numbers come from it.
  const StreamStatistics s = statdrv();
  OSTREL_TRACE("%s: %s, totalframe = %u, recv = %llu, lost = %llu, ack = %u, drop = %u, discard = %u, "
               "duplicated = %llu",
               "~GEng", endpoint_.camera_ip.c_str(), s.totalframe, static_cast<unsigned long long>(s.recv),
               static_cast<unsigned long long>(s.lost), s.ack, s.drop, s.discard,
               static_cast<unsigned long long>(s.duplicated));
  sockclose(stream_);
  sockclose(reply_);
  CloseDriver();
}

// Until loop() stores the id, thread_id_ holds the default id, which equals that of no running
// thread, so the answer is false.
bool GEng::OnReceiveThread() const { return thread_id_.load() == std::this_thread::get_id(); }

void GEng::SendReply(std::span<const uint8_t> datagram) { (void)socksend(reply_, datagram); }

void GEng::loop() {
  // Stored before any callback can run, so interrupt_grab and MakeGEng's deleter recognise a call
  // made from inside one.
  thread_id_ = std::this_thread::get_id();
  OSTREL_TRACE("%s: send start pkt", "loop");
  (void)socksend(stream_, start_packet_);
  // driver_ no longer changes once the thread runs, until the destructor has joined it, so the
  // choice holds for the whole run.
  if (driver_ >= 0) {
    loopdrv();
  } else {
    loopsock();
  }
  OSTREL_TRACE("%s: send stop pkt", "loop");
  const uint8_t stop[] = {gige::kMagic0, gige::kMagic1, endpoint_.session, gige::kStreamStop};
  (void)socksend(stream_, stop);
}

// Each round takes a free buffer and receives straight into it. The buffer then goes back through
// ReturnBuffer or on to OnDatagram; a path that did neither would drain the pool.
void GEng::loopsock() {
  OSTREL_TRACE("%s: <--", "loopsock");
  StreamReceiver& r = *receiver_;
  while (eloop_.load() != kStop) {
    // Served ahead of the interrupt check, so a flush asked for during an interrupt still goes
    // out.
    r.ServeFlush();
    int32_t expected = kInterrupting;
    // Swaps only from kInterrupting. A plain store could overwrite a stop set at the same moment,
    // and the destructor would then wait forever in its join.
    eloop_.compare_exchange_strong(expected, kInterrupted);
    if (eloop_.load() == kInterrupted) {
      win::SleepMs(kIdleMs);
      continue;
    }
    r.ServePause();
    GPkt* b = r.TakeBuffer();
    // With no free buffer the datagrams wait in the kernel's receive buffer while the loop sleeps.
    if (b == nullptr) {
      win::SleepMs(kIdleMs);
      continue;
    }
    // MSG_TRUNC answers the datagram's real length, so an oversized one shows.
    const ssize_t n = ::recv(stream_, b->datagram(), r.packet_bytes(), MSG_TRUNC);
    if (n < 0) {
      // Saved before ReturnBuffer, which could change errno.
      const int e = errno;
      r.ReturnBuffer(b);
      // ECONNREFUSED: an ICMP error while the camera's port is not open yet.
      if (e == EAGAIN || e == EWOULDBLOCK || e == ECONNREFUSED || e == EINTR) {
        pollfd p{stream_, POLLIN, 0};
        const int ready = ::poll(&p, 1, PollWaitMs(kPollMs));
        // A timed-out poll with nothing ever received means the camera may have missed the start
        // packet, so it is sent again, about every kPollMs. The first counted datagram ends the
        // repeats.
        if (ready == 0 && r.counters().recv.load(std::memory_order_relaxed) == 0) {
          OSTREL_TRACE("%s: send start pkt", "loopsock");
          (void)socksend(stream_, start_packet_);
        }
        continue;
      }
      OSTREL_TRACE_ERROR("%s: errno = %u", "loopsock", unsigned(e));
      fatal(kFatalReceive);
      break;
    }
    // With a 16-byte header and 1408 bytes of payload the limit is 1424. A 1500-byte datagram
    // answers n = 1500 though only 1424 bytes were stored. OnOversized decides: 0 drops it and
    // goes on, another value ends the stream.
    if (size_t(n) > r.packet_bytes()) {
      r.ReturnBuffer(b);
      if (const uint32_t reason = r.OnOversized(); reason != 0) {
        fatal(reason);
        break;
      }
      continue;
    }
    // The receiver takes over b here; the loop must not touch it afterwards.
    r.OnDatagram(b, size_t(n), win::TickCount());
  }
  OSTREL_TRACE("%s: -->", "loopsock");
}

// The exchange lets only the first caller through, so the channel hears of at most one fatal stop.
// The stop is stored before the callback, and also when there is no session to tell. Reason 1 is
// reported as 0x80000001.
void GEng::fatal(uint32_t reason) {
  if (fatal_reported_.exchange(true)) return;
  OSTREL_TRACE("%s: %u", "fatal", reason);
  eloop_ = kStop;
  if (channel_.HasSession()) channel_.OnFatal(0x80000000u | reason);
}

// Entering moves eloop_ from kRun to kInterrupting and waits until the loop answers kInterrupted.
// On the receive thread that would mean waiting for itself, and without a thread nobody would
// answer, so both return false at once.
bool GEng::interrupt_grab(bool enter) {
  if (!thread_.joinable() || OnReceiveThread()) {
    if (OnReceiveThread()) OSTREL_TRACE("%s: ignore, wrong thread", "interrupt_grab");
    return false;
  }
  OSTREL_TRACE("%s: enter = %d, eloop = %s", "interrupt_grab", enter ? 1 : 0, LoopName(eloop_.load()));
  // Leaving answers true even if nothing was interrupted; the exchange then fails and changes
  // nothing.
  if (!enter) {
    int32_t expected = kInterrupted;
    eloop_.compare_exchange_strong(expected, kRun);
    OSTREL_TRACE("%s: <--, true, eloop = %s", "interrupt_grab", LoopName(eloop_.load()));
    return true;
  }
  int32_t expected = kRun;
  // Fails if the loop is stopped, already interrupted or being interrupted by another caller.
  if (eloop_.compare_exchange_strong(expected, kInterrupting)) {
    while (eloop_.load() == kInterrupting) win::SleepMs(kIdleMs);
    // The wait also ends when a stop or another caller's resume replaced the state; the answer is
    // then false.
    if (eloop_.load() == kInterrupted) {
      OSTREL_TRACE("%s: <--, true, eloop = %s", "interrupt_grab", LoopName(eloop_.load()));
      return true;
    }
  }
  OSTREL_TRACE("%s: <--, false, eloop = %s", "interrupt_grab", LoopName(eloop_.load()));
  return false;
}

// With a driver the counts come from it as a byte image of StreamStatistics, so the two layouts
// must agree. A failed query gives zeros.
StreamStatistics GEng::statdrv() const {
  if (driver_ < 0) return receiver_->counters().Snapshot();
  StreamStatistics s{};
  std::array<uint8_t, sizeof(StreamStatistics)> out{};
  if (backend_->Control(driver_, kDriverStatistics, {}, out) != 0) {
    OSTREL_TRACE_ERROR("%s: errno = %u", "statdrv", 0u);
    return s;
  }
  std::memcpy(&s, out.data(), sizeof s);
  return s;
}

bool GEng::put(uint32_t id, int32_t value) {
  switch (id) {
    case kStreamWaitPercent: receiver_->SetWaitPercent(uint32_t(value)); break;
    case kStreamFlush: receiver_->RequestFlush(); return true;  // the loop tells the driver
    case kStreamPause: receiver_->SetPause(value != 0); break;
    case kStreamGvspLost: receiver_->SetGvspLost(uint32_t(value)); break;
    default: return false;
  }
  // A driver gets the same setting under the same id, on the caller's thread.
  if (driver_ >= 0) putdrv(id, uint32_t(value));
  return true;
}

int32_t GEng::Control(uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out) {
  return backend_->Control(driver_, code, in, out);
}

void GEng::OpenDriver(const StreamRequest& request) {
  backend_ = &PacketDriver();
  const int32_t opened = backend_->Open(std::string("\\\\.\\") + kPacketDriverName, driver_);
  if (opened != 0 || driver_ < 0) {
    OSTREL_TRACE_ERROR("%s: open tamrivex failed, errno = %u", "GEng", unsigned(opened & 0xFFFF));
    driver_ = -1;
    return;
  }
  // Non-blocking, so the read in loopdrv cannot hang if the count is already 0.
  driver_event_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (!checkdrv(request)) CloseDriver();
}

// False means the stream runs on sockets. Only the busy case with gigebusy also sets start_result_
// and so ends the start.
bool GEng::checkdrv(const StreamRequest& request) {
  if (request.driver_level < 0) {
    (void)ChooseDriverLevel(request.driver_level, 0);
    return false;
  }
  const int32_t found = Control(kDriverAdapterBusy, endpoint_.adapter_mac, {});
  if (found != 0) {
    if (found == kErrorNotFound) OSTREL_TRACE("%s: find mac failed, maybe disabled for this NIC", "checkdrv");
    if (found == kErrorBusy && request.gigebusy) {
      OSTREL_TRACE("%s: NIC busy", "checkdrv");
      start_result_ = kErrorBusy;
    }
    return false;
  }
  std::array<uint8_t, 12> version{};
  // If the query fails, version_ stays zero and the level is chosen as for a driver of level 0.
  if (Control(kDriverVersion, {}, version) == 0) {
    std::memcpy(version_.data(), version.data(), sizeof version);
    OSTREL_TRACE("%s: ver = %u.%u.%u", "checkdrv", version_[0], version_[1], version_[2]);
  }
  const DriverLevel level = ChooseDriverLevel(request.driver_level, version_[0]);
  if (!level.use) return false;
  // Set only for an accepted driver; otherwise drvapi_ keeps its initial 1, which the constructor
  // reads as needing a pool.
  drvapi_ = level.drvapi;
  return true;
}

void GEng::BindDriver(const StreamRequest& request) {
  BindInputs in;
  in.maxnum = sizes_.maxnum;
  in.header_kind = endpoint_.header_kind;
  in.header_bytes = endpoint_.header_bytes;
  in.payload_bytes = endpoint_.payload_bytes;
  in.packet_bytes = endpoint_.packet_bytes;
  in.gsize = sizes_.gsize;
  in.wait_percent = request.wait_percent;
  in.session = endpoint_.session;
  std::memcpy(in.adapter_mac, endpoint_.adapter_mac.data(), 6);
  std::memcpy(in.camera_mac, endpoint_.camera_mac.data(), 6);
  in_addr camera{};
  (void)::inet_pton(AF_INET, endpoint_.camera_ip.c_str(), &camera);
  in.camera_ip = ntohl(camera.s_addr);
  in.local_ip = ntohl(local_.sin_addr.s_addr);
  in.camera_port = endpoint_.stream_port;
  in.local_port = ntohs(local_.sin_port);
  in.event = uint64_t(driver_event_);
  const char* tag = drvapi_ < 2 ? "bind1drv" : "bind2drv";
  int32_t hr = 0;
  if (drvapi_ < 2) {
    in.pool = reinterpret_cast<uintptr_t>(receiver_->pool_base());
    const DriverBindRecord record = FillBindRecord(in);
    hr = Control(kDriverBind1, {reinterpret_cast<const uint8_t*>(&record), sizeof record}, {});
    // Room for the head, 8 bytes per possible packet and 8 more: with maxnum 55 that is 448 bytes
    // after the head.
    level1_record_.assign(sizeof(DriverLevel1Head) + 8 * size_t(sizes_.maxnum) + 8, 0);
  } else {
    // The driver is given the address of shared_, which stays valid because the engine can be
    // neither copied nor moved.
    const std::vector<uint8_t> record = BuildLevel2Bind(FillBindRecord(in), reinterpret_cast<uintptr_t>(&shared_),
                                                        uint32_t(sizes_.frame_bytes), request.buffers);
    hr = Control(kDriverBind2, record, {});
  }
  if (hr != 0) {
    if (hr == kErrorNotFound) {
      OSTREL_TRACE_ERROR("%s: bind failed, errno = %u", tag, unsigned(hr & 0xFFFF));
    } else {
      OSTREL_TRACE_ERROR("%s: bind failed, maybe disabled for this NIC", tag);
    }
    // Unlike a driver that cannot be opened, a refused bind fails the start; there is no falling
    // back to sockets at this point.
    start_result_ = hr;
    CloseDriver();
    return;
  }
  if (drvapi_ >= 2) {
    shared_ = {};
    // loopdrv accepts a reported level-2 frame only if its buffer passes a check against this
    // list.
    bound_ = request.buffers;
    putdrv(kStreamGvspLost, request.gvsplost);
  }
  OSTREL_TRACE("%s: ok", tag);
}

// Sends eight bytes, id first and then value, in the host's byte order. On a little-endian host id
// 0x40000001 with value 50 is 01 00 00 40 32 00 00 00. A failure is only traced.
void GEng::putdrv(uint32_t id, uint32_t value) {
  uint8_t in[8];
  std::memcpy(in, &id, 4);
  std::memcpy(in + 4, &value, 4);
  if (const int32_t hr = Control(kDriverSetting, in, {}); hr != 0) {
    OSTREL_TRACE_ERROR("%s: errno = %u", "putdrv", unsigned(hr & 0xFFFF));
  }
}

// Can be called again without harm, since both descriptors are set to -1.
void GEng::CloseDriver() {
  if (driver_ >= 0) backend_->Close(driver_);
  driver_ = -1;
  if (driver_event_ >= 0) ::close(driver_event_);
  driver_event_ = -1;
}

void GEng::loopdrv() {
  OSTREL_TRACE("%s: <--", "loopdrv");
  StreamReceiver& r = *receiver_;
  while (eloop_.load() != kStop) {
    // put only leaves a flag for a flush; taking it here, before the interrupt check, tells the
    // driver even while interrupted.
    if (r.TakeFlushRequest()) putdrv(kStreamFlush, 0);
    int32_t expected = kInterrupting;
    eloop_.compare_exchange_strong(expected, kInterrupted);
    if (eloop_.load() == kInterrupted) {
      win::SleepMs(kIdleMs);
      continue;
    }
    uint32_t type = 0, status = 0;
    int32_t hr = 0;
    if (drvapi_ >= 2) {
      hr = Control(kDriverWait2, {}, {});
      type = shared_.event.type;
      status = shared_.event.frame;
      if (hr == 0 && type == kDriverEventFrame) {
        const DriverEventRecord e = shared_.event;
        // The event is copied and its slot cleared before use, so the next wait cannot mistake it
        // for a new one.
        shared_.event = {};
        if (FrontBuffer* b = CheckLevel2Frame(e, bound_)) {
          OSTREL_TRACE("%s: fno = %u, length = %u, ptr = %p", "loopdrv", e.frame, e.length, static_cast<void*>(b));
          // cycle hands this value back together with the buffer, so it has to be stored before
          // the channel gets the frame.
          b->transport_value = e.value;
          channel_.OnDriverFrame(b, e.length);
        }
        continue;
      }
      shared_.event = {};
    } else {
      // Clears the last head, so a call that writes nothing does not look like the previous event.
      std::memset(level1_record_.data(), 0, sizeof(DriverLevel1Head));
      hr = Control(kDriverWait1, {}, level1_record_);
      DriverLevel1Head head;
      std::memcpy(&head, level1_record_.data(), sizeof head);
      type = head.type;
      status = head.frame;
      if (hr == 0 && type == kDriverEventFrame) {
        const std::vector<GPkt*> packets =
            CheckLevel1Frame(level1_record_.data(), level1_record_.size(), sizes_.maxnum, r);
        if (!packets.empty()) {
          OSTREL_TRACE("%s: fno = %u, num = %u", "loopdrv", head.frame, head.num);
          channel_.OnFrame(packets.data(), uint32_t(packets.size()));
        }
        // Released only after OnFrame has returned, because the packets lie in the pool the driver
        // fills. A report that failed the check is released too.
        if (const int32_t released = Control(kDriverRelease1, {}, {}); released != 0) {
          OSTREL_TRACE_ERROR("%s: errno = %u", "loopdrv", unsigned(released & 0xFFFF));
        }
        continue;
      }
    }
    // A failed wait is traced and tried again after the poll; it does not end the stream.
    if (hr != 0) {
      OSTREL_TRACE_ERROR("%s: errno = %u", "loopdrv", unsigned(hr & 0xFFFF));
    } else if (type == kDriverEventRestart) {
      (void)socksend(stream_, start_packet_);
    } else if (type == kDriverEventStatus && status != 0) {
      if (status == kStatusDeviceRemoved) {
        OSTREL_TRACE_ERROR("%s: fatal, maybe disabled for this NIC", "loopdrv");
      } else {
        OSTREL_TRACE_ERROR("%s: fatal, status = 0x%08x", "loopdrv", status);
      }
      fatal(kFatalReceive);
      break;
    } else if (type != kDriverEventStatus) {
      OSTREL_TRACE_ERROR("%s: bad type = %d", "loopdrv", int32_t(type));
    }
    pollfd p{driver_event_, POLLIN, 0};
    if (::poll(&p, 1, PollWaitMs(kPollMs)) > 0) {
      // One read resets the event count however often it was signalled. No frame is missed by
      // that, since after each frame the loop asks the driver again without polling.
      uint64_t count = 0;
      (void)::read(driver_event_, &count, sizeof count);
    }
  }
  OSTREL_TRACE("%s: -->", "loopdrv");
}

// Stops at the first error: the buffers before it are already returned, that one and the rest are
// not. The entries must not be null.
int32_t GEng::cycle(FrontBuffer* const* buffers, uint32_t count) {
  if (driver_ < 0 || drvapi_ < 2) return kUnexpected;
  // shared_.ret holds one return at a time, so the slot must not be refilled before the driver has
  // answered.
  std::lock_guard lock(cycle_mutex_);
  for (uint32_t i = 0; i < count; ++i) {
    shared_.ret = {reinterpret_cast<uintptr_t>(buffers[i]), buffers[i]->transport_value};
    if (const int32_t hr = Control(kDriverReturn2, {}, {}); hr != 0) {
      OSTREL_TRACE_ERROR("%s: errno = %u", "cycle", unsigned(hr & 0xFFFF));
      return hr;
    }
  }
  return 0;
}

std::shared_ptr<GEng> MakeGEng(const StreamEndpoint& endpoint, const StreamRequest& request,
                               StreamChannel& channel) {
  return std::shared_ptr<GEng>(new GEng(endpoint, request, channel), [](GEng* engine) {
    if (!engine->OnReceiveThread()) {
      delete engine;
      return;
    }
    // Destruction joins the receive thread: never on that thread itself.
    engine->RequestStop();
    // The new thread waits in the destructor's join until this callback has returned and the loop
    // has ended.
    try {
      std::thread([engine] { delete engine; }).detach();
    } catch (const std::system_error&) {
      // No thread to spare: the loop ends, the engine stays (a leak beats a self-join).
    }
  });
}

}  // namespace ostrel

/*
 * Runs the control connection to one network camera and ties its stream engine to it. put and get
 * queue a command and can wait for its result; req turns it into a datagram, and onread matches
 * the answer to the pending command or passes events and notifications on. open claims a session
 * number before anything is sent, and close undoes this in a fixed order: engine, queued commands,
 * close command, session, event callback. timeout drives retries, heartbeats and the check that
 * the stream still advances. The GCam functions at the end are entry points that accept an empty
 * pointer and answer E_UNEXPECTED.
 */
#include "network/gcam.h"

#include <arpa/inet.h>
#include <sched.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "base/config/implcfg.h"
#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "network/datagram.h"
#include "network/gige_socket.h"
#include "network/gmngr.h"
#include "network/packet_driver.h"
#include "network/session_counter.h"
#include "win/clock.h"
#include "win/hresult.h"

namespace ostrel {
namespace {

// Settings where only the latest queued value matters.
constexpr uint32_t kCoalesced[] = {9,  10, 11, 12, 15, 4112, 4113, 18, 19, 20, 21, 22, 23, 24, 25,
                                   26, 27, 4124, 4125, 4126, 32, 33, 38, 43, 44, 45, 46, 47, 48,
                                   49, 50, 53, 54, 55, 56, 60, 63, 67, 71, 72, 81, 83, 85, 86};
// Values the camera reports by notification, read from the cache.
constexpr uint32_t kCached[] = {34, 4131, 4132, 4133, 4148, 4127};

constexpr size_t kLongForm = 1300;
constexpr size_t kPieceSize = 1024;

bool IsNamedText(uint32_t para) { return para == 2 || para == 58 || para == 59; }
// The mask ignores bits 16 to 23, so 0x4005 and 0x00124005 both match; that byte may vary without
// changing the datagram form.
bool IsPagedWrite(uint32_t para) { return (para & 0xFF00FFFFu) == 0x4005; }
bool IsPagedRead(uint32_t para) { return (para & 0xFF00FFFFu) == 0x4004; }

}  // namespace

// Largest payload for each datagram form, to be kept in step with BuildCommandDatagram: 21 + 1279
// and 20 + 1280 fill the 1300-byte form, 16 + 1024 the 1040-byte one, and 14 + 1486 comes to 1500.
// The copies there rely on this limit to stay inside the buffer.
size_t PayloadRoom(uint32_t para, uint8_t kind) {
  if (kind == 'P' && IsNamedText(para)) return 1279;
  if (kind == 'P' && (para == 0x4008 || para == 0x4011)) return 1280;
  if (para == 5 || IsPagedWrite(para)) return 1024;
  return 1486;
}

// Bytes 0 to 3 hold the magic, session and kind, 4 the sequence number, 8 the parameter, and what
// follows depends on the form. Open and close are these first four bytes alone. A payload over its
// limit gives an empty result.
std::vector<uint8_t> BuildCommandDatagram(const GCmd& cmd) {
  std::vector<uint8_t> d = {gige::kMagic0, gige::kMagic1, cmd.session, cmd.kind};
  if (cmd.para == kParaOpen || cmd.para == kParaClose) {
    d[3] = cmd.para == kParaOpen ? gige::kOpen : gige::kClose;
    return d;
  }
  const auto& payload = cmd.payload;
  if (payload.size() > PayloadRoom(cmd.para, cmd.kind)) return {};
  auto head = [&](size_t length) {
    // resize keeps the four bytes already there and fills the rest with zeros, so a short payload
    // in a fixed-length form is padded.
    d.resize(length, 0);
    StoreU32(&d[4], cmd.seq);
    StoreU32(&d[8], cmd.para);
  };
  auto values = [&] {
    StoreU32(&d[12], cmd.val0());
    StoreU32(&d[16], cmd.val1());
  };
  if (cmd.kind == 'P' && IsNamedText(cmd.para)) {
    head(kLongForm);
    values();
    d[20] = uint8_t(payload.size());
    std::copy(payload.begin(), payload.end(), d.begin() + 21);
  } else if (cmd.kind == 'P' && (cmd.para == 0x4008 || cmd.para == 0x4011)) {
    head(kLongForm);
    values();
    std::copy(payload.begin(), payload.end(), d.begin() + 20);
  } else if (cmd.para == 5) {
    head(1040);
    // This form and the paged write go out as a put whatever kind the command carries.
    d[3] = gige::kPut;
    StoreU32(&d[12], cmd.val0());
    std::copy(payload.begin(), payload.end(), d.begin() + 16);
  } else if (IsPagedWrite(cmd.para)) {
    head(1044);
    d[3] = gige::kPut;
    values();
    std::copy(payload.begin(), payload.end(), d.begin() + 20);
  } else if (payload.empty()) {
    // Without payload the 16 value bytes fill 12 to 27.
    head(28);
    std::copy(cmd.value.begin(), cmd.value.end(), d.begin() + 12);
  } else if (cmd.val1() != 0) {
    head(payload.size() + 14);
    d[12] = uint8_t(cmd.val0());
    d[13] = uint8_t(cmd.val1());
    std::copy(payload.begin(), payload.end(), d.begin() + 14);
  } else {
    head(payload.size() + 12);
    std::copy(payload.begin(), payload.end(), d.begin() + 12);
  }
  return d;
}

GCam::GCam(const DiscoveryRecord& record, const AdapterEntry* adapter)
    : record_(record),
      adapter_(adapter),
      last_receive_(win::TickCount()),
      gvcplost_(g_options.gvcp_lost.load()),
      drop_threshold_(uint32_t(gvcplost_) * 65535u),
      random_(uint32_t(win::SteadyNs())) {
  OSTREL_TRACE("%s: sid = %s, model = %s", "GCam", record_.sid.c_str(), record_.model.c_str());
  in_addr ip{};
  // A camera outside the adapter's subnet gets no sockets, and open refuses it. Without an adapter
  // or a readable address the test is skipped.
  if (adapter_ != nullptr && ::inet_pton(AF_INET, record_.ip.c_str(), &ip) == 1) foreign_ = !adapter_->InSubnet(ip);
}

void GCam::OpenSockets() {
  // Made when the camera is first used, not when it is first heard: a discovery
  // flood of invented cameras then costs no descriptors.
  std::lock_guard lock(sockets_mutex_);
  if (sockets_made_) return;
  // Set before the checks below, so later calls return early even when this one made no socket.
  sockets_made_ = true;
  in_addr ip{};
  if (adapter_ == nullptr || foreign_ || ::inet_pton(AF_INET, record_.ip.c_str(), &ip) != 1) return;
  sockaddr_in local = adapter_->address;
  // Port 0 lets the system choose a free local port.
  local.sin_port = 0;
  auto connect_to = [](int s, in_addr address, uint16_t port) {
    if (s < 0) return;
    const sockaddr_in to = MakeAddress(ntohl(address.s_addr), port);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
      OSTREL_TRACE_ERROR("%s: errno = %u", "sockconn", unsigned(errno));
    }
  };
  // Connected: only the camera's own datagrams reach the unicast socket. Published
  // once connected: the loop thread polls and sends on them.
  const int broadcast = socknew(local, true);
  connect_to(broadcast, in_addr{htonl(INADDR_BROADCAST)}, record_.control_port);
  broadcast_ = broadcast;
  const int unicast = socknew(local, false);
  connect_to(unicast, ip, record_.control_port);
  unicast_ = unicast;
}

GCam::~GCam() {
  OSTREL_TRACE("%s: sid = %s", "~GCam", record_.sid.c_str());
  // The engine calls back into this connection: it ends before anything here does.
  stop();
  // The members become -1 before the descriptors are closed, so a later load does not find a
  // closed number that the system may have given to something else.
  int unicast = unicast_.exchange(-1);
  int broadcast = broadcast_.exchange(-1);
  sockclose(unicast);
  sockclose(broadcast);
}

bool GCam::Rename(const std::string& name) {
  if (name == record_.name) return false;
  record_.name = name;
  return true;
}

bool GCam::IsCoalesced(uint32_t para) const {
  return std::find(std::begin(kCoalesced), std::end(kCoalesced), para) != std::end(kCoalesced);
}

bool GCam::IsCached(uint32_t para) const {
  return std::find(std::begin(kCached), std::end(kCached), para) != std::end(kCached);
}

void GCam::Wake() {
  if (wake_) wake_();
}

void GCam::SetSession(uint8_t session) {
  // A camera that restarted numbers its events from 1 again.
  if (session != 0) last_event_seq_ = 0;
  // Session 0 also ends the heartbeat, which tests its own copy.
  session_ = session;
  heartbeat_session_ = session;
}

// The session number is taken under the mutex before the request goes out, so a second open
// meanwhile finds it set and answers busy. Each failure after that puts it back to 0, or the
// camera would stay busy for good.
int32_t GCam::open(Implcfg* owner, EventCallback event) {
  OpenSockets();
  const char* sid = record_.sid.c_str();
  uint8_t session = 0;
  {
    std::lock_guard lock(mutex_);
    if (foreign_) {
      OSTREL_TRACE_ERROR("%s: foreign subnet, sid = %s, ip = %s", "open", sid, record_.ip.c_str());
      return kNetworkUnreachable;
    }
    // The owner's setting takes precedence; the global option applies when there is no owner.
    const bool gigebusy = owner != nullptr ? owner->gigebusy : g_options.gige_busy;
    if (session_ != 0 ||
        (gigebusy && DriverBusy(adapter_ != nullptr ? adapter_->mac : std::array<uint8_t, 6>{}) == kBusyResult)) {
      OSTREL_TRACE("%s: busy, sid = %hhu, %s", "open", session_.load(), sid);
      return kBusyResult;
    }
    if (sessions_ == nullptr) return E_UNEXPECTED;
    session = sessions_->NextSession();
    last_event_seq_ = 0;
    session_ = session;
    OSTREL_TRACE("%s: sid = %hhu, %s", "open", session, sid);
  }
  std::vector<uint8_t> answer;
  // The answer is the status byte that Classify stored, or empty when the status was 0.
  const int32_t hr = get(kParaOpen, {}, answer, 1, 0);
  if (hr != 0) {
    session_ = 0;
    if (hr == kBusyResult) {
      OSTREL_TRACE_ERROR("%s: busy, sid = %s", "open", sid);
    } else {
      OSTREL_TRACE_ERROR("%s: err, hr = 0x%08x, sid = %s", "open", unsigned(hr), sid);
    }
    return hr;
  }
  if (!answer.empty() && answer[0] == 'B') {
    session_ = 0;
    OSTREL_TRACE_ERROR("%s: busy, sid = %s", "open", sid);
    return kBusyResult;
  }
  OSTREL_TRACE("%s: ok, sid = %hhu, %s", "open", session, sid);
  {
    std::lock_guard lock(mutex_);
    owner_ = owner;
  }
  // The connection holds one count of its own, which close gives back; each running delivery adds
  // another.
  callback_use_ = 1;
  SetEventCallback(std::move(event));
  heartbeat_tick_ = win::TickCount();
  // Heartbeats start here, once the camera has accepted the session.
  heartbeat_session_ = session;
  // Asked until there is a definite outcome. A timeout also settles it and leaves cmdseq_ as it
  // was; another error leaves the question for the next open. The result of open does not depend
  // on it.
  if (cmdseq_unknown_) {
    const int32_t asked = get(gige::kParaCmdSeq, {}, answer, 1, 0);
    if (asked == kRpcTimeout) {
      cmdseq_unknown_ = false;
    } else if (asked >= 0) {
      cmdseq_unknown_ = false;
      if (!answer.empty()) cmdseq_ = answer[0] != 0;
    }
    OSTREL_TRACE("%s: cmdseq = %d, sid = %s", "open", cmdseq_ ? 1 : 0, sid);
  }
  return hr;
}

// The order matters. The engine stops first, then waiting commands are cancelled so that the close
// command does not queue behind them, and the session byte is cleared before the wait for running
// event callbacks. It must not be called from an event callback: that delivery's own count would
// keep the wait below from ending.
void GCam::close() {
  OSTREL_TRACE("%s: sid = %hhu, %s", "close", session_.load(), record_.sid.c_str());
  if (session_ == 0) return;
  stop();
  auto cancel = std::make_shared<GCmd>();
  cancel->para = kLocalCancel;
  put(cancel, true, 0);
  auto bye = std::make_shared<GCmd>();
  bye->para = kParaClose;
  put(bye, true, 0);  // answered or timed out, the session ends
  session_ = 0;
  heartbeat_session_ = 0;
  // A delivery raises the count before it tests the session byte: once the count is
  // back at 0, none runs and none starts.
  if (callback_use_.fetch_sub(1) > 1) {
    while (callback_use_.load() > 0) win::SleepMs(1);
  }
  SetEventCallback({});
  std::lock_guard lock(mutex_);
  owner_ = nullptr;
}

// Swaps the engine out under its lock, so of two callers one stops it and the other gets 1. The
// stop itself runs on the local pointer with the lock released.
int32_t GCam::stop() {
  std::shared_ptr<GEng> engine;
  {
    std::lock_guard lock(engine_mutex_);
    engine.swap(engine_);
  }
  if (!engine) {
    OSTREL_TRACE("%s: sfalse", "stop");
    return 1;
  }
  OSTREL_TRACE("%s: %p", "stop", static_cast<void*>(engine.get()));
  engine->RequestStop();
  // Taken after the stop request and kept, so statistics() still answers when the engine is gone.
  const StreamStatistics s = engine->statdrv();
  std::lock_guard lock(stream_mutex_);
  statistics_ = s;
  return 0;
}

// Gives the stream a new 1500 ms window before timeout compares its acknowledgement again.
void GCam::RestartLiveness() {
  lastack_ = 0;
  engtick_ = win::TickCount();
}

void GCam::SetEngine(std::shared_ptr<GEng> engine) {
  // Before the engine is published, or timeout could measure a new engine against an old tick and
  // report the camera lost at once.
  RestartLiveness();
  std::lock_guard lock(engine_mutex_);
  engine_ = std::move(engine);
}

StreamEndpoint GCam::endpoint() const {
  StreamEndpoint e;
  e.sid = record_.sid;
  e.camera_ip = record_.ip;
  e.stream_port = record_.stream_port;
  if (adapter_ != nullptr) e.local = adapter_->address;
  e.session = session_.load();
  // Negative sizes become 0, since the cast to unsigned would make them huge.
  e.header_bytes = uint32_t(std::max(stream_header, 0));
  e.packet_bytes = uint32_t(std::max(stream_packet, 0));
  e.payload_bytes = uint32_t(std::max(stream_payload, 0));
  return e;
}

StreamStatistics GCam::statistics() {
  std::lock_guard lock(stream_mutex_);
  return statistics_;
}

void GCam::SetPacketCallback(PacketCallback callback) {
  std::lock_guard lock(frame_mutex_);
  packet_callback_ = std::move(callback);
}

void GCam::SetFrameCallbacks(PacketCallback packets, DriverFrameCallback frames) {
  std::lock_guard lock(frame_mutex_);
  packet_callback_ = std::move(packets);
  frame_callback_ = std::move(frames);
}

// The callbacks run under the frame mutex, so the camera part that clears them at
// close knows no frame is still on its way through them.
void GCam::OnFrame(GPkt* const* packets, uint32_t count) {
  std::lock_guard lock(frame_mutex_);
  if (packet_callback_) packet_callback_(packets, count);
}

void GCam::OnDriverFrame(FrontBuffer* buffer, uint32_t length) {
  std::lock_guard lock(frame_mutex_);
  if (frame_callback_) frame_callback_(buffer, length);
}

void GCam::SetEventCallback(EventCallback callback) {
  std::lock_guard lock(callback_mutex_);
  event_callback_ = std::move(callback);
}

void GCam::SetSink(Sink sink) { sink_ = std::move(sink); }
void GCam::SetWake(std::function<void()> wake) { wake_ = std::move(wake); }

long GCam::Send(GChannel channel, std::span<const uint8_t> datagram) {
  // A sink takes the place of both sockets, so nothing reaches the network while one is set.
  if (sink_) return sink_(channel, datagram);
  const int b = broadcast_.load();
  // Without a broadcast socket the datagram goes through the unicast one.
  const int s = channel == GChannel::kBroadcast && b >= 0 ? b : unicast_.load();
  return socksend(s, datagram);
}

std::shared_ptr<GCmd> GCam::NewCommand(uint32_t para, uint8_t kind, uint16_t extra) const {
  auto cmd = std::make_shared<GCmd>();
  cmd->para = para;
  cmd->kind = kind;
  // The session is stamped when the command is made, not when it is sent.
  cmd->session = session_;
  cmd->timeout = uint16_t((extra + timeout_) * SlowFactor());
  return cmd;
}

int32_t GCam::put(const std::shared_ptr<GCmd>& cmd, bool wait, uint16_t extra) {
  // Local commands, from 0x20000000 on, are exempt since they are not built into a datagram.
  if (cmd->para < 0x20000000 && cmd->payload.size() > PayloadRoom(cmd->para, 'P')) return E_INVALIDARG;
  if (cmd->para < 0x20000000) OpenSockets();  // local commands are never sent
  const uint16_t f = SlowFactor();
  cmd->limit = 0;
  cmd->timeout = uint16_t((extra + timeout_) * f);
  // The trigger alone is sent several times, and then only if cmdseq_ is set and the option asks
  // for more than one.
  cmd->sends = (g_options.gvcp_resend_trigger > 1 && cmdseq_ && cmd->para == kParaTrigger)
                   ? g_options.gvcp_resend_trigger
                   : 1;
  cmd->kind = 'P';
  cmd->session = session_;
  Enqueue(cmd, wait, IsCoalesced(cmd->para));
  const uint32_t wait_ms = wait ? WaitTime(*cmd) : 0;
  OSTREL_TRACE_VERBOSE("%s: seq = 0x%08x, para = 0x%08x, val = [%d, %d], timeout = %hu, retry = %hu, "
                       "sendtime = %hu, waittime = %u",
                       "put", cmd->seq, cmd->para, int(cmd->val0()), int(cmd->val1()), cmd->timeout,
                       uint16_t(retry_ * f), cmd->sends, wait_ms);
  // Without waiting, 0 says that the command was queued, not that the camera accepted it.
  return wait ? Wait(*cmd, wait_ms) : 0;
}

int32_t GCam::put(uint32_t id, int32_t value) {
  // Tested before the general path, where these ids would count as local commands that RunLocal
  // has no case for.
  if (id > 0x40000000 && id <= 0x40000004) {
    // Engine settings, never sent; without an engine nothing is stored.
    if (const auto engine = this->engine()) {
      OSTREL_TRACE("%s: id = 0x%08x, value = %d", "put", id, value);
      engine->put(id, value);
    }
    return 0;
  }
  auto cmd = std::make_shared<GCmd>();
  cmd->para = id;
  cmd->SetValues(uint32_t(value), 0);
  return put(cmd, true, 0);
}

// Queues a read, waits and strips the reply's own header. For the parameters with a fixed reply
// size, an answer of another size leaves `answer` empty while the result is still 0, so callers
// must check the size too.
int32_t GCam::get(uint32_t para, const std::array<uint8_t, 16>& value, std::vector<uint8_t>& answer,
                  uint16_t limit, uint16_t extra) {
  answer.clear();
  OpenSockets();
  auto cmd = NewCommand(para, 'G', extra);
  cmd->value = value;
  cmd->limit = limit;
  Enqueue(cmd, true, false);
  const uint32_t wait_ms = WaitTime(*cmd);
  OSTREL_TRACE_VERBOSE("%s: seq = 0x%08x, para = 0x%08x, val = [%d, %d], timeout = %hu, retry = %hu, "
                       "resend = %hu, waittime = %u",
                       "get", cmd->seq, para, int(cmd->val0()), int(cmd->val1()), cmd->timeout,
                       uint16_t(retry_ * SlowFactor()), cmd->sends, wait_ms);
  const int32_t hr = Wait(*cmd, wait_ms);
  if (hr != 0) return hr;
  std::vector<uint8_t> data;
  {
    // The payload is written by the receiving side under this same mutex.
    std::lock_guard lock(cmd->result->mutex);
    data = cmd->payload;
  }
  auto take = [&](size_t from, size_t to) { answer.assign(data.begin() + long(from), data.begin() + long(to)); };
  if (para == 0x4010) {
    // The reply is an 8-byte head and 1280 data bytes, with the data length in its first word. The
    // length must be positive and no more than was asked for: 100 returns bytes 8 to 107.
    const int32_t n = data.size() == 1288 ? int32_t(LoadU32(data.data())) : 0;
    if (data.size() == 1288 && n >= 1 && uint32_t(n) <= cmd->val0() && n + 8 <= 1288) take(8, 8 + size_t(n));
  } else if (para == 0x4009) {
    if (data.size() == 1288) take(8, 1288);
  } else if (IsNamedText(para)) {
    // The length byte is read as signed, so 128 and above turn negative and give an empty answer,
    // which also keeps the copy within the 1288 bytes.
    const int8_t n = data.size() == 1288 ? int8_t(data[8]) : 0;
    if (n > 0) take(9, 9 + size_t(n));
  } else if (para == 4) {
    if (data.size() == 1028) take(4, 1028);
  } else if (IsPagedRead(para)) {
    if (data.size() == 1032) take(8, 1032);
  } else {
    answer = std::move(data);
  }
  return 0;
}

// Splits a long payload into 1024-byte pieces, each carrying its index and the total. 2500 bytes
// become three, of 1024, 1024 and 452.
int32_t GCam::PutPieces(uint32_t para, const uint8_t* data, size_t length, uint16_t extra) {
  OpenSockets();
  const uint32_t count = uint32_t((length + kPieceSize - 1) / kPieceSize);
  std::vector<std::shared_ptr<GCmd>> pieces;
  for (uint32_t i = 0; i < count; ++i) {
    auto cmd = NewCommand(para, 'P', extra);
    cmd->SetValues(i, count);
    const size_t at = size_t(i) * kPieceSize;
    cmd->payload.assign(data + at, data + std::min(length, at + kPieceSize));
    pieces.push_back(std::move(cmd));
  }
  EnqueueAll(pieces);
  // The channel sends the pieces one after another: each wait starts when the piece
  // before it has ended.
  int32_t first_failure = 0;
  for (const auto& piece : pieces) {
    if (first_failure != 0) {
      // After a failure the remaining pieces are marked as no longer waited for, and the first
      // error is what the caller gets.
      piece->waiting = false;
      continue;
    }
    first_failure = Wait(*piece, WaitTime(*piece));
  }
  return first_failure;
}

void GCam::req(GCmd& cmd) {
  if (cmd.para >= 0x20000000) {
    RunLocal(cmd);
    return;
  }
  OSTREL_TRACE_VERBOSE("%s: seq = 0x%08x, para = 0x%08x, retry = %hu", "req", cmd.seq, cmd.para,
                       cmd.retries);
  if (cmd.para == kParaOpen) OSTREL_TRACE("%s: open, sid = %s", "req", record_.sid.c_str());
  if (cmd.para == kParaClose) OSTREL_TRACE("%s: close, sid = %s", "req", record_.sid.c_str());
  const std::vector<uint8_t> d = BuildCommandDatagram(cmd);
  // These three use the unicast channel; other parameters go to the broadcast channel, for which
  // Send may still choose the unicast socket.
  const bool direct = cmd.para == gige::kParaMac || cmd.para == gige::kParaIpConfig || cmd.para == kParaOpen;
  const GChannel channel = direct ? GChannel::kUnicast : GChannel::kBroadcast;
  // A count of 0 still sends once. A failed send is only logged: the command stays pending until
  // timeout finds it overdue.
  for (uint16_t i = 0; i < std::max<uint16_t>(cmd.sends, 1); ++i) {
    if (i > 0) sched_yield();
    if (Send(channel, d) < 0) OSTREL_TRACE_ERROR("%s: send failed", "req");
  }
}

// Carries out a command that concerns this side alone, in its turn in the queue, and completes it
// with 0.
void GCam::RunLocal(GCmd& cmd) {
  const uint16_t v = uint16_t(cmd.val0());
  switch (cmd.para) {
    case kLocalCancel: {
      std::lock_guard lock(mutex_);
      for (const auto& queued : fifo_) {
        // Each waiter is released with a timeout result; clearing the queue alone would leave them
        // waiting for commands that no longer exist.
        if (queued->result) gres_res(*queued->result, kRpcTimeout);
      }
      fifo_.clear();
      break;
    }
    case kLocalTimeout:
      timeout_ = v;
      OSTREL_TRACE("%s: gvcptimeout = %hu", "req", v);
      break;
    case kLocalRetry:
      SetGvcpRetrySetting(v);
      OSTREL_TRACE("%s: gvcpretry = %hu", "req", v);
      break;
    case kLocalLost:
      gvcplost_ = v;
      // The unit is a hundredth of a percent, matched by the factor 10000 in SimulatedLoss. With
      // 100 the threshold is 6553500, so random values 0 to 655 out of 65536 count as lost, about
      // 1 percent.
      drop_threshold_ = uint32_t(v) * 65535u;
      OSTREL_TRACE("%s: gvcplost = %hu", "req", v);
      break;
    default:
      break;
  }
  if (cmd.result) gres_res(*cmd.result, 0);
  // Last, because current_ may hold the final reference to cmd.
  current_.reset();
}

void GCam::heartbeat() {
  const uint32_t now = win::TickCount();
  const uint8_t session = heartbeat_session_;
  // The unsigned difference stays right when the tick counter wraps.
  if (session == 0 || now - heartbeat_tick_ <= 500) return;
  heartbeat_tick_ = now;
  const std::array<uint8_t, 12> beat = {gige::kMagic0, gige::kMagic1, session, gige::kPut, 0, 0, 0, 0,
                                        uint8_t(gige::kParaHeartbeat), 0, 0, 0};
  Send(GChannel::kUnicast, beat);
  // Checked here because Send would otherwise fall back to the unicast socket and send the same
  // beat twice.
  if (broadcast_ >= 0 || sink_) Send(GChannel::kBroadcast, beat);
}

void GCam::next() {
  heartbeat();
  Pump();
}

// Returns the first 12 bytes with the kind changed, so the sequence number comes back as received.
// The caller must have checked that there are 12.
void GCam::Acknowledge(std::span<const uint8_t> d) {
  std::array<uint8_t, 12> ack;
  std::copy_n(d.begin(), 12, ack.begin());
  ack[3] = gige::kAck;
  Send(GChannel::kUnicast, ack);
}

void GCam::deliver(uint32_t code, int32_t length, const uint8_t* data) {
  // Raised before the session test. The other way round, close could see no delivery in progress
  // and clear up while one was about to start.
  ++callback_use_;
  if (session_ != 0) {
    EventCallback callback;
    {
      std::lock_guard lock(callback_mutex_);
      // Copied so that the callback runs without the lock and may itself set another one.
      callback = event_callback_;
    }
    if (callback) callback(code, length, data);
  }
  --callback_use_;
}

bool GCam::ReportLost() {
  // The exchange lets one caller through, however many notice the loss, until the flag is cleared.
  if (lost_reported_.exchange(true)) return false;
  deliver(kEventCameraLost, 0, nullptr);
  return true;
}

Fate GCam::onread(std::span<const uint8_t> d) {
  // Any datagram counts as a sign of life, including one that is then discarded.
  last_receive_ = win::TickCount();
  const Fate fate = Classify(d);
  if (fate == Fate::kDiscarded) {
    OSTREL_TRACE_VERBOSE("%s: drop, sid = %s, len = %u", "onread", record_.sid.c_str(), unsigned(d.size()));
  }
  counts_.Count(fate);
  return fate;
}

// Sorts a datagram by its fourth byte, completes the pending command where it fits, and starts the
// next one through Pump. The fate it returns is what onread counts.
Fate GCam::Classify(std::span<const uint8_t> d) {
  if (!IsGigeDatagram(d)) return Fate::kDiscarded;
  const uint8_t kind = d[3];
  // Handled before the 12-byte check, since these replies can be shorter. They are matched by the
  // pending command's parameter, not by a sequence number.
  if (kind == gige::kOpen || kind == gige::kClose) {
    OSTREL_TRACE("%s: %s res, sid = %s", "onread", kind == gige::kOpen ? "open" : "close", record_.sid.c_str());
    Fate fate = Fate::kIgnored;
    if (current_ && current_->para == kParaClose) {
      if (current_->result) gres_res(*current_->result, 0);
      current_.reset();
      fate = Fate::kReceived;
    } else if (current_ && current_->para == kParaOpen) {
      if (current_->result) {
        // A bare four-byte reply counts as status 0.
        const uint8_t status = d.size() > 4 ? d[4] : 0;
        {
          std::lock_guard lock(current_->result->mutex);
          current_->payload.clear();
          if (status != 0) current_->payload.push_back(status);
        }
        // After the payload is stored: the waiter wakes on this and reads it.
        gres_res(*current_->result, 0);
      }
      current_.reset();
      fate = Fate::kReceived;
    }
    Pump();
    return fate;
  }
  if (d.size() < 12) return Fate::kDiscarded;
  if (kind == gige::kEvent) {
    // Acknowledged before the sequence test, so a repeated event is answered again although it is
    // not delivered twice.
    Acknowledge(d);
    const uint32_t seq = LoadU32(d.data() + 4);
    const uint32_t code = LoadU32(d.data() + 8);
    const uint32_t last = last_event_seq_;
    // Numbers must rise, but gaps are allowed: after 5, another 5 is ignored and 7 is delivered,
    // and a 6 arriving later is ignored as well.
    if (seq > last) {
      OSTREL_TRACE("%s: evt, sid = %s, seq = 0x%08x, evt = 0x%x", "onread", record_.sid.c_str(), seq, code);
      last_event_seq_ = seq;
      deliver(code, int32_t(d.size() - 12), d.data() + 12);
      return Fate::kReceived;
    }
    OSTREL_TRACE("%s: evt seq lag, sid = %s, seq = 0x%08x (<= 0x%08x), evt = 0x%x", "onread",
                 record_.sid.c_str(), seq, last, code);
    return Fate::kIgnored;
  }
  if (kind == gige::kNotification) {
    if (d.size() < 28) return Fate::kDiscarded;
    Acknowledge(d);
    update(d);
    return Fate::kReceived;
  }
  if (kind == gige::kAnswer || (kind == gige::kResultAnswer && d.size() >= 16)) {
    // A late answer to an earlier command carries another number and leaves the pending one alone.
    const bool matched = current_ && current_->seq == LoadU32(d.data() + 4);
    if (matched) res(d);
    Pump();
    return matched ? Fate::kReceived : Fate::kIgnored;
  }
  return Fate::kDiscarded;
}

// The periodic check. True means that a connection with neither session nor engine has been silent
// for more than 3 seconds; a lost stream is reported as an event instead and gives false.
bool GCam::timeout() {
  const uint32_t now = win::TickCount();
  const std::shared_ptr<GEng> engine = this->engine();
  if (session_ == 0 && !engine && now - last_receive_ > 3000) {
    OSTREL_TRACE_ERROR("%s: disconnect, sid = %s", "timeout", record_.sid.c_str());
    return true;
  }
  // The acknowledgement must change within 1500 ms. A new value opens the next window; an
  // unchanged one reports the camera lost, and the tick stays, so later calls look again at once.
  if (engine && now - engtick_ > 1500) {
    const uint32_t newack = engine->ack();
    // Lost packets are counted from here on, so those of the first window after a start are left
    // out.
    engine->SetCountLost(true);
    if (newack != lastack_) {
      engtick_ = now;
      lastack_ = newack;
    } else if (!lost_reported_.load()) {
      OSTREL_TRACE_ERROR("%s: disconnect, newtick = %u, engtick = %u, delta = %u, newack = %u, lastack = %u",
                         "timeout", now, engtick_.load(), now - engtick_.load(), newack, lastack_.load());
      ReportLost();
    }
  }
  if (!current_ || now - current_->last_send < current_->timeout) {
    heartbeat();
    return false;
  }
  RetryRule();
  return false;
}

void GCam::update(std::span<const uint8_t> d) {
  const uint32_t para = LoadU32(d.data() + 8);
  // Notifications for other parameters are acknowledged but not stored. The caller has checked the
  // 28-byte minimum, which covers the word read below.
  if (!IsCached(para)) return;
  std::lock_guard lock(mutex_);
  cache_[para] = int32_t(LoadU32(d.data() + 12));
}

bool GCam::Cached(uint32_t para, int32_t& value) {
  // False until the camera has reported the parameter at least once.
  std::lock_guard lock(mutex_);
  const auto it = cache_.find(para);
  if (it == cache_.end()) return false;
  value = it->second;
  return true;
}

bool GCam::SimulatedLoss() {
  return drop_threshold_ != 0 && uint32_t(random_() & 0xFFFFu) * 10000u < drop_threshold_;
}

// Starts the stream, or stops it when `stop` is set. An engine already present is reused, so a
// second start answers with that engine's result.
int32_t GCamStart(const std::shared_ptr<GCam>& cam, const StreamRequest& request, bool stop) {
  if (!cam) return E_UNEXPECTED;
  if (stop) return cam->stop();
  std::shared_ptr<GEng> engine = cam->engine();
  if (!engine) {
    engine = MakeGEng(cam->endpoint(), request, *cam);
    // The engine is installed before its start result is known and stays there after a failure,
    // until stop takes it out.
    cam->SetEngine(engine);
  }
  int32_t hr = engine->start_result();
  if (hr >= 0) {
    cam->RestartLiveness();
    // Success has two values: 1 when the driver interface is at least 2, otherwise 0.
    hr = engine->drvapi() >= 2 ? 1 : 0;
  }
  OSTREL_TRACE("%s: hr = 0x%08x", "start", unsigned(hr));
  return hr;
}

int32_t GCamPutValue(const std::shared_ptr<GCam>& cam, uint32_t para, const std::array<uint8_t, 16>& value) {
  if (!cam) return E_UNEXPECTED;
  auto cmd = std::make_shared<GCmd>();
  cmd->para = para;
  cmd->value = value;
  return cam->put(cmd, true, 0);
}

int32_t GCamGetInt(const std::shared_ptr<GCam>& cam, uint32_t para, uint32_t argument, int32_t& out) {
  if (!cam) return E_UNEXPECTED;
  std::array<uint8_t, 16> value{};
  StoreU32(value.data(), argument);
  std::vector<uint8_t> answer;
  const int32_t hr = cam->get(para, value, answer, 4, 0);
  if (hr < 0) return hr;
  // A result of 0 can still come with a short answer, so the size is checked before the word is
  // read.
  if (answer.size() < 4) return E_INVALIDARG;
  out = int32_t(LoadU32(answer.data()));
  return hr;
}

int32_t GCamGetValue(const std::shared_ptr<GCam>& cam, uint32_t para, int32_t& out) {
  if (!cam) return E_UNEXPECTED;
  // The same ids as kCached; the two lists must change together. No request is sent for them, so a
  // value not yet notified is an error.
  if (para == 34 || para == 4131 || para == 4132 || para == 4133 || para == 4148 || para == 4127) {
    return cam->Cached(para, out) ? 0 : E_INVALIDARG;
  }
  switch (para) {
    // Timeout and retry come from the global settings, the loss rate from this camera.
    case kLocalTimeout: out = g_options.gvcp_timeout; return 0;
    case kLocalRetry: out = GvcpRetrySetting(); return 0;
    case kLocalLost: out = cam->gvcplost(); return 0;
    default: break;
  }
  if (para >= 0x20000000) return E_INVALIDARG;
  return GCamGetInt(cam, para, 0, out);
}

namespace {

// An address word of the identity record (host order, little-endian) as the
// big-endian bytes the payload carries.
void PutBigEndian(std::vector<uint8_t>& out, const uint8_t* little) {
  // Stored bytes 04 03 02 01 are appended as 01 02 03 04.
  for (int i = 3; i >= 0; --i) out.push_back(little[i]);
}

}  // namespace

// Sends a new hardware address or address record through the manager instead of this camera's own
// queue. The length must match exactly, because the fixed offsets below rely on it.
int32_t IdentityWrite(GCam& cam, uint32_t para, const uint8_t* data, size_t length, uint16_t extra) {
  const size_t want = para == gige::kParaMac ? 6 : kIpRecordSize;
  if (data == nullptr || length != want) return E_INVALIDARG;
  GMngr* manager = cam.manager();
  if (manager == nullptr) return E_UNEXPECTED;
  auto cmd = std::make_shared<GCmd>();
  cmd->para = para;
  const auto& mac = cam.record().mac;
  if (para == gige::kParaMac) {
    cmd->payload.assign(data, data + 6);
    // The new address is followed by the one in the camera's record, 12 bytes in all.
    cmd->payload.insert(cmd->payload.end(), mac.begin(), mac.end());
  } else {
    // The record is rearranged: the word at offset 1, the hardware address, the word at offset 33,
    // then the leading byte, 15 bytes together.
    PutBigEndian(cmd->payload, data + 1);
    cmd->payload.insert(cmd->payload.end(), mac.begin(), mac.end());
    PutBigEndian(cmd->payload, data + 33);
    cmd->payload.push_back(data[0]);
  }
  // Set here because GCam::put, which does this for ordinary commands, is not on this path.
  cmd->timeout = uint16_t((extra + cam.timeout()) * GQueue::SlowFactor());
  return manager->put(cmd, cam);
}

int32_t GCamPutData(const std::shared_ptr<GCam>& cam, uint32_t para, const uint8_t* data,
                    size_t length, uint16_t extra) {
  if (!cam) return E_UNEXPECTED;
  if (para == gige::kParaMac || para == gige::kParaIpConfig) return IdentityWrite(*cam, para, data, length, extra);
  // Up to 1024 bytes fit in one command. 0x4008 is not split either, as its form has room for
  // 1280; beyond that put refuses it.
  if (length <= kPieceSize || para == 0x4008) {
    auto cmd = std::make_shared<GCmd>();
    cmd->para = para;
    // With length 0 the pointer is not touched and may be null.
    if (length > 0) cmd->payload.assign(data, data + length);
    return cam->put(cmd, true, extra);
  }
  return cam->PutPieces(para, data, length, extra);
}

}  // namespace ostrel

/*
 * Finds network cameras and keeps them listed. One loop thread broadcasts discovery requests, and
 * the replies travel from the adapter socket through OnAdapterDatagram to discovery, which
 * refreshes a listed camera or admits and builds a new connection. Other threads read the list
 * under `list_mutex_`, or queue a command with put and block until the loop has sent it through
 * req and matched the answer by sequence number. Cameras hold plain pointers to adapter entries,
 * so a closed entry stays in the list until its last camera has left. The hot-plug callback is
 * called with the lock released, so it may call back into the list readers.
 */
#include "network/gmngr.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/log/trace_log.h"
#include "network/datagram.h"
#include "network/gige_socket.h"
#include "device/camera/text_field.h"
#include "network/model_from_description.h"
#include "win/clock.h"
#include "win/thread.h"
#include "win/hresult.h"

namespace ostrel {
namespace {

constexpr uint32_t kPassMs = 5;
constexpr uint32_t kBroadcastMs = 1000;

// A loopback socket connected to itself: any thread's 't' ends the loop's wait.
int MakeWakeSocket() {
  int s = socksetopt(false);
  if (s < 0) return -1;
  sockaddr_in a = MakeAddress(INADDR_LOOPBACK, 0);
  socklen_t n = sizeof a;
  // Port 0 lets the system pick a port, getsockname writes that port into `a`, and only then can
  // connect aim the socket at its own address.
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) != 0 ||
      ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    sockclose(s);
  }
  return s;
}

}  // namespace

std::string DisplayNameOf(const DiscoveryRecord& r) {
  if (!r.name.empty()) return r.name;
  return r.oem.empty() ? r.model : r.oem;
}

GMngr::GMngr(std::function<void()> hotplug, ModelTable& models, const std::string& session_name)
    : hotplug_(std::move(hotplug)), models_(models), sessions_(session_name) {
  has_callback_ = static_cast<bool>(hotplug_);
  wake_ = MakeWakeSocket();
  OSTREL_TRACE("%s: ok, sid = %u", "GMngr", sessions_.value());
  // Started last: the loop uses the wake socket and the other members at once.
  thread_ = std::thread([this] { loop(); });
}

GMngr::GMngr(NoLoop, ModelTable& models, const std::string& session_name)
    : models_(models), sessions_(session_name) {
  // With no thread and `wake_` left at -1, Wake does nothing and the destructor has nothing to
  // join.
  running_ = false;
}

GMngr::~GMngr() {
  OSTREL_TRACE("%s: <--", "~GMngr");
  // Cleared before the wake, so that a loop leaving poll sees it. After the join nothing else
  // changes the lists. The watcher goes next because its callbacks use the cameras and the wake
  // socket, and the cameras go before the adapter entries they point at.
  running_ = false;
  Wake();
  if (thread_.joinable()) thread_.join();
  watcher_.reset();
  cameras_.clear();
  for (AdapterEntry& e : adapters_) e.close();
  sockclose(wake_);
  OSTREL_TRACE("%s: -->", "~GMngr");
}

bool GMngr::InstallCallback(std::function<void()> callback) {
  std::lock_guard lock(install_mutex_);
  // An installed callback is never replaced, which is what lets hotplug() call it without a lock.
  // The release store below comes after the assignment and pairs with the acquire load there, so
  // the loop thread cannot see a half-written function.
  if (!callback || has_callback_.load(std::memory_order_acquire)) return false;
  hotplug_ = std::move(callback);
  has_callback_.store(true, std::memory_order_release);
  return true;
}

void GMngr::hotplug() {
  if (has_callback_.load(std::memory_order_acquire)) hotplug_();
}

void GMngr::Wake() {
  if (wake_ < 0) return;
  // The byte's value is not looked at. The send must not block the caller, and if the socket's
  // buffer is full, the bytes already waiting will end the poll anyway.
  const uint8_t t = 't';
  (void)::send(wake_, &t, 1, MSG_DONTWAIT);
}

void GMngr::EnumGige(std::vector<CameraDevice>& list) {
  std::lock_guard lock(list_mutex_);
  // Appends: entries the caller already has in `list` stay in front.
  for (const auto& [sid, cam] : cameras_) list.push_back(cam->entry);
}

std::string GMngr::NameOf(const GCam& cam) {
  std::lock_guard lock(list_mutex_);
  return cam.record().name;
}

size_t GMngr::CameraCount() {
  std::lock_guard lock(list_mutex_);
  return cameras_.size();
}

std::shared_ptr<GCam> GMngr::LookupGCam(const std::string& id) {
  if (id.empty()) return nullptr;
  // "~c1" gives the key "c1". A sid match wins over a serial match, and of several cameras with
  // the same serial the first in sid order is returned. The shared pointer keeps the camera alive
  // even if the loop drops it from the list meanwhile.
  const std::string key = id.substr(1);
  std::lock_guard lock(list_mutex_);
  if (const auto it = cameras_.find(key); it != cameras_.end()) return it->second;
  for (const auto& [sid, cam] : cameras_) {
    if (cam->record().sn == key) return cam;
  }
  return nullptr;
}

int32_t GMngr::GetGigeCamLabel(const std::string& id, char* label, size_t size) {
  const auto cam = LookupGCam(id);
  if (!cam || label == nullptr || size == 0) return E_INVALIDARG;
  // A short buffer gets a cut but terminated text; 16 bytes hold the longest dotted IPv4 address.
  std::snprintf(label, size, "%s", cam->record().ip.c_str());
  return 0;
}

void GMngr::req(GCmd& cmd) {
  // Layout: four header bytes, then sequence number and para, each four bytes with the lowest
  // first, then the payload from byte 12. A sequence number of 0x01020304 goes out as 04 03 02 01.
  std::vector<uint8_t> d = {gige::kMagic0, gige::kMagic1, 0, gige::kPut};
  for (uint32_t v : {cmd.seq, cmd.para}) {
    for (int i = 0; i < 4; ++i) d.push_back(uint8_t(v >> (8 * i)));
  }
  d.insert(d.end(), cmd.payload.begin(), cmd.payload.end());
  for (AdapterEntry& e : adapters_) {
    // The route is the MAC that put stored in the first six bytes of `value`. The first entry with
    // that MAC decides: if its socket is closed, nothing is sent and no other adapter is tried.
    if (std::memcmp(e.mac.data(), cmd.value.data(), 6) != 0) continue;
    if (e.send_socket >= 0 && socksendto(e.send_socket, d, e.broadcast) > 0) ++e.sent;
    return;
  }
}

std::shared_ptr<GCam> GMngr::NewConnection(AdapterEntry& entry, int hsize, const DiscoveryRecord& record) {
  const ModelRecord* model = ModelRecordFromDescription(record, models_);
  if (model == nullptr) return nullptr;
  // The connection keeps the address of `entry`. It stays valid because list nodes do not move and
  // cleanadapter spares entries that a listed camera uses.
  auto cam = std::make_shared<GCam>(record, &entry);
  cam->entry.model = &model->info;
  cam->model_record = model;
  CopyTextField(cam->entry.displayname, DisplayNameOf(record));
  // The one-character prefix is what LookupGCam strips again.
  CopyTextField(cam->entry.id, "~" + record.sid);
  cam->stream_header = hsize;
  // For MTU 1500 and a 16-byte header the manager's test expects a payload of 1408, which makes
  // the packet 1424 bytes.
  cam->stream_payload = int32_t(StreamPayloadSize(entry.mtu, hsize, record.flag));
  cam->stream_packet = cam->stream_header + cam->stream_payload;
  // The connection borrows the manager and its session counter from here on, so it must not use
  // them after the manager is gone.
  cam->SetWake([this] { Wake(); });
  cam->SetSessionCounter(&sessions_);
  cam->SetManager(this);
  return cam;
}

int32_t GMngr::put(const std::shared_ptr<GCmd>& cmd, const GCam& cam) {
  {
    // The camera's adapter pointer may be stale, so it is only compared by address until a listed
    // entry matches. The MAC is copied under the same lock, before the loop can drop that entry.
    std::lock_guard lock(list_mutex_);
    const bool listed = std::any_of(adapters_.begin(), adapters_.end(),
                                    [&cam](const AdapterEntry& e) { return &e == cam.adapter(); });
    if (!listed) return E_INVALIDARG;
    // The route: the adapter's MAC in val0 and the 16 bits after it.
    std::copy(cam.adapter()->mac.begin(), cam.adapter()->mac.end(), cmd->value.begin());
  }
  const uint16_t f = SlowFactor();
  cmd->kind = gige::kPut;
  cmd->session = 0;
  Enqueue(cmd, true, false);
  const uint32_t wait_ms = WaitTime(*cmd);
  OSTREL_TRACE_VERBOSE("%s: seq = 0x%08x, para = 0x%08x, val = [%d, %d], timeout = %hu, retry = %hu, "
                       "resend = %hu, waittime = %u",
                       "put", cmd->seq, cmd->para, int(cmd->val0()), int(cmd->val1()), cmd->timeout,
                       uint16_t(retry_ * f), cmd->sends, wait_ms);
  // Blocks the caller. It must not be reached from the loop thread, for instance from the hot-plug
  // callback, since that thread is the one that reads the answer.
  return Wait(*cmd, wait_ms);
}

Fate GMngr::discovery(const uint8_t* body, size_t length, AdapterEntry& entry, const sockaddr_in& from) {
  DiscoveryRecord head;
  // Only the head is parsed at first, enough to form the sid. The full unpacking further down is
  // done just for cameras not yet listed, so the regular replies of known ones stay cheap.
  if (ReadDiscoveryHead(body, length, head) < 0) return Fate::kDiscarded;
  MakeSid(head, from, entry.index);
  bool renamed = false;
  bool conflict = false;
  bool listed = false;
  {
    std::lock_guard lock(list_mutex_);
    if (const auto it = cameras_.find(head.sid); it != cameras_.end()) {
      listed = true;
      GCam& cam = *it->second;
      // Only the address the camera was listed with speaks for it: another sender
      // claiming its id neither keeps it alive nor renames it.
      if (cam.adapter() != nullptr && cam.adapter()->mac == entry.mac && cam.record().ip == head.ip) {
        cam.Refresh();
        // Renaming and the display name change under the lock because EnumGige and NameOf read
        // them from other threads.
        if (cam.Rename(head.name)) {
          CopyTextField(cam.entry.displayname, DisplayNameOf(cam.record()));
          renamed = true;
        }
      } else {
        conflict = true;
      }
    }
  }
  if (renamed) {
    OSTREL_TRACE("%s: update name", "discovery");
    // Called after the lock is released: a callback that lists the cameras would otherwise
    // deadlock on `list_mutex_`.
    hotplug();
  }
  if (conflict) OSTREL_TRACE("%s: conflict, sid = %s", "discovery", head.sid.c_str());
  // Listed cameras return here, so the admission limits below never affect them.
  if (listed) return conflict ? Fate::kIgnored : Fate::kReceived;

  DiscoveryRecord record;
  int hsize = 0;
  // With kFlagSlowDevice set, a reply that fails to unpack is still tried, and fix_camera decides
  // whether the record can be used.
  if (!gige_unpack(record, hsize, body, length) && !(PrivateFlag() & kFlagSlowDevice)) return Fate::kDiscarded;
  if (!fix_camera(record, from, entry.index)) return Fate::kDiscarded;
  if (!Admit(entry, record)) return Fate::kIgnored;
  // A header size of 0 from unpacking means 16 here.
  auto cam = NewConnection(entry, hsize != 0 ? hsize : 16, record);
  if (!cam) return Fate::kDiscarded;
  bool inserted = false;
  {
    std::lock_guard lock(list_mutex_);
    // emplace leaves an existing entry alone. Only this thread inserts, so a clash means the full
    // record's sid differs from the head's and is already taken. The new connection is then
    // dropped, though its admission stays counted.
    inserted = cameras_.emplace(record.sid, cam).second;
  }
  if (inserted) {
    OSTREL_TRACE("%s: ok, sid = %s", "discovery", record.sid.c_str());
    hotplug();
    return Fate::kReceived;
  }
  OSTREL_TRACE("%s: conflict, sid = %s", "discovery", record.sid.c_str());
  return Fate::kIgnored;
}

bool GMngr::Admit(const AdapterEntry& entry, const DiscoveryRecord& record) {
  const ModelRecord* known = models_.FindByClass(record.model);
  // Records made at run time have neither factory nor family key.
  const bool catalogue = known != nullptr && (known->factory != nullptr || known->family != nullptr);
  size_t listed = 0;
  {
    std::lock_guard lock(list_mutex_);
    for (const auto& [sid, cam] : cameras_) listed += cam->adapter() == &entry;
  }
  Admission& a = admission_[&entry];
  // The count covers both kinds of camera: other models are refused once 256 are listed on the
  // adapter, catalogue models once 320 are.
  if (listed >= kCamerasPerAdapter + (catalogue ? kCatalogueReserve : 0)) {
    if (!std::exchange(a.full_said, true)) {
      OSTREL_TRACE_ERROR("%s: %s, %u cameras listed, refused sid = %s (said once)", "discovery",
                         entry.address_text.c_str(), unsigned(listed), record.sid.c_str());
    }
    return false;
  }
  if (catalogue) return true;
  const uint32_t now = win::TickCount();
  // Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFF00 to 0x00000300 gives
  // 1024, so a new window opens. Windows are fixed, not sliding, so 32 cameras at the end of one
  // and 32 at the start of the next are all admitted.
  if (now - a.window_start >= 1000) {
    a.window_start = now;
    a.admitted = 0;
  }
  if (a.admitted >= kNewCamerasPerSecond) {
    if (!std::exchange(a.rate_said, true)) {
      OSTREL_TRACE_ERROR("%s: %s, more than %u new cameras a second, refused sid = %s (said once)", "discovery",
                         entry.address_text.c_str(), kNewCamerasPerSecond, record.sid.c_str());
    }
    return false;
  }
  ++a.admitted;
  return true;
}

void GMngr::ReadAdapter(AdapterEntry& entry) {
  uint8_t buffer[gige::kMaxDatagram];
  for (;;) {
    sockaddr_in from{};
    const long n = sockrecv(entry.receive_socket, buffer, &from);
    if (n < 0) return;
    OnAdapterDatagram(entry, std::span<const uint8_t>(buffer, size_t(n)), from);
    // Pumped after each datagram, so that a command queued behind one just answered need not wait
    // for the rest of the socket to be read.
    Pump();
  }
}

Fate GMngr::OnAdapterDatagram(AdapterEntry& entry, std::span<const uint8_t> d, const sockaddr_in& from) {
  Fate fate = Fate::kDiscarded;
  if (IsGigeDatagram(d)) {
    ++entry.received;
    if (d[3] == gige::kDiscovery) {
      fate = discovery(d.data() + 4, d.size() - 4, entry, from);
    } else if (d[3] == gige::kAnswer && d.size() >= 12) {
      // Bytes 4 to 7 carry the sequence number. An answer to a command that is no longer current
      // is ignored; one shorter than 12 bytes, like an unknown kind, is discarded.
      const bool matched = current_ && current_->seq == LoadU32(d.data() + 4);
      if (matched) res(d);
      fate = matched ? Fate::kReceived : Fate::kIgnored;
    }
  }
  if (fate == Fate::kDiscarded) {
    OSTREL_TRACE_VERBOSE("%s: drop, %s, len = %d", "loop", entry.address_text.c_str(), int(d.size()));
  }
  adapter_counts_.Count(fate);
  return fate;
}

void GMngr::Broadcast() {
  static const uint8_t kRequest[gige::kMinSendSize] = {gige::kMagic0, gige::kMagic1, 0, gige::kDiscovery};
  for (AdapterEntry& e : adapters_) {
    // Tested before the send, so the line shows 0, 10, 20. Commands sent by req raise the same
    // counter.
    if (e.sent % 10 == 0) {
      OSTREL_TRACE_VERBOSE("%s: %s, send = %d, recv = %d", "loop", e.address_text.c_str(), e.sent, e.received);
    }
    if (e.send_socket >= 0 && socksendto(e.send_socket, kRequest, e.broadcast) > 0) ++e.sent;
  }
}

std::vector<GMngr::AdapterView> GMngr::Adapters() {
  // The fields the loop changes only under the lock; its counters are left out.
  std::lock_guard lock(list_mutex_);
  std::vector<AdapterView> out;
  for (const AdapterEntry& e : adapters_) out.push_back({e.name, e.address_text, e.index, e.mtu, e.send_socket >= 0});
  return out;
}

namespace {

// Same adapter, unchanged: index, MTU, MAC, name and address all equal.
bool Unchanged(const AdapterEntry& a, const AdapterEntry& b) {
  // Speed is not compared: a change of speed alone keeps the adapter and its sockets.
  return a.index == b.index && a.mtu == b.mtu && a.mac == b.mac && a.name == b.name &&
         a.address.sin_addr.s_addr == b.address.sin_addr.s_addr;
}

// Same adapter, possibly changed: index, MAC or name equal.
bool SameAdapter(const AdapterEntry& a, const AdapterEntry& b) {
  return a.index == b.index || a.mac == b.mac || a.name == b.name;
}

}  // namespace

void GMngr::CountChange(const char* tag) {
  const uint32_t n = ++changes_;
  OSTREL_TRACE("%s: notify = %u", tag, n);
}

void GMngr::initloop() {
  OSTREL_TRACE("%s", "initloop");
  // Subscribed before the list is read: a change in between is noticed.
  watcher_ = std::make_unique<AdapterWatcher>(
      [this] {
        // Runs outside the loop thread, so it only counts and wakes; the adapter list itself is
        // compared later by the loop.
        CountChange("notifyloop");
        Wake();
      },
      [this] { notifystop(); });
  for (AdapterEntry& e : ListAdapters()) {
    if (!e.open()) continue;
    OSTREL_TRACE("%s: %s, mtu = %d, speed = %s, ifindex = %d, desc = %s", "initloop", e.address_text.c_str(),
                 int(e.mtu), SpeedText(e.speed).c_str(), int(e.index), e.description.c_str());
    std::lock_guard lock(list_mutex_);
    adapters_.push_back(std::move(e));
  }
  win::SetCurrentThreadPriority(win::ThreadPriority::kTimeCritical);
}

void GMngr::notifyproc() {
  OSTREL_TRACE("%s", "notifyproc");
  std::vector<AdapterEntry> fresh = ListAdapters();
  bool closed = false;
  for (AdapterEntry& e : adapters_) {
    // Already closed, and kept only because cameras still point at it.
    if (e.send_socket < 0) continue;
    if (std::any_of(fresh.begin(), fresh.end(), [&e](const AdapterEntry& f) { return Unchanged(e, f); })) continue;
    OSTREL_TRACE("%s: del, %s, mtu = %d, ifindex = %d", "notifyproc", e.address_text.c_str(), int(e.mtu),
                 int(e.index));
    std::lock_guard lock(list_mutex_);
    e.close();
    closed = true;
  }
  // No retry is counted, since the comparison with the fresh list follows right below.
  if (closed) cleanadapter(false);
  for (AdapterEntry& f : fresh) {
    // An MTU change from 1500 to 9000 closes the old entry. While cameras still use it, its index
    // matches here and the new adapter is held back. When the last of them expires,
    // cleanadapter(true) removes the entry and counts a change, and the next notifyproc opens the
    // adapter with its new MTU.
    if (std::any_of(adapters_.begin(), adapters_.end(), [&f](const AdapterEntry& e) { return SameAdapter(e, f); })) {
      continue;
    }
    if (!f.open()) continue;
    OSTREL_TRACE("%s: %s, mtu = %d, speed = %s, ifindex = %d, desc = %s", "notifyproc", f.address_text.c_str(),
                 int(f.mtu), SpeedText(f.speed).c_str(), int(f.index), f.description.c_str());
    std::lock_guard lock(list_mutex_);
    adapters_.push_back(std::move(f));
  }
}

void GMngr::cleanadapter(bool retry) {
  OSTREL_TRACE("%s: retry = %d", "cleanadapter", retry ? 1 : 0);
  bool removed = false;
  std::lock_guard lock(list_mutex_);
  for (auto it = adapters_.begin(); it != adapters_.end();) {
    const AdapterEntry& e = *it;
    const bool used = std::any_of(cameras_.begin(), cameras_.end(),
                                  [&e](const auto& c) { return c.second->adapter() == &e; });
    if (e.send_socket >= 0 || e.receive_socket >= 0 || used) {
      ++it;
      continue;
    }
    OSTREL_TRACE("%s: %s, mtu = %d, ifindex = %d", "cleanadapter", e.address_text.c_str(), int(e.mtu), int(e.index));
    // The key is the entry's address, which a later entry may reuse; left behind, its limits and
    // said-once flags would pass to that adapter.
    admission_.erase(&e);
    it = adapters_.erase(it);
    removed = true;
  }
  if (removed && retry) CountChange("cleanadapter");
}

void GMngr::notifystop() {
  OSTREL_TRACE("%s", "notifystop");
  // The adapter's index is read under the lock: the loop may drop the entry once
  // the camera has left the list.
  std::vector<std::pair<std::shared_ptr<GCam>, int>> cams;
  {
    std::lock_guard lock(list_mutex_);
    for (const auto& [sid, cam] : cameras_) cams.emplace_back(cam, cam->adapter() ? int(cam->adapter()->index) : 0);
  }
  for (const auto& [cam, index] : cams) {
    OSTREL_TRACE("%s: sid = %s, model = %s, ifindex = %d", "notifystop", cam->record().sid.c_str(),
                 cam->record().model.c_str(), index);
    // Called on the copied pointers with the lock released, because it can run a session's event
    // callback.
    cam->ReportLost();
  }
}

void GMngr::loop() {
  OSTREL_TRACE("%s: <--", "loop");
  initloop();
  // The first discovery request therefore goes out one second after the start.
  last_broadcast_ = win::TickCount();
  std::vector<pollfd> fds;
  std::vector<std::shared_ptr<GCam>> cams;  // the loop's view of the list this pass
  uint8_t buffer[gige::kMaxDatagram];
  while (running_) {
    // Every socket is watched: the adapters' and every camera's, however many.
    cams.clear();
    // The copies keep each camera alive for the whole pass, even once it is erased from the list
    // below.
    for (const auto& [sid, cam] : cameras_) cams.push_back(cam);
    fds.clear();
    fds.push_back({wake_, POLLIN, 0});
    for (AdapterEntry& e : adapters_) fds.push_back({e.receive_socket, POLLIN, 0});
    // A camera that has not been opened has -1 here; poll skips negative descriptors and reports
    // no events for them.
    for (const auto& cam : cams) fds.push_back({cam->unicast(), POLLIN, 0});
    (void)::poll(fds.data(), fds.size(), PollWaitMs(kPassMs));
    if (!running_) break;
    // Several notices between two passes make one comparison.
    if (changes_.exchange(0) != 0) notifyproc();
    Pump();
    for (const auto& cam : cams) cam->next();
    if (fds[0].revents & POLLIN) {
      // Emptied completely, so that many wakes cost one pass; a byte left behind would end the
      // next poll at once.
      while (::recv(wake_, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
      }
    }
    size_t at = 1;
    for (AdapterEntry& e : adapters_) {
      if (fds[at++].revents & POLLIN) ReadAdapter(e);
    }
    for (const auto& cam : cams) {
      if (!(fds[at++].revents & POLLIN)) continue;
      for (;;) {
        const long n = sockrecv(cam->unicast(), buffer, nullptr);
        if (n < 0) break;
        // A datagram chosen for simulated loss is counted and never reaches the connection.
        if (cam->SimulatedLoss()) {
          cam->CountLost();
          continue;
        }
        cam->onread(std::span<const uint8_t>(buffer, size_t(n)));
      }
    }
    bool removed = false;
    for (const auto& cam : cams) {
      if (!cam->timeout()) continue;
      std::lock_guard lock(list_mutex_);
      cameras_.erase(cam->record().sid);
      removed = true;
    }
    if (removed) {
      // Runs after the erasures, when a closed adapter may have lost its last user. However many
      // cameras left in this pass, the callback is called once.
      cleanadapter(true);
      hotplug();
    }
    const uint32_t now = win::TickCount();
    if (now - last_broadcast_ >= kBroadcastMs) {
      // Set to the present time, not advanced by a second, so a delayed loop does not send a burst
      // to catch up.
      last_broadcast_ = now;
      Broadcast();
    }
    // Checked after the sockets were read, so an answer that has already arrived is handled before
    // its command can time out.
    if (current_ && now - current_->last_send >= current_->timeout) RetryRule();
  }
  OSTREL_TRACE("%s: -->", "loop");
}

}  // namespace ostrel

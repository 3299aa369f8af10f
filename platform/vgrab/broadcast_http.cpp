/*
 * Serves the newest picture over HTTP as an endless series of JPEG parts. Consume stores a frame
 * and wakes the server thread, which alone owns the client connections and reads, encodes and
 * sends in one poll loop. That poll has no time-out, so an alarm thread wakes it when the nearest
 * client deadline arrives. Frame, alarm and statistics are shared between threads, each under its
 * own lock. Both threads must be joined before the descriptors are closed. The functions at the
 * end attach one such server to a capture handle.
 */
#include "broadcast_http.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <exception>
#include <vector>

#include "dialog_registry.h"
#include "engine.h"
#include "rastio/dib_block.h"
#include "rastio/jpeg_writer.h"
#include "win/debug_output.h"
#include "win/virtual_clock.h"

namespace vgrab {
namespace {

// The response head announces this boundary and StreamPart writes it before each picture, so both
// must use the same text.
constexpr const char* kBoundary = "kxframe";
// What a refused client may still send after its answer before it is cut off.
constexpr size_t kMaxDrain = size_t(64) << 10;

// The cast comes before the multiplication because nanoseconds soon outgrow 32 bits: 5000 ms is
// already 5,000,000,000 ns, above 4,294,967,295.
constexpr uint64_t kStallNs = uint64_t(kClientStallMs) * 1000000u;
constexpr uint64_t kRequestHeadNs = uint64_t(kRequestHeadMs) * 1000000u;
constexpr uint64_t kStreamIdleNs = uint64_t(kStreamIdleMs) * 1000000u;

bool TokenChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// One line of the header, without its line end.
bool WellFormedField(std::string_view line) {
  // The name before the colon must be non-empty and made of token characters. A space is not one,
  // so "Host : x" and a continuation line that begins with a blank are both refused.
  const size_t colon = line.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  return std::all_of(line.begin(), line.begin() + std::ptrdiff_t(colon), TokenChar);
}

std::string Status(const char* status) {
  // The length is taken from the body with its line end: "404 Not Found" has 13 characters, so
  // Content-Length is 14.
  const std::string body = std::string(status) + "\n";
  return std::string("HTTP/1.0 ") + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string ErrnoText(int error) { return std::strerror(error); }

}  // namespace

bool ValidBroadcastAddress(std::string_view text) {
  if (text.empty() || text.size() > 15) return false;
  const std::string copy(text);
  in_addr parsed{};
  return ::inet_pton(AF_INET, copy.c_str(), &parsed) == 1;
}

RequestVerdict ReadRequest(std::span<const uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Either line-end style may close the header, and the terminator that comes first wins. For "GET
  // / HTTP/1.0\r\n\r\n" the header ends at 14 and the request at 18.
  const size_t crlf = text.find("\r\n\r\n");
  const size_t lf = text.find("\n\n");
  size_t end = std::string_view::npos, after = 0;
  if (crlf != std::string_view::npos && (lf == std::string_view::npos || crlf < lf)) {
    end = crlf;
    after = crlf + 4;
  } else if (lf != std::string_view::npos) {
    end = lf;
    after = lf + 2;
  }
  if (end == std::string_view::npos) {
    // Without a terminator the request can still grow, until it has filled the permitted size. An
    // incomplete verdict therefore means that fewer than kMaxRequestHeader bytes are held, which
    // the receiving loop relies on for its room calculation.
    return bytes.size() >= kMaxRequestHeader ? RequestVerdict::kTooLarge : RequestVerdict::kIncomplete;
  }
  if (after > kMaxRequestHeader) return RequestVerdict::kTooLarge;
  // A GET has no body: anything after the header is a second request.
  if (after != bytes.size()) return RequestVerdict::kBadRequest;

  std::string_view header = text.substr(0, end);
  bool first = true;
  std::string_view method, target;
  // The test of first makes the loop run once even for an empty header, so a request that is
  // nothing but a terminator fails as a malformed request line instead of passing unexamined.
  while (!header.empty() || first) {
    const size_t nl = header.find('\n');
    std::string_view line = header.substr(0, nl);
    header = nl == std::string_view::npos ? std::string_view() : header.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for (char c : line) {
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return RequestVerdict::kBadRequest;
    }
    if (first) {
      first = false;
      // Exactly two spaces are required. In "GET / HTTP/1.0" they stand at 3 and 5, which gives
      // the method from 0 to 2, a target of 5 - 3 - 1 = 1 character, and the version from 6 on.
      const size_t s1 = line.find(' ');
      const size_t s2 = s1 == std::string_view::npos ? s1 : line.find(' ', s1 + 1);
      if (s2 == std::string_view::npos || line.find(' ', s2 + 1) != std::string_view::npos) {
        return RequestVerdict::kBadRequest;
      }
      method = line.substr(0, s1);
      target = line.substr(s1 + 1, s2 - s1 - 1);
      const std::string_view version = line.substr(s2 + 1);
      if (method.empty() || !std::all_of(method.begin(), method.end(), TokenChar)) return RequestVerdict::kBadRequest;
      if (target.empty() || target.front() != '/') return RequestVerdict::kBadRequest;
      if (version != "HTTP/1.0" && version != "HTTP/1.1") return RequestVerdict::kBadRequest;
    } else if (!WellFormedField(line)) {
      return RequestVerdict::kBadRequest;
    }
  }
  // Decided only after all lines have been checked, so a malformed request gets 400 even when its
  // path is unknown. A well-formed request with another method is answered like an unknown path.
  return method == "GET" && target == kBroadcastPath ? RequestVerdict::kLiveStream : RequestVerdict::kNotFound;
}

std::string StreamResponseHead() {
  // No Content-Length is given because the stream has no planned end; the close of the connection
  // ends it.
  return std::string("HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=") + kBoundary +
         "\r\nCache-Control: no-cache\r\nPragma: no-cache\r\nConnection: close\r\n\r\n";
}

std::string StreamPart(std::span<const uint8_t> jpeg) {
  std::string part = std::string("--") + kBoundary + "\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                     std::to_string(jpeg.size()) + "\r\n\r\n";
  part.append(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
  // This line end belongs to the multipart framing and is not counted in Content-Length. It puts
  // the next boundary at the start of a line.
  part += "\r\n";
  return part;
}

// --- Settings -----------------------------------------------------------------------

BroadcastEndpoint ReadBroadcastEndpoint(const SettingsOwner& owner) {
  // Address and port fall back separately: a stored port of 70000 leaves the default port in place
  // while a valid stored address is still used. The port is tested as 64 bits before it is
  // narrowed, since 4294967376 would otherwise turn into 80.
  BroadcastEndpoint e;
  const std::string address = read_text_setting(owner, "broadcastaddress", e.address);
  if (ValidBroadcastAddress(address)) e.address = address;
  const int64_t port = read_setting(owner, "broadcastport", e.port);
  if (port >= 1 && port <= 65535) e.port = int32_t(port);
  return e;
}

bool WriteBroadcastEndpoint(const SettingsOwner& owner, const BroadcastEndpoint& endpoint) {
  // Both values are checked before either is stored, so a refused endpoint leaves the settings as
  // they were.
  if (!ValidBroadcastAddress(endpoint.address) || endpoint.port < 1 || endpoint.port > 65535) return false;
  write_text_setting(owner, "broadcastaddress", endpoint.address);
  write_setting(owner, "broadcastport", endpoint.port);
  return true;
}

BroadcastEndpoint ReadBroadcastEndpoint() { return ReadBroadcastEndpoint(engine_settings_owner()); }
bool WriteBroadcastEndpoint(const BroadcastEndpoint& endpoint) {
  return WriteBroadcastEndpoint(engine_settings_owner(), endpoint);
}

// --- Server -------------------------------------------------------------------------

namespace {

using Part = std::shared_ptr<const std::string>;

// A connection starts in kRequest and moves once, to kStreaming or kRefused, according to the
// verdict on its request. It never goes back, so a connection carries one request.
enum class Phase { kRequest, kStreaming, kRefused };

// A connection, owned by the server thread.
struct Client {
  // Set to -1 once the connection is closed. The entry then stays in the list until the next
  // erase, so code that walks the list before that has to test for it.
  int fd = -1;
  Phase phase = Phase::kRequest;
  std::string request;
  // Parts are shared and constant: one encoded picture is queued for many clients without being
  // copied, and lives until the last of them has sent it.
  Part current;  // being sent from `offset`
  size_t offset = 0;
  std::deque<Part> waiting;  // at most kClientQueueFrames
  uint64_t last_frame = 0;  // the server's number of the newest frame queued
  uint32_t peer = 0;  // the client's IPv4 address
  uint64_t accepted_ns = 0;
  uint64_t progress_ns = 0;  // last byte received (request) or sent (with data waiting)
  uint64_t sent_ns = 0;  // streaming: the last time it was sent anything
  uint64_t drain_until_ns = 0;
  size_t drained = 0;
  bool done_writing = false;  // refused: the answer went out

  bool HasOutput() const { return current != nullptr || !waiting.empty(); }
  // When this client is closed for stalling (0: it waits for nothing).
  uint64_t Deadline() const {
    if (phase == Phase::kRefused && done_writing) return drain_until_ns;
    // Two limits apply, and the second does not move with progress. With a stall limit of 5 s and
    // a head limit of 10 s, say, a client that sends one byte every 4 s is still closed at 10 s.
    if (phase == Phase::kRequest) return std::min(progress_ns + kStallNs, accepted_ns + kRequestHeadNs);
    if (HasOutput()) return progress_ns + kStallNs;
    if (phase == Phase::kStreaming) return sent_ns + kStreamIdleNs;
    return 0;
  }
};

// The 24-bit picture of `frame` as a packed bitmap (header and rows), for the encoder.
std::vector<uint8_t> PackedBitmap(const Frame& f) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = f.width;
  // A positive height declares the rows bottom-up, so f.rows has to start with the lowest row and
  // be padded to four bytes per row as bitmaps require.
  h.biHeight = f.height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = BI_RGB;
  h.biSizeImage = uint32_t(f.rows.size());
  std::vector<uint8_t> out(sizeof h + f.rows.size());
  std::memcpy(out.data(), &h, sizeof h);
  std::memcpy(out.data() + sizeof h, f.rows.data(), f.rows.size());
  return out;
}

}  // namespace

std::shared_ptr<BroadcastServer> BroadcastServer::Listen(const std::string& address, int32_t port,
                                                         OverlaySource overlays, std::string* error) {
  const auto fail = [&](const std::string& text) -> std::shared_ptr<BroadcastServer> {
    if (error != nullptr) *error = text;
    return nullptr;
  };
  const std::string where = address + ":" + std::to_string(port);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  if (!ValidBroadcastAddress(address) || ::inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) {
    return fail("\"" + address + "\" is not an IPv4 address");
  }
  // Port 0 is let through here although the settings refuse it: the system then picks a free port,
  // and getsockname below reads back which one for the server to keep.
  if (port < 0 || port > 65535) return fail("port " + std::to_string(port) + " is outside 1..65535");
  addr.sin_port = htons(uint16_t(port));
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return fail("no socket: " + ErrnoText(errno));
  // With this option the address can be bound again soon after a stop, while old connections on it
  // are still in TIME_WAIT.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // Saved first because close may overwrite errno, and the message would then give the wrong
    // reason.
    const int e = errno;
    ::close(fd);
    return fail("cannot listen on " + where + ": " + ErrnoText(e));
  }
  const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    const int e = errno;
    ::close(fd);
    return fail("no event descriptor: " + ErrnoText(e));
  }
  // From here the server owns both descriptors and its destructor closes them. The threads get a
  // plain pointer; a shared one would keep the server alive for as long as they run, and its
  // destructor could never stop them.
  std::shared_ptr<BroadcastServer> server(
      new BroadcastServer(fd, wake, address, int32_t(ntohs(addr.sin_port)), std::move(overlays)));
  if (!server->server_thread_.Start([s = server.get()] { s->Serve(); },
                                    win::ThreadOptions().WithName("vgrab broadcast")) ||
      !server->alarm_thread_.Start([s = server.get()] { s->AlarmLoop(); },
                                   win::ThreadOptions().WithName("vgrab bc alarm"))) {
    server->Close();
    return fail("no server thread");
  }
  return server;
}

BroadcastServer::BroadcastServer(int listen_fd, int wake_fd, std::string address, int32_t port,
                                 OverlaySource overlays)
    : listen_fd_(listen_fd),
      wake_fd_(wake_fd),
      address_(std::move(address)),
      port_(port),
      overlays_(std::move(overlays)) {}

BroadcastServer::~BroadcastServer() {
  // Joins both threads first. Closing the descriptors earlier could leave the loop polling a
  // number that the system has already given to something else.
  Close();
  ::close(listen_fd_);
  ::close(wake_fd_);
}

BroadcastStats BroadcastServer::Stats() const {
  std::lock_guard lock(stats_mu_);
  return stats_;
}

void BroadcastServer::Wake() {
  const uint64_t one = 1;
  // The counter only saturates when nobody reads it; a lost write then changes nothing.
  [[maybe_unused]] const ssize_t n = ::write(wake_fd_, &one, sizeof one);
}

void BroadcastServer::Consume(const FramePtr& frame) {
  // After the swap this holds the previous frame, whose reference is dropped at the end of the
  // function, outside the lock. A frame that the server has not picked up yet is simply replaced,
  // so the caller never waits for slow clients.
  FramePtr replaced = frame;
  {
    std::lock_guard lock(frame_mu_);
    newest_.swap(replaced);
    ++newest_number_;
  }
  Wake();
}

void BroadcastServer::Close() {
  // Held through the joins, so a second caller returns only when the threads have ended. Both stop
  // flags are set before the first join, and Wake is needed because poll would otherwise sleep on
  // without seeing its flag. It must not be called from either of the two threads, which would
  // then join themselves.
  std::lock_guard close_lock(close_mu_);
  if (closed_) return;
  closed_ = true;
  {
    std::lock_guard lock(frame_mu_);
    stopping_ = true;
  }
  {
    std::lock_guard lock(alarm_mu_);
    alarm_stopping_ = true;
    alarm_changed_.NotifyAll();
  }
  Wake();
  if (server_thread_.Started()) server_thread_.Join();
  if (alarm_thread_.Started()) alarm_thread_.Join();
}

void BroadcastServer::SetAlarm(uint64_t at_ns) {
  std::lock_guard lock(alarm_mu_);
  if (alarm_ns_ == at_ns) return;
  alarm_ns_ = at_ns;
  alarm_changed_.NotifyAll();
}

void BroadcastServer::AlarmLoop() {
  std::unique_lock lock(alarm_mu_);
  while (!alarm_stopping_) {
    // The wait compares against this copy, so any change of the alarm, earlier, later or to 0 for
    // none, ends the wait and starts a new one with the new time.
    const uint64_t at = alarm_ns_;
    if (at == 0) {
      alarm_changed_.Wait(lock, [&] { return alarm_stopping_ || alarm_ns_ != at; });
    } else if (!alarm_changed_.WaitUntilNs(lock, at, [&] { return alarm_stopping_ || alarm_ns_ != at; })) {
      // Cleared before waking the server: the loop then sleeps until a new alarm is set instead of
      // firing repeatedly for a time already past, and SetAlarm accepts even the same time again.
      alarm_ns_ = 0;
      Wake();
    }
  }
}

void BroadcastServer::Serve() {
  std::vector<std::unique_ptr<Client>> clients;
  uint64_t encoded_number = 0;  // the frame behind `part`
  Part part;
  const auto count = [this](uint64_t BroadcastStats::*member) {
    std::lock_guard lock(stats_mu_);
    ++(stats_.*member);
  };
  // Drops queued output and replaces it with the error answer. The phase change makes later input
  // count only towards the drain limit.
  const auto refuse = [&](Client& c, const char* status) {
    c.phase = Phase::kRefused;
    c.waiting.clear();
    c.current = std::make_shared<const std::string>(Status(status));
    c.offset = 0;
    count(&BroadcastStats::refused);
  };
  const auto send_some = [](Client& c, uint64_t now) -> bool {
    while (c.HasOutput()) {
      if (c.current == nullptr) {
        c.current = std::move(c.waiting.front());
        c.waiting.pop_front();
        c.offset = 0;
      }
      const ssize_t n = ::send(c.fd, c.current->data() + c.offset, c.current->size() - c.offset,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
      // A full socket buffer or an interruption is no failure: the offset is kept, and poll asks
      // for POLLOUT while output remains. Any other error makes the caller close the client.
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
      c.progress_ns = now;
      c.sent_ns = now;
      c.offset += size_t(n);
      if (c.offset == c.current->size()) c.current = nullptr;
    }
    if (c.phase == Phase::kRefused && !c.done_writing) {
      // The answer is out: the client may read it before the connection goes.
      c.done_writing = true;
      ::shutdown(c.fd, SHUT_WR);
      // Closing at once with unread input could make TCP reset the connection and discard the
      // answer. Only the sending side is shut, and the client's remaining bytes are read until
      // this time or until kMaxDrain is exceeded.
      c.drain_until_ns = now + kStallNs;
    }
    return true;
  };
  // Reads what the client sent; false when it is to be closed.
  const auto receive = [&](Client& c, uint64_t now) -> bool {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n == 0) return false;
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
      switch (c.phase) {
        case Phase::kStreaming: return false;  // one request per connection
        case Phase::kRefused:
          c.drained += size_t(n);
          if (c.drained > kMaxDrain) return false;
          continue;
        case Phase::kRequest: break;
      }
      c.progress_ns = now;
      // One byte beyond the limit is kept so that ReadRequest can tell an oversized header from
      // one that fits exactly. An incomplete request is shorter than the limit, so the subtraction
      // cannot wrap.
      const size_t room = kMaxRequestHeader + 1 - c.request.size();
      c.request.append(buffer, std::min(size_t(n), room));
      const RequestVerdict verdict = ReadRequest(
          std::span(reinterpret_cast<const uint8_t*>(c.request.data()), c.request.size()));
      switch (verdict) {
        case RequestVerdict::kIncomplete: continue;
        case RequestVerdict::kLiveStream:
          c.phase = Phase::kStreaming;
          c.sent_ns = now;
          c.current = std::make_shared<const std::string>(StreamResponseHead());
          c.offset = 0;
          break;
        case RequestVerdict::kNotFound: refuse(c, "404 Not Found"); break;
        case RequestVerdict::kBadRequest: refuse(c, "400 Bad Request"); break;
        case RequestVerdict::kTooLarge: refuse(c, "431 Request Header Fields Too Large"); break;
      }
      c.request.clear();
      c.request.shrink_to_fit();
      // The rest is read in the next phase.
    }
  };

  try {
    std::vector<pollfd> fds;
    for (;;) {
      fds.clear();
      fds.push_back({wake_fd_, POLLIN, 0});
      fds.push_back({listen_fd_, POLLIN, 0});
      for (const auto& c : clients) {
        // POLLOUT is requested only while something waits to be sent. An idle socket is nearly
        // always writable, and poll would return at once in an endless spin.
        fds.push_back({c->fd, short(POLLIN | (c->HasOutput() ? POLLOUT : 0)), 0});
      }
      {
        win::ForeignWaitScope foreign;
        if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0 && errno != EINTR) throw std::runtime_error("poll failed");
      }
      // The counter is reset before the frame is taken. A Consume that comes in between leaves it
      // set again, so the next poll returns immediately and no frame is overlooked.
      uint64_t drained = 0;
      [[maybe_unused]] const ssize_t r = ::read(wake_fd_, &drained, sizeof drained);
      FramePtr newest;
      uint64_t number = 0;
      {
        std::lock_guard lock(frame_mu_);
        if (stopping_) break;
        newest = newest_;
        number = newest_number_;
      }
      uint64_t now = win::SteadyNs();

      // Bytes already received are read before any time-out is judged.
      for (size_t i = 0; i < clients.size(); ++i) {
        Client& c = *clients[i];
        // The first two poll entries are the wake and listening descriptors, so client i is at i +
        // 2. This holds only while the list is unchanged since poll, which is why closed clients
        // are merely marked and new ones are accepted afterwards.
        const short ev = fds[i + 2].revents;
        bool keep = true;
        if ((ev & (POLLIN | POLLHUP | POLLERR)) != 0) keep = receive(c, now);
        if (keep && c.HasOutput()) keep = send_some(c, now);
        if (!keep) {
          ::close(c.fd);
          c.fd = -1;
        }
      }
      if ((fds[1].revents & POLLIN) != 0) {
        // The listening socket does not block, so the loop takes every pending connection and
        // stops when accept4 has no more to give.
        for (;;) {
          sockaddr_in peer{};
          socklen_t peer_len = sizeof peer;
          const int fd = ::accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &peer_len,
                                   SOCK_CLOEXEC | SOCK_NONBLOCK);
          if (fd < 0) break;
          const uint32_t address = peer.sin_addr.s_addr;
          const size_t same = size_t(std::count_if(clients.begin(), clients.end(), [&](const auto& c) {
            return c->fd >= 0 && c->peer == address;
          }));
          // Tested before the overall limit, so an address that already has its full share is
          // turned away without displacing a client of another address.
          if (same >= kMaxClientsPerAddress) {
            ::close(fd);
            count(&BroadcastStats::turned_away);
            continue;
          }
          const size_t open = size_t(std::count_if(clients.begin(), clients.end(),
                                                   [](const auto& c) { return c->fd >= 0; }));
          if (open >= kMaxBroadcastClients) {
            // Clients that are being served keep their place; the one that has taken
            // longest over its request gives up its own.
            Client* oldest = nullptr;
            for (const auto& c : clients) {
              if (c->fd >= 0 && c->phase == Phase::kRequest && (oldest == nullptr || c->accepted_ns < oldest->accepted_ns)) {
                oldest = c.get();
              }
            }
            if (oldest == nullptr) {
              ::close(fd);
              count(&BroadcastStats::turned_away);
              continue;
            }
            ::close(oldest->fd);
            oldest->fd = -1;
            count(&BroadcastStats::displaced);
          }
          auto c = std::make_unique<Client>();
          c->fd = fd;
          c->peer = address;
          c->accepted_ns = now;
          c->progress_ns = now;
          clients.push_back(std::move(c));
        }
      }
      std::erase_if(clients, [](const std::unique_ptr<Client>& c) { return c->fd < 0; });

      // The newest frame, encoded once for every client that has not had it.
      const bool anyone_behind = std::any_of(clients.begin(), clients.end(), [&](const auto& c) {
        // A new client starts with last_frame at 0 and so counts as behind. It receives the
        // current picture right after its request, without waiting for the next Consume.
        return c->phase == Phase::kStreaming && c->last_frame != number;
      });
      if (newest != nullptr && anyone_behind) {
        if (number != encoded_number) {
          // The local shared pointer keeps the painter alive while the overlays are drawn, even if
          // the source changes to another one meanwhile.
          std::shared_ptr<OverlayPainter> overlays = overlays_ ? overlays_() : nullptr;
          const FramePtr picture = WithOverlays(PictureForDrawing(newest, 1), overlays.get());
          const std::vector<uint8_t> bitmap = PackedBitmap(*picture);
          try {
            const rastio::Bytes jpeg =
                rastio::WriteJpeg(reinterpret_cast<const BITMAPINFOHEADER*>(bitmap.data()), kBroadcastJpegQuality);
            part = std::make_shared<const std::string>(StreamPart(jpeg));
            count(&BroadcastStats::encoded);
          } catch (const rastio::Failure& e) {
            win::OutputDebugText(std::string("vgrab: broadcast frame not encoded: ") + e.what() + "\n");
            part = nullptr;
          }
          // Recorded after a failed encoding too. The part is then null and clients are skipped,
          // and the same frame is not tried again at each wake-up; the next frame gets a fresh
          // attempt.
          encoded_number = number;
        }
        now = win::SteadyNs();
        for (const auto& c : clients) {
          if (c->phase != Phase::kStreaming || c->last_frame == number || part == nullptr) continue;
          c->last_frame = number;
          // A client with nothing queued made its last progress some time ago, so its stall clock
          // restarts here; otherwise an idle spell could count as a stall. A client with output
          // still pending keeps its old time, so new frames cannot extend its deadline.
          if (!c->HasOutput()) c->progress_ns = now;
          if (c->waiting.size() >= kClientQueueFrames) {
            // Only waiting parts are dropped, the oldest first. The part in current may be half
            // sent, and cutting it off would break the framing for the client.
            c->waiting.pop_front();
            count(&BroadcastStats::missed);
          }
          c->waiting.push_back(part);
          if (!send_some(*c, now)) {
            ::close(c->fd);
            c->fd = -1;
          }
        }
      }

      now = win::SteadyNs();
      // Collects the earliest deadline still ahead, with 0 for none, and hands it to the alarm
      // thread below. With deadlines at 900 and 700 and the time at 750, the second client is
      // closed and the alarm is set to 900.
      uint64_t next = 0;
      for (const auto& c : clients) {
        const uint64_t deadline = c->fd < 0 ? 0 : c->Deadline();
        if (deadline == 0) continue;
        if (now >= deadline) {
          if (c->phase != Phase::kRefused) count(&BroadcastStats::closed_stalled);
          ::close(c->fd);
          c->fd = -1;
        } else if (next == 0 || deadline < next) {
          next = deadline;
        }
      }
      std::erase_if(clients, [](const std::unique_ptr<Client>& c) { return c->fd < 0; });
      {
        std::lock_guard lock(stats_mu_);
        stats_.streaming = size_t(std::count_if(clients.begin(), clients.end(),
                                                [](const auto& c) { return c->phase == Phase::kStreaming; }));
      }
      SetAlarm(next);
    }
  } catch (const std::exception& e) {
    win::OutputDebugText(std::string("vgrab: broadcast stopped: ") + e.what() + "\n");
  }
  for (const auto& c : clients) ::close(c->fd);
  std::lock_guard lock(stats_mu_);
  stats_.streaming = 0;
}

}  // namespace vgrab

// --- The engine's functions -----------------------------------------------------------

using vgrab::BroadcastServer;

namespace {

constexpr const char* kBroadcastName = "broadcast";

// The text goes to the debug output in any case; the dialog is shown only when a warning callback
// is registered.
void Warn(const std::string& text) {
  win::OutputDebugText("vgrab: " + text + "\n");
  const VgrabDialogs* dialogs = vgrab_dialogs();
  if (dialogs != nullptr && dialogs->warning != nullptr) dialogs->warning(text.c_str());
}

}  // namespace

int32_t vgrab_start_broadcast(HVgrab h) {
  if (h == nullptr) return vgrab::kEInvalidArg;
  try {
    // Starting twice is harmless: an attached server is kept and success returned. Changed
    // settings therefore take effect only after a stop and a new start.
    if (h->Attached(kBroadcastName) != nullptr) return vgrab::kSOk;
    const vgrab::BroadcastEndpoint endpoint = vgrab::ReadBroadcastEndpoint();
    std::string error;
    // The server thread calls this function for each frame it encodes, through the plain handle,
    // so the handle must outlive the server.
    auto server = BroadcastServer::Listen(endpoint.address, endpoint.port, [h] { return h->Overlays(); }, &error);
    if (server == nullptr) {
      Warn("The broadcast could not start: " + error +
           ". Choose another address or port in the record options.");
      return vgrab::kEFail;
    }
    h->Attach(kBroadcastName, std::move(server));
    return vgrab::kSOk;
  } catch (const std::exception& e) {
    Warn(std::string("The broadcast could not start: ") + e.what());
    return vgrab::kEFail;
  }
}

int32_t vgrab_stop_broadcast(HVgrab h) {
  if (h == nullptr) return vgrab::kEInvalidArg;
  try {
    h->Detach(kBroadcastName);
    return vgrab::kSOk;
  } catch (const std::exception&) {
    return vgrab::kEFail;
  }
}

int vgrab_fbroadcasting(HVgrab h) { return h != nullptr && h->Attached(kBroadcastName) != nullptr ? 1 : 0; }

// The broadcast server's connection handling on arbitrary bytes sent in arbitrary
// pieces over a real loopback connection: the server never crashes or hangs, answers
// a stream head or an error status (or closes at once), and still serves a well-formed
// request afterwards. The input's first byte gives the pieces' length (1 to 256); a
// piece is sent, then the next, without waiting.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "broadcast_http.h"

namespace {

using vgrab::BroadcastServer;

int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) std::abort();
  // A server that stops answering fails the run instead of hanging it.
  timeval limit{30, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int r = 0;
  while ((r = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr)) != 0 && errno == EINTR) {
  }
  if (r != 0 && errno != EISCONN) std::abort();
  return fd;
}

// What the server sends: up to the end of the stream head, or until it closes.
std::string Answer(int fd) {
  std::string got;
  char buffer[4096];
  for (;;) {
    if (got.starts_with("HTTP/1.0 200 ") && got.find("\r\n\r\n") != std::string::npos) return got;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;  // libFuzzer's own timer
    if (n == 0 || (n < 0 && errno == ECONNRESET)) return got;
    if (n < 0) {  // the time-out: the server neither answered nor closed
      std::fprintf(stderr, "no answer and not closed after %zu bytes: %.*s\n", got.size(), int(std::min<size_t>(got.size(), 200)), got.data());
      std::abort();
    }
    got.append(buffer, size_t(n));
  }
}

bool KnownAnswer(std::string_view got) {
  if (got.empty()) return true;  // closed without an answer (a second request, say)
  for (const char* status : {"HTTP/1.0 200 OK\r\n", "HTTP/1.0 400 ", "HTTP/1.0 404 ", "HTTP/1.0 431 "}) {
    if (got.starts_with(status)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Kept for the whole run (its threads serve every input).
  static const std::shared_ptr<BroadcastServer>* holder = [] {
    std::string error;
    auto s = BroadcastServer::Listen("127.0.0.1", 0, nullptr, &error);
    if (s == nullptr) std::abort();
    return new std::shared_ptr<BroadcastServer>(std::move(s));
  }();
  BroadcastServer* server = holder->get();
  if (size == 0) return 0;
  const size_t piece = size_t(data[0]) + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const int fd = Connect(server->port());
  for (size_t at = 0; at < bytes.size(); at += piece) {
    const std::string_view part = bytes.substr(at, piece);
    ssize_t n = 0;
    while ((n = ::send(fd, part.data(), part.size(), MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    if (n < 0) break;  // closed early
  }
  // An unfinished request would wait for its deadline: the end of what we send says it
  // is all there is.
  ::shutdown(fd, SHUT_WR);
  const std::string got = Answer(fd);
  ::close(fd);
  if (!KnownAnswer(got)) std::abort();

  // The connections just closed may not have been seen yet, and one address has only
  // so many places: a refused attempt is tried again a moment later.
  const std::string request = "GET /live.mjpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  for (int attempt = 0;; ++attempt) {
    const int again = Connect(server->port());
    if (::send(again, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size()) &&
        Answer(again).starts_with("HTTP/1.0 200 OK\r\n")) {
      ::close(again);
      return 0;
    }
    ::close(again);
    if (attempt == 100) std::abort();
    ::usleep(10000);
  }
}

// Broadcasting: what the request reader accepts, what clients over a loopback socket
// see, that a second handle reads the stream back as a stream source, that the
// default bind keeps the stream on this machine and that a slow client never slows
// the engine.
#include "broadcast_http.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/engine_test_env.h"
#include "testing/free_port.h"

namespace vgrab::testing {
namespace {

namespace fs = std::filesystem;

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

const std::string kLiveRequest = "GET /live.mjpg HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n";

// The request reader over the bytes received so far. Each case's bytes are also a
// seed of the reader's fuzz target (BROADCAST_REQUEST_FUZZ_CORPUS names the folder).
TEST(BroadcastRequest, JudgesTheBytesReceivedSoFar) {
  struct Case {
    const char* name;
    std::string bytes;
    RequestVerdict verdict;
  };
  const Case cases[] = {
      {"live", kLiveRequest, RequestVerdict::kLiveStream},
      {"live_http10_bare_lf", "GET /live.mjpg HTTP/1.0\n\n", RequestVerdict::kLiveStream},
      {"partial_line", "GET /live.mj", RequestVerdict::kIncomplete},
      {"partial_header", "GET /live.mjpg HTTP/1.1\r\nHost: a\r\n", RequestVerdict::kIncomplete},
      {"other_path", "GET /index.html HTTP/1.1\r\n\r\n", RequestVerdict::kNotFound},
      {"path_with_query", "GET /live.mjpg?x=1 HTTP/1.1\r\n\r\n", RequestVerdict::kNotFound},
      {"other_method", "POST /live.mjpg HTTP/1.1\r\nContent-Length: 0\r\n\r\n", RequestVerdict::kNotFound},
      {"second_request", kLiveRequest + kLiveRequest, RequestVerdict::kBadRequest},
      {"body_after_header", kLiveRequest + "x", RequestVerdict::kBadRequest},
      {"http2", "GET /live.mjpg HTTP/2.0\r\n\r\n", RequestVerdict::kBadRequest},
      {"no_version", "GET /live.mjpg\r\n\r\n", RequestVerdict::kBadRequest},
      {"relative_target", "GET live.mjpg HTTP/1.1\r\n\r\n", RequestVerdict::kBadRequest},
      {"double_space", "GET  /live.mjpg HTTP/1.1\r\n\r\n", RequestVerdict::kBadRequest},
      {"field_without_colon", "GET /live.mjpg HTTP/1.1\r\nHost\r\n\r\n", RequestVerdict::kBadRequest},
      {"field_name_with_space", "GET /live.mjpg HTTP/1.1\r\nHo st: a\r\n\r\n", RequestVerdict::kBadRequest},
      {"nul_in_line", std::string("GET /live.mjpg\0 HTTP/1.1\r\n\r\n", 28), RequestVerdict::kBadRequest},
      {"header_9k", "GET /live.mjpg HTTP/1.1\r\nX-Pad: " + std::string(9 * 1024, 'a') + "\r\n\r\n",
       RequestVerdict::kTooLarge},
      {"header_8k_unended", "GET /live.mjpg HTTP/1.1\r\nX-Pad: " + std::string(kMaxRequestHeader, 'a'),
       RequestVerdict::kTooLarge},
      {"header_at_limit",
       "GET /live.mjpg HTTP/1.1\r\nX-Pad: " + std::string(kMaxRequestHeader - 25 - 7 - 4, 'a') + "\r\n\r\n",
       RequestVerdict::kLiveStream},
  };
  const char* corpus = std::getenv("BROADCAST_REQUEST_FUZZ_CORPUS");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadRequest(Bytes(c.bytes)), c.verdict);
    if (corpus != nullptr) std::ofstream(fs::path(corpus) / c.name, std::ios::binary) << c.bytes;
  }
}

TEST(BroadcastRequest, AnEmptyOrHalfSentRequestWaitsForMore) {
  EXPECT_EQ(ReadRequest({}), RequestVerdict::kIncomplete);
  for (size_t n = 0; n + 1 < kLiveRequest.size(); ++n) {
    EXPECT_EQ(ReadRequest(Bytes(kLiveRequest.substr(0, n))), RequestVerdict::kIncomplete) << n;
  }
}

// --- Sockets of the test's clients ---------------------------------------------------
// The clients block on the sockets in real time as running participants of the virtual
// clock: were they counted as waiting, the clock could jump to the server's stall
// deadline while the server is still reading a request, and close the client.

// A connected loopback client; a receive buffer of `receive_buffer` bytes when not 0;
// from the address `source` (any of 127.0.0.0/8) when given.
// Blocking reads give up after 30 s of real time, so a server that never answers
// fails the test instead of hanging it.
int Connect(const char* address, int port, int receive_buffer = 0, const char* source = nullptr) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (receive_buffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  if (source != nullptr) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
      ::close(fd);
      return -1;
    }
  }
  timeval limit{30, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  ::inet_pton(AF_INET, address, &addr.sin_addr);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += size_t(n);
  }
}

// Everything the server sends until it closes (or `limit` bytes); nullopt when the
// real-time safety limit ran out first.
std::optional<std::string> ReadUntilClosed(int fd, size_t limit = size_t(1) << 20) {
  std::string out;
  char buffer[4096];
  while (out.size() < limit) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n == 0) return out;
    if (n < 0) return errno == ECONNRESET ? std::optional(out) : std::nullopt;
    out.append(buffer, size_t(n));
  }
  return out;
}

bool StillOpen(int fd) {
  char byte = 0;
  return ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK) < 0 && errno == EAGAIN;
}

// A non-loopback IPv4 address of this machine, when it has one.
std::optional<std::string> OtherLocalAddress() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::string> found;
  for (ifaddrs* a = list; a != nullptr && !found; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    const in_addr ip = reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr;
    if ((ntohl(ip.s_addr) >> 24) == 127) continue;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &ip, text, sizeof text);
    found = text;
  }
  ::freeifaddrs(list);
  return found;
}

// --- Engine handles with the broadcast ------------------------------------------------

// A picture JPEG keeps within a few levels: blue and red ramps, and a flat green
// whose level tells the frame (seq mod 20).
uint8_t Ramps(int32_t x, int32_t y, int c, uint32_t seq) {
  if (c == 0) return uint8_t(x * 3);
  if (c == 2) return uint8_t(y * 4);
  return uint8_t(40 + 8 * (seq % 20));
}
int LevelOf(double mean_green) { return int(std::lround((mean_green - 40) / 8)); }

// Detail JPEG cannot squeeze: frames of about the size of their pixels.
uint8_t Noise(int32_t x, int32_t y, int c, uint32_t seq) {
  uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u ^ uint32_t(c) * 977u ^ seq * 7919u;
  v ^= v >> 13;
  v *= 0x5bd1e995u;
  return uint8_t(v >> 24);
}

// Each test has its own settings file (company "BroadcastTest", product = the test).
class BroadcastTest : public EngineTest {
 protected:
  static void SetUpTestSuite() {
    const char* base = std::getenv("OSTREL_TEST_TMP");
    config_ = (base && *base ? fs::path(base) : fs::temp_directory_path()) /
              ("broadcast_test." + std::to_string(::getpid()));
    fs::remove_all(config_);
    fs::create_directories(config_);
    ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(config_, ec);
  }
  void SetUp() override {
    EngineTest::SetUp();
    product_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    owner_ = {"BroadcastTest", product_};
    VgrabInitRecord r{};
    std::copy(std::begin(kMessages), std::end(kMessages), r.messages);
    r.company = owner_.company.c_str();
    r.product = owner_.product.c_str();
    r.sink = &sink;
    r.event_callback = [] { callbacks.fetch_add(1); };
    vgrab_init(&r);
  }
  // Starts the broadcast of `h` through the engine's function on a free port.
  // A port free a moment ago can be taken by another program before the server binds
  // it: try a few.
  int StartBroadcast(HVgrab h) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      const int port = FreeLoopbackPort();
      write_setting(owner_, "broadcastport", port);
      if (vgrab_start_broadcast(h) == kSOk) return port;
    }
    ADD_FAILURE() << "no port could be bound";
    return -1;
  }
  static std::shared_ptr<BroadcastServer> ServerOf(HVgrab h) {
    return std::dynamic_pointer_cast<BroadcastServer>(h->Attached("broadcast"));
  }
  // A client that asked for the stream and is being served.
  int StreamingClient(HVgrab h, int port, int receive_buffer = 0) {
    const size_t before = ServerOf(h)->Stats().streaming;
    const int fd = Connect("127.0.0.1", port, receive_buffer);
    EXPECT_GE(fd, 0);
    SendAll(fd, kLiveRequest);
    EXPECT_TRUE(WaitUntil([&] { return ServerOf(h)->Stats().streaming > before; }));
    return fd;
  }

  inline static fs::path config_;
  std::string product_;
  SettingsOwner owner_;
};

TEST_F(BroadcastTest, EndpointSettingsReadBackValidated) {
  struct Case {
    const char* name;
    const char* address;  // null: not written
    int64_t port;         // 0: not written
    BroadcastEndpoint expected;
  };
  const Case cases[] = {
      {"nothing stored", nullptr, 0, {"127.0.0.1", 8554}},
      {"every address", "0.0.0.0", 9000, {"0.0.0.0", 9000}},
      {"a host name", "camera.local", 65535, {"127.0.0.1", 65535}},
      {"an address with a port", "10.0.0.1:80", 1, {"127.0.0.1", 1}},
      {"port out of range", "192.168.1.20", 65536, {"192.168.1.20", 8554}},
      {"negative port", "", -5, {"127.0.0.1", 8554}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SettingsOwner owner{"BroadcastTest", product_ + "_" + c.name};
    if (c.address != nullptr) write_text_setting(owner, "broadcastaddress", c.address);
    if (c.port != 0) write_setting(owner, "broadcastport", c.port);
    const BroadcastEndpoint e = ReadBroadcastEndpoint(owner);
    EXPECT_EQ(e.address, c.expected.address);
    EXPECT_EQ(e.port, c.expected.port);
  }
  // Writing refuses what reading would not take back.
  EXPECT_FALSE(WriteBroadcastEndpoint(owner_, {"localhost", 8000}));
  EXPECT_FALSE(WriteBroadcastEndpoint(owner_, {"127.0.0.1", 0}));
  ASSERT_TRUE(WriteBroadcastEndpoint(owner_, {"10.1.2.3", 8000}));
  EXPECT_EQ(ReadBroadcastEndpoint().address, "10.1.2.3");
  EXPECT_EQ(ReadBroadcastEndpoint().port, 8000);
}

TEST_F(BroadcastTest, ASecondHandleReadsTheBroadcastBackAsAStreamSource) {
  const Script script{.width = 64, .height = 48, .sample = &Ramps};
  HVgrab h = Start(script);
  EXPECT_EQ(vgrab_fbroadcasting(h), 0);
  const int port = StartBroadcast(h);
  EXPECT_EQ(vgrab_fbroadcasting(h), 1);
  EXPECT_EQ(vgrab_start_broadcast(h), kSOk);  // already running
  Stream(1);

  // The stream source opens on this thread and reads as frames come: a plain thread
  // keeps the source emitting in real time meanwhile.
  std::atomic<bool> done{false};
  std::thread feeder([&] {
    while (!done.load()) {
      source->Emit(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  // Joined on every way out, a failed assertion included.
  const std::unique_ptr<std::thread, void (*)(std::thread*)> stop_feeder(&feeder, [](std::thread* t) {
    if (t->joinable()) t->join();
  });
  struct Done {
    std::atomic<bool>& flag;
    ~Done() { flag = true; }
  } const set_done{done};
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/live.mjpg";
  const CaptureSource record{url.c_str(), "broadcast", 5, 0, nullptr};
  Handle viewer(vgrab_device(kFrameWindow, kView, -1, &record));
  ASSERT_NE(viewer, nullptr);
  // FFmpeg reads the stream's head here in real time. This thread stays a running
  // participant of the virtual clock meanwhile, so the clock cannot jump ahead and let
  // the server close the reader as a stalled client while it probes.
  const int32_t started = vgrab_start(viewer.get(), 4, 3, 0);
  ASSERT_EQ(started, kSOk);
  FrameInfo info{};
  EXPECT_TRUE(WaitUntil([&] { return vgrab_get_frameinfo(viewer.get(), &info) == kSOk; }));

  const size_t stride = BitmapStride(64, 24);
  std::vector<uint8_t> grabbed(40 + stride * 48);
  ASSERT_EQ(vgrab_grab(viewer.get(), grabbed.data(), nullptr, grabbed.size(), kVgrabRgb24, 0, 0, 0, 0, 0),
            grabbed.size());
  done = true;
  feeder.join();

  // Which frame it is, from its green level; then every pixel against that frame.
  double green = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) green += grabbed[40 + size_t(y) * stride + size_t(x) * 3 + 1];
  }
  const int level = LevelOf(green / (64 * 48));
  ASSERT_GE(level, 0);
  ASSERT_LT(level, 20);
  int worst = 0;
  double total = 0;
  for (int y = 0; y < 48; ++y) {
    const uint8_t* row = &grabbed[40 + size_t(47 - y) * stride];  // bottom-up
    for (int x = 0; x < 64; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int d = std::abs(int(row[x * 3 + c]) - int(Ramps(x, y, c, uint32_t(level))));
        worst = std::max(worst, d);
        total += d;
      }
    }
  }
  EXPECT_LE(worst, 16) << "level " << level;
  EXPECT_LE(total / (64 * 48 * 3), 3.0) << "level " << level;

  EXPECT_EQ(vgrab_stop_broadcast(h), kSOk);
  EXPECT_EQ(vgrab_fbroadcasting(h), 0);
  EXPECT_LT(Connect("127.0.0.1", port), 0);  // nobody listens any more
}

TEST_F(BroadcastTest, TheDefaultBindKeepsTheStreamOnThisMachine) {
  HVgrab h = Start(Script{});
  const int port = StartBroadcast(h);
  ASSERT_NE(ServerOf(h), nullptr);
  EXPECT_EQ(ServerOf(h)->address(), "127.0.0.1");
  const int local = Connect("127.0.0.1", port);
  EXPECT_GE(local, 0);
  ::close(local);
  if (const std::optional<std::string> other = OtherLocalAddress()) {
    SCOPED_TRACE(*other);
    const int fd = Connect(other->c_str(), port);
    EXPECT_LT(fd, 0) << "the stream is reachable from " << *other;
    if (fd >= 0) ::close(fd);
  }
}

TEST_F(BroadcastTest, AnAddressThatCannotBeBoundFailsToStart) {
  HVgrab h = Start(Script{});
  const int busy = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(busy, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(busy, 1), 0);
  ::getsockname(busy, reinterpret_cast<sockaddr*>(&addr), &len);
  write_setting(owner_, "broadcastport", ntohs(addr.sin_port));
  EXPECT_EQ(vgrab_start_broadcast(h), kEFail);
  EXPECT_EQ(vgrab_fbroadcasting(h), 0);
  ::close(busy);
  EXPECT_EQ(vgrab_start_broadcast(nullptr), kEInvalidArg);
  EXPECT_EQ(vgrab_stop_broadcast(nullptr), kEInvalidArg);
  EXPECT_EQ(vgrab_fbroadcasting(nullptr), 0);
}

TEST_F(BroadcastTest, RefusedRequestsGetTheirStatusAndNoStream) {
  HVgrab h = Start(Script{});
  const int port = StartBroadcast(h);
  Stream(1);
  struct Case {
    const char* name;
    std::string request;
    const char* status;
  };
  const Case cases[] = {
      {"9 KiB header", "GET /live.mjpg HTTP/1.1\r\nX-Pad: " + std::string(9 * 1024, 'a') + "\r\n\r\n",
       "HTTP/1.0 431 "},
      {"another path", "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.0 404 "},
      {"a second request", kLiveRequest + kLiveRequest, "HTTP/1.0 400 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = Connect("127.0.0.1", port);
    ASSERT_GE(fd, 0);
    SendAll(fd, c.request);
    const std::optional<std::string> answer = ReadUntilClosed(fd);
    ::close(fd);
    ASSERT_TRUE(answer.has_value()) << "not closed";
    EXPECT_EQ(answer->rfind(c.status, 0), 0u) << answer->substr(0, 40);
    EXPECT_EQ(answer->find("image/jpeg"), std::string::npos);
  }
  EXPECT_EQ(ServerOf(h)->Stats().refused, 3u);

  // A served client gets the stream's head and whole JPEG parts of the told length.
  const int fd = StreamingClient(h, port);
  Stream(1);
  std::string got;
  const std::string part_head = "--kxframe\r\nContent-Type: image/jpeg\r\nContent-Length: ";
  size_t length = 0, body = 0;
  for (;;) {
    const std::optional<std::string> more = ReadUntilClosed(fd, 1);
    ASSERT_TRUE(more.has_value() && !more->empty()) << got;
    got += *more;
    const size_t at = got.find(part_head);
    const size_t end = at == std::string::npos ? at : got.find("\r\n\r\n", at);
    if (end == std::string::npos) continue;
    length = std::stoul(got.substr(at + part_head.size()));
    body = end + 4;
    if (got.size() >= body + length + 2) break;
  }
  ::close(fd);
  EXPECT_EQ(got.rfind("HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=kxframe\r\n", 0), 0u);
  const std::string jpeg = got.substr(body, length);
  EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");  // start and end of the picture
  EXPECT_EQ(jpeg.substr(jpeg.size() - 2), "\xFF\xD9");
  EXPECT_EQ(got.substr(body + length, 2), "\r\n");
}

TEST_F(BroadcastTest, AClientThatStallsTenSecondsIsClosed) {
  HVgrab h = Start(Script{});
  const int port = StartBroadcast(h);
  const int fd = Connect("127.0.0.1", port);
  ASSERT_GE(fd, 0);
  SendAll(fd, "GET /live.mjpg HTTP/1.1\r\nHost:");
  win::SleepMs(kClientStallMs - 1000);
  EXPECT_TRUE(StillOpen(fd));
  win::SleepMs(2000);
  const std::optional<std::string> answer = ReadUntilClosed(fd);
  ::close(fd);
  ASSERT_TRUE(answer.has_value()) << "not closed";
  EXPECT_EQ(*answer, "");
  EXPECT_EQ(ServerOf(h)->Stats().closed_stalled, 1u);
}

// Slow request heads: 256 connections that each sent one byte of a request hold no
// place a viewer needs, whether they come from one address or from 256.
TEST_F(BroadcastTest, AViewerIsServedWhile256ConnectionsTrickleTheirRequests) {
  struct Case {
    const char* name;
    bool one_address;
  };
  for (const Case& c : {Case{"one address", true}, Case{"many addresses", false}}) {
    SCOPED_TRACE(c.name);
    HVgrab h = Start(Script{});
    const int port = StartBroadcast(h);
    std::vector<int> trickling;
    for (int i = 0; i < int(kMaxBroadcastClients); ++i) {
      const std::string from = c.one_address ? std::string("127.0.0.2")
                               : i < 250     ? "127.0.1." + std::to_string(i + 1)
                                             : "127.0.2." + std::to_string(i - 249);
      const int fd = Connect("127.0.0.1", port, 0, from.c_str());
      ASSERT_GE(fd, 0) << i;
      SendAll(fd, "G");
      trickling.push_back(fd);
    }
    if (c.one_address) {
      EXPECT_TRUE(WaitUntil([&] {
        return ServerOf(h)->Stats().turned_away == kMaxBroadcastClients - kMaxClientsPerAddress;
      }));
    }
    win::SleepMs(5000);  // half the head's time: one more byte each, as a slow sender does
    for (int fd : trickling) SendAll(fd, "E");

    const int viewer = StreamingClient(h, port);
    Stream(1);
    std::string got;
    while (got.find("image/jpeg") == std::string::npos) {
      const std::optional<std::string> more = ReadUntilClosed(viewer, 1);
      ASSERT_TRUE(more.has_value() && !more->empty()) << "the viewer was not served: " << got;
      got += *more;
    }
    EXPECT_EQ(got.rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
    if (!c.one_address) EXPECT_EQ(ServerOf(h)->Stats().displaced, 1u);
    ::close(viewer);
    for (int fd : trickling) ::close(fd);
    vgrab_stop_broadcast(h);
  }
}

TEST_F(BroadcastTest, ARequestHeadThatTricklesIsClosedTenSecondsAfterItsConnection) {
  HVgrab h = Start(Script{});
  const int port = StartBroadcast(h);
  const int fd = Connect("127.0.0.1", port);
  ASSERT_GE(fd, 0);
  const std::string head = "GET /live.mjpg HTTP/1.1\r\n";
  uint32_t elapsed = 0;
  for (size_t i = 0; elapsed + 4000 < kRequestHeadMs; ++i, elapsed += 4000) {
    SendAll(fd, head.substr(i, 1));
    win::SleepMs(4000);
    EXPECT_TRUE(StillOpen(fd)) << elapsed;
  }
  win::SleepMs(kRequestHeadMs - elapsed + 1000);
  SendAll(fd, "T");
  const std::optional<std::string> answer = ReadUntilClosed(fd);
  ::close(fd);
  ASSERT_TRUE(answer.has_value()) << "not closed";
  EXPECT_EQ(*answer, "");
  EXPECT_EQ(ServerOf(h)->Stats().closed_stalled, 1u);
}

TEST_F(BroadcastTest, AViewerSentNothingForAMinuteIsLetGo) {
  HVgrab h = Start(Script{});
  const int port = StartBroadcast(h);
  const int fd = StreamingClient(h, port);  // no frame comes
  const std::string head = StreamResponseHead();
  EXPECT_EQ(ReadUntilClosed(fd, head.size()), head);
  win::SleepMs(kStreamIdleMs - 1000);
  EXPECT_TRUE(StillOpen(fd));
  EXPECT_EQ(ServerOf(h)->Stats().streaming, 1u);
  win::SleepMs(2000);
  const std::optional<std::string> rest = ReadUntilClosed(fd);
  ::close(fd);
  ASSERT_TRUE(rest.has_value()) << "not closed";
  EXPECT_EQ(*rest, "") << "no part was sent";
  EXPECT_TRUE(WaitUntil([&] { return ServerOf(h)->Stats().streaming == 0; }));
}

TEST_F(BroadcastTest, AClientThatStopsReadingDoesNotSlowTheEngine) {
  constexpr uint32_t kIntervalMs = 20;
  constexpr int kFrames = 150;
  const Script script{.width = 320, .height = 240, .interval_ms = kIntervalMs, .sample = &Noise};
  HVgrab h = Start(script);
  const int port = StartBroadcast(h);
  // Never reads, with a receive buffer the first frame fills.
  const int stalled = StreamingClient(h, port, 4096);

  const uint64_t t0 = win::SteadyNs();
  Stream(kFrames);
  const double seconds = double(win::SteadyNs() - t0) / 1e9;
  EXPECT_LE(seconds, kFrames * kIntervalMs / 1000.0 * 1.05);
  EXPECT_EQ(h->Dropped(), 0u);
  const BroadcastStats stats = ServerOf(h)->Stats();
  EXPECT_EQ(stats.streaming, 1u);
  EXPECT_GT(stats.missed, 0u);  // its queue held two parts; the rest passed it by
  EXPECT_GE(stats.encoded, uint64_t(kFrames) / 2);

  // With nothing taken for ten seconds, it is let go.
  win::SleepMs(kClientStallMs + 1000);
  EXPECT_TRUE(WaitUntil([&] { return ServerOf(h)->Stats().closed_stalled == 1; }));
  ::close(stalled);
}

}  // namespace
}  // namespace vgrab::testing

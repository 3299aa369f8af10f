/*
 * Checks the lock and the hand-over socket with real sockets in a temporary folder. A sender
 * thread plays the other process with blocking calls, while the main thread runs the Qt event loop
 * in which the server accepts, reads and calls back. The two sides meet only through the socket, a
 * promise and join, so the lists of opened paths are touched by the main thread alone. The stall
 * test replaces the clock, so its two seconds pass without waiting.
 */
#include "single_instance.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "win/virtual_clock.h"

namespace kestrix {
namespace {

using Bytes = std::vector<uint8_t>;

// A raw client, as another process would be: no Qt, plain blocking socket calls.
class RawClient {
 public:
  // The connect succeeds once the listening socket has queued it, possibly before the server's
  // Accept has run. A test that needs the server's entry must wait for it separately.
  explicit RawClient(const QString& name) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = name.toLocal8Bit();
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawClient() { close(fd_); }
  bool connected() const { return connected_; }
  void Send(const Bytes& bytes) { EXPECT_EQ(write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // Blocks until the server closes its end (an end of file, or a reset when it
  // closed with bytes unread).
  bool WaitForServerClose() {
    char c;
    return read(fd_, &c, 1) <= 0;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// Builds a frame by hand: tag, count, then the body as given. Nothing ties count to the body's
// size, so a test can make headers that lie.
Bytes Frame(uint32_t count, const Bytes& body) {
  Bytes b(8 + body.size());
  const uint32_t header[2] = {kOpenFrameTag, count};  // little-endian machine, as the frames
  std::memcpy(b.data(), header, sizeof header);
  std::copy(body.begin(), body.end(), b.begin() + 8);
  return b;
}

Bytes Good(const char16_t* path) { return EncodeOpenFrame(path); }

class InstanceServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    name_ = InstanceServerName(dir_.path());
    ASSERT_TRUE(server_.Listen(name_));
  }
  // Paths the server handed on, read from the main thread only.
  bool WaitForPaths(int count) {
    // Waiting this way runs the event loop; a plain sleep here would keep the server from
    // accepting or reading anything.
    return QTest::qWaitFor([&] { return int(opened_.size()) >= count; }, 5000);
  }

  QTemporaryDir dir_;
  QString name_;
  QStringList opened_;
  int brought_forward_ = 0;
  // Declared last so that it is destroyed first, while the list and counter its callbacks write to
  // still exist.
  InstanceServer server_{[this](const QString& p) { opened_.append(p); }, [this] { ++brought_forward_; }};
};

TEST_F(InstanceServerTest, PathsFromAnotherThreadArriveInOrder) {
  std::thread sender([this] {
    RawClient client(name_);
    ASSERT_TRUE(client.connected());
    client.Send(Good(u"/images/a.jpg"));
    client.Send(Good(u"/images/\u00fcber.tif"));
  });
  ASSERT_TRUE(WaitForPaths(2));
  sender.join();
  EXPECT_EQ(opened_, (QStringList{"/images/a.jpg", QString::fromUtf8("/images/\u00fcber.tif")}));
  EXPECT_EQ(brought_forward_, 1);
}

// Each malformed frame comes on its own connection, followed by a good frame on a
// fresh one: the bad frame is dropped and the server keeps serving.
TEST_F(InstanceServerTest, MalformedFramesAreDroppedAndServingGoesOn) {
  // The count is in bytes, two for each UTF-16 unit, so 5 cannot be right. 65538 is even, so only
  // the limit can refuse it, and just 64 body bytes follow, so the refusal has to come from the
  // header. The third frame has a valid header and a full body of 4 bytes; it costs the frame but
  // not the connection, so the sender does not wait for a close there.
  const struct {
    const char* name;
    Bytes bad;
    bool server_closes;
    const char16_t* following;
  } cases[] = {
      {"odd count", Frame(5, {'a', 0, 'b', 0, 0}), true, u"one.png"},
      {"count above 65,536", Frame(65538, Bytes(64, 'x')), true, u"two.png"},
      {"no terminating zero", Frame(4, {'a', 0, 'b', 0}), false, u"three.png"},
  };
  std::thread sender([&] {
    for (const auto& c : cases) {
      RawClient bad(name_);
      ASSERT_TRUE(bad.connected());
      bad.Send(c.bad);
      if (c.server_closes) {
        EXPECT_TRUE(bad.WaitForServerClose()) << c.name;
      }
      RawClient good(name_);
      ASSERT_TRUE(good.connected());
      good.Send(Good(c.following));
    }
  });
  ASSERT_TRUE(WaitForPaths(3));
  sender.join();
  EXPECT_EQ(opened_, (QStringList{"one.png", "two.png", "three.png"}));
  // The odd count and the oversized count break their connections; the missing zero does not.
  EXPECT_EQ(server_.BrokenConnections(), 2);
  // The frame without its zero is dropped when its bytes are in, whenever that is.
  EXPECT_TRUE(QTest::qWaitFor([&] { return server_.DroppedFrames() == 1; }, 5000));
}

TEST(InstanceServerStall, StalledSenderIsClosedAfterTwoSecondsOnTheClock) {
  // Must stand before the server is used, so that each connection's progress time comes from this
  // clock.
  win::VirtualClockScope clock;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QStringList opened;
  InstanceServer server([&](const QString& p) { opened.append(p); }, nullptr);
  const QString name = InstanceServerName(dir.path());
  ASSERT_TRUE(server.Listen(name));

  std::promise<void> half_sent;
  std::thread sender([&] {
    RawClient stalled(name);
    ASSERT_TRUE(stalled.connected());
    const Bytes frame = Good(u"never.jpg");
    // Eleven bytes are the 8-byte header and 3 bytes of the path, so the frame stays incomplete.
    stalled.Send(Bytes(frame.begin(), frame.begin() + 11));
    half_sent.set_value();
    EXPECT_TRUE(stalled.WaitForServerClose());
    RawClient next(name);
    ASSERT_TRUE(next.connected());
    next.Send(Good(u"after.jpg"));
  });
  half_sent.get_future().wait();
  // The entry must exist before the clock moves, or its progress time would be taken after the
  // advance and the ages below would be wrong.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.OpenConnections() == 1; }, 5000));
  // Advance takes nanoseconds: this makes the age 1999 ms, one short of the limit, and the next
  // step makes it exactly 2000, which already counts as stalled.
  clock->Advance(1999'000'000);
  server.DropStalled();
  EXPECT_EQ(server.OpenConnections(), 1);
  clock->Advance(1'000'000);
  server.DropStalled();
  EXPECT_EQ(server.OpenConnections(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
  sender.join();
  EXPECT_EQ(opened, QStringList{"after.jpg"});
}

TEST(InstanceLock, OneHolderAtATimeAndFreeAfterRelease) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto first = TryTakeInstanceLock(dir.path());
  ASSERT_NE(first, nullptr);
  // The lock also excludes a second holder within the same process, which lets one test play both
  // instances.
  EXPECT_EQ(TryTakeInstanceLock(dir.path()), nullptr);
  first.reset();
  EXPECT_NE(TryTakeInstanceLock(dir.path()), nullptr);
}

TEST(InstanceLock, HandOverWithoutServerAnswersFalse) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_FALSE(HandOverFiles(InstanceServerName(dir.path()), {"a.jpg"}));
}

}  // namespace
}  // namespace kestrix

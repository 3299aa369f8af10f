#include "network/session_counter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace ostrel {
namespace {

// A name of this test run alone, removed at the end.
class SessionCounterTest : public ::testing::Test {
 protected:
  SessionCounterTest()
      : name_("/ostrel-session-test-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  ~SessionCounterTest() override { boost::interprocess::shared_memory_object::remove(name_.c_str()); }
  std::string name_;
};

TEST_F(SessionCounterTest, TwoMappingsOfOneNameShareTheCounter) {
  SessionCounter a(name_);
  SessionCounter b(name_);
  ASSERT_TRUE(a.shared());
  ASSERT_TRUE(b.shared());
  EXPECT_EQ(a.value(), 0u);
  EXPECT_EQ(a.NextSession(), 1);
  EXPECT_EQ(b.NextSession(), 2);
  EXPECT_EQ(a.NextSession(), 3);
  EXPECT_EQ(b.value(), 3u);
}

TEST_F(SessionCounterTest, ASessionByteIsNeverZero) {
  SessionCounter counter(name_);
  counter.SetForTesting(0x1FF);
  EXPECT_EQ(counter.NextSession(), 1);  // 0x200 has low byte 0: taken again
  EXPECT_EQ(counter.value(), 0x201u);
  counter.SetForTesting(0xFFFFFFFEu);
  EXPECT_EQ(counter.NextSession(), 0xFF);
  EXPECT_EQ(counter.NextSession(), 1);  // wraps past 0
}

TEST_F(SessionCounterTest, EveryUserMayMapTheCounterWhateverTheUmask) {
  const mode_t saved = ::umask(077);
  { SessionCounter counter(name_); }
  ::umask(saved);
  struct stat st{};
  ASSERT_EQ(::stat(("/dev/shm" + name_).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u);
  EXPECT_EQ(st.st_size, 4);
}

TEST_F(SessionCounterTest, AnUnusableNameCountsInTheProcessAlone) {
  SessionCounter counter("/no/such/dir/counter");
  EXPECT_FALSE(counter.shared());
  EXPECT_EQ(counter.NextSession(), 1);
  EXPECT_EQ(counter.NextSession(), 2);
}

}  // namespace
}  // namespace ostrel

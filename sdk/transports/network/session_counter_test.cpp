#include "network/session_counter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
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
  ~SessionCounterTest() override { ::shm_unlink(name_.c_str()); }
  std::string Path() const { return "/dev/shm" + name_; }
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

// What another user may do to the shared object while this process uses it: the
// counter then counts on its private word (no signal, no session byte 0), going on
// from where the shared count stood; a counter made later does not trust the object.
// (A link put in the object's place leaves the open object as it was.)
TEST_F(SessionCounterTest, ATamperedCounterFallsBackToAPrivateOne) {
  const struct {
    const char* what;
    void (*tamper)(const std::string& path);
    bool open_object_changed;
    bool later_trusts;
  } kCases[] = {
      {"truncated to 0 bytes", [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 0), 0); }, true,
       true},  // an empty object is what a new one looks like
      {"grown to a page", [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 4096), 0); }, true,
       false},
      {"replaced by a link",
       [](const std::string& path) {
         ASSERT_EQ(::unlink(path.c_str()), 0);
         ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
       },
       false, false},
      {"given to another user",
       [](const std::string& path) {
         if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the object away";
         ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
       },
       true, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ::shm_unlink(name_.c_str());
    SessionCounter counter(name_);
    ASSERT_TRUE(counter.shared());
    counter.SetForTesting(0x41);
    c.tamper(Path());
    if (::testing::Test::IsSkipped()) return;
    EXPECT_EQ(counter.NextSession(), 0x42);
    EXPECT_EQ(counter.shared(), !c.open_object_changed);
    EXPECT_EQ(counter.NextSession(), 0x43);
    SessionCounter later(name_);
    EXPECT_EQ(later.shared(), c.later_trusts);
    EXPECT_NE(later.NextSession(), 0);
    ::unlink(Path().c_str());
  }
}

}  // namespace
}  // namespace ostrel

// How the program runs the FITS helper: a minimal environment, a wall-clock limit
// beside the helper's own CPU limit, and a sealed memory file for its answer.
#include "imaging/dib_fixtures.h"
#include "imaging/fits_files.h"
#include "imaging/fits_inflate.h"
#include "imaging/fits_oracle.h"
#include "imaging/memory_budget.h"
#include "win/virtual_clock.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

namespace kestrix {
namespace {

using namespace fits_test;

class FitsHelper : public ::testing::Test {
 protected:
  void SetUp() override { SetFitsInflaterPath(KX_FITS_INFLATER); }
  void TearDown() override {
    SetFitsInflaterPath({});
    SetFitsInflaterWallSeconds(0);
  }
  static Dib Picture() {
    Dib d = fixtures::Blank(6, 4, 24);
    fixtures::Noise(d, 4);
    return d;
  }
};

bool SameDib(const Dib& a, const Dib& b) {
  return a && b && std::memcmp(&a.header(), &b.header(), 40) == 0 && fixtures::Pixels(a) == fixtures::Pixels(b);
}

// The helper's plain copy is sealed before the program reads it: neither the helper
// nor anything it left running can change it afterwards.
TEST_F(FitsHelper, TheHelpersMemoryFileIsSealed) {
  const std::string path = Folder("fits_sealed") + "/rice.fits";
  const Dib picture = Picture();
  ASSERT_EQ(SaveFitsImage(path, picture, {2, 0}, false), 0);
  const int source = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(source, 0);
  const int plain = InflateCompressedFits(source, ImageMemoryBudget());
  ::close(source);
  ASSERT_GE(plain, 0);
  constexpr int kSeals = F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW;
  EXPECT_EQ(::fcntl(plain, F_GET_SEALS) & kSeals, kSeals);
  const off_t size = ::lseek(plain, 0, SEEK_END);
  EXPECT_GT(size, 0);
  EXPECT_EQ(::pwrite(plain, "x", 1, 0), -1);
  EXPECT_EQ(::write(plain, "x", 1), -1);
  EXPECT_NE(::ftruncate(plain, 0), 0);
  EXPECT_NE(::ftruncate(plain, size + 2880), 0);
  EXPECT_EQ(::lseek(plain, 0, SEEK_END), size);
  ::close(plain);
  EXPECT_TRUE(SameDib(OpenFitsImage(path), picture));
}

// Nothing of the program's environment reaches the helper.
TEST_F(FitsHelper, TheHelperRunsWithAMinimalEnvironment) {
  const std::string dir = Folder("fits_helper_env");
  const Dib picture = Picture();
  const std::string plain = dir + "/plain.fits", compressed = dir + "/gzip.fits", seen = dir + "/env.txt";
  ASSERT_EQ(SaveFitsImage(plain, picture, {}, false), 0);
  ASSERT_EQ(SaveFitsImage(compressed, picture, {1, 0}, false), 0);
  const std::string script = dir + "/helper.sh";
  std::ofstream(script, std::ios::trunc) << "#!/bin/sh\nenv > '" << seen << "'\ncat '" << plain << "' >&4\n";
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  SetFitsInflaterPath(script);
  ::setenv("KX_FITS_PROBE", "planted", 1);
  ::setenv("LD_PRELOAD", "", 1);
  const Dib read = OpenFitsImage(compressed);
  ::unsetenv("KX_FITS_PROBE");
  ::unsetenv("LD_PRELOAD");
  EXPECT_TRUE(SameDib(read, picture));
  std::set<std::string> names;
  std::ifstream in(seen);
  for (std::string line; std::getline(in, line);) names.insert(line.substr(0, line.find('=')));
  // The shell adds its own PWD (and some shells more); nothing else comes from outside.
  EXPECT_TRUE(names.count("PATH"));
  for (const char* name : {"KX_FITS_PROBE", "LD_PRELOAD", "HOME", "ASAN_OPTIONS", "TMPDIR"})
    EXPECT_FALSE(names.count(name)) << name;
  EXPECT_LE(names.size(), 5u);
}

// A helper that spends no CPU time (blocked, stopped) is ended by the wall-clock limit
// and reaped: the file is refused and no process is left behind.
TEST_F(FitsHelper, AHelperThatHangsIsEndedByTheWallClockLimit) {
  const std::string dir = Folder("fits_helper_hangs");
  const std::string compressed = dir + "/gzip.fits";
  ASSERT_EQ(SaveFitsImage(compressed, Picture(), {1, 0}, false), 0);
  const std::string script = dir + "/helper.sh";
  // Without the limit the open would wait out the sleep and find no file written.
  std::ofstream(script, std::ios::trunc) << "#!/bin/sh\nexec sleep 20\n";
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  SetFitsInflaterPath(script);
  SetFitsInflaterWallSeconds(30);
  {
    win::VirtualClockScope clock;
    const uint64_t start = clock->SteadyNs();
    EXPECT_FALSE(OpenFitsImage(compressed));
    EXPECT_GE(clock->SteadyNs() - start, uint64_t(30) * 1000000000u);
  }
  SetFitsInflaterWallSeconds(0);
  const pid_t left = ::waitpid(-1, nullptr, WNOHANG);
  const int error = errno;
  EXPECT_EQ(left, -1);
  EXPECT_EQ(error, ECHILD);
}

}  // namespace
}  // namespace kestrix

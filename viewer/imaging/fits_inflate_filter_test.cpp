// The FITS helper's system-call filter, in a forked child: the work an inflater does
// passes, anything that reaches outside its descriptors kills the process.
#include "imaging/fits_inflate_filter.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <linux/seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace kestrix {
namespace {

// The status of a child that installs the filter and then runs `body` (exit 0 after it).
int StatusUnderFilter(const std::function<void(int out)>& body, int out = -1) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!RestrictToInflaterCalls()) ::_exit(90);
    body(out);
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

TEST(FitsHelperFilter, AnInflatersWorkPasses) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const int status = StatusUnderFilter(
      [](int out) {
        // Memory small and large, reading and seeking an open file, writing the answer.
        std::vector<uint8_t> big(size_t(64) << 20, 1);
        void* mapped = ::mmap(nullptr, 1 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) ::_exit(91);
        ::munmap(mapped, 1 << 20);
        char* small = static_cast<char*>(std::malloc(100));
        std::strcpy(small, "inflated");
        if (::write(out, small, 8) != 8) ::_exit(92);
        std::free(small);
        ::close(out);
        if (big[12345] != 1) ::_exit(93);
      },
      pipe_fds[1]);
  ::close(pipe_fds[1]);
  char got[16] = {};
  EXPECT_EQ(::read(pipe_fds[0], got, sizeof got), 8);
  ::close(pipe_fds[0]);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_STREQ(got, "inflated");
}

TEST(FitsHelperFilter, ReachingOutsideKillsTheHelper) {
  struct Case {
    const char* name;
    std::function<void(int)> body;
  };
  const Case cases[] = {
      {"open a file", [](int) { ::open("/etc/passwd", O_RDONLY | O_CLOEXEC); }},
      {"create a file", [](int) { ::open("/tmp/kx_filter_probe", O_WRONLY | O_CREAT | O_CLOEXEC, 0600); }},
      {"a socket", [](int) { ::socket(AF_INET, SOCK_STREAM, 0); }},
      {"start a program",
       [](int) {
         char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
         ::execve("/bin/true", argv, nullptr);
       }},
      {"a new process", [](int) { ::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0); }},
      {"signal another process", [](int) { ::kill(1, 0); }},
      {"change the filter", [](int) { ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_STRICT); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int status = StatusUnderFilter(c.body);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSYS);
  }
  EXPECT_NE(::access("/tmp/kx_filter_probe", F_OK), 0);
}

}  // namespace
}  // namespace kestrix

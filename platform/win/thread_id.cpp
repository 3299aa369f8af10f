#include "win/thread_id.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace win {

uint32_t CurrentThreadId() {
  // Kernel thread ids are positive pid_t values (at most 2^22), so they fit 32 bits
  // as Windows thread ids do. Not cached: a forked child's thread has a new id.
  return uint32_t(::syscall(SYS_gettid));
}

}  // namespace win

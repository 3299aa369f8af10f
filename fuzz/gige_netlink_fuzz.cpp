// The adapter-change thread's walk over rtnetlink notices, on arbitrary bytes: it
// never reads past the buffer and never counts more notices than headers fit.
#include <linux/netlink.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "network/adapter_watch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes, so that any read past it is seen.
  std::vector<uint8_t> buffer(data, data + size);
  const size_t count = ostrel::CountNetlinkNotices(buffer.data(), buffer.size());
  if (count > size / sizeof(nlmsghdr)) __builtin_trap();
  return 0;
}

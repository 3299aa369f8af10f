// Writes the seed corpus of the nosepiece reply fuzz target from the tests' frames:
// nose_fuzz_seeds <source>/fuzz/corpus. Each seed is the objective count, then reads
// as a length byte and that many bytes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nose_pty.h"

namespace {

using kestrix::camera::testing::Bytes;
using kestrix::camera::testing::Reply;

std::string Seed(int objectives, const std::vector<std::string>& reads) {
  std::string s(1, char(objectives));
  for (const std::string& r : reads) s += char(uint8_t(r.size())) + r;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::path(argv[1]) / "nose_reply_fuzz";
  std::filesystem::create_directories(folder);
  const std::string reply = Reply(3);
  const struct {
    const char* name;
    std::string bytes;
  } kSeeds[] = {
      {"whole_reply", Seed(5, {Reply(3)})},
      {"split_four_three", Seed(5, {reply.substr(0, 4), reply.substr(4)})},
      {"noise_before", Seed(5, {Bytes({0x00, 0xFF, 0x5A}) + Reply(1)})},
      {"two_in_one_read", Seed(5, {Reply(5) + Reply(2)})},
      {"beyond_the_objectives", Seed(5, {Reply(7)})},
      {"sync_stream", Seed(9, {std::string(200, '\x5A'), std::string(200, '\xA5')})},
      {"cut_header", Seed(9, {std::string(20, '\x11') + reply.substr(0, 6), reply.substr(6)})},
  };
  for (const auto& seed : kSeeds) {
    std::ofstream out(folder / seed.name, std::ios::binary | std::ios::trunc);
    out.write(seed.bytes.data(), std::streamsize(seed.bytes.size()));
    if (!out) return 1;
  }
  return 0;
}

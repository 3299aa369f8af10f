// Writes the seed corpus of pixwork_ops_fuzz: each operation once on small test
// pictures (16 x 12) in the forms it takes. Usage: pixwork_ops_fuzz_seeds <folder>.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pixwork/pixwork.h"
#include "pixwork/pixwork_test_pictures.h"

#include <opencv2/imgproc.hpp>

namespace {

// Operation byte, eight parameter bytes, then the block (header and pixels).
std::vector<uint8_t> Seed(int op, std::vector<int8_t> params, const std::vector<uint8_t>& block) {
  // The fuzz target reads the block from byte 9, so the parameters must fill exactly eight bytes:
  // {5, 20} gains six zeros, and without them the header would start too early.
  params.resize(8, 0);
  std::vector<uint8_t> seed = {uint8_t(op)};
  for (const int8_t p : params) seed.push_back(uint8_t(p));
  seed.insert(seed.end(), block.begin(), block.end());
  return seed;
}

std::vector<uint8_t> Picture(uint16_t bitCount) {
  const cv::Mat picture = pixwork_test::TestPicture(16, 12, 3);
  cv::Mat rows;
  if (bitCount == 8) {
    cv::cvtColor(picture, rows, cv::COLOR_BGR2GRAY);
  } else if (bitCount == 48) {
    // Scaling by 256 spreads the 8-bit samples over the 16-bit range, so 255 becomes 65280.
    picture.convertTo(rows, CV_16UC3, 256.0);
  } else {
    rows = picture;
  }
  return pixwork_test::DibOf(rows, bitCount).bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::vector<uint8_t> colour = Picture(24);
  const std::vector<uint8_t> grey = Picture(8);
  const std::vector<uint8_t> deep = Picture(48);
  // Parameters are stored before the target's scaling: nlm's first 20 arrives as 20 / 4 = 5.0,
  // bm3d's 32 as 32 / 16 = 2.0, clahe's 5 as 10. For hdr, the third value 0 keeps the brightened
  // copy as the last picture and the fourth passes three pictures.
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds = {
      {"nlm", Seed(0, {20, 20, 3, 7}, colour)},
      {"bm3d", Seed(1, {32, 4, 9}, grey)},
      {"bilateral", Seed(2, {5, 20}, deep)},
      {"clahe", Seed(3, {5}, colour)},
      {"unsharp", Seed(4, {2, 3, 10}, deep)},
      {"llc", Seed(5, {51}, grey)},
      {"edgepreserving", Seed(6, {1, 10, 40}, deep)},
      {"detailenhance", Seed(7, {10, 15}, colour)},
      {"entropy", Seed(8, {16, 12, 3}, std::vector<uint8_t>(colour.begin() + 40, colour.end()))},
      {"matcher", Seed(9, {16, 12}, std::vector<uint8_t>(colour.begin() + 40, colour.end()))},
      {"hdr", Seed(10, {0, 0, 0, 3}, colour)},
  };
  // The folder must already exist, since fopen creates only the file; an earlier seed of the same
  // name is overwritten.
  for (const auto& [name, bytes] : seeds) {
    const std::string path = std::string(argv[1]) + "/" + name + ".bin";
    FILE* f = std::fopen(path.c_str(), "wb");
    // Closing is checked too, because buffered bytes may reach the disk only then.
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

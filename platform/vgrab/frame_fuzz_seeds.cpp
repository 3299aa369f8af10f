// Writes the seed corpus of the frame converter's fuzz target with the test fixtures:
// one small frame of each form the converter takes, in the fuzz input's byte form.
//   vgrab_frame_seeds <corpus folder>
#include <cstdio>
#include <fstream>
#include <string>

#include "testing/frame_fixtures.h"

int main(int argc, char** argv) {
  using namespace vgrab;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  std::string error;
  SourceFrame mjpeg = testing::MjpegFrame(16, 16, &error);
  if (mjpeg.data.empty()) {
    std::fprintf(stderr, "mjpeg: %s\n", error.c_str());
    return 1;
  }
  SourceFrame bgr24 = testing::Shaped(PixelForm::kBgr24, 5, 4, 20, true);
  bgr24.data.assign(80, 0x40);
  SourceFrame bgr48 = testing::Shaped(PixelForm::kBgr48, 3, 2);
  bgr48.data.assign(36, 0x81);
  SourceFrame odd_yuyv = testing::YuyvFrame(16, 4);
  odd_yuyv.width = 15;
  const std::pair<const char*, SourceFrame> seeds[] = {
      {"yuyv", testing::YuyvFrame(16, 8)},   {"yuyv-padded", testing::YuyvFrame(18, 4, 40)},
      {"nv12", testing::Nv12Frame(16, 8)},   {"grey", testing::GreyFrame(7, 5, 8)},
      {"bgr24", bgr24},                      {"bgr48", bgr48},
      {"mjpeg", mjpeg},                      {"yuyv-odd-width", odd_yuyv},
  };
  for (const auto& [name, frame] : seeds) {
    const std::vector<uint8_t> bytes = testing::ToFuzzInput(frame);
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "%s: cannot write\n", name);
      return 1;
    }
  }
  return 0;
}

#pragma once
// Fixtures of the browser's Qt-free tests: a scratch folder per test, pictures written
// through Rastio, file times set where a test needs an order of times.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/dib_fixtures.h"
#include "rastio/rastio.h"

namespace kestrix::browse::testing {

// A fresh folder below the test's scratch space; its path ends in '/'.
inline std::string ScratchFolder(const std::string& name) {
  const char* base = std::getenv("OSTREL_TEST_TMP");
  const std::filesystem::path dir =
      std::filesystem::path(base ? base : "/tmp") / (name + "." + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

// A noisy 24-bit picture of w x h saved at `path` in the format its extension names.
inline bool WritePicture(const std::string& path, int w, int h, uint32_t seed = 1) {
  Dib picture = fixtures::Blank(w, h, 24);
  fixtures::Noise(picture, seed);
  return Rastio_Save(path.c_str(), reinterpret_cast<const BITMAPINFOHEADER*>(picture.data()), nullptr) != 0;
}

// Sets a file's last-write time, `seconds` since 1970 (the link itself with `link`).
inline void SetFileTime(const std::string& path, int64_t seconds, bool link = false) {
  const timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, link ? AT_SYMLINK_NOFOLLOW : 0);
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace kestrix::browse::testing

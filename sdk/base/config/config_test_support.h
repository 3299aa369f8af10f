// Test helpers for the configuration object: a private temporary folder that also
// holds the registry hives, and a device storage held in memory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/config/config_storage.h"
#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "ostrel.h"
#include "win/hresult.h"

namespace ostrel::testing {

// A device storage of `size` bytes (erased: 0xFF).
class FakeStorage : public ConfigStorage {
 public:
  explicit FakeStorage(size_t size) : bytes(size, 0xFF) {}

  int32_t read_EEPROM(uint32_t address, uint8_t* buffer, uint32_t length) override {
    if (fail_reads) return E_GEN_FAILURE;
    if (address >= bytes.size()) return E_INVALIDARG;
    uint32_t n = uint32_t(std::min<size_t>(length, bytes.size() - address));
    if (read_limit >= 0) n = std::min<uint32_t>(n, uint32_t(read_limit));
    std::memcpy(buffer, bytes.data() + address, n);
    return int32_t(n);
  }
  int32_t write_EEPROM(uint32_t address, const uint8_t* data, uint32_t length) override {
    ++writes;
    if (size_t(address) + length > bytes.size()) return E_INVALIDARG;
    const uint32_t n = write_limit >= 0 ? std::min<uint32_t>(length, uint32_t(write_limit)) : length;
    std::memcpy(bytes.data() + address, data, n);
    return int32_t(n);
  }
  int32_t StorageSize() override { return size_answer != 0 ? size_answer : int32_t(bytes.size()); }

  void Put(uint32_t address, const std::vector<uint8_t>& data) {
    std::copy(data.begin(), data.end(), bytes.begin() + address);
  }

  std::vector<uint8_t> bytes;
  int32_t read_limit = -1;   // >= 0: no read answers more bytes than this
  int32_t write_limit = -1;  // >= 0: no write stores more bytes than this
  int32_t size_answer = 0;   // non-zero: answered by StorageSize instead of the size
  bool fail_reads = false;
  int writes = 0;
};

// Each test gets an empty folder, its own registry hives, no application name and
// the default global options; the private flag word is restored afterwards.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("OSTREL_TEST_TMP");
    std::filesystem::path root = base != nullptr ? base : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
    std::string pattern = (root / "cfg.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    setenv("OSTREL_REGISTRY_DIR", (dir_ / "registry").c_str(), 1);
    DllAppName(nullptr);
    saved_flag_ = g_private_flag.load();
    // Normal level, so that every trace line is formatted and checked by the sanitizers.
    g_private_flag.store(kFlagLevelNormal);
    saved_temp_tint_ = g_options.temp_tint;
  }
  void TearDown() override {
    g_private_flag.store(saved_flag_);
    g_options.temp_tint = saved_temp_tint_;
    DllAppName(nullptr);
    unsetenv("OSTREL_REGISTRY_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  std::string WriteFile(const std::string& name, const std::string& text) const {
    const std::string path = PathOf(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::filesystem::path dir_;

 private:
  uint32_t saved_flag_ = 0;
  bool saved_temp_tint_ = true;
};

}  // namespace ostrel::testing

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Loads libvarnix.so by file name and binds names the way the program does.
class VarnixBinding : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = dlopen(VARNIX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    prefix_ = reinterpret_cast<const char* (*)()>(dlsym(handle_, "DllPrefix"));
    ASSERT_NE(prefix_, nullptr);
  }
  void TearDown() override {
    if (handle_ != nullptr) dlclose(handle_);
  }
  void* Bind(const char* name) const {
    char composed[256];
    std::snprintf(composed, sizeof composed, "%s_%s", prefix_(), name);
    return dlsym(handle_, composed);
  }
  using PriFlag = uint32_t (*)(uint32_t, uint32_t);

  void* handle_ = nullptr;
  const char* (*prefix_)() = nullptr;
};

TEST_F(VarnixBinding, PrefixComposesThePrivateFlagFunctionOnly) {
  EXPECT_STREQ(prefix_(), "Varnix");
  EXPECT_NE(Bind("PriFlag"), nullptr);
  // The rest of the program's list is not exported yet: those pointers stay empty.
  for (const char* name : {"Open", "StartPushMode", "Stop", "get_Device", "put_Para", "Capture",
                           "get_Size_ById"})
    EXPECT_EQ(Bind(name), nullptr) << name;
  // Nothing internal leaks out of the library.
  EXPECT_EQ(dlsym(handle_, "g_flags"), nullptr);
}

TEST_F(VarnixBinding, PrivateFlagChangesOnlyTheMaskedBits) {
  const auto pri_flag = reinterpret_cast<PriFlag>(Bind("PriFlag"));
  ASSERT_NE(pri_flag, nullptr);
  struct Step {
    uint32_t value, mask, expected;
  };
  const Step steps[] = {
      {0, 0xFFFFFFFFu, 0},           // start from a known word
      {1, 1, 0x01},                  // RTP over RTSP on
      {32, 32, 0x21},                // factory mode on, bit 0 kept
      {0, 32, 0x01},                 // factory mode off, bit 0 kept
      {0xFF, 0x0C, 0x0D},            // only the masked bits of the value are taken
      {0, 0, 0x0D},                  // empty mask: a read
      {0, 1, 0x0C},
  };
  for (const auto& s : steps)
    EXPECT_EQ(pri_flag(s.value, s.mask), s.expected) << std::hex << s.value << " " << s.mask;
}

}  // namespace

namespace {

// Callers on several threads each own one bit: no change may be lost.
TEST_F(VarnixBinding, ConcurrentChangesOfDifferentBitsAreAllKept) {
  const auto pri_flag = reinterpret_cast<PriFlag>(Bind("PriFlag"));
  ASSERT_NE(pri_flag, nullptr);
  pri_flag(0, 0xFFFFFFFFu);
  std::vector<std::thread> threads;
  for (uint32_t bit = 0; bit < 4; ++bit) {
    threads.emplace_back([pri_flag, bit] {
      for (int i = 0; i < 2000; ++i) {
        pri_flag(0, 1u << bit);
        pri_flag(1u << bit, 1u << bit);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(pri_flag(0, 0), 0x0Fu);
}

}  // namespace

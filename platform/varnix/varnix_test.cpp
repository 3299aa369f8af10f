#include <dlfcn.h>
#include <gtest/gtest.h>

#include "varnix.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
  // Never closed, as the program never unloads it: the library's threads and
  // static tables may outlive any one use.
  void* Bind(const char* name) const {
    char composed[256];
    std::snprintf(composed, sizeof composed, "%s_%s", prefix_(), name);
    return dlsym(handle_, composed);
  }
  using PriFlag = uint32_t (*)(uint32_t, uint32_t);

  void* handle_ = nullptr;
  const char* (*prefix_)() = nullptr;
};

TEST_F(VarnixBinding, EveryNameTheProgramBindsResolves) {
  EXPECT_STREQ(prefix_(), "Varnix");
  // The program's list of bound names, and the enumeration the capture engine uses.
  for (const char* name :
       {"Open", "PriFlag", "StartPushMode", "Stop", "get_Chrome", "get_Duration", "get_HFlip", "get_Device",
        "get_Negative", "get_Para", "get_Size", "get_CapSize", "get_VFlip", "put_Chrome", "put_VFlip",
        "put_HFlip", "put_Negative", "put_Para", "get_Pos", "Capture", "get_Codec", "Dfc", "Step",
        "get_Size_ById", "Enum"})
    EXPECT_NE(Bind(name), nullptr) << name;
  // Nothing internal leaks out of the library.
  EXPECT_EQ(dlsym(handle_, "g_flags"), nullptr);
  EXPECT_EQ(dlsym(handle_, "_ZN6varnix10FindSourceEP13VarnixHandle_"), nullptr);
}

uint32_t U32At(const uint8_t* record, size_t offset) {
  return uint32_t(record[offset]) | uint32_t(record[offset + 1]) << 8 | uint32_t(record[offset + 2]) << 16 |
         uint32_t(record[offset + 3]) << 24;
}
int32_t I32At(const uint8_t* record, size_t offset) { return int32_t(U32At(record, offset)); }

// What the capture engine and the camera panel see: the list, the held camera, and
// the record read by byte offsets as they read it.
TEST_F(VarnixBinding, SimulatedCamerasAreListedOpenedAndDescribed) {
  setenv("VARNIX_SIMULATE", "v1080;vmono;v4k:busy", 1);
  const auto enumerate = reinterpret_cast<int32_t (*)(VarnixEnumEntry*, int32_t)>(Bind("Enum"));
  const auto open = reinterpret_cast<HVarnix (*)(const char*)>(Bind("Open"));
  const auto stop = reinterpret_cast<int32_t (*)(HVarnix)>(Bind("Stop"));
  const auto device = reinterpret_cast<const VarnixDeviceInfo* (*)(HVarnix)>(Bind("get_Device"));
  const auto cap_size = reinterpret_cast<int32_t (*)(HVarnix, int32_t*, int32_t*)>(Bind("get_CapSize"));
  ASSERT_TRUE(enumerate && open && stop && device && cap_size);

  VarnixEnumEntry entries[4] = {};
  ASSERT_EQ(enumerate(entries, 4), 3);
  EXPECT_EQ(entries[0].flags, 0u);
  EXPECT_EQ(entries[1].flags, 0u);
  EXPECT_EQ(entries[2].flags, uint32_t(VARNIX_ENUM_HELD));
  EXPECT_EQ(open(entries[2].id), nullptr);
  EXPECT_EQ(enumerate(entries, 1), 1);  // no more than there is room for

  HVarnix h = open(entries[0].id);
  ASSERT_NE(h, nullptr);
  int32_t w = 0, ht = 0;
  EXPECT_EQ(cap_size(h, &w, &ht), 0);
  EXPECT_EQ(w * 10000 + ht, 3840 * 10000 + 2160);
  const auto* record = reinterpret_cast<const uint8_t*>(device(h));
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(record), entries[0].id);
  EXPECT_STREQ(reinterpret_cast<const char*>(record + 64), "VXv1080-0000");
  EXPECT_STREQ(reinterpret_cast<const char*>(record + 192), "V1080 Simulated");
  // Stills through Capture, white balance by gains and area, on/off automatic balance.
  EXPECT_EQ(U32At(record, 644), 0x8u | 0x10u | 0x40u | 0x800u);
  struct Param {
    int id;
    int32_t fixed, minimum, maximum, def;
  };
  for (const Param& p : {Param{1, 0, 1, 1000000, 10000}, Param{2, 0, 100, 5000, 100}, Param{3, 0, 16, 235, 120},
                         Param{11, 0, 0, 1, 0}, Param{17, 1, 0, 0, 0}, Param{24, 0, 0, 1, 0},
                         Param{32, 0, 0, 3839, 1536}, Param{36, 0, 0, 1, 0}, Param{63, 1, 0, 0, 0}}) {
    const size_t at = 648 + 16 * size_t(p.id);
    EXPECT_EQ(I32At(record, at), p.fixed) << p.id;
    EXPECT_EQ(I32At(record, at + 4), p.minimum) << p.id;
    EXPECT_EQ(I32At(record, at + 8), p.maximum) << p.id;
    EXPECT_EQ(I32At(record, at + 12), p.def) << p.id;
  }
  EXPECT_EQ(U32At(record, 256), 1920u);
  EXPECT_EQ(U32At(record, 260), 1080u);
  EXPECT_EQ(U32At(record, 384), 3u);
  EXPECT_EQ(U32At(record, 392), 2u);
  EXPECT_EQ(U32At(record, 396), 0x47504A4Du);  // "MJPG"
  EXPECT_EQ(stop(h), 0);

  HVarnix mono = open(entries[1].id);
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(cap_size(mono, &w, &ht), 0);
  EXPECT_EQ(w * 10000 + ht, 0);
  EXPECT_EQ(U32At(reinterpret_cast<const uint8_t*>(device(mono)), 468), 1u);  // the chrome query answers
  EXPECT_EQ(stop(mono), 0);
  unsetenv("VARNIX_SIMULATE");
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

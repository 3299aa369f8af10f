// Setting slots of a camera streaming through the real pipeline base and pipeline.
#include <gtest/gtest.h>

#include "device/camera/testing/camera_test_support.h"
#include "device/camera/testing/test_plbase_camera.h"

namespace ostrel::testing {
namespace {

class SettingSlotsTest : public CameraSimTest {
 protected:
  void SetUp() override { PlbSettings() = TestPlbSettings{}; }
  void TearDown() override {
    if (camera_ != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    CameraSimTest::TearDown();
  }
  void OpenPlb(const ModelRecord& record, camsim::PixelEncoding encoding, uint8_t bits) {
    UseRecords({record});
    camera_ = reinterpret_cast<ICam*>(Ostrel_Open(PlugStreaming(encoding, bits, 40).c_str()));
    ASSERT_NE(camera_, nullptr);
  }
  ICam* camera_ = nullptr;
};

struct BlackCase {
  uint16_t r, g, b;
  HRESULT result;
};

TEST_F(SettingSlotsTest, BlackBalanceOfAnEightBitMonochromeModel) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  const BlackCase cases[] = {
      {255, 255, 255, S_OK},
      {256, 256, 256, E_INVALIDARG},  // 2^8 is no 8-bit level
      {1, 2, 3, E_INVALIDARG},        // a monochrome model has one level
      {7, 7, 7, S_OK},
  };
  for (const BlackCase& c : cases) {
    const uint16_t levels[3] = {c.r, c.g, c.b};
    EXPECT_EQ(camera_->put_BlackBalance(levels), c.result) << c.r << " " << c.g << " " << c.b;
  }
  uint16_t got[3] = {};
  ASSERT_EQ(camera_->get_BlackBalance(got), S_OK);
  EXPECT_EQ(got[0], 7);
  EXPECT_EQ(got[2], 7);
  EXPECT_EQ(camera_->put_BlackBalance(nullptr), E_POINTER);
  EXPECT_EQ(camera_->get_BlackBalance(nullptr), E_POINTER);
}

TEST_F(SettingSlotsTest, BlackBalanceOfATwelveBitModel) {
  OpenPlb(MakeTestPlbRecord(true), camsim::PixelEncoding::kRaw16, 12);
  const uint16_t top[3] = {4095, 4095, 4095};
  const uint16_t over[3] = {4096, 4096, 4096};
  EXPECT_EQ(camera_->put_BlackBalance(top), S_OK);
  EXPECT_EQ(camera_->put_BlackBalance(over), E_INVALIDARG);
  uint16_t got[3] = {};
  ASSERT_EQ(camera_->get_BlackBalance(got), S_OK);
  EXPECT_EQ(got[1], 4095);
}

TEST_F(SettingSlotsTest, WithoutPipelineBase) {
  UseRecords({MakeTestRecord()});
  camera_ = reinterpret_cast<ICam*>(Ostrel_Open(PlugStreaming().c_str()));
  ASSERT_NE(camera_, nullptr);
  const uint16_t levels[3] = {1, 1, 1};
  EXPECT_EQ(camera_->put_BlackBalance(levels), E_NOTIMPL);
}

}  // namespace
}  // namespace ostrel::testing

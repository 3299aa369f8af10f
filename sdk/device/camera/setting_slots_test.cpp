// Setting slots of a camera streaming through the real pipeline base and pipeline.
#include <gtest/gtest.h>

#include "device/camera/testing/camera_test_support.h"
#include "device/camera/testing/test_plbase_camera.h"

#include <algorithm>
#include <cstring>
#include <string>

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

namespace ostrel::testing {
namespace {

std::u16string NameOf(const uint8_t* record) {
  std::u16string name;
  for (size_t i = 0; i < 256; i += 2) {
    const char16_t unit = char16_t(record[i] | record[i + 1] << 8);
    if (unit == 0) break;
    name.push_back(unit);
  }
  return name;
}

TEST_F(SettingSlotsTest, PresetList) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  void* out = nullptr;
  ASSERT_EQ(camera_->QueryInterface(kIID_IPreset, &out), S_OK);
  IPreset* presets = static_cast<IPreset*>(out);
  const uint32_t before = presets->get_PresetCount();

  EXPECT_EQ(presets->add_Preset("Tag"), 0);
  EXPECT_EQ(presets->add_Preset("Tag"), -3) << "the same name";
  EXPECT_EQ(presets->add_Preset(""), -2);
  EXPECT_EQ(presets->add_Preset("Nacht \xC3\xBC"), 0);
  ASSERT_EQ(presets->get_PresetCount(), before + 2);

  uint8_t record[512];
  ASSERT_EQ(presets->get_Preset(int32_t(before + 1), record), S_OK);
  EXPECT_EQ(NameOf(record), u"Nacht \u00FC");
  std::memset(record, 0xAA, sizeof record);
  EXPECT_EQ(presets->get_Preset(int32_t(before + 2), record), S_OK);
  EXPECT_EQ(std::count(record, record + sizeof record, 0), 512) << "beyond the list: zeros";
  EXPECT_EQ(presets->get_Preset(0, nullptr), E_POINTER);

  EXPECT_EQ(presets->put_Preset(before + 2), -1);
  EXPECT_EQ(presets->put_Preset(before), 0);
  ASSERT_EQ(presets->get_Preset(int32_t(before), record), S_OK);
  EXPECT_EQ(NameOf(record), u"Tag") << "a new snapshot keeps the name";

  uint8_t two[1024];
  ASSERT_EQ(presets->get_Preset(int32_t(before), two), S_OK);
  ASSERT_EQ(presets->get_Preset(int32_t(before + 1), two + 512), S_OK);
  EXPECT_EQ(presets->put_Presets(nullptr, 0), 0);
  EXPECT_EQ(presets->get_PresetCount(), 0u);
  EXPECT_EQ(presets->put_Presets(two, 2), 0);
  ASSERT_EQ(presets->get_PresetCount(), 2u);
  ASSERT_EQ(presets->get_Preset(1, record), S_OK);
  EXPECT_EQ(std::memcmp(record, two + 512, 512), 0);

  char16_t key[64];
  ASSERT_EQ(presets->get_PresetName(key), S_OK);
  EXPECT_NE(key[0], u'\0');
}

}  // namespace
}  // namespace ostrel::testing

namespace ostrel::testing {
namespace {

TEST_F(SettingSlotsTest, SerialNumberAndProductionDate) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  const HOstrel h = reinterpret_cast<HOstrel>(camera_);
  char serial[32];
  EXPECT_EQ(Ostrel_get_SerialNumber(h, serial), E_NOTIMPL) << "no serial record read";
  EXPECT_EQ(Ostrel_get_SerialNumber(h, nullptr), E_POINTER);

  PlBase& base = *static_cast<TestPlbCamera*>(camera_);
  std::memset(base.m_serial, 0, sizeof base.m_serial);
  std::memcpy(base.m_serial, "AB240317XYZ", 11);
  base.m_serial_length = 11;
  ASSERT_EQ(Ostrel_get_SerialNumber(h, serial), S_OK);
  EXPECT_STREQ(serial, "AB240317XYZ");
  char date[16];
  ASSERT_EQ(Ostrel_get_ProductionDate(h, date), S_OK);
  EXPECT_STREQ(date, "20240317");
  EXPECT_EQ(DllReadPtr(h, "productiondate", 8, date), E_INVALIDARG) << "nine bytes with the terminator";
}

}  // namespace
}  // namespace ostrel::testing

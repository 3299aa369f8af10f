// Correction switches, one-shot captures and correction files of a camera on the real
// pipeline base, and the raw format it reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/plbase/plbase.h"
#include "device/camera/base_impl.h"
#include "device/camera/testing/camera_test_support.h"
#include "device/camera/testing/test_plbase_camera.h"

namespace ostrel::testing {
namespace {

void IgnoreEvent(unsigned, void*) {}

constexpr uint32_t FourCC(const char (&c)[5]) {
  return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 |
         uint32_t(uint8_t(c[3])) << 24;
}

class CorrectionSlotsTest : public CameraSimTest {
 protected:
  void SetUp() override { PlbSettings() = TestPlbSettings{}; }
  void TearDown() override {
    if (camera_ != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    CameraSimTest::TearDown();
  }
  void Open(bool colour = false) {
    ModelRecord record = MakeTestPlbRecord();
    if (colour) {
      record.info.flag &= ~kFlagMono;
      PlbSettings().output_format = 0;
    }
    UseRecords({record});
    ICam* camera = reinterpret_cast<ICam*>(Ostrel_Open(PlugStreaming().c_str()));
    ASSERT_NE(camera, nullptr);
    camera_ = dynamic_cast<BaseImpl*>(camera);
    base_ = dynamic_cast<PlBase*>(camera);
  }
  HRESULT Start() {
    return camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &IgnoreEvent, nullptr, nullptr,
                          nullptr, 0);
  }

  BaseImpl* camera_ = nullptr;
  PlBase* base_ = nullptr;
};

TEST_F(CorrectionSlotsTest, SwitchesOfTheThreeCorrections) {
  Open();
  struct Slots {
    HRESULT (BaseImpl::*get)(int32_t*);
    HRESULT (BaseImpl::*put)(int32_t);
    HRESULT (BaseImpl::*once)();
    uint32_t option;
  };
  const Slots slots[] = {
      {&BaseImpl::get_Ffc, &BaseImpl::put_Ffc, &BaseImpl::FfcOnce, 27},
      {&BaseImpl::get_Dfc, &BaseImpl::put_Dfc, &BaseImpl::DfcOnce, 29},
      {&BaseImpl::get_Fpnc, &BaseImpl::put_Fpnc, &BaseImpl::FpncOnce, 103},
  };
  for (const Slots& s : slots) {
    SCOPED_TRACE(s.option);
    int32_t value = -1;
    EXPECT_EQ((camera_->*s.get)(nullptr), E_POINTER);
    ASSERT_EQ((camera_->*s.get)(&value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ((camera_->*s.put)(1), E_UNEXPECTED) << "no reference to switch on";
    EXPECT_EQ((camera_->*s.put)(7), E_INVALIDARG);
    EXPECT_EQ((camera_->*s.put)(int32_t(0xFF000004u)), S_OK) << "frames a reference averages";
    EXPECT_EQ((camera_->*s.once)(), E_UNEXPECTED) << "a reference is taken from a running stream";
  }
  ASSERT_EQ(Start(), S_OK);
  for (const Slots& s : slots) {
    SCOPED_TRACE(s.option);
    ASSERT_EQ((camera_->*s.once)(), S_OK);
    int32_t value = 0;
    ASSERT_EQ(camera_->get_Option(s.option, &value), S_OK);
    // Collecting: the low byte 2, the frames taken so far, the frames wanted above.
    EXPECT_EQ(value & 0xFF, 2);
    EXPECT_EQ(uint32_t(value) >> 16, 4u);
  }
  EXPECT_EQ(camera_->Stop(), S_OK);
}

TEST_F(CorrectionSlotsTest, CorrectionFilesNeedAReferenceOrAReadableFile) {
  Open();
  const std::string missing = (std::filesystem::path(::testing::TempDir()) / "no_such.ffc").string();
  std::filesystem::remove(missing);
  EXPECT_EQ(camera_->FfcExport(missing.c_str()), E_UNEXPECTED) << "no reference yet";
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(camera_->FfcImport(missing.c_str()), E_INVALIDARG);
  EXPECT_EQ(camera_->DfcImport(missing.c_str()), E_INVALIDARG);
  EXPECT_EQ(camera_->FpncImport(nullptr), E_POINTER);
  int32_t value = -1;
  ASSERT_EQ(camera_->get_Dfc(&value), S_OK);
  EXPECT_EQ(value, 0) << "a failed import switches nothing on";
}

TEST_F(CorrectionSlotsTest, RawFormatOfMonochromeAndBayerModels) {
  Open();
  uint32_t code = 0, bits = 0;
  ASSERT_EQ(camera_->get_RawFormat(&code, &bits), S_OK);
  EXPECT_EQ(code, FourCC("YYYY"));
  EXPECT_EQ(bits, 8u);
  EXPECT_EQ(camera_->get_RawFormat(nullptr, nullptr), S_OK) << "either output may be left out";
  Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
  camera_ = nullptr;

  Open(true);
  const struct {
    uint8_t bayer;
    uint32_t code;
  } cases[] = {{0, FourCC("GBRG")}, {1, FourCC("RGGB")}, {2, FourCC("BGGR")}, {3, FourCC("GRBG")}};
  for (const auto& c : cases) {
    base_->m_bayer = c.bayer;
    ASSERT_EQ(camera_->get_RawFormat(&code, nullptr), S_OK);
    EXPECT_EQ(code, c.code) << int(c.bayer);
  }
}

}  // namespace
}  // namespace ostrel::testing

// IoControl of an open (simulated) camera in front of a recording I/O part: ranges
// from the control table, line handling, read types, and the settings kept in the
// camera's configuration.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/config/implcfg.h"
#include "base/sensor/cio.h"
#include "device/camera/impl_usb.h"
#include "device/camera/testing/camera_test_support.h"

namespace ostrel::testing {
namespace {

// Opens simulated cameras and checks which I/O requests pass the range checks, with which line and
// value they arrive, and which of them stay in the configuration. Requests enter through the
// exported call or the camera's own IoControl, and a recorder stands in for the I/O part. Tests
// that use OpenCamera attach the fixture's recorder by hand; the others install a factory whose
// driver is itself the recorder. The recorded calls live in that driver, so those tests read them
// before closing the camera.
struct IoCall {
  uint32_t line, type;
  int32_t value;
};

class RecordingIo : public CIo {
 public:
  HRESULT IoControl(uint32_t line, uint32_t type, int32_t value, int32_t* out) override {
    calls.push_back({line, type, value});
    // Odd types are reads: type 7 stores 77 through the pointer, type 6 leaves it alone. A null
    // pointer must therefore be stopped before it gets here for an odd type.
    if ((type & 1) != 0) *out = 77;
    return answer;
  }
  HRESULT SetTriggerSourceStored(uint8_t source) override {
    trigger_source = source;
    return S_OK;
  }
  std::vector<IoCall> calls;
  // -1 lies outside uint8_t, so it can only mean that no source was handed over.
  int trigger_source = -1;
  HRESULT answer = S_OK;
};

class IoControlTest : public CameraSimTest {
 protected:
  // The camera holds a pointer to io_, so it is closed while the fixture's members still exist.
  // Tests that open their own camera leave camera_ null and close it themselves; removing a file
  // that was never written is no error.
  void TearDown() override {
    if (camera_ != nullptr) Ostrel_Close(handle());
    std::filesystem::remove(config_file_);
    CameraSimTest::TearDown();
  }
  void OpenCamera(uint32_t lines, bool attach = true) {
    ModelRecord record = MakeTestRecord();
    record.info.ioctrol = lines;
    record.expomax = 1000000;
    UseRecords({record});
    // The test's name in the path keeps settings stored by one test out of another.
    config_file_ = std::filesystem::path(::testing::TempDir()) /
                   ("io_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json");
    camera_ = Open(PlugStreaming() + ";json=" + config_file_.string());
    ASSERT_NE(camera_, nullptr);
    if (attach) camera_->AttachIo(&io_);
  }
  // The handle is the address of the ICam base. reinterpret_cast does not adjust a pointer, so the
  // static_cast has to come first.
  HOstrel handle() { return reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)); }

  RecordingIo io_;
  TestCamera* camera_ = nullptr;
  std::filesystem::path config_file_;
};

TEST_F(IoControlTest, SetValuesAreCheckedAgainstTheTable) {
  OpenCamera(2);
  struct Case {
    uint32_t line, type;
    int32_t value;
    HRESULT result;
    uint32_t reached_line;  // line the I/O part got; ~0u: not called
  };
  const Case cases[] = {
      {1, 6, 5, S_OK, 1},                   // per-line type keeps its line
      {1, 6, 6, E_INVALIDARG, ~0u},         // above the row's maximum
      {1, 10, 3, S_OK, 0},                  // line-independent: line 0
      {0, 18, 0, E_INVALIDARG, ~0u},        // below the minimum 1
      {0, 18, 65535, S_OK, 0},              //
      {2, 6, 1, E_INVALIDARG, ~0u},         // line at the line count
      {4, 16, 100, S_OK, 4},                // line 4 is allowed for types 15 and 16
      {0, 16, 1000001, E_INVALIDARG, ~0u},  // above the longest exposure
      {0, 14, 5, S_OK, 0},                  // trigger source
      {0, 14, 6, E_INVALIDARG, ~0u},        //
      {0, 14, -1, E_INVALIDARG, ~0u},       //
  };
  for (const Case& c : cases) {
    // Cleared for each row, so that a size of 1 counts this row's call alone.
    io_.calls.clear();
    // A null output is fine here because the types in the table are all even.
    EXPECT_EQ(Ostrel_IoControl(handle(), c.line, c.type, c.value, nullptr), c.result)
        << "line " << c.line << " type " << c.type << " value " << c.value;
    if (c.reached_line == ~0u) {
      EXPECT_TRUE(io_.calls.empty()) << "type " << c.type;
    } else {
      ASSERT_EQ(io_.calls.size(), 1u) << "type " << c.type;
      EXPECT_EQ(io_.calls[0].line, c.reached_line) << "type " << c.type;
      EXPECT_EQ(io_.calls[0].value, c.value);
    }
  }
}

TEST_F(IoControlTest, ReadTypesNeedAnOutput) {
  OpenCamera(2);
  int32_t out = 0;
  EXPECT_EQ(camera_->IoControl(1, 7, 0, nullptr), E_POINTER);
  EXPECT_EQ(camera_->IoControl(1, 7, 0, &out), S_OK);
  EXPECT_EQ(out, 77);
}

TEST_F(IoControlTest, StoredSettingsGoToTheConfiguration) {
  OpenCamera(2);
  ASSERT_EQ(camera_->IoControl(1, 6, 3, nullptr), S_OK);    // stored, per line
  ASSERT_EQ(camera_->IoControl(1, 20, 2, nullptr), S_OK);   // stored, line-independent
  ASSERT_EQ(camera_->IoControl(0, 58, 1, nullptr), S_OK);   // not stored
  // Set only after the three successful calls; the recorder still notes the next call but answers
  // it with a failure.
  io_.answer = E_FAIL;
  EXPECT_EQ(camera_->IoControl(0, 8, 1, nullptr), E_FAIL);  // failed: not stored
  Implcfg& config = camera_->config();
  EXPECT_EQ(config.CfgGetInt("Io1x6", -1), 3);
  EXPECT_EQ(config.CfgGetInt("Io0x20", -1), 2);
  EXPECT_EQ(config.CfgGetInt("Io1x20", -1), -1);
  EXPECT_EQ(config.CfgGetInt("Io0x58", -1), -1);
  EXPECT_EQ(config.CfgGetInt("Io0x8", -1), -1);
}

// A driver whose model has I/O lines carries the I/O part as a further base; the
// handle class must hand it to the camera object by itself.
class IoDriver : public TestCameraDriver, public RecordingIo {
 public:
  using TestCameraDriver::TestCameraDriver;
};

ICam* IoCameraFactory(const char* camera_id, Implcfg* config, const ::ModelInfo* model) {
  return new ImplUsb<IoDriver>(model, config, FindCameraRecord(model), config, std::string(camera_id));
}

TEST_F(IoControlTest, HandleClassAttachesTheDriversIoPart) {
  ModelRecord record = MakeTestRecord();
  // UseRecords receives a copy of the record, so the factory and line count must be set before it.
  record.factory = &IoCameraFactory;
  record.info.ioctrol = 2;
  UseRecords({record});
  ICam* camera = reinterpret_cast<ICam*>(Ostrel_Open(PlugStreaming().c_str()));
  ASSERT_NE(camera, nullptr);
  auto* driver = dynamic_cast<IoDriver*>(camera);
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(camera->IoControl(1, 6, 5, nullptr), S_OK);
  ASSERT_EQ(driver->calls.size(), 1u) << "the driver's own I/O part is reached";
  EXPECT_EQ(driver->calls[0].line, 1u);
  EXPECT_EQ(driver->calls[0].value, 5);
  Ostrel_Close(reinterpret_cast<HOstrel>(camera));
}

TEST_F(IoControlTest, FirstOpenRestoresStoredSettings) {
  ModelRecord record = MakeTestRecord();
  record.factory = &IoCameraFactory;
  record.info.ioctrol = 2;
  record.expomax = 1000000;
  UseRecords({record});
  config_file_ = std::filesystem::path(::testing::TempDir()) / "io_restored.json";
  // A file left by an aborted run would otherwise feed its settings into the first open.
  std::filesystem::remove(config_file_);
  const std::string id = PlugStreaming() + ";json=" + config_file_.string();
  ICam* first = reinterpret_cast<ICam*>(Ostrel_Open(id.c_str()));
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->IoControl(1, 6, 3, nullptr), S_OK);
  ASSERT_EQ(first->IoControl(0, 20, 2, nullptr), S_OK);
  Implcfg& config = dynamic_cast<BaseImpl&>(*first).config();
  // Writing straight to the configuration skips IoControl's checks, which is how the out-of-range
  // 9 gets in.
  config.CfgPutInt("Io0x14", 3);
  config.CfgPutInt("Io0x58", 1);   // a type that is not kept is not applied either
  config.CfgPutInt("Io0x10", 9);   // beyond the type's range: its maximum
  // The second open reads this file, so it must be written before that open and while the first
  // camera still owns the configuration.
  ASSERT_EQ(config.dump_to_file(config_file_.string()), S_OK);
  Ostrel_Close(reinterpret_cast<HOstrel>(first));

  ICam* camera = reinterpret_cast<ICam*>(Ostrel_Open(id.c_str()));
  ASSERT_NE(camera, nullptr);
  auto* driver = dynamic_cast<IoDriver*>(camera);
  ASSERT_NE(driver, nullptr);
  // The stored trigger source arrives through SetTriggerSourceStored, not as a recorded IoControl
  // call.
  EXPECT_EQ(driver->trigger_source, 3);
  // Returns the value if exactly one call matches, otherwise -100 minus the count: no call gives
  // -100, two give -102, so a failure shows how often the setting was applied.
  auto applied = [&](uint32_t line, uint32_t type) {
    int count = 0, value = -1;
    for (const IoCall& c : driver->calls) {
      if (c.line != line || c.type != type) continue;
      ++count;
      value = c.value;
    }
    return count == 1 ? value : -100 - count;  // each setting once
  };
  EXPECT_EQ(applied(1, 6), 3);
  EXPECT_EQ(applied(0, 6), 0) << "nothing stored: the type's minimum";
  EXPECT_EQ(applied(0, 20), 2);
  // The stored 9 comes back as 3, while type 18 below, with nothing stored, gets its minimum of 1.
  EXPECT_EQ(applied(0, 10), 3);
  EXPECT_EQ(applied(0, 18), 1);
  EXPECT_EQ(applied(0, 58), -100) << "not kept";
  for (const IoCall& c : driver->calls) EXPECT_FALSE(c.line == 1 && c.type == 20) << "line-independent: line 0 only";
  Ostrel_Close(reinterpret_cast<HOstrel>(camera));
}

TEST_F(IoControlTest, CamerasWithoutIoLines) {
  // The recorder is attached here too, so it is the line count of 0 that leads to E_NOTIMPL.
  OpenCamera(0);
  EXPECT_EQ(camera_->IoControl(0, 6, 1, nullptr), E_NOTIMPL);
  EXPECT_TRUE(io_.calls.empty());
}

}  // namespace
}  // namespace ostrel::testing

// The options the camera object keeps, tested from the option table itself: accepted
// and refused values, the value in force, state rules, answers of the side that does
// not exist, the model gate and the trace line written before the check.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "catalogue/trace_capture.h"
#include "device/camera/camera_options.h"
#include "device/camera/testing/camera_test_support.h"

namespace ostrel::testing {
namespace {

void IgnoreEvent(unsigned, void*) {}

class CameraOptionsTest : public CameraSimTest {
 protected:
  void TearDown() override {
    if (camera_ != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    CameraSimTest::TearDown();
  }
  void OpenCamera(uint64_t flags) {
    UseRecords({MakeTestRecord(flags)});
    camera_ = Open(PlugStreaming());
    ASSERT_NE(camera_, nullptr);
  }
  HRESULT Start() {
    return camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &IgnoreEvent, nullptr, nullptr,
                          nullptr, 0);
  }
  int32_t Get(uint32_t id) {
    int32_t value = -12345;
    EXPECT_EQ(camera_->get_Option(id, &value), S_OK) << "option " << id;
    return value;
  }
  static std::string TraceOf(const OptionRow& row, int32_t value) {
    char line[256];
    if ((row.rules & kOptionIndexed) != 0)
      std::snprintf(line, sizeof line, row.trace, "putOption", 0u, value);
    else
      std::snprintf(line, sizeof line, row.trace, "putOption", value);
    return line;
  }

  TestCamera* camera_ = nullptr;
};

TEST_F(CameraOptionsTest, EveryRowAcceptsItsRangeAndRefusesTheRest) {
  OpenCamera(kFlagHardwareEvents);
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  for (const OptionRow& row : kObjectOptions) {
    const uint32_t id = row.id;
    SCOPED_TRACE("option " + std::to_string(id));
    if (row.put_answer != S_OK) {
      EXPECT_EQ(camera_->put_Option(id, 0), row.put_answer);
    } else if ((row.rules & kOptionFlag) != 0) {
      EXPECT_GE(camera_->put_Option(id, 7), 0);
      EXPECT_EQ(Get(id), 1) << "a flag keeps 0 or 1";
      EXPECT_EQ(camera_->put_Option(id, 0), S_OK);
      EXPECT_EQ(Get(id), 0);
    } else {
      if (row.min > INT32_MIN) {
        EXPECT_EQ(camera_->put_Option(id, row.min - 1), E_INVALIDARG);
      }
      if (row.max < kMaxInt) {
        EXPECT_EQ(camera_->put_Option(id, row.max + 1), E_INVALIDARG);
      }
      for (int32_t value : {row.max, row.min}) {
        EXPECT_GE(camera_->put_Option(id, value), 0) << value;
        EXPECT_EQ(Get(id), value);
      }
    }
    if ((row.rules & kOptionSameIsFalse) != 0) {
      const int32_t now = Get(id);
      EXPECT_EQ(camera_->put_Option(id, now), S_FALSE) << "the value in force";
    }
    if (row.get_answer != S_OK) {
      int32_t value = 0;
      EXPECT_EQ(camera_->get_Option(id, &value), row.get_answer);
    } else {
      EXPECT_EQ(camera_->get_Option(id, nullptr), E_POINTER);
    }
    if (row.trace != nullptr && row.put_answer == S_OK) {
      const int32_t refused = (row.rules & kOptionFlag) != 0 ? 0 : row.min - 1;
      camera_->put_Option(id, refused);
      EXPECT_TRUE(trace.Contains(TraceOf(row, refused))) << TraceOf(row, refused) << ": refused values are logged";
    }
  }
}

TEST_F(CameraOptionsTest, StoppedOnlyOptionsAreRefusedWhileStarted) {
  OpenCamera(kFlagHardwareEvents);
  ASSERT_EQ(Start(), S_OK);
  for (const OptionRow& row : kObjectOptions) {
    if (row.put_answer != S_OK) continue;
    const int32_t before = Get(row.id);
    const int32_t other = (row.rules & kOptionFlag) != 0 ? 1 - before : (before == row.min ? row.max : row.min);
    const HRESULT hr = camera_->put_Option(row.id, other);
    if ((row.rules & kOptionStoppedOnly) != 0) {
      EXPECT_EQ(hr, E_UNEXPECTED) << "option " << row.id;
      EXPECT_EQ(Get(row.id), before) << "option " << row.id;
    } else {
      EXPECT_EQ(hr, S_OK) << "option " << row.id;
      EXPECT_EQ(Get(row.id), other) << "option " << row.id;
    }
  }
}

TEST_F(CameraOptionsTest, SpecialValuesGatesAndUnknownIdentifiers) {
  OpenCamera(0);
  struct Case {
    uint32_t id;
    int32_t value;
    HRESULT put;
  };
  const Case cases[] = {
      {1, 300, E_INVALIDARG},        // between automatic and the 500 ms minimum
      {1, 2, E_INVALIDARG},          //
      {1, 1, S_OK},                  // automatic
      {1, 500, S_OK},                //
      {49, 1, E_INVALIDARG},         // a queue needs two buffers
      {49, 1025, E_INVALIDARG},      //
      {0x04000000, 1, E_NOTIMPL},    // model without hardware events
      {0x04000001, 1, E_NOTIMPL},    //
      {4, 1, E_NOTIMPL},             // known, kept by parts not reached yet
      {0x1001, 1, E_NOTIMPL},        //
      {0x20000003, 1, E_NOTIMPL},    //
      {125, 1, E_INVALIDARG},        // unknown
      {0x1009, 1, E_INVALIDARG},     //
      {0x08000000, 1, E_INVALIDARG}, //
      {0, 1, E_INVALIDARG},          //
  };
  for (const Case& c : cases) EXPECT_EQ(camera_->put_Option(c.id, c.value), c.put) << std::hex << c.id << " " << c.value;
  int32_t value = 0;
  EXPECT_EQ(camera_->get_Option(0x04000000, nullptr), E_NOTIMPL) << "the gate comes before the pointer test";
  EXPECT_EQ(camera_->get_Option(125, &value), E_INVALIDARG);
}

TEST_F(CameraOptionsTest, HardwareEventTypesOtherThanTheSwitch) {
  OpenCamera(kFlagHardwareEvents);
  EXPECT_EQ(camera_->put_Option(0x04000000 + 0x4000, 1), E_NOTIMPL) << "a device source: not reached yet";
  EXPECT_EQ(camera_->put_Option(0x04000000 + 0x1234, 1), E_INVALIDARG) << "no such source";
  EXPECT_EQ(camera_->put_Option(0x04000000, 1), S_OK);
  EXPECT_EQ(Get(0x04000000), 1);
}

}  // namespace
}  // namespace ostrel::testing

// Still resolutions, capabilities by name and named values of an open (simulated)
// camera, through the slots and through the exports that pass the caller's buffer size.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/plbase/plbase.h"
#include "device/camera/impl_usb.h"
#include "device/camera/testing/camera_test_support.h"
#include "device/camera/testing/test_plbase_camera.h"

namespace ostrel::testing {
namespace {

// Each test edits a ModelRecord, opens one simulated camera from it, and compares the answers of
// the slots and exports with the values it put in. Edits have to come before the open, because
// opening hands over a copy of the record. The fixture keeps the camera in camera_ and closes it
// before the simulation is taken down. A second fixture further down opens a camera on the
// pipeline base through its own factory; its driver logs calls in a shared list, which shows which
// names reach the device.
class NamedValuesTest : public CameraSimTest {
 protected:
  void TearDown() override {
    // camera_ is still null when the open failed or when a derived fixture keeps its own pointer,
    // so there is nothing to close then. The close comes before the base TearDown because the
    // camera still uses the simulation.
    if (camera_ != nullptr) Ostrel_Close(handle());
    CameraSimTest::TearDown();
  }
  void OpenCamera(const ModelRecord& record) {
    UseRecords({record});
    camera_ = Open(PlugStreaming());
    ASSERT_NE(camera_, nullptr);
  }
  // The handle is the address of the ICam part, which can differ from the address of the
  // TestCamera. The static_cast makes that adjustment; a reinterpret_cast alone would not.
  HOstrel handle() { return reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)); }

  TestCamera* camera_ = nullptr;
};

TEST_F(NamedValuesTest, StillResolutions) {
  ModelRecord record = MakeTestRecord();
  record.info.still = 1;  // the second resolution is preview only
  OpenCamera(record);
  const OstrelResolution first = record.info.res[0], second = record.info.res[1];

  EXPECT_EQ(Ostrel_get_StillResolutionNumber(handle()), 1);
  int32_t w = 0, h = 0;
  EXPECT_EQ(Ostrel_get_StillResolution(handle(), 0, &w, &h), S_OK);
  EXPECT_EQ(w, int32_t(first.width));
  EXPECT_EQ(h, int32_t(first.height));
  EXPECT_EQ(Ostrel_get_StillResolution(handle(), 1, &w, &h), E_INVALIDARG) << "index at the still count";
  EXPECT_EQ(Ostrel_get_StillResolution(handle(), 0, nullptr, &h), S_OK) << "either output may be left out";

  EXPECT_EQ(camera_->put_StillSize(int32_t(second.width), int32_t(second.height)), E_INVALIDARG)
      << "a preview-only size";
  EXPECT_EQ(camera_->put_StillSize(7, 7), E_INVALIDARG) << "no such size";
  EXPECT_EQ(camera_->put_StillSize(int32_t(first.width), int32_t(first.height)), S_OK);
  EXPECT_EQ(camera_->get_StillSize(&w, nullptr), S_OK);
  EXPECT_EQ(w, int32_t(first.width));
  EXPECT_EQ(camera_->put_eStillSize(1), E_INVALIDARG);
  EXPECT_EQ(camera_->put_eStillSize(0), S_OK);
  // Starts at a value that is no valid index here, so reading 0 afterwards proves that the call
  // wrote it.
  uint32_t index = 9;
  EXPECT_EQ(camera_->get_eStillSize(&index), S_OK);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(camera_->get_eStillSize(nullptr), E_POINTER);
}

TEST_F(NamedValuesTest, NominalFrameRates) {
  // The third number of each row is the rate read back below. The array is static because the
  // record refers to it instead of holding a copy.
  static const ResolutionEntry rates[2] = {{64, 48, 0, 1, 1}, {32, 24, 60, 2, 1}};
  ModelRecord record = MakeTestRecord();
  record.restab = rates;
  OpenCamera(record);
  EXPECT_EQ(camera_->get_ResolutionFrameRateN(0), 25u) << "0 in the list: the common video rate";
  EXPECT_EQ(camera_->get_ResolutionFrameRateN(1), 60u);
  // Index 2 is one past the two rows. Falling back to the last row would give 60 instead of 25.
  EXPECT_EQ(camera_->get_ResolutionFrameRateN(2), 25u) << "beyond the list: resolution 0";
  EXPECT_EQ(camera_->get_ResolutionFrameRate(), 25u) << "the current resolution is 0";
}

TEST_F(NamedValuesTest, NoStillResolutions) {
  ModelRecord record = MakeTestRecord();
  // With no still sizes the count export answers a plain 0, while the getters refuse because there
  // is no current still size to report.
  record.info.still = 0;
  OpenCamera(record);
  EXPECT_EQ(Ostrel_get_StillResolutionNumber(handle()), 0);
  uint32_t index = 0;
  int32_t w = 0;
  EXPECT_EQ(camera_->get_eStillSize(&index), E_INVALIDARG);
  EXPECT_EQ(camera_->get_StillSize(&w, nullptr), E_INVALIDARG);
}

TEST_F(NamedValuesTest, CapabilitiesByName) {
  ModelRecord record = MakeTestRecord(1ULL << 63);
  record.defres = 1;
  record.defpixelformat = 4;
  record.deflownoise = 9;  // read as a flag
  // Unlike the flag above, this value comes back as stored: 2 answers 2, not 1.
  record.defhighfullwell = 2;
  record.deftectarget = -150;
  record.defectnum = 4096;
  record.deffanspeed = 3;
  record.defHdrK = 700;
  record.defHdrThreshold = 4000;
  OpenCamera(record);
  struct Case {
    const char* name;
    HRESULT answer;
  };
  // The value itself is the return value, so a negative answer is not always a failure:
  // deftectarget legitimately gives -150, while an unknown name gives E_INVALIDARG.
  const Case cases[] = {
      {"nosupportbandwidth", 1}, {"supportbandwidth", 0}, {"issupportgain", 1},  {"defres", 1},
      {"defpixelformat", 4},     {"deflownoise", 1},      {"defhighfullwell", 2}, {"deftectarget", -150},
      {"defectnum", 4096},       {"deffanspeed", 3},      {"deftec", 0},         {"unknownname", E_INVALIDARG},
      // The plain test model has no pipeline base: the record's HDR values, and the
      // device part (which excludes nothing and keeps no processor state) for the rest.
      {"defHdrK", 700},          {"defHdrB", 0},          {"defHdrThreshold", 4000}, {"isepf", 0},
      {"supportenisp", 0},       {"is2630", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(camera_->query_Capability(c.name, nullptr), c.answer) << c.name;
  EXPECT_EQ(camera_->query_Capability(nullptr, nullptr), E_POINTER);
}

TEST_F(NamedValuesTest, ModelValuesHonourTheCallersBufferSize) {
  ModelRecord record = MakeTestRecord();
  record.wbgain = {300, 256, 410};
  record.colormatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  OpenCamera(record);

  char cls[16];
  // The filler makes any byte written by a refused call visible.
  std::memset(cls, 'x', sizeof cls);
  EXPECT_EQ(DllReadPtr(handle(), "cls", sizeof cls, cls), S_OK);
  EXPECT_STREQ(cls, "TESTCAM");
  std::memset(cls, 'x', sizeof cls);
  EXPECT_EQ(DllReadPtr(handle(), "cls", 7, cls), E_INVALIDARG) << "8 bytes with the terminator";
  EXPECT_EQ(cls[0], 'x') << "nothing written";
  EXPECT_EQ(DllReadPtr(handle(), "cls", 8, cls), S_OK);

  uint32_t gains[3] = {};
  EXPECT_EQ(DllReadPtr(handle(), "wbgain", sizeof gains, gains), S_OK);
  EXPECT_EQ(gains[0], 300u);
  EXPECT_EQ(gains[2], 410u);
  // Three gains take 12 bytes. A buffer of 8 would hold two of them, and the call refuses instead
  // of handing out a part.
  EXPECT_EQ(DllReadPtr(handle(), "wbgain", 8, gains), E_INVALIDARG);
  double matrix[9] = {};
  // A size of 0 switches the length check off, so the buffer must already fit the whole value,
  // here nine doubles. Element 4 is the centre of the identity matrix.
  EXPECT_EQ(camera_->query_Name("colormatrix", matrix, 0), S_OK) << "0: the value's own size";
  EXPECT_EQ(matrix[4], 1.0);
  uint32_t timeouts[3] = {};
  EXPECT_EQ(camera_->query_Name("triggertimeout", timeouts, 0), S_OK);
  EXPECT_EQ(timeouts[0], 150u);
  EXPECT_EQ(timeouts[1], 2000u);
  EXPECT_EQ(camera_->query_Name("cls", nullptr, 0), E_POINTER);
}

TEST_F(NamedValuesTest, StatisticsRecord) {
  OpenCamera(MakeTestRecord());
  uint32_t stat[10];
  // All bits set beforehand, so ten zero words prove that the whole record was written and not
  // just its start.
  std::memset(stat, 0xFF, sizeof stat);
  EXPECT_EQ(camera_->query_Name("stat", stat, 0), S_OK);
  for (uint32_t word : stat) EXPECT_EQ(word, 0u) << "nothing grabbed yet";
  // The record is ten 4-byte words, 40 bytes; 39 is the largest size that must fail.
  EXPECT_EQ(DllReadPtr(handle(), "stat", 39, stat), E_INVALIDARG);
}

TEST_F(NamedValuesTest, FpgaWriteNeedsTwoWords) {
  OpenCamera(MakeTestRecord());
  // Two 16-bit words make 4 bytes. A length of 2 covers just the first, and the null case passes
  // the full 4 so that the pointer is the reason for its refusal.
  const uint16_t words[2] = {0x10, 0x1234};
  EXPECT_EQ(DllWritePtr(handle(), "fpga", 2, words), E_INVALIDARG) << "one word: no value";
  EXPECT_EQ(camera_->set_Name("fpga", nullptr, 4), E_POINTER);
  EXPECT_EQ(camera_->set_Name("framerate", nullptr, 1), E_NOTIMPL);
}

TEST_F(NamedValuesTest, VersionsThroughTheExports) {
  OpenCamera(MakeTestRecord());
  uint16_t revision = 0;
  EXPECT_EQ(Ostrel_get_Revision(handle(), &revision), S_OK);
  // The slot gives the revision as its return value, so it is cut to 16 bits for the comparison.
  // The check against 0 below keeps two empty answers from passing as equal.
  EXPECT_EQ(revision, uint16_t(camera_->query_Name("revision", nullptr, 0)));
  EXPECT_NE(revision, 0);
  EXPECT_EQ(Ostrel_get_Revision(handle(), nullptr), E_POINTER);
  EXPECT_EQ(Ostrel_get_HwVersion(handle(), nullptr), E_POINTER);
  char text[16];
  // text has no initial content, so a failed call has to end the test before the string is
  // compared.
  ASSERT_EQ(Ostrel_get_FwVersion(handle(), text), S_OK);
  EXPECT_STREQ(text, "1.4.2");
  ASSERT_EQ(Ostrel_get_HwVersion(handle(), text), S_OK);
  EXPECT_STREQ(text, "2.1");
}

TEST_F(NamedValuesTest, AnEmptyVersionAnswerIsAFailure) {
  // Outlives the plugged camera, which reads it.
  static camsim::Profile profile = *camsim::FindProfile("SIMCMOS");
  // Changes the copy made above; the profile that FindProfile points to keeps its version for
  // other tests.
  profile.fw_version = "";
  UseRecords({MakeTestRecord()});
  // OpenCamera cannot pass a profile, so the camera is opened by hand. Storing it in camera_ still
  // lets TearDown close it.
  camera_ = Open(PlugStreaming(camsim::PixelEncoding::kRaw8, 8, 40, camsim::Delivery::kFreeRun, &profile));
  ASSERT_NE(camera_, nullptr);
  // The refusal comes back and the caller's 16-byte buffer is not touched.
  char text[16];
  std::memset(text, 'x', sizeof text);
  EXPECT_TRUE(FAILED(Ostrel_get_FwVersion(handle(), text)));
  EXPECT_EQ(std::string(text, sizeof text), std::string(sizeof text, 'x'));
}

// A driver on the real pipeline base that excludes RAW12 at every resolution and RAW16
// at resolution 1, and records the defect and AD-offset slots.
struct DeviceCalls {
  std::vector<std::string> calls;
};
// The factory builds the driver during the open and the test holds no pointer to it, so the log is
// shared through this function. SetUp empties it for each test.
DeviceCalls& Calls() {
  static DeviceCalls calls;
  return calls;
}

class ExcludingDriver : public TestPlbDriver {
 public:
  using TestPlbDriver::TestPlbDriver;
  // Resolution 0 yields the list {2}, resolution 1 yields {2, 4}; the "epf" and "checkepf" answers
  // below follow from this.
  FormatList GetExcludedFormats(uint8_t resolution) override {
    FormatList list;
    list.values[list.count++] = 2;
    if (resolution == 1) list.values[list.count++] = 4;
    return list;
  }
  uint32_t ReadDefect(uint32_t length, void* buffer) override {
    std::memset(buffer, 0xAB, length);
    Calls().calls.push_back("ReadDefect " + std::to_string(length));
    return length;
  }
  uint32_t WriteDefect(uint32_t length, const void*) override {
    Calls().calls.push_back("WriteDefect " + std::to_string(length));
    return length;
  }
  HRESULT ApplyAdOffset(int32_t value) override {
    Calls().calls.push_back("ApplyAdOffset " + std::to_string(value));
    return S_OK;
  }
};

// Set as the record's factory, so that opening by id builds a camera around ExcludingDriver.
ICam* ExcludingFactory(const char* camera_id, Implcfg* config, const ::ModelInfo* model) {
  return new ImplUsb<ExcludingDriver>(model, config, FindCameraRecord(model), config, std::string(camera_id));
}

class PipelineNamedValuesTest : public NamedValuesTest {
 protected:
  void SetUp() override {
    // Settings and log outlive a test, so both are reset before the open. Anything logged while
    // opening would stay in the list, which the last test compares exactly.
    PlbSettings() = TestPlbSettings{};
    Calls() = DeviceCalls{};
    ModelRecord record = MakeTestPlbRecord();
    record.factory = &ExcludingFactory;
    record.defectnum = 2;
    UseRecords({record});
    cam_ = reinterpret_cast<ICam*>(Ostrel_Open(PlugStreaming().c_str()));
    ASSERT_NE(cam_, nullptr);
    // Points into the same object as cam_; closing the handle ends both.
    base_ = dynamic_cast<PlBase*>(cam_);
  }
  void TearDown() override {
    // camera_ stays null in this fixture, so the parent's TearDown has no handle of its own to
    // close.
    if (cam_ != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(cam_));
    NamedValuesTest::TearDown();
  }
  ICam* cam_ = nullptr;
  PlBase* base_ = nullptr;
};

TEST_F(PipelineNamedValuesTest, CapabilitiesOfThePipelineBase) {
  // The answers below are these values, not the record's as with the plain model.
  base_->SetDefHdr(300, 20, 4000);
  struct Case {
    const char* name;
    HRESULT answer;
  };
  const Case cases[] = {
      {"isepf", 1}, {"defHdrK", 300}, {"defHdrB", 20}, {"defHdrThreshold", 4000}, {"is2630", 0}, {"supportenisp", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(cam_->query_Capability(c.name, nullptr), c.answer) << c.name;
}

TEST_F(PipelineNamedValuesTest, ExcludedFormatsByName) {
  // For this name the last argument is a format, not a buffer size, so a null buffer is fine. The
  // answer is 0 for excluded and 1 for allowed.
  EXPECT_EQ(cam_->query_Name("checkepf", nullptr, 2), 0) << "RAW12 is excluded at the current resolution";
  EXPECT_EQ(cam_->query_Name("checkepf", nullptr, 0), 1);
  EXPECT_EQ(cam_->query_Name("checkepf", nullptr, 0x104), 1) << "the low byte: RAW16 only at resolution 1";
  uint8_t list[8] = {};
  // Here the last argument is the resolution, and the answer is the number of formats written.
  EXPECT_EQ(cam_->query_Name("epf", list, 1), 2);
  EXPECT_EQ(list[0], 2);
  EXPECT_EQ(list[1], 4);
  EXPECT_EQ(cam_->query_Name("epf", nullptr, 0), E_POINTER);
}

TEST_F(PipelineNamedValuesTest, DefectTableKeysHonourTheBufferSize) {
  base_->m_defects[1].ResIndex = 3;
  base_->m_defects[1].Res = 7;
  uint32_t words[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  EXPECT_EQ(cam_->query_Name("~defect", words, 4), E_INVALIDARG) << "two tables need 8 bytes";
  EXPECT_EQ(words[0], 0xFFFFFFFFu) << "nothing written";
  ASSERT_EQ(cam_->query_Name("~defect", words, 8), S_OK);
  // Each table takes one word, ResIndex in the low half and Res in the high half: 3 and 7 give
  // 0x00070003.
  EXPECT_EQ(words[1], 3u | 7u << 16);
  EXPECT_EQ(words[2], 0xFFFFFFFFu) << "as many as the model lists";
}

TEST_F(PipelineNamedValuesTest, DefectAndOffsetNamesReachTheDevice) {
  uint8_t buffer[16] = {};
  // The defect names answer with the byte count the driver returned, whereas the offset names
  // below answer S_OK.
  EXPECT_EQ(cam_->query_Name("defect", buffer, 16), 16);
  EXPECT_EQ(buffer[15], 0xAB);
  EXPECT_EQ(cam_->set_Name("defect", buffer, 12), 12);
  // 0x0102 is 258 in the driver's log and reads back low byte first, as 0x02, 0x01.
  const uint16_t offset[1] = {0x0102};
  ASSERT_EQ(cam_->set_Name("~adoffset", offset, 2), S_OK);
  uint8_t back[2] = {};
  ASSERT_EQ(cam_->query_Name("adoffset", back, 2), S_OK);
  EXPECT_EQ(back[0], 0x02);
  EXPECT_EQ(back[1], 0x01);
  const std::vector<std::string> expected = {"ReadDefect 16", "WriteDefect 12", "ApplyAdOffset 258"};
  EXPECT_EQ(Calls().calls, expected);
}

}  // namespace
}  // namespace ostrel::testing

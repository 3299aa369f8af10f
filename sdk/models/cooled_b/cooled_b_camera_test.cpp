// The group-B keys built so far against their family-driver rows and model records and
// through the exported C API: every key keeps its row's label and bases and has left the
// stand-in factories; both records take the software trigger (the first board also the
// external one), and a counted software trigger reaches the camera's I/O block as its
// frame count and one pulse, or the frame-count register of the board without it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/family_drivers.h"
#include "catalogue/model_catalogue.h"
#include "models/frame/camera_fixture.h"
#include "ostrel.h"

namespace ostrel {
namespace {

using camsim::OpKind;

constexpr uint32_t kTriggerOption = 11;
constexpr uint64_t kSoftwareTrigger = 0x80000;
constexpr uint64_t kExternalTrigger = 0x100000;
constexpr uint64_t kSingleTrigger = 0x200000;

struct Key {
  const char* key;
  const char* label;
  size_t record;  // the USB 3 record
  size_t twin;    // its USB 2 twin
  IoMixin io;
  bool external;  // the external trigger besides the software trigger
  bool single = false;  // one frame per trigger: counts above 1 refused
};
constexpr Key kKeys[] = {
    {"M147B", "TB03", 261, 262, IoMixin::kIoUsb, true},
    {"M147D", "TB04", 263, 264, IoMixin::kIoUsb, true},
    {"M14F1", "TB10", 646, 647, IoMixin::kIoUsb, false},
    {"M14F3", "TB29", 971, 972, IoMixin::kIoUsb, false},
    {"M124F", "TB28", 967, 969, IoMixin::kNone, false},  // 968 and 970: its second name
    {"M124B", "TB30", 973, 974, IoMixin::kNone, false},
    {"M13EC", "TB05", 265, 266, IoMixin::kIoUsb, true},
    {"M13EE", "TB06", 267, 268, IoMixin::kIoUsb, true},
    {"M13E4", "TB13", 652, 653, IoMixin::kIoUsb, false},
    {"M13E6", "TB32", 977, 978, IoMixin::kIoUsb, false},
    {"M1247", "TB31", 975, 976, IoMixin::kNone, false, true},
    {"M1243", "TB33", 979, 980, IoMixin::kNone, false, true},
    {"M13F0", "TB07", 269, 270, IoMixin::kIoUsb, true},
    {"M13F2", "TB08", 271, 272, IoMixin::kIoUsb, true},
    {"M1422", "TB42", 997, 998, IoMixin::kIoUsb, false},
    {"M1420", "TB44", 1001, 1002, IoMixin::kIoUsb, false},
    {"M139D", "TB01", 257, 258, IoMixin::kIoUsb, true},
    {"M139F", "TB02", 259, 260, IoMixin::kIoUsb, true},
    {"M1505", "TB11", 648, 649, IoMixin::kIoUsb, false},
    {"M1503", "TB12", 650, 651, IoMixin::kIoUsb, false},
    {"M11F4", "TB37", 987, 988, IoMixin::kNone, false, true},
    {"M11F0", "TB39", 991, 992, IoMixin::kNone, false, true},
    {"M11F2", "TB40", 993, 994, IoMixin::kNone, false, true},
};

class CooledBCameraTest : public DriverCameraFixture {
 protected:
  using Handle = std::unique_ptr<OstrelCamera, void (*)(HOstrel)>;
  Handle OpenOn(const camsim::Profile& profile, size_t record) {
    cam_ = &sim.Plug(profile);
    const std::optional<std::string> id = EnumeratedId(*Models().at(record));
    EXPECT_TRUE(id.has_value()) << profile.model;
    return Handle(id.has_value() ? Ostrel_Open(id->c_str()) : nullptr, &Ostrel_Close);
  }
  std::vector<uint32_t> ValuesOf(size_t mark, uint32_t reg) const {
    std::vector<uint32_t> out;
    for (const camsim::Op& op : cam_->trace().Since(mark, OpKind::kRegisterWrite)) {
      if (op.space == camsim::Space::kRegister && op.address == reg) out.push_back(op.value);
    }
    return out;
  }

  camsim::SimCamera* cam_ = nullptr;
};

TEST_F(CooledBCameraTest, EveryKeyKeepsItsRowAndHasNoStandIn) {
  for (const Key& k : kKeys) {
    SCOPED_TRACE(k.key);
    const FamilyDriver* driver = FindFamilyDriver(k.key);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->subsystem, 31);
    EXPECT_EQ(driver->base, SensorBase::kSonyCmos);
    EXPECT_EQ(driver->io, k.io);
    EXPECT_EQ(DriverClassName(*driver), k.label);
    for (const size_t record : {k.record, k.twin}) EXPECT_STREQ(Models().at(record)->family, k.key);
  }
}

TEST_F(CooledBCameraTest, TheRecordsTriggersAndACountedSoftwareTrigger) {
  for (const Key& k : kKeys) {
    for (const size_t record : {k.record, k.twin}) {
      const std::string model = std::string("SIM-") + k.key + (record == k.record ? "" : "-USB2");
      SCOPED_TRACE(model);
      const uint64_t flag = Models().at(record)->info.flag;
      EXPECT_EQ(flag & (kSoftwareTrigger | kExternalTrigger), kSoftwareTrigger | (k.external ? kExternalTrigger : 0));
      EXPECT_EQ(flag & kSingleTrigger, k.single ? kSingleTrigger : 0u);
      const camsim::Profile* profile = camsim::FindProfile(model);
      ASSERT_NE(profile, nullptr);
      Handle h = OpenOn(*profile, record);
      ASSERT_NE(h, nullptr);
      ASSERT_EQ(Ostrel_put_Option(h.get(), kTriggerOption, 1), S_OK);
      ASSERT_EQ(Ostrel_StartPullModeWithCallback(h.get(), nullptr, nullptr), S_OK);
      const size_t mark = cam_->trace().Mark();
      if (k.single) {
        EXPECT_EQ(Ostrel_Trigger(h.get(), 3), E_INVALIDARG);
        EXPECT_EQ(Ostrel_Trigger(h.get(), 1), S_OK);
        EXPECT_EQ(ValuesOf(mark, 0x0A00), (std::vector<uint32_t>{0, 1}));  // one frame
      } else if (Ostrel_Trigger(h.get(), 3) != S_OK) {
        ADD_FAILURE() << "a counted trigger refused";
      } else if (k.io == IoMixin::kIoUsb) {
        EXPECT_EQ(ValuesOf(mark, 0xEC03), std::vector<uint32_t>{3});
        EXPECT_EQ(ValuesOf(mark, 0xEC0A), (std::vector<uint32_t>{0, 1, 0}));
      } else {
        EXPECT_EQ(ValuesOf(mark, 0x0A00), (std::vector<uint32_t>{0, 3}));  // the frame count
      }
      EXPECT_EQ(Ostrel_Stop(h.get()), S_OK);
      EXPECT_EQ(cam_->trace().CountSince(0, OpKind::kUnknown), 0u);
      h.reset();
      sim.Unplug(*cam_);
    }
  }
}

}  // namespace
}  // namespace ostrel

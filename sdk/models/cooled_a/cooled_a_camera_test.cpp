// Families A7 to A12 against their family-driver rows and model records and through the
// exported C API: every key has its class and no stand-in factory is left in the group;
// every record lists the sizes its class reads out and the class's colour, and states the
// software trigger only and one frame a trigger (models_export_flow_test then finds a
// larger count refused before the camera sees it); the third board of family A7 offers the reload option only from FPGA
// version 0x0300 and only in a trigger mode.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/family_drivers.h"
#include "catalogue/model_catalogue.h"
#include "models/frame/camera_fixture.h"
#include "ostrel.h"

namespace ostrel {
namespace {

using camsim::OpKind;

constexpr uint32_t kTriggerOption = 11;
constexpr uint32_t kReloadOption = 47;
constexpr uint64_t kSoftwareTrigger = 0x80000;
constexpr uint64_t kExternalTrigger = 0x100000;
constexpr uint64_t kSingleTrigger = 0x200000;
constexpr uint64_t kMonochrome = 0x10;

struct Key {
  const char* key;
  size_t record;  // the USB 3 record; its USB 2 twin follows it
};
constexpr Key kKeys[] = {
    {"M106D", 189}, {"M11F6", 191}, {"M106B", 193}, {"M11EA", 195},  {"M11E0", 197},
    {"M11D2", 199}, {"M1445", 201}, {"M1114", 203}, {"M1443", 205},  {"M1258", 207},
    {"M1473", 209}, {"M12BF", 211}, {"M1428", 213}, {"M12B7", 215},  {"M13DA", 217},
    {"M12E4", 1009}, {"M12E0", 1011}, {"M146B", 1013}, {"M12E2", 1015}, {"M1469", 1017},
};

struct Size {
  uint32_t width, height;
  friend bool operator==(const Size&, const Size&) = default;
};
void PrintTo(const Size& s, std::ostream* out) { *out << s.width << " x " << s.height; }

// What a family's classes read out at each resolution index, and their colour.
struct ClassFacts {
  const char* key;
  const char* cls;
  bool mono;
  std::vector<Size> sizes;
};
const std::vector<Size> kA7 = {{4640, 3506}, {2304, 1750}, {1536, 1160}};
const std::vector<Size> kA8 = {{5440, 3648}, {4096, 2160}, {2736, 1824}, {1824, 1216}};
const std::vector<Size> kA10 = {{6224, 4168}, {3104, 2084}, {2064, 1386}};
const std::vector<Size> kA12 = {{9568, 6380}, {4784, 3190}, {3184, 2124}};
const ClassFacts kFacts[] = {
    {"M106D", "CTecA7Mono", true, kA7},
    {"M11F6", "CTecA7MonoRev3", true, kA7},
    {"M106B", "CTecA7Color", false, kA7},
    {"M11EA", "CTecA7ColorRev3", false, kA7},
    {"M11E0", "CTecA7ColorB", false, {{4944, 3260}, {1640, 1060}}},
    {"M11D2", "CTecA8Mono", true, kA8},
    {"M1445", "CTecA8MonoRev4", true, kA8},
    {"M1114", "CTecA8Color", false, kA8},
    {"M1443", "CTecA8ColorRev4", false, kA8},
    {"M1258", "CTecA9Color", false, {{5280, 3956}, {3952, 3952}, {2640, 1978}, {1760, 1318}, {584, 440}}},
    {"M1473", "CTecA9ColorRev4", false, {{5280, 3954}, {3952, 3952}, {2640, 1976}, {1760, 1316}, {576, 438}}},
    {"M12BF", "CTecA10Mono", true, kA10},
    {"M1428", "CTecA10MonoRev4", true, kA10},
    {"M12B7", "CTecA10Color", false, kA10},
    {"M13DA", "CTecA10ColorRev4", false, kA10},
    {"M12E4", "CTecA11Color", false, {{6064, 4040}, {3024, 2012}, {2016, 1342}}},
    {"M12E0", "CTecA12Color", false, kA12},
    {"M146B", "CTecA12ColorRev4", false, kA12},
    {"M12E2", "CTecA12Mono", true, kA12},
    {"M1469", "CTecA12MonoRev4", true, kA12},
};

class CooledCameraTest : public DriverCameraFixture {
 protected:
  using Handle = std::unique_ptr<OstrelCamera, void (*)(HOstrel)>;
  Handle OpenOn(const camsim::Profile& profile, size_t record) {
    cam_ = &sim.Plug(profile);
    const std::optional<std::string> id = EnumeratedId(*Models().at(record));
    EXPECT_TRUE(id.has_value()) << profile.model;
    return Handle(id.has_value() ? Ostrel_Open(id->c_str()) : nullptr, &Ostrel_Close);
  }
  void Unplug(Handle& h) {
    h.reset();
    sim.Unplug(*cam_);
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

// Every key is driven by its class on the sensor base, with the I/O part only on the
// fourth A9 board, and none is left to a stand-in factory.
TEST_F(CooledCameraTest, EveryKeyHasItsClassAndNoStandIn) {
  for (const ClassFacts& f : kFacts) {
    SCOPED_TRACE(f.key);
    const FamilyDriver* driver = FindFamilyDriver(f.key);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->subsystem, 30);
    EXPECT_EQ(driver->base, SensorBase::kSonyCmos);
    EXPECT_EQ(driver->io, std::string_view(f.key) == "M1473" ? IoMixin::kIoUsb : IoMixin::kNone);
    EXPECT_EQ(DriverClassName(*driver), f.cls);
  }
}

// Both records of a key list the class's readout sizes in index order and its colour;
// the first size is the largest the record claims.
TEST_F(CooledCameraTest, EveryRecordListsWhatItsClassReadsOut) {
  static_assert(std::size(kFacts) == std::size(kKeys));
  for (size_t i = 0; i < std::size(kKeys); ++i) {
    const ClassFacts& f = kFacts[i];
    ASSERT_STREQ(f.key, kKeys[i].key);
    for (const size_t index : {kKeys[i].record, kKeys[i].record + 1}) {
      SCOPED_TRACE(::testing::Message() << f.key << ", record " << index);
      const ModelRecord& r = *Models().at(index);
      EXPECT_STREQ(r.family, f.key);
      EXPECT_EQ((r.info.flag & kMonochrome) != 0, f.mono);
      ASSERT_EQ(r.info.preview, f.sizes.size());
      for (size_t k = 0; k < f.sizes.size(); ++k) {
        EXPECT_EQ((Size{r.restab[k].width, r.restab[k].height}), f.sizes[k]) << "index " << k;
      }
      EXPECT_EQ(r.maxwidth, f.sizes[0].width);
      EXPECT_EQ(r.maxheight, f.sizes[0].height);
    }
  }
}

// The records state the software trigger only, one frame a trigger; what their cameras
// then do through the exported API (the mode taken, a larger count refused before the
// camera sees it) is checked for every record by models_export_flow_test.
TEST_F(CooledCameraTest, EveryRecordStatesTheSoftwareTriggerOnlyOneFrameAtATime) {
  for (const Key& k : kKeys) {
    for (const size_t record : {k.record, k.record + 1}) {
      SCOPED_TRACE(::testing::Message() << k.key << ", record " << record);
      const uint64_t flag = Models().at(record)->info.flag;
      EXPECT_EQ(flag & (kSoftwareTrigger | kExternalTrigger), kSoftwareTrigger);
      EXPECT_NE(flag & kSingleTrigger, 0u);
    }
  }
}

// Below version 0x0300 the capability word lacks the reload bit: the option answers
// E_NOTIMPL and nothing is sent. From it, the option is refused in video mode
// (E_UNEXPECTED) and in a trigger mode sends the pulse 0x5F00 = 0, 1.
TEST_F(CooledCameraTest, TheThirdBoardOffersReloadFromVersion0300InATriggerMode) {
  for (const Key& k : {kKeys[1], kKeys[3]}) {
    for (const uint16_t version : {uint16_t(0x02FF), uint16_t(0x0300), uint16_t(0x0301)}) {
      SCOPED_TRACE(::testing::Message() << k.key << " version " << std::hex << version);
      camsim::Profile profile = *camsim::FindProfile(std::string("SIM-") + k.key);
      std::vector<camsim::Responder> answers(profile.responders.begin(), profile.responders.end());
      size_t changed = 0;
      for (camsim::Responder& r : answers) {
        if (r.address == 0xFEFF) r.value = version, ++changed;
      }
      ASSERT_EQ(changed, 1u);
      profile.responders = answers;
      Handle h = OpenOn(profile, k.record);
      ASSERT_NE(h, nullptr);
      const bool offered = version >= 0x0300;
      size_t mark = cam_->trace().Mark();
      EXPECT_EQ(Ostrel_put_Option(h.get(), kReloadOption, 1), offered ? E_UNEXPECTED : E_NOTIMPL);
      EXPECT_TRUE(ValuesOf(mark, 0x5F00).empty());
      ASSERT_EQ(Ostrel_put_Option(h.get(), kTriggerOption, 1), S_OK);
      mark = cam_->trace().Mark();
      EXPECT_EQ(Ostrel_put_Option(h.get(), kReloadOption, 1), offered ? S_OK : E_NOTIMPL);
      EXPECT_EQ(ValuesOf(mark, 0x5F00), offered ? (std::vector<uint32_t>{0, 1}) : std::vector<uint32_t>{});
      Unplug(h);
    }
  }
}

}  // namespace
}  // namespace ostrel

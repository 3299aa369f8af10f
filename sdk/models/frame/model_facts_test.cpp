// The simulated cameras' facts rows against the catalogue: each row's product ids,
// USB generation and full frame are those of the records of its family key, so a
// program that plugs a simulated camera sees it as the model it plays.
#include <gtest/gtest.h>

#include <string>

#include "camsim/model_facts.h"
#include "catalogue/family_drivers.h"
#include "catalogue/model_catalogue.h"

namespace ostrel {
namespace {

// The record of `key` registered under product id `pid` (its first id, or a further id the
// same record answers to, as a camera sold under a second id); null when there is none.
const ModelRecord* RecordOf(std::string_view key, uint16_t pid) {
  EnsureModelsRegistered();
  const ModelTable& table = Models();
  for (size_t i = 0; i < table.size(); ++i) {
    const ModelRecord* r = table.at(i);
    if (r != nullptr && (r->pid0 == pid || r->pid1 == pid || r->pid2 == pid) && FamilyKeyOf(*r) == key) return r;
  }
  return nullptr;
}

TEST(ModelFacts, EveryRowMatchesTheCatalogueRecordsOfItsKey) {
  size_t rows = 0;
  for (const camsim::FactsFolder& folder : camsim::FactsFolders()) {
    for (const camsim::ModelFacts& f : folder.facts) {
      SCOPED_TRACE(std::string(f.key));
      ++rows;
      struct Id {
        uint16_t pid;
        bool usb3;
      };
      std::vector<Id> ids = {{f.pid, f.usb3}};
      if (f.twin_pid != 0) ids.push_back({f.twin_pid, false});
      if (f.gps.pid != 0) ids.push_back({f.gps.pid, f.usb3});
      if (f.gps.twin_pid != 0) ids.push_back({f.gps.twin_pid, false});
      for (const Id& id : ids) {
        const ModelRecord* r = RecordOf(f.key, id.pid);
        ASSERT_NE(r, nullptr) << "no record of the key under 0x" << std::hex << id.pid;
        EXPECT_EQ((r->info.flag & kFlagUsb3) != 0, id.usb3) << std::hex << id.pid;
        // The sensor's size, or the binned readout a record starts in (its frames come at
        // that size until the driver switches).
        const bool whole = r->maxwidth == f.width && r->maxheight == f.height;
        const bool start = r->defres != 0 && r->defres < r->info.preview &&
                           r->info.res[r->defres].width == f.width && r->info.res[r->defres].height == f.height;
        EXPECT_TRUE(whole || start) << std::hex << id.pid << std::dec << ": " << f.width << " x " << f.height;
      }
    }
  }
  EXPECT_GT(rows, 0u);
}

// The folder's profile named `model` under `pid`; a key whose camera also sells under a
// second name has a row per name, each with its own ids.
const camsim::Profile* ProfileUnder(const camsim::FactsFolder& folder, const std::string& model, uint16_t pid) {
  for (const camsim::Profile& p : folder.profiles) {
    if (camsim::NameWithoutOwnId(p.model) == model && p.product_id == pid) return &p;
  }
  return nullptr;
}

// The generated profiles carry the rows' ids, names and frames.
TEST(ModelFacts, ProfilesFollowTheirRows) {
  for (const camsim::FactsFolder& folder : camsim::FactsFolders()) {
    for (const camsim::ModelFacts& f : folder.facts) {
      SCOPED_TRACE(std::string(f.key));
      const camsim::Profile* first = ProfileUnder(folder, "SIM-" + std::string(f.key), f.pid);
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(first->usb3, f.usb3);
      ASSERT_NE(first->frame, nullptr);
      EXPECT_EQ(first->frame->geometry.width, f.width);
      EXPECT_EQ(first->frame->geometry.height, f.height);
      EXPECT_EQ(first->frame->trailer.length, camsim::TrailerOf(f).length);
      if (f.twin_pid != 0) {
        const camsim::Profile* twin = ProfileUnder(folder, "SIM-" + std::string(f.key) + "-USB2", f.twin_pid);
        ASSERT_NE(twin, nullptr);
        EXPECT_FALSE(twin->usb3);
        ASSERT_NE(twin->frame, nullptr);
        EXPECT_EQ(twin->frame->rows_after, first->frame->rows_after + f.twin_rows_after);
      } else {
        EXPECT_EQ(camsim::FindProfile("SIM-" + std::string(f.key) + "-USB2"), nullptr);
      }
    }
  }
}

}  // namespace
}  // namespace ostrel

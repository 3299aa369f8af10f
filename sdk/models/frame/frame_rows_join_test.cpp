// The per-model frame rows joined with the family-driver table, the catalogue and the
// simulated cameras: a row that names another base, mix-in, class, subsystem, product
// id or chip id than they do is a fault in one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "camsim/profile.h"
#include "catalogue/family_drivers.h"
#include "catalogue/model_catalogue.h"
#include "models/common/frame_row_tables.h"
#include "models/frame/frame_row.h"

namespace ostrel {
namespace {

// A group's rows, whichever way its table holds them.
std::vector<const FrameRow*> RowsOf(const FrameRowTable& table) {
  std::vector<const FrameRow*> all;
  if (table.rows != nullptr)
    for (const FrameRow& row : table.rows()) all.push_back(&row);
  if (table.refs != nullptr) all.insert(all.end(), table.refs().begin(), table.refs().end());
  return all;
}

struct Join {
  std::vector<std::string> disagreements;
  std::vector<std::string> open;  // facts the family-driver table has not settled yet
};

std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

std::set<uint16_t> PidsOf(const ModelRecord& record) {
  std::set<uint16_t> pids;
  for (uint16_t pid : {record.pid0, record.pid1, record.pid2})
    if (pid != 0) pids.insert(pid);
  return pids;
}

// The catalogue by family key and by product id, built once.
struct CatalogueIndex {
  std::map<std::string, std::set<uint16_t>> pids_of_key;
  std::map<uint16_t, std::set<std::string>> keys_of_pid;
};

const CatalogueIndex& Catalogue() {
  static const CatalogueIndex index = [] {
    EnsureModelsRegistered();
    CatalogueIndex built;
    const ModelTable& table = Models();
    for (size_t i = 0; i < table.size(); ++i) {
      const ModelRecord* record = table.at(i);
      if (record == nullptr) continue;
      const std::string key = FamilyKeyOf(*record);
      std::set<uint16_t>& family = built.pids_of_key[key];
      for (uint16_t pid : PidsOf(*record)) {
        family.insert(pid);
        built.keys_of_pid[pid].insert(key);
      }
    }
    return built;
  }();
  return index;
}

// The chip id a simulated camera answers where the row's open form reads it.
std::optional<uint16_t> ProfileChipId(const camsim::Profile& profile, const OpenForm& open) {
  camsim::Space space;
  if (open.source == ChipSource::kRegister) {
    space = camsim::Space::kRegister;
  } else if (open.source == ChipSource::kRegister32) {
    space = camsim::Space::kCcd32;
  } else {
    return std::nullopt;
  }
  for (const camsim::Responder& r : profile.responders) {
    if (r.space != space || r.address != open.chip_reg) continue;
    if (r.kind == camsim::ResponderKind::kConstant) return uint16_t(r.value);
    if (r.kind == camsim::ResponderKind::kSequence && !r.sequence.empty()) return r.sequence.back();
  }
  return std::nullopt;
}

// Finds the row's family (by its product ids, or by its label where the row gives none)
// and names every fact on which the row and the tables disagree. `as_found` may change
// the family's facts before they are compared (a family whose work is not settled yet).
Join JoinRow(const FrameRow& row, const std::function<void(FamilyDriver&)>& as_found = {}) {
  Join join;
  const std::string name(row.label);
  auto disagree = [&](const std::string& what) {
    join.disagreements.push_back(name + ": " + what);
  };

  std::set<uint16_t> row_pids;
  for (uint16_t pid : row.pids)
    if (pid != 0) row_pids.insert(pid);

  const FamilyDriver* driver = nullptr;
  std::string key;
  if (!row_pids.empty()) {
    std::set<std::string> keys;
    for (uint16_t pid : row_pids) {
      const auto found = Catalogue().keys_of_pid.find(pid);
      if (found == Catalogue().keys_of_pid.end())
        disagree("product id " + Hex(pid) + " is in no catalogue record");
      else
        keys.insert(found->second.begin(), found->second.end());
    }
    if (keys.size() > 1) {
      std::string list;
      for (const std::string& k : keys) list += " " + k;
      disagree("product ids belong to several families:" + list);
      return join;
    }
    if (keys.empty()) return join;
    key = *keys.begin();
    driver = FindFamilyDriver(key);
    if (driver == nullptr) {
      disagree("family " + key + " has no family-driver row");
      return join;
    }
  } else {
    for (const FamilyDriver& d : FamilyDrivers())
      if (DriverClassName(d) == row.label) {
        if (driver != nullptr)
          disagree("label names two families, " + key + " and " + std::string(d.key));
        driver = &d;
        key = std::string(d.key);
      }
    if (driver == nullptr) {
      disagree("no family-driver row names this class");
      return join;
    }
  }

  FamilyDriver found = *driver;
  if (as_found) as_found(found);
  driver = &found;
  if (driver->subsystem != row.subsystem)
    disagree("subsystem " + std::to_string(row.subsystem) + ", family " + key + " says " +
             std::to_string(driver->subsystem));
  if (driver->base == SensorBase::kUnstated)
    join.open.push_back(name + ": family " + key + " leaves the sensor base open");
  else if (driver->base != row.base)
    disagree("sensor base differs from family " + key);
  if (driver->io == IoMixin::kUnstated)
    join.open.push_back(name + ": family " + key + " leaves the I/O mix-in open");
  else if (driver->io != row.io)
    disagree("I/O mix-in differs from family " + key);
  const std::string class_name = DriverClassName(*driver);
  if (class_name.empty())
    join.open.push_back(name + ": family " + key + " has not named its class yet");
  else if (class_name != row.label)
    disagree("family " + key + " names the class " + class_name);

  const auto family = Catalogue().pids_of_key.find(key);
  const std::set<uint16_t> family_pids =
      family == Catalogue().pids_of_key.end() ? std::set<uint16_t>{} : family->second;
  if (family_pids.empty()) disagree("family " + key + " has no catalogue record");
  if (!row_pids.empty() && row_pids != family_pids)
    disagree("product ids differ from the records of " + key);

  if (const camsim::Profile* profile = camsim::FindProfile("SIM-" + key)) {
    if (family_pids.count(profile->product_id) == 0)
      disagree("simulated camera SIM-" + key + " has product id " + Hex(profile->product_id));
    if (row.open != nullptr)
      if (const std::optional<uint16_t> chip = ProfileChipId(*profile, *row.open);
          chip && *chip != row.chip_id)
        disagree("chip id " + Hex(row.chip_id) + ", SIM-" + key + " answers " + Hex(*chip));
  }
  return join;
}

TEST(FrameRowsJoin, EveryRowAgreesWithTheFamilyTableAndTheCatalogue) {
  EnsureModelsRegistered();
  size_t open = 0;
  for (const FrameRowTable* table : FrameRowTables()) {
    std::set<std::string_view> labels;
    for (const FrameRow* row : RowsOf(*table)) {
      EXPECT_TRUE(labels.insert(row->label).second)
          << table->folder << ": " << row->label << " twice";
      const Join join = JoinRow(*row);
      for (const std::string& line : join.disagreements)
        ADD_FAILURE() << table->folder << ": " << line;
      for (const std::string& line : join.open)
        std::cout << "open: " << table->folder << ": " << line << "\n";
      open += join.open.size();
    }
  }
  RecordProperty("open_facts", std::to_string(open));
}

// A row with one fact changed shows that fact, and only where it is wrong.
TEST(FrameRowsJoin, AChangedFactIsNamedAsADisagreement) {
  EnsureModelsRegistered();
  static constexpr OpenForm kFf00{.chip_reg = 0xFF00};
  // Group 1's first I/O-family member, which has a simulated camera.
  static constexpr FrameRow kD1{.label = "D1",
                                .subsystem = 6,
                                .pids = {0x15B4, 0x15B5},
                                .base = SensorBase::kSonyCmos,
                                .io = IoMixin::kIoUsb,
                                .chip_id = 0x715C,
                                .open = &kFf00};
  struct Case {
    const char* what;
    std::function<void(FrameRow&)> change;
    std::vector<std::string> expected;  // empty: the row agrees
  };
  const Case cases[] = {
      {"unchanged", [](FrameRow&) {}, {}},
      {"base",
       [](FrameRow& r) { r.base = SensorBase::kCmos; },
       {"D1: sensor base differs from family M15B4"}},
      {"mix-in",
       [](FrameRow& r) { r.io = IoMixin::kNone; },
       {"D1: I/O mix-in differs from family M15B4"}},
      {"subsystem",
       [](FrameRow& r) { r.subsystem = 28; },
       {"D1: subsystem 28, family M15B4 says 6"}},
      {"label", [](FrameRow& r) { r.label = "D2"; }, {"D2: family M15B4 names the class D1"}},
      {"chip id",
       [](FrameRow& r) { r.chip_id = 0x715D; },
       {"D1: chip id 0x715D, SIM-M15B4 answers 0x715C"}},
      {"missing product id",
       [](FrameRow& r) { r.pids = {0x15B4}; },
       {"D1: product ids differ from the records of M15B4"}},
      {"unknown product id",
       [](FrameRow& r) {
         r.pids = {0x15B4, 0x15B5, 0xBEEF};
       },
       {"D1: product id 0xBEEF is in no catalogue record",
        "D1: product ids differ from the records of M15B4"}},
      {"another family's id",
       [](FrameRow& r) {
         r.pids = {0x15B4, 0x155C};
       },
       {"D1: product ids belong to several families: M155C M15B4"}},
      {"label without ids",
       [](FrameRow& r) {
         r.pids = {};
         r.label = "NoSuchClass";
       },
       {"NoSuchClass: no family-driver row names this class"}},
  };
  for (const Case& c : cases) {
    FrameRow row = kD1;
    c.change(row);
    const Join join = JoinRow(row);
    EXPECT_EQ(join.disagreements, c.expected) << c.what;
  }
}

// A family whose driver work has not settled a fact is reported as open, not agreed.
TEST(FrameRowsJoin, AnUnsettledFamilyFactIsOpenNotAgreed) {
  EnsureModelsRegistered();
  const auto rows = RowsOf(kCooledCFrameRows);
  const auto c29 = std::find_if(rows.begin(), rows.end(),
                                [](const FrameRow* r) { return r->label == "CCooledC29"; });
  ASSERT_NE(c29, rows.end());
  FrameRow row = **c29;
  row.io = IoMixin::kNone;  // whatever the row says, nothing agrees or disagrees with it
  // The family as it stood before its driver settled the mix-in.
  const Join join = JoinRow(row, [](FamilyDriver& d) { d.io = IoMixin::kUnstated; });
  EXPECT_TRUE(join.disagreements.empty());
  EXPECT_EQ(join.open,
            std::vector<std::string>{"CCooledC29: family M138A leaves the I/O mix-in open"});
}

}  // namespace
}  // namespace ostrel

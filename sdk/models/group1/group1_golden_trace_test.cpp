// Golden traces: what each model's driver sends its camera in the everyday scenarios
// (open, start at every resolution, stop, exposure, gain, region, trigger), as the
// simulated camera records it, compared with the reviewed copies under golden/. A
// change of a shared body shows up as a diff of every trace it reaches.
//
// After a deliberate change, rewrite the copies with OSTREL_UPDATE_GOLDEN=1 and review
// the diff before committing it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/config/implcfg.h"
#include "base/usb/usb_test_support.h"
#include "camsim/group1_profiles.h"
#include "catalogue/model_catalogue.h"
#include "models/group1/cmos_driver.h"
#include "models/group1/cooled_a2_driver.h"
#include "models/group1/cooled_a3_driver.h"
#include "models/group1/cooled_a4_driver.h"
#include "models/group1/driver_test_support.h"
#include "models/group1/sony_cmos_driver.h"
#include "models/group1/still_a5_driver.h"
#include "models/group1/still_a6_driver.h"

namespace ostrel {
namespace {

using camsim::Op;
using camsim::OpKind;

// Runs of register writes longer than this (start-up tables) are kept as their first
// rows and a digest of the rest, so the copies stay small and still show any change.
constexpr size_t kLongRun = 40;
constexpr size_t kRunHead = 4;

const char* SpaceName(camsim::Space space) {
  switch (space) {
    case camsim::Space::kRegister: return "reg";
    case camsim::Space::kFpga: return "fpga";
    case camsim::Space::kCcd32: return "ccd";
    case camsim::Space::kSensor: return "sensor";
    case camsim::Space::kSonyI2c: return "i2c";
    case camsim::Space::kAfe: return "afe";
  }
  return "?";
}

// One line per operation the camera saw; requests that a decoded entry already
// describes (register writes and reads, bulk lists) are left out as raw requests,
// as their scrambled wire fields change with every open.
std::string OpLine(const Op& op) {
  char line[128];
  switch (op.kind) {
    case OpKind::kRegisterWrite:
      std::snprintf(line, sizeof line, "W %s 0x%04X 0x%04X", SpaceName(op.space), op.address, op.value);
      break;
    case OpKind::kRegisterRead:
      std::snprintf(line, sizeof line, "R %s 0x%04X", SpaceName(op.space), op.address);
      break;
    case OpKind::kCameraWait: std::snprintf(line, sizeof line, "camera wait %u ms", op.value); break;
    case OpKind::kBulkListBegin: std::snprintf(line, sizeof line, "list %u", op.value); break;
    case OpKind::kBulkListEnd: std::snprintf(line, sizeof line, "end list"); break;
    case OpKind::kVendorRequest:
      std::snprintf(line, sizeof line, "request 0x%02X %s value 0x%04X index 0x%04X length %u", op.request,
                    op.in ? "in" : "out", op.wire_value, op.wire_index, op.length);
      break;
    case OpKind::kEepromRead: std::snprintf(line, sizeof line, "eeprom read 0x%04X %u", op.address, op.length); break;
    case OpKind::kEepromWrite: std::snprintf(line, sizeof line, "eeprom write 0x%04X %u", op.address, op.length); break;
    case OpKind::kDefectRead: std::snprintf(line, sizeof line, "defect table read %u", op.length); break;
    case OpKind::kDefectWrite: std::snprintf(line, sizeof line, "defect table write %u", op.length); break;
    case OpKind::kUnknown: std::snprintf(line, sizeof line, "UNKNOWN request 0x%02X", op.request); break;
    default: std::snprintf(line, sizeof line, "op %u", unsigned(op.kind)); break;
  }
  return line;
}

// Vendor requests whose meaning the trace shows through decoded entries.
bool DescribedElsewhere(const Op& op, const Op* next) {
  if (op.kind != OpKind::kVendorRequest || next == nullptr) return false;
  return next->kind == OpKind::kRegisterWrite || next->kind == OpKind::kRegisterRead ||
         next->kind == OpKind::kBulkListBegin;
}

uint32_t Fnv1a(const std::string& text, uint32_t h = 2166136261u) {
  for (const char c : text) h = (h ^ uint8_t(c)) * 16777619u;
  return h;
}

std::string Render(const std::vector<Op>& ops) {
  std::vector<std::string> lines;
  std::vector<uint64_t> at;
  for (size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].kind == OpKind::kFrame || ops[i].kind == OpKind::kFrameWithheld) continue;
    if (DescribedElsewhere(ops[i], i + 1 < ops.size() ? &ops[i + 1] : nullptr)) continue;
    lines.push_back(OpLine(ops[i]));
    at.push_back(ops[i].time_ns);
  }
  std::ostringstream out;
  uint64_t last = at.empty() ? 0 : at.front();
  for (size_t i = 0; i < lines.size();) {
    // Host-side waits between operations, on the virtual clock.
    const uint64_t gap_ms = (at[i] - last) / 1000000;
    if (gap_ms != 0) out << "  +" << gap_ms << " ms\n";
    size_t run = i;
    while (run < lines.size() && lines[run][0] == 'W' && at[run] == at[i]) ++run;
    if (run - i > kLongRun) {
      uint32_t digest = 2166136261u;
      for (size_t k = i + kRunHead; k < run; ++k) digest = Fnv1a(lines[k] + "\n", digest);
      for (size_t k = i; k < i + kRunHead; ++k) out << lines[k] << '\n';
      char tail[64];
      std::snprintf(tail, sizeof tail, "... %zu more writes, digest %08X", run - i - kRunHead, digest);
      out << tail << '\n';
      last = at[run - 1];
      i = run;
      continue;
    }
    out << lines[i] << '\n';
    last = at[i];
    ++i;
  }
  return out.str();
}

class GoldenTraceTest : public CUsbSimTest {
 protected:
  void SetUp() override {
    EnsureModelsRegistered();
    dir_ = testing::ScratchDir("golden_traces");
  }

  // The scenarios on one driver; every section holds what its step sent.
  template <class Driver, class Row>
  std::string Scenarios(size_t record, const char* model, const Row& row, const RoiRect& region) {
    camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile(model));
    std::filesystem::remove(dir_ / "cam.ini");
    Implcfg config("TestCam", "ini=" + (dir_ / "cam.ini").string());
    const ModelRecord* rec = Models().at(record);
    std::ostringstream out;
    size_t mark = cam.trace().Mark();
    const auto section = [&](const std::string& name) {
      out << "# " << name << '\n' << Render(cam.trace().Since(mark));
      mark = cam.trace().Mark();
    };
    auto driver = std::make_unique<Driver>(row, rec, &config, sim.Path(cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK) << model;
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    section("open");
    for (uint8_t r = 0; r < rec->info.preview; ++r) {
      EXPECT_EQ(driver->StartCamera(r), S_OK) << model << " resolution " << int(r);
      section("start, resolution " + std::to_string(r));
      driver->StopCamera();
      section("stop");
    }
    EXPECT_EQ(driver->StartCamera(0), S_OK);
    mark = cam.trace().Mark();
    EXPECT_EQ(driver->SetExpoTimeInternal(10000), S_OK);
    section("exposure 10000 us");
    EXPECT_EQ(driver->SetExpoGainInternal(200), S_OK);
    section("gain 200 %");
    driver->WriteRoiRegisters(driver->AlignRoi(region));
    section("region");
    driver->m_trigger_mode.store(1);
    driver->SetTriggerMode(0);
    (void)driver->SoftwareTrigger(3);
    section("trigger mode, count 3");
    driver->StopCamera();
    section("stop");
    driver.reset();
    section("close");
    sim.Unplug(cam);
    return out.str();
  }

  std::filesystem::path dir_;
};

struct GoldenCase {
  const char* file;
  std::function<std::string()> run;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first line where two traces part, for the failure message.
std::string FirstDifference(const std::string& want, const std::string& got) {
  std::istringstream a(want), b(got);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool ha = bool(std::getline(a, la)), hb = bool(std::getline(b, lb));
    if (!ha && !hb) return "no difference";
    if (!ha || !hb || la != lb) {
      return "line " + std::to_string(line) + ": expected \"" + (ha ? la : "<end>") + "\", got \"" +
             (hb ? lb : "<end>") + "\"";
    }
  }
}

constexpr RoiRect kRegion{200, 120, 520, 420};

TEST_F(GoldenTraceTest, EveryModelMatchesItsReviewedTrace) {
  const GoldenCase cases[] = {
      {"a1_m15d3", [this] { return Scenarios<SonyCmosDriver>(0, "SIM-M15D3", kRowA1, kRegion); }},
      {"a2_m12a9", [this] { return Scenarios<CooledA2Driver>(2, "SIM-M12A9", kRowA2, kRegion); }},
      {"a3_m15ce", [this] { return Scenarios<CooledA3Driver>(4, "SIM-M15CE", kRowA3, kRegion); }},
      {"a4_m157c", [this] { return Scenarios<CooledA4Driver>(6, "SIM-M157C", kRowA4, kRegion); }},
      {"a5_m15ba", [this] { return Scenarios<StillA5Driver>(8, "SIM-M15BA", kRowA5, kRegion); }},
      {"a6_m1556", [this] { return Scenarios<StillA6Driver>(10, "SIM-M1556", kRowA6, kRegion); }},
      {"a7_m15b2", [this] { return Scenarios<SonyCmosDriver>(12, "SIM-M15B2", kRowA7, kRegion); }},
      {"a8_m1558", [this] { return Scenarios<SonyCmosDriver>(14, "SIM-M1558", kRowA8, kRegion); }},
      {"a9_m157e", [this] { return Scenarios<SonyCmosDriver>(16, "SIM-M157E", kRowA9, kRegion); }},
      {"c1_m15d0", [this] { return Scenarios<CmosDriver>(20, "SIM-M15D0", kRowC1, kRegion); }},
      {"c2_m1541", [this] { return Scenarios<CmosDriver>(21, "SIM-M1541", kRowC2, kRegion); }},
  };
  const std::filesystem::path golden(OSTREL_GOLDEN_DIR);
  const bool update = std::getenv("OSTREL_UPDATE_GOLDEN") != nullptr;
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string got = c.run();
    const std::filesystem::path path = golden / (std::string(c.file) + ".trace");
    if (update) {
      std::ofstream(path, std::ios::binary) << got;
      continue;
    }
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing: run with OSTREL_UPDATE_GOLDEN=1";
    const std::string want = ReadFile(path);
    EXPECT_TRUE(want == got) << FirstDifference(want, got);
  }
}

}  // namespace
}  // namespace ostrel

/*
 * Turns a folder's scenario files into GoogleTest cases and gives each running case its parsed
 * scenario, its simulated camera profile and its clock advance. Registration reads only the record
 * lines of each file and binds each record to a driver through the binding table. Steps are parsed
 * later, when a case calls FindGoldenCase, and the result is kept in the GoldenScenarioFile that
 * the cases of one file share. Problems met while registering become cases that fail when run, so
 * they show up as ordinary test failures.
 */
#include "models/frame/golden_runner.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "camsim/profile.h"
#include "win/virtual_clock.h"

namespace ostrel::testing {
namespace {

// A case that fails with what is wrong with its scenario, where the scenario cannot run.
class GoldenScenarioFault : public ::testing::Test {
 public:
  explicit GoldenScenarioFault(std::string fault) : fault_(std::move(fault)) {}
  // Reports the fault only when the case runs: registration can happen during static
  // initialization, when no test is current to take a failure.
  void TestBody() override { ADD_FAILURE() << fault_; }

 private:
  std::string fault_;
};

}  // namespace

// A scenario file of a folder, with the fragments its includes read. Cases of the file
// share it; the first to run expands and parses it.
class GoldenScenarioFile {
 public:
  GoldenScenarioFile(std::string file, std::string text, GoldenFragments fragments)
      : file_(std::move(file)), text_(std::move(text)), fragments_(std::move(fragments)) {}

  const std::string& file() const { return file_; }

  // The file's scenarios, parsed the first time they are asked for; nullptr with `error`.
  const std::vector<GoldenScenario>* Scenarios(std::string& error) const {
    // Either outcome is final: a parsed result or a stored error stops a second parse, which would
    // find the text already cleared. Later cases of the file get the same vector or the same
    // error.
    if (!parsed_ && error_.empty()) {
      parsed_ = ParseGoldenScenarios(text_, file_, error_, fragments_);
      text_.clear();
    }
    error = error_;
    return parsed_ ? &*parsed_ : nullptr;
  }

 private:
  std::string file_;  // from the top of the source tree
  mutable std::string text_;
  GoldenFragments fragments_;
  // Empty together with an empty error_ means not parsed yet. Mutable because cases hold the file
  // through a pointer to const.
  mutable std::optional<std::vector<GoldenScenario>> parsed_;
  mutable std::string error_;
};

namespace {

// What the registered cases point at, kept for the whole program: the scenario files, and
// the names of the fault cases' files.
std::deque<GoldenScenarioFile>& Files() {
  // A deque, because growing it at the end leaves references to earlier elements valid, and
  // registered cases keep pointers to them. A function-local static exists by its first use, even
  // when that comes from another file's static initializer.
  static std::deque<GoldenScenarioFile> files;
  return files;
}

std::deque<std::string>& FaultFiles() {
  static std::deque<std::string> files;
  return files;
}

void RegisterFault(const std::string& file, const std::string& suite, const std::string& fault) {
  const std::string& kept = FaultFiles().emplace_back(file);
  ::testing::RegisterTest(suite.c_str(), "MatchesItsReviewedTrace", nullptr, nullptr, kept.c_str(), 1,
                          [fault]() -> ::testing::Test* { return new GoldenScenarioFault(fault); });
}

}  // namespace

void RegisterGoldenScenarios(std::span<const GoldenBinding> bindings, const char* folder) {
  RegisterGoldenScenarios(bindings, {}, folder);
}

// The profiles span is copied into each case but its array is not, so that array must outlive the
// test run. From bindings only the make pointer is kept.
void RegisterGoldenScenarios(std::span<const GoldenBinding> bindings, std::span<const GoldenProfile> profiles,
                             const char* folder) {
  const char* top = std::getenv("OSTREL_SOURCE_DIR");
  if (top == nullptr) {
    RegisterFault(std::string(folder) + "/(none)", "GoldenScenarios",
                  "OSTREL_SOURCE_DIR names no source tree: run the test through ctest");
    return;
  }
  const std::filesystem::path dir = std::filesystem::path(top) / folder;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // If the folder cannot be opened, the iterator equals the end, the loop adds nothing and ec
  // carries the reason to the check below.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.path().extension() == ".scenario") files.push_back(entry.path());
  }
  if (ec) {
    RegisterFault(std::string(folder) + "/(none)", "GoldenScenarios", dir.string() + ": " + ec.message());
    return;
  }
  // Directory order is unspecified; sorting keeps the registration order the same from run to run.
  std::sort(files.begin(), files.end());
  // A fragment of this golden folder, or <group>/<name> of another group's: the steps a
  // helper of several families held, written once. Read when a case runs, so it keeps
  // what it names.
  const std::filesystem::path models = std::filesystem::path(folder).parent_path().parent_path();
  // Captures copies, since it is called long after this function has returned. With folder
  // "a/b/golden", models is "a": the name "x" gives a/b/golden/x.steps and "c/x" gives
  // a/c/golden/x.steps. A trailing slash on folder would shift models one level down.
  const GoldenFragments fragments = [models, folder = std::string(folder), top = std::string(top)](
                                        std::string_view name, std::string& where) -> std::optional<std::string> {
    const size_t slash = name.find('/');
    const std::filesystem::path relative =
        slash == std::string_view::npos
            ? std::filesystem::path(folder) / (std::string(name) + ".steps")
            : models / std::string(name.substr(0, slash)) / "golden" / (std::string(name.substr(slash + 1)) + ".steps");
    where = relative.string();
    // The path is already in `where`, so the caller can name a fragment that does not open.
    std::ifstream in(std::filesystem::path(top) / relative, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  for (const std::filesystem::path& path : files) {
    const std::string file = std::string(folder) + "/" + path.filename().string();
    const std::string stem = path.stem().string();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::optional<std::vector<GoldenRecordLine>> records = GoldenRecordLines(text.str());
    if (!records) {
      // The parser says what is wrong with the record lines.
      std::string error;
      // Should the parser accept the text after all, this message keeps the fault from being
      // blank. The case is named after the file's stem, as no usable trace name is at hand.
      if (ParseGoldenScenarios(text.str(), file, error, fragments)) error = file + ": no record line to register";
      RegisterFault(file, stem, error);
      continue;
    }
    const GoldenScenarioFile& kept = Files().emplace_back(file, text.str(), fragments);
    for (const GoldenRecordLine& record : *records) {
      const auto binding = std::find_if(bindings.begin(), bindings.end(),
                                        [&](const GoldenBinding& b) { return b.key == record.binding; });
      if (binding == bindings.end()) {
        RegisterFault(file, record.trace, file + ": record " + record.trace + " names binding \"" + record.binding +
                                              "\", which the folder's binding table has not");
        // Only this record is given up; the file's other records still register.
        continue;
      }
      const GoldenCaseData data{folder, &kept, record.trace, profiles};
      ::testing::RegisterTest(record.trace.c_str(), "MatchesItsReviewedTrace", nullptr, nullptr, kept.file().c_str(), 1,
                              [make = binding->make, data]() { return make(data); });
    }
  }
}

// The pointers returned reach into the vector held by the scenario file, which lives until the
// program ends. The record is searched by trace name, because registration saw only the record
// lines and not the parsed scenarios.
GoldenCase FindGoldenCase(const GoldenCaseData& data) {
  std::string error;
  const std::vector<GoldenScenario>* scenarios = data.file->Scenarios(error);
  if (scenarios == nullptr) {
    ADD_FAILURE() << error;
    return {nullptr, nullptr};
  }
  for (const GoldenScenario& scenario : *scenarios) {
    for (const GoldenScenarioRecord& record : scenario.records) {
      if (record.trace == data.trace) return {&scenario, &record};
    }
  }
  ADD_FAILURE() << data.file->file() << ": no record " << data.trace << " after expanding the file";
  return {nullptr, nullptr};
}

const camsim::Profile* FindGoldenProfile(std::span<const GoldenProfile> profiles, std::string_view model) {
  const auto own =
      std::find_if(profiles.begin(), profiles.end(), [&](const GoldenProfile& p) { return p.name == model; });
  // Looked up even when the folder has its own profile, so that a name known to both fails the
  // case instead of one silently hiding the other.
  const camsim::Profile* known = camsim::FindProfile(model);
  if (own == profiles.end()) {
    if (known == nullptr) ADD_FAILURE() << "no simulated model " << model << ", of the simulator or of the folder";
    return known;
  }
  if (known != nullptr) {
    ADD_FAILURE() << "simulated model " << model << " is both the simulator's and the folder's own";
    return nullptr;
  }
  return &own->profile();
}

bool AdvanceGoldenClock(uint32_t ms) {
  win::VirtualClock* clock = win::VirtualClock::Installed();
  if (clock == nullptr) {
    ADD_FAILURE() << "opens-at-ms needs the virtual clock of a simulator test";
    return false;
  }
  // Milliseconds to nanoseconds, widened before multiplying: 5000 ms is 5,000,000,000 ns, more
  // than 32 bits hold.
  clock->Advance(uint64_t(ms) * 1000000u);
  return true;
}

}  // namespace ostrel::testing

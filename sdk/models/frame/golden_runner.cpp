#include "models/frame/golden_runner.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::testing {
namespace {

// A case that fails with what is wrong with its scenario, where the scenario cannot run.
class GoldenScenarioFault : public ::testing::Test {
 public:
  explicit GoldenScenarioFault(std::string fault) : fault_(std::move(fault)) {}
  void TestBody() override { ADD_FAILURE() << fault_; }

 private:
  std::string fault_;
};

// What the registered cases point at, kept for the whole program.
struct Registered {
  std::string file;  // the scenario file, from the top of the source tree
  std::vector<GoldenScenario> scenarios;
};

std::deque<Registered>& Scenarios() {
  static std::deque<Registered> scenarios;
  return scenarios;
}

void RegisterFault(const std::string& file, const std::string& suite, const std::string& fault) {
  const std::string& kept = Scenarios().emplace_back(Registered{file, {}}).file;
  ::testing::RegisterTest(suite.c_str(), "MatchesItsReviewedTrace", nullptr, nullptr, kept.c_str(), 1,
                          [fault]() -> ::testing::Test* { return new GoldenScenarioFault(fault); });
}

}  // namespace

void RegisterGoldenScenarios(std::span<const GoldenBinding> bindings, const char* folder) {
  const char* top = std::getenv("OSTREL_SOURCE_DIR");
  if (top == nullptr) {
    RegisterFault(std::string(folder) + "/(none)", "GoldenScenarios",
                  "OSTREL_SOURCE_DIR names no source tree: run the test through ctest");
    return;
  }
  const std::filesystem::path dir = std::filesystem::path(top) / folder;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.path().extension() == ".scenario") files.push_back(entry.path());
  }
  if (ec) {
    RegisterFault(std::string(folder) + "/(none)", "GoldenScenarios", dir.string() + ": " + ec.message());
    return;
  }
  std::sort(files.begin(), files.end());
  // A fragment of this golden folder, or <group>/<name> of another group's: the steps a
  // helper of several families held, written once.
  const std::filesystem::path models = std::filesystem::path(folder).parent_path().parent_path();
  const GoldenFragments fragments = [&](std::string_view name, std::string& where) -> std::optional<std::string> {
    const size_t slash = name.find('/');
    const std::filesystem::path relative =
        slash == std::string_view::npos
            ? std::filesystem::path(folder) / (std::string(name) + ".steps")
            : models / std::string(name.substr(0, slash)) / "golden" / (std::string(name.substr(slash + 1)) + ".steps");
    where = relative.string();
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
    std::string error;
    std::optional<std::vector<GoldenScenario>> parsed = ParseGoldenScenarios(text.str(), file, error, fragments);
    if (!parsed) {
      RegisterFault(file, stem, error);
      continue;
    }
    const Registered& kept = Scenarios().emplace_back(Registered{file, std::move(*parsed)});
    for (const GoldenScenario& scenario : kept.scenarios) {
      for (const GoldenScenarioRecord& record : scenario.records) {
        const auto binding = std::find_if(bindings.begin(), bindings.end(),
                                          [&](const GoldenBinding& b) { return b.key == record.binding; });
        if (binding == bindings.end()) {
          RegisterFault(file, record.trace, file + ": record " + record.trace + " names binding \"" + record.binding +
                                                "\", which the folder's binding table has not");
          continue;
        }
        const GoldenCaseData data{folder, &scenario, &record};
        ::testing::RegisterTest(record.trace.c_str(), "MatchesItsReviewedTrace", nullptr, nullptr, kept.file.c_str(), 1,
                                [make = binding->make, data]() { return make(data); });
      }
    }
  }
}

}  // namespace ostrel::testing

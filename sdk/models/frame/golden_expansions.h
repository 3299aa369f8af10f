// Scenario lines that stand for a run of steps many golden scenarios share: a name with
// its integer arguments, replaced where the file is read by the steps and sections it
// stands for (golden_expansions.cpp), so that a sequence the cooled families repeat is
// written once and each scenario names it. A shared run can also be a fragment of steps
// (golden_scenario.h: let, for, include), as the open with its starts and the still
// switch are (common/golden/open_and_start.steps, depth_and_still.steps). An expansion
// closes its own sections, so its line carries no "| title" and no "== result".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/frame/golden_scenario.h"

namespace ostrel::testing {

// Where an expansion puts its steps: each carries the line (and fragment) of the expansion.
class GoldenExpansionOut {
 public:
  GoldenExpansionOut(std::vector<GoldenStep>& steps, int line, std::string fragment)
      : steps_(steps), line_(line), fragment_(std::move(fragment)) {}
  // Step `op` with `args`, closing section `title` if one is given.
  void Step(std::string op, std::vector<int64_t> args = {}, std::optional<std::string> title = std::nullopt) {
    steps_.push_back({std::move(op), std::move(args), std::nullopt, std::move(title), line_, fragment_});
  }
  // Step `op` whose answer is checked to be `expect`.
  void Checked(std::string op, std::vector<int64_t> args, int32_t expect,
               std::optional<std::string> title = std::nullopt) {
    steps_.push_back({std::move(op), std::move(args), expect, std::move(title), line_, fragment_});
  }
  // A section with no operation of its own.
  void Section(std::string title) { Step("", {}, std::move(title)); }

 private:
  std::vector<GoldenStep>& steps_;
  int line_;
  std::string fragment_;
};

struct GoldenExpansion {
  std::string_view name;
  uint8_t min_args;
  uint8_t max_args;
  void (*expand)(std::span<const int64_t> args, GoldenExpansionOut& out);
};

// The expansion named `name`, or nullptr for an ordinary step.
const GoldenExpansion* FindGoldenExpansion(std::string_view name);

}  // namespace ostrel::testing

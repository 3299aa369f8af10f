// A golden-trace scenario as data: which records it runs and the driver operations it
// performs, each ending, where it says so, a section of the trace. One file per
// scenario (golden/<name>.scenario beside the reviewed traces), read by the runner
// (golden_runner.h) and compared with golden/<record>.trace.
//
//   # a comment (whole lines only)
//   record <trace> <catalogue record> <simulated model> <binding>
//   <step> [<integer>...] [== <result>] [| <section title>]
//   | <section title>
//
// A record line names its reviewed copy, the catalogue record and simulated camera it
// opens, and the binding (driver class over its row) of the folder's binding table;
// record lines after steps begin another scenario of the same file, for records that
// run other steps (or other arguments) under the file's one CTest entry. A
// step is one operation with integer arguments (decimal, 0x hex, negative); "== S_OK"
// (or another result name, or a number) checks what it answers; "| title" closes a
// section with what the camera saw since the last one. "skip" drops what the camera saw
// since the last section; "close" destroys the driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::testing {

struct GoldenStep {
  std::string op;  // empty: a section with no operation of its own
  std::vector<int64_t> args;
  std::optional<int32_t> expect;
  std::optional<std::string> section;
  int line = 0;
};

struct GoldenScenarioRecord {
  std::string trace;  // the reviewed copy, without its .trace
  size_t record = 0;
  std::string model;
  std::string binding;
};

struct GoldenScenario {
  std::vector<GoldenScenarioRecord> records;
  std::vector<GoldenStep> steps;
};

// The scenarios of the file `path` (named in errors) holding `text`, in file order, or
// nullopt with `error` saying "<path>:<line>: what is wrong".
std::optional<std::vector<GoldenScenario>> ParseGoldenScenarios(std::string_view text, const std::string& path,
                                                                std::string& error);

// The result names a scenario may check ("S_OK", "E_NOTIMPL", ...), or nullopt.
std::optional<int32_t> GoldenResultNamed(std::string_view name);

}  // namespace ostrel::testing

// A golden-trace scenario as data: which records it runs and the driver operations it
// performs, each ending, where it says so, a section of the trace. One file per
// scenario (golden/<name>.scenario beside the reviewed traces), read by the runner
// (golden_runner.h) and compared with golden/<record>.trace.
//
//   # a comment (whole lines only)
//   record <trace> <catalogue record> <simulated model> <binding> [<option>]...
//   <step> [<integer>...] [== <result>] [| <section title>]
//   | <section title>
//
// A record line names its reviewed copy, the catalogue record and simulated camera it
// opens (a model the simulator knows, or one of the folder's own that its bindings file
// registers, golden_runner.h), and the binding (driver class over its row) of the
// folder's binding table;
// record lines after steps begin another scenario of the same file, for records that
// run other steps (or other arguments) under the file's one CTest entry. Options after
// the binding change the simulated camera: a register ("fpga:0xFEFF=0x0102") answers
// that constant in place of what the model's profile answers there (another firmware of
// the same camera), "product=0x3511" plugs it under another product id,
// "device-flag=1" has it answer that board flag and "feature-level=1" that feature
// level; "opens-at-ms=621" plugs and opens it that long after the case's clock starts,
// where its open's wire values follow the clock as they did when its trace was
// reviewed. A twin that sends exactly what another record sends names that record's copy
// ("same-as=model1495_m1495"): its case keeps its own name and compares with that copy. A
// step is one operation with integer arguments (decimal, 0x hex, negative); "== S_OK"
// (or another result name, or a number) checks what it answers; "| title" closes a
// section with what the camera saw since the last one. "skip" drops what the camera saw
// since the last section; "close" destroys the driver; "unknown-requests == 0" checks
// that the camera understood every request so far.
//
// Repeated and shared steps are written once, expanded as the file is read:
//   let <name> <word>...       $<name> stands for the words in the lines after it
//   for <name> <word>...       the lines up to the matching "end", once per word, with
//   end                        $<name> standing for it
//   include <fragment>         the lines of golden/<fragment>.steps in this folder, or of
//                              sdk/models/<group>/golden/<name>.steps for <group>/<name>
// so a sequence several families share (a helper of the C++ tests) stands once, in a
// fragment, with the values it differs by set by the scenario's lets. Record lines stand
// in the scenario file itself, never in a fragment. A step named as an expansion
// (golden_expansions.h) is read as the steps and sections it stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "camsim/profile.h"

namespace ostrel::testing {

struct GoldenStep {
  std::string op;  // empty: a section with no operation of its own
  std::vector<int64_t> args;
  std::optional<int32_t> expect;
  std::optional<std::string> section;
  int line = 0;
  std::string fragment;  // the included fragment holding the step; empty: the scenario file
};

// A register of the simulated camera answering a constant of the scenario's own.
struct GoldenAnswer {
  camsim::Space space;
  uint32_t address;
  uint32_t value;
};

struct GoldenScenarioRecord {
  std::string trace;  // the reviewed copy, without its .trace
  size_t record = 0;
  std::string model;
  std::string binding;
  std::vector<GoldenAnswer> answers;
  std::optional<uint16_t> product_id;
  std::optional<uint8_t> device_flag;
  std::optional<uint8_t> feature_level;
  std::string same_as;  // the reviewed copy of the record it sends the same as; empty: its own
  std::optional<uint32_t> opens_at_ms;
};

struct GoldenScenario {
  std::vector<GoldenScenarioRecord> records;
  std::vector<GoldenStep> steps;
};

// The scenarios of the file `path` (named in errors) holding `text`, in file order, or
// nullopt with `error` saying "<path>:<line>: what is wrong".
std::optional<std::vector<GoldenScenario>> ParseGoldenScenarios(std::string_view text, const std::string& path,
                                                                std::string& error);

// The text of fragment `name` of an include, with `where` set to the path its errors
// name; nullopt where there is none.
using GoldenFragments = std::function<std::optional<std::string>(std::string_view name, std::string& where)>;

// As above, with includes read through `fragments`.
std::optional<std::vector<GoldenScenario>> ParseGoldenScenarios(std::string_view text, const std::string& path,
                                                                std::string& error, const GoldenFragments& fragments);

// The trace and binding of a record line.
struct GoldenRecordLine {
  std::string trace;
  std::string binding;
};

// The record lines of the scenario file `text` as it stands (record lines are the file's
// own, never a fragment's), in file order, without expanding or parsing its steps; nullopt
// where a record line lacks a word or the file has none, which ParseGoldenScenarios says.
std::optional<std::vector<GoldenRecordLine>> GoldenRecordLines(std::string_view text);

// The result names a scenario may check ("S_OK", "E_NOTIMPL", ...), or nullopt.
std::optional<int32_t> GoldenResultNamed(std::string_view name);

}  // namespace ostrel::testing

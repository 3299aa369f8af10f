// The golden-trace runner on a small fixture scenario over camera 1457: it reproduces the
// head of the camera's reviewed trace, and fails, naming the place, on a changed step, a
// changed trace, a step the driver lacks, a wrong argument count and an answer other
// than the one checked; malformed scenario files are refused with their line.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "models/frame/golden_runner.h"
#include "models/frame/golden_scenario.h"
#include "win/clock.h"
#include "models/common/model_1457.h"

namespace ostrel::models::uncooled_c {
namespace {

using ostrel::testing::ExpectGolden;
using ostrel::testing::GoldenScenario;
using ostrel::testing::ParseGoldenScenarios;

constexpr const char* kRecord = "record fixture 488 SIM-M1457 CModel1457/kCModel1457\n";

// The first start of model_1457.scenario, which follows the open in the reviewed trace
// model1457_m1457, then an exposure. A camera plugged later in the same test answers its
// open with other wire values, so the runs after the first leave the open out.
constexpr const char* kFixtureSteps =
    "set-pixel-format 0\n"
    "start 0 == S_OK\n"
    "start-sensor | start, resolution 0, 8 bits\n"
    "exposure 10000 | exposure 10000 us\n"
    "stop | stop\n";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A family with an operation of its own, which it adds to its steps beside its class.
class Fixture1457WithOwnStep : public CModel1457 {
 public:
  using CModel1457::CModel1457;
  // The exposure set twice over, as a family's own operation that the frame lacks.
  HRESULT SetExposureTwice(uint32_t first, uint32_t second) {
    const HRESULT hr = SetExpoTimeInternal(first);
    return FAILED(hr) ? hr : SetExpoTimeInternal(second);
  }
};

void AddGoldenSteps(ostrel::testing::GoldenStepTable<Fixture1457WithOwnStep>& table) {
  table.Add("exposure-twice", 2, [](Fixture1457WithOwnStep& d, ostrel::testing::GoldenArgs a) {
    return ostrel::testing::GoldenResult(d.SetExposureTwice(uint32_t(a[0]), uint32_t(a[1])));
  });
}

class GoldenRunnerTest : public ostrel::testing::DriverSimTest<CModel1457, Row1457> {
 protected:
  // What the runner records for `steps` on a freshly opened camera.
  std::string Run(const std::string& steps) {
    std::string error;
    const auto scenarios = ParseGoldenScenarios(kRecord + steps, "fixture.scenario", error);
    EXPECT_TRUE(scenarios.has_value()) << error;
    if (!scenarios) return {};
    Open(488, "SIM-M1457", kCModel1457);
    return ostrel::testing::RunGoldenSteps(driver, *cam, scenarios->front(), "fixture");
  }
};

TEST_F(GoldenRunnerTest, ReproducesTheReviewedTraceAndFailsOnAChangedStepOrTrace) {
  const char* top = std::getenv("OSTREL_SOURCE_DIR");
  ASSERT_TRUE(top != nullptr) << "run the test through ctest";
  // The reviewed sections up to the second start, then the exposure and stop as run.
  const std::string reviewed = ReadFile(std::filesystem::path(top) / "sdk/models/uncooled_c/golden/model1457_m1457.trace");
  const std::string got = Run(std::string("| open\n") + kFixtureSteps);
  const size_t second_start = reviewed.find("# stop\n");
  ASSERT_NE(second_start, std::string::npos);
  const size_t exposure = got.find("# exposure 10000 us\n");
  ASSERT_NE(exposure, std::string::npos);
  EXPECT_EQ(got.substr(0, exposure), reviewed.substr(0, second_start));

  const std::filesystem::path dir = ostrel::testing::ScratchDir("golden_runner");
  const std::string later = Run(std::string("skip\n") + kFixtureSteps);
  std::ofstream(dir / "fixture.trace", std::ios::binary) << later;
  ExpectGolden(dir, "fixture", Run(std::string("skip\n") + kFixtureSteps));

  std::string changed_step = std::string("skip\n") + kFixtureSteps;
  changed_step.replace(changed_step.find("exposure 10000 |"), 16, "exposure 20000 |");
  EXPECT_NONFATAL_FAILURE(ExpectGolden(dir, "fixture", Run(changed_step)),
                          "fixture: trace differs from line");
  EXPECT_NONFATAL_FAILURE(ExpectGolden(dir, "fixture", Run(changed_step)), "in section \"# exposure 10000 us\"");

  std::string changed_trace = later;
  const size_t write = changed_trace.find("W ", changed_trace.find("# exposure 10000 us\n"));
  ASSERT_NE(write, std::string::npos);
  changed_trace.insert(write, "W reg 0x0000 0x0000\n");
  std::ofstream(dir / "fixture.trace", std::ios::binary) << changed_trace;
  EXPECT_NONFATAL_FAILURE(ExpectGolden(dir, "fixture", Run(std::string("skip\n") + kFixtureSteps)),
                          "- W reg 0x0000 0x0000");
}

TEST_F(GoldenRunnerTest, AStepTheDriverCannotRunFailsNamingItsLine) {
  EXPECT_NONFATAL_FAILURE(Run("| open\nrewind 3 | rewound\n"), "fixture, line 3: \"rewind\" is no operation of this driver");
  EXPECT_NONFATAL_FAILURE(Run("start 0 1 | start\n"), "fixture, line 2: start takes 1 to 1 arguments, not 2");
  EXPECT_NONFATAL_FAILURE(Run("set-pixel-format 0 == S_OK\n"), "set-pixel-format answers nothing to check");
  EXPECT_NONFATAL_FAILURE(Run("close\nstop | stop\n"), "fixture, line 3: stop after close");
  // The camera starts at its first resolution; what it answers is checked.
  EXPECT_NONFATAL_FAILURE(Run("start 0 == E_NOTIMPL | start\n"), "what start answered");
}

// The camera's count of requests it did not know is checked where the scenario says.
TEST_F(GoldenRunnerTest, TheUnknownRequestsAreCheckedWhereTheScenarioSays) {
  EXPECT_EQ(Run("start 0\nunknown-requests == 0\n"), "");
  EXPECT_NONFATAL_FAILURE(Run("start 0\nunknown-requests == 1\n"), "fixture, line 3: requests the camera did not know");
  EXPECT_NONFATAL_FAILURE(Run("unknown-requests\n"), "unknown-requests takes no arguments and checks a count");
}

// The family's own step runs where it is added, as its two frame steps would, and is no
// step of the class it derives from.
TEST(GoldenRunnerOwnStepTest, AFamilyStepRunsOnlyOnItsFamily) {
  EXPECT_NE(ostrel::testing::GoldenSteps<Fixture1457WithOwnStep>().Find("exposure-twice"), nullptr);
  EXPECT_EQ(ostrel::testing::GoldenSteps<CModel1457>().Find("exposure-twice"), nullptr);
  EXPECT_NE(ostrel::testing::GoldenSteps<Fixture1457WithOwnStep>().Find("exposure"), nullptr);
}

class GoldenRunnerOwnStepSimTest : public ostrel::testing::DriverSimTest<Fixture1457WithOwnStep, Row1457> {};

TEST_F(GoldenRunnerOwnStepSimTest, AFamilyStepSendsWhatItsOperationSends) {
  const auto run = [&](const std::string& steps) {
    std::string error;
    const auto scenarios = ParseGoldenScenarios(kRecord + steps, "fixture.scenario", error);
    EXPECT_TRUE(scenarios.has_value()) << error;
    Open(488, "SIM-M1457", kCModel1457);
    return scenarios ? ostrel::testing::RunGoldenSteps(driver, *cam, scenarios->front(), "fixture") : std::string();
  };
  const std::string own = run("start 0\nskip\nexposure-twice 500 10000 == S_OK | exposures\n");
  const std::string frame = run("start 0\nskip\nexposure 500\nexposure 10000 | exposures\n");
  EXPECT_NE(own.find("W "), std::string::npos);
  EXPECT_EQ(own, frame);
}

// A folder's own simulated camera (another board of 1457, say) is found by the name a
// record gives it, beside the simulator's; a name that is neither, or both, fails the case.
const camsim::Profile& Own1457() {
  static const camsim::Profile profile = [] {
    camsim::Profile p = *camsim::FindProfile("SIM-M1457");
    p.device_flag = 1;
    return p;
  }();
  return profile;
}

TEST(GoldenProfileTest, ARecordNamesTheFoldersOwnCameraOrTheSimulators) {
  const ostrel::testing::GoldenProfile own[] = {{"SIM-M1457-OWN", Own1457}, {"SIM-M1457", Own1457}};
  const std::span<const ostrel::testing::GoldenProfile> folder(own, 1);
  EXPECT_EQ(ostrel::testing::FindGoldenProfile(folder, "SIM-M1457-OWN"), &Own1457());
  EXPECT_EQ(ostrel::testing::FindGoldenProfile(folder, "SIM-M1457"), camsim::FindProfile("SIM-M1457"));
  EXPECT_EQ(ostrel::testing::FindGoldenProfile({}, "SIM-M1457"), camsim::FindProfile("SIM-M1457"));
  const camsim::Profile* found = &Own1457();
  EXPECT_NONFATAL_FAILURE(found = ostrel::testing::FindGoldenProfile({}, "SIM-M1457-OWN"),
                          "no simulated model SIM-M1457-OWN, of the simulator or of the folder");
  EXPECT_EQ(found, nullptr);
  found = &Own1457();
  EXPECT_NONFATAL_FAILURE(found = ostrel::testing::FindGoldenProfile(own, "SIM-M1457"),
                          "simulated model SIM-M1457 is both the simulator's and the folder's own");
  EXPECT_EQ(found, nullptr);
}

// A record's opens-at-ms moves the case's virtual clock that far before its camera opens,
// and the open's wire values with it; without a virtual clock the case fails.
TEST_F(GoldenRunnerTest, ARecordOpensItsCameraAtTheTimeItsLineGives) {
  const uint64_t before = win::SteadyNs();
  ASSERT_TRUE(ostrel::testing::AdvanceGoldenClock(621));
  EXPECT_EQ(win::SteadyNs() - before, 621000000u);
}

// What camera 1457 sees of its open `ms` after a fresh case's clock starts.
class GoldenClockCase : public ostrel::testing::DriverSimTest<CModel1457, Row1457> {
 public:
  void TestBody() override {}
  std::string OpenAfter(uint32_t ms) {
    SetUp();
    if (ms != 0) {
      EXPECT_TRUE(ostrel::testing::AdvanceGoldenClock(ms));
    }
    Open(488, "SIM-M1457", kCModel1457);
    const std::string text = ostrel::testing::RenderGolden(cam->trace().Since(0));
    TearDown();
    return text;
  }
};

TEST(GoldenClockTest, OpeningLaterChangesTheOpensWireValues) {
  const std::string at_start = GoldenClockCase().OpenAfter(0);
  EXPECT_EQ(GoldenClockCase().OpenAfter(0), at_start);
  const std::string later = GoldenClockCase().OpenAfter(621);
  EXPECT_NE(later, at_start);
  EXPECT_EQ(GoldenClockCase().OpenAfter(621), later);
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(ostrel::testing::AdvanceGoldenClock(1)),
                          "opens-at-ms needs the virtual clock of a simulator test");
}

struct MalformedScenario {
  const char* text;
  const char* error;
};

void ExpectRefused(std::span<const MalformedScenario> cases) {
  for (const MalformedScenario& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseGoldenScenarios(c.text, "s", error).has_value()) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(GoldenScenarioTest, MalformedScenariosAreRefusedWithTheirLine) {
  const MalformedScenario cases[] = {
      {"# nothing\n", "s:0: the scenario names no record"},
      {"stop | stop\n", "s:1: steps come after the records that run them"},
      {"record a 1 SIM-X\n", "s:1: a record names <trace> <catalogue record> <simulated model> <binding>"},
      {"record a one SIM-X b\n", "s:1: catalogue record \"one\" is no index"},
      {"record a 1 SIM-X b\nstop |\n", "s:2: a '|' with no section title after it"},
      {"record a 1 SIM-X b\nexposure 1o | e\n", "s:2: argument \"1o\" of exposure is no integer"},
      {"record a 1 SIM-X b\nstart 0 == S_MAYBE\n", "s:2: \"S_MAYBE\" is no result"},
      {"record a 1 SIM-X b\nstart 0 == S_OK 1\n", "s:2: '==' takes one result, at the end of the step"},
      {"record a 1 SIM-X b\n12 | twelve\n", "s:2: a step starts with its operation's name, not \"12\""},
      {"record a 1 SIM-X b | open\n", "s:1: a record line holds no section"},
  };
  ExpectRefused(cases);
}

// Fragments as the runner reads them from a golden folder: "loop" includes itself.
std::optional<std::string> Fragment(std::string_view name, std::string& where) {
  where = "f/" + std::string(name) + ".steps";
  if (name == "sweep") return "# the sweep\nfor t $times\nexposure $t | exposure $t us\nend\n";
  if (name == "broken") return "exposure $t\nend\n";
  if (name == "loop") return "include loop\n";
  if (name == "records") return "record b 2 SIM-B x\n";
  return std::nullopt;
}

TEST(GoldenScenarioTest, MalformedExpansionsAreRefusedWithTheirLine) {
  const MalformedScenario cases[] = {
      {"record a 1 SIM-X b\nfor x 1 2\nstop\n", "s:2: a for with no end"},
      {"record a 1 SIM-X b\nfor x 1\nfor y 2\nend\n", "s:2: a for with no end"},
      {"record a 1 SIM-X b\nstop\nend\n", "s:3: an end with no for before it"},
      {"record a 1 SIM-X b\nexposure $x\n", "s:2: $x is set by no let or for before it"},
      {"record a 1 SIM-X b\nexposure $ 1\n", "s:2: a '$' with no name after it"},
      {"record a 1 SIM-X b\nlet x\n", "s:2: a let names a variable and one word or more"},
      {"record a 1 SIM-X b\nfor x-y 1\nend\n", "s:2: a for names a variable and one word or more"},
      {"record a 1 SIM-X b\ninclude\n", "s:2: an include names one fragment"},
      {"record a 1 SIM-X b\ninclude other\n", "s:2: no fragment \"other\""},
      {"record a 1 SIM-X b\ninclude sweep\n", "f/sweep.steps:2: $times is set by no let or for before it"},
      {"record a 1 SIM-X b\nfor t 1\ninclude broken\nend\n", "f/broken.steps:2: an end with no for before it"},
      {"record a 1 SIM-X b\ninclude loop\n", "f/loop.steps:1: fragments include each other more than 8 deep"},
      {"record a 1 SIM-X b\ninclude records\n", "f/records.steps:1: a fragment holds steps, not records"},
      {"record a 1 SIM-X b fpga:0xFEFF\n", "s:1: \"fpga:0xFEFF\" is no <space>:<address>=<value> of reg, fpga, sensor or i2c, product=<id>, device-flag=<n>, feature-level=<n>, same-as=<trace> or opens-at-ms=<ms>"},
      {"record a 1 SIM-X b product=0x10000\n",
       "s:1: \"product=0x10000\" is no <space>:<address>=<value> of reg, fpga, sensor or i2c, product=<id>, device-flag=<n>, feature-level=<n>, same-as=<trace> or opens-at-ms=<ms>"},
      {"record a 1 SIM-X b same-as=\n", "s:1: \"same-as=\" is no <space>:<address>=<value> of reg, fpga, sensor or i2c, product=<id>, device-flag=<n>, feature-level=<n>, same-as=<trace> or opens-at-ms=<ms>"},
      {"record a 1 SIM-X b same-as=../a\n", "s:1: \"same-as=../a\" is no <space>:<address>=<value> of reg, fpga, sensor or i2c, product=<id>, device-flag=<n>, feature-level=<n>, same-as=<trace> or opens-at-ms=<ms>"},
      {"record a 1 SIM-X b opens-at-ms=-5\n",
       "s:1: \"opens-at-ms=-5\" is no <space>:<address>=<value> of reg, fpga, sensor or i2c, product=<id>, device-flag=<n>, feature-level=<n>, same-as=<trace> or opens-at-ms=<ms>"},
      {"record a 1 SIM-X b opens-at-ms=soon\n",
       "s:1: \"opens-at-ms=soon\" is no <space>:<address>=<value> of reg, fpga, sensor or i2c, product=<id>, device-flag=<n>, feature-level=<n>, same-as=<trace> or opens-at-ms=<ms>"},
      {"record a 1 SIM-X b afe:1=2\n", "s:1: \"afe:1=2\" is no <space>:<address>=<value> of reg, fpga, sensor or i2c, product=<id>, device-flag=<n>, feature-level=<n>, same-as=<trace> or opens-at-ms=<ms>"},
  };
  for (const MalformedScenario& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseGoldenScenarios(c.text, "s", error, Fragment).has_value()) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  std::string error;
  EXPECT_FALSE(ParseGoldenScenarios("record a 1 SIM-X b\ninclude sweep\n", "s", error).has_value());
  EXPECT_EQ(error, "s:2: this scenario is read without its fragments");
}

// A let, a for within a for and a fragment expand into the steps they stand for, each
// keeping the line (and fragment) it came from.
TEST(GoldenScenarioTest, LetsForsAndFragmentsExpandIntoTheirSteps) {
  std::string error;
  const auto file = ParseGoldenScenarios(
      "record a 1 SIM-A x fpga:0xFEFF=0x0102 reg:16=7 product=0x3511 device-flag=1 feature-level=2 same-as=b_usb2 opens-at-ms=621\n"
      "for f 0 2\nfor r 0 1\nstart $r | start $r, format $f\nend\nend\n"
      "let times 10 20\ninclude sweep\nlet times 30\ninclude sweep\n",
      "s", error, Fragment);
  ASSERT_TRUE(file.has_value()) << error;
  ASSERT_EQ(file->size(), 1u);
  const GoldenScenario& s = file->front();
  ASSERT_EQ(s.records.size(), 1u);
  ASSERT_EQ(s.records[0].answers.size(), 2u);
  EXPECT_EQ(s.records[0].answers[0].space, camsim::Space::kFpga);
  EXPECT_EQ(s.records[0].answers[0].address, 0xFEFFu);
  EXPECT_EQ(s.records[0].answers[0].value, 0x0102u);
  EXPECT_EQ(s.records[0].answers[1].space, camsim::Space::kRegister);
  EXPECT_EQ(s.records[0].answers[1].address, 16u);
  EXPECT_EQ(s.records[0].answers[1].value, 7u);
  EXPECT_EQ(s.records[0].product_id, 0x3511);
  EXPECT_EQ(s.records[0].device_flag, 1);
  EXPECT_EQ(s.records[0].feature_level, 2);
  EXPECT_EQ(s.records[0].trace, "a");
  EXPECT_EQ(s.records[0].same_as, "b_usb2");
  EXPECT_EQ(s.records[0].opens_at_ms, 621u);
  std::vector<std::string> sections;
  std::vector<int64_t> args;
  for (const auto& step : s.steps) {
    sections.push_back(step.section.value_or(""));
    args.push_back(step.args.at(0));
  }
  EXPECT_EQ(sections, (std::vector<std::string>{"start 0, format 0", "start 1, format 0", "start 0, format 2",
                                                "start 1, format 2", "exposure 10 us", "exposure 20 us",
                                                "exposure 30 us"}));
  EXPECT_EQ(args, (std::vector<int64_t>{0, 1, 0, 1, 10, 20, 30}));
  ASSERT_EQ(s.steps.size(), 7u);
  EXPECT_EQ(s.steps[0].line, 4);
  EXPECT_EQ(s.steps[0].fragment, "");
  EXPECT_EQ(s.steps[6].line, 3);
  EXPECT_EQ(s.steps[6].fragment, "f/sweep.steps");
}

TEST(GoldenScenarioTest, StepsKeepTheirArgumentsResultsAndSections) {
  std::string error;
  const auto file = ParseGoldenScenarios(
      "# a comment\nrecord t 12 SIM-M1 D/r\n\n| open\nregion -4 0x10 20 30 == E_NOTIMPL | region\nskip\n", "s", error);
  ASSERT_TRUE(file.has_value()) << error;
  ASSERT_EQ(file->size(), 1u);
  const GoldenScenario& s = file->front();
  ASSERT_EQ(s.records.size(), 1u);
  EXPECT_EQ(s.records[0].trace, "t");
  EXPECT_EQ(s.records[0].record, 12u);
  EXPECT_EQ(s.records[0].model, "SIM-M1");
  EXPECT_EQ(s.records[0].binding, "D/r");
  EXPECT_EQ(s.records[0].same_as, "");
  EXPECT_FALSE(s.records[0].opens_at_ms.has_value());
  ASSERT_EQ(s.steps.size(), 3u);
  EXPECT_EQ(s.steps[0].op, "");
  EXPECT_EQ(s.steps[0].section, "open");
  EXPECT_EQ(s.steps[1].op, "region");
  EXPECT_EQ(s.steps[1].args, (std::vector<int64_t>{-4, 16, 20, 30}));
  EXPECT_EQ(s.steps[1].expect, E_NOTIMPL);
  EXPECT_EQ(s.steps[1].section, "region");
  EXPECT_EQ(s.steps[1].line, 5);
  EXPECT_EQ(s.steps[2].op, "skip");
  EXPECT_FALSE(s.steps[2].section.has_value());
}

// Records after steps begin the next scenario of the file, with steps of their own.
TEST(GoldenScenarioTest, RecordsAfterStepsBeginAnotherScenario) {
  std::string error;
  const auto file = ParseGoldenScenarios(
      "record a 1 SIM-A x\nrecord b 2 SIM-B x\nexposure 10 | e\nrecord c 3 SIM-C y\nexposure 20 | e\nstop | stop\n", "s",
      error);
  ASSERT_TRUE(file.has_value()) << error;
  ASSERT_EQ(file->size(), 2u);
  EXPECT_EQ((*file)[0].records.size(), 2u);
  ASSERT_EQ((*file)[0].steps.size(), 1u);
  EXPECT_EQ((*file)[0].steps[0].args, std::vector<int64_t>{10});
  ASSERT_EQ((*file)[1].records.size(), 1u);
  EXPECT_EQ((*file)[1].records[0].trace, "c");
  ASSERT_EQ((*file)[1].steps.size(), 2u);
  EXPECT_EQ((*file)[1].steps[0].args, std::vector<int64_t>{20});
}

// An expansion is read as the steps it stands for: the fixture's exposure written as one
// reproduces the same traffic and sections, a changed argument changes them, and a
// malformed expansion line is refused with its line.
TEST_F(GoldenRunnerTest, AnExpansionRunsAsTheStepsItStandsFor) {
  std::string expanded = std::string("skip\n") + kFixtureSteps;
  expanded.replace(expanded.find("exposure 10000 | exposure 10000 us"), 34, "exposures 10000");
  const std::string written = Run(std::string("skip\n") + kFixtureSteps);
  EXPECT_NE(written.find("# exposure 10000 us\n"), std::string::npos);
  EXPECT_EQ(Run(expanded), written);
  std::string changed = expanded;
  changed.replace(changed.find("exposures 10000"), 15, "exposures 20000");
  EXPECT_NE(Run(changed), written);

  const MalformedScenario cases[] = {
      {"record a 1 SIM-X b\nexposures\n", "s:2: exposures takes 1 to 32 arguments, not 0"},
      {"record a 1 SIM-X b\ngains 100 200 | gains\n", "s:2: gains closes its own sections and checks no answer"},
      {"record a 1 SIM-X b\ndepth-and-realtime == S_OK\n", "s:2: depth-and-realtime closes its own sections and checks no answer"},
  };
  ExpectRefused(cases);
}

// The runner registers a file's cases from its record lines alone, before any expansion:
// every record line in file order with its binding, whatever follows it; a record line
// short of a word, or a file without one, gives nothing, for the parser to say why.
TEST(GoldenScenarioTest, RecordLinesAreReadWithoutExpandingTheFile) {
  const auto records = ostrel::testing::GoldenRecordLines(
      "# two scenarios\nrecord a 1 SIM-A x reg:16=7\ninclude missing\nexposure $unset | e\n"
      "  record b 2 SIM-B y\nfor t 1 2\n");
  ASSERT_TRUE(records.has_value());
  ASSERT_EQ(records->size(), 2u);
  EXPECT_EQ((*records)[0].trace, "a");
  EXPECT_EQ((*records)[0].binding, "x");
  EXPECT_EQ((*records)[1].trace, "b");
  EXPECT_EQ((*records)[1].binding, "y");
  EXPECT_FALSE(ostrel::testing::GoldenRecordLines("record a 1 SIM-A\nstop | stop\n").has_value());
  EXPECT_FALSE(ostrel::testing::GoldenRecordLines("# no record\nstop | stop\n").has_value());
}

}  // namespace
}  // namespace ostrel::models::uncooled_c

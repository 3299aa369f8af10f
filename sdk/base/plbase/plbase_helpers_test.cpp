// The pipeline's helper threads follow the pipeline base's start and stop: started
// with the processor count the camera object gives, stopped before a restart.
#include <gtest/gtest.h>

#include "base/plbase/plbase.h"
#include "base/plbase/plbase_test_support.h"

namespace ostrel {
namespace {

using testing::MakeModel;
using testing::PlBaseTest;
using testing::Rig;

TEST_F(PlBaseTest, StartRunsTheHelperThreadsTheProcessorCountAllows) {
  struct Case {
    uint32_t cpus;
    uint64_t flags;
    uint32_t want;
  };
  const Case cases[] = {{2, testing::kColourSensor, 0},
                        {4, testing::kColourSensor, 1},
                        {8, testing::kColourSensor, 3},
                        {8, kFlagCmos | kFlagMono, 0}};
  for (const Case& c : cases) {
    WriteIni("");
    Rig rig(MakeModel(c.flags), MakeConfig());
    rig.base->m_cpu_count = c.cpus;
    rig.Open();
    rig.base->InitPipeLineStep2();
    const PipelineRef p = rig.base->pipeline();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ThreadCount.load(), c.want) << c.cpus;
    EXPECT_EQ(rig.base->m_helpers_started, c.want) << c.cpus;
    EXPECT_EQ(p->Running.load() != 0, c.want != 0) << c.cpus;
    for (uint32_t i = 0; i < c.want; ++i) EXPECT_TRUE(p->ThreadHandle[i].joinable()) << c.cpus << " " << i;
  }
}

TEST_F(PlBaseTest, StopEndsTheHelpersAndTheNextStartRunsThemAgain) {
  WriteIni("");
  Rig rig(MakeModel(), MakeConfig());
  rig.base->m_cpu_count = 8;
  rig.Open();
  rig.base->InitPipeLineStep2();
  const PipelineRef p = rig.base->pipeline();
  ASSERT_EQ(p->ThreadCount.load(), 3u);

  // A second start on the same pipeline keeps the running helpers (no second set).
  rig.base->InitPipeLineStep2();
  EXPECT_EQ(p->ThreadCount.load(), 3u);
  EXPECT_EQ(rig.base->m_helpers_started, 3u);

  rig.base->StopHelpers();
  EXPECT_EQ(p->Running.load(), 0u);
  EXPECT_EQ(p->ThreadCount.load(), 0u);
  EXPECT_EQ(rig.base->m_helpers_started, 0u);
  for (const auto& t : p->ThreadHandle) EXPECT_FALSE(t.joinable());

  rig.base->m_cpu_count = 4;
  rig.base->InitPipeLineStep2();
  EXPECT_EQ(p->ThreadCount.load(), 1u);
  EXPECT_EQ(rig.base->m_helpers_started, 1u);
  rig.base->StopHelpers();
  rig.base->StopHelpers();  // stopping twice is harmless
  EXPECT_EQ(p->ThreadCount.load(), 0u);
}

}  // namespace
}  // namespace ostrel

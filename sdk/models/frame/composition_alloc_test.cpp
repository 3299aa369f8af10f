// A pipeline part whose construction fails: the allocator is made to fail at the
// first allocation after the sensor part is built, which lands inside the pipeline
// base's constructor. The parts built before it go, in reverse order, and the
// factory answers no object (its exception reaches the open road). This program replaces the global allocator, so it runs
// apart from the folder's other tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "models/frame/testing/composition_fixture.h"

namespace {

thread_local bool t_fail_next_allocation = false;

void* Allocate(std::size_t size) {
  if (t_fail_next_allocation) {
    t_fail_next_allocation = false;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (t_fail_next_allocation) {
    t_fail_next_allocation = false;
    throw std::bad_alloc();
  }
  const std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, align);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t& tag) noexcept {
  return operator new(size, align, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace ostrel::testing {
namespace {

void FailNextAllocation() { t_fail_next_allocation = true; }

struct PipelineFailureTest : CompositionFixture {
  void SetUp() override {
    CompositionFixture::SetUp();
    g_before_pipeline = &FailNextAllocation;
  }
  void TearDown() override {
    g_before_pipeline = nullptr;
    t_fail_next_allocation = false;
    CompositionFixture::TearDown();
  }
};

TEST_F(PipelineFailureTest, DestroysTheSensorPartAndTheHandleAndTheFactoryAnswersNothing) {
  for (const Composition& c : Compositions()) {
    SCOPED_TRACE(c.name);
    camsim::SimCamera& cam = sim.Plug(ProfileOf(c));
    Counts() = {};
    // A model name past the short-string size: the pipeline base's preset key is the
    // first thing its construction allocates.
    auto* config = new Implcfg("Test camera whose pipeline fails", "");
    EXPECT_THROW((void)c.make_counted(RecordOf(c), config, sim.Path(cam)), std::bad_alloc);
    // The failure came from inside the pipeline part: it was armed right before it and
    // no constructor body after it ran.
    EXPECT_FALSE(t_fail_next_allocation);
    EXPECT_EQ(Counts().drivers_completed, 0);
    EXPECT_EQ(Counts().sensor_parts_destroyed, 1);
    EXPECT_EQ(Counts().handles_destroyed, 1);
    sim.Unplug(cam);
  }
}

}  // namespace
}  // namespace ostrel::testing

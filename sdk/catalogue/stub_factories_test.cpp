#include "catalogue/stub_factories.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "catalogue/trace_capture.h"

namespace ostrel {
namespace {

std::vector<std::string> ListedStubs() {
  std::ifstream in(OSTREL_STUB_FACTORIES_LIST);
  EXPECT_TRUE(in.is_open()) << "cannot read " << OSTREL_STUB_FACTORIES_LIST;
  std::vector<std::string> keys;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) keys.push_back(line);
  return keys;
}

TEST(StubFactories, MatchTheListFile) {
  const std::vector<std::string> listed = ListedStubs();
  std::vector<std::string> built;
  for (const StubFactory& stub : StubFactories()) built.emplace_back(stub.key);
  EXPECT_EQ(built, listed);
}

TEST(StubFactories, OpenAnswersNoHandleAndSaysWhy) {
  TraceCapture trace;
  for (const StubFactory& stub : StubFactories()) {
    EXPECT_EQ(stub.factory("1-15d3", nullptr, nullptr), nullptr) << stub.key;
    EXPECT_TRUE(trace.Contains(std::string(stub.key) + ": driver not built")) << stub.key;
  }
}

TEST(StubFactories, EachFamilyRecordPointsAtItsOwnFactory) {
  // Every record has a factory; records of one family share it, families differ.
  std::set<std::string> stub_keys;
  for (const StubFactory& stub : StubFactories()) stub_keys.insert(stub.key);
  const ModelTable& table = Models();
  for (size_t i = 0; i < table.size(); ++i) {
    const ModelRecord* r = table.at(i);
    ASSERT_NE(r->factory, nullptr) << i;
    for (size_t j = 0; j < i; ++j) {
      const ModelRecord* other = table.at(j);
      EXPECT_EQ(std::string_view(other->cls) == r->cls, other->factory == r->factory)
          << i << " " << j;
    }
    // A family that still has a stub uses exactly that stub.
    for (const StubFactory& stub : StubFactories()) {
      if (stub.key == std::string_view(r->cls)) {
        EXPECT_EQ(stub.factory, r->factory) << i;
      }
    }
  }
}

}  // namespace
}  // namespace ostrel

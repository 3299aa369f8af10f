// The families whose factory is still a stand-in (see stub_factories.cpp).
#pragma once

#include <span>

#include "catalogue/model_record.h"

namespace ostrel {

struct StubFactory {
  const char* key;  // family key, e.g. "M15D3"
  ModelFactory factory;
};

std::span<const StubFactory> StubFactories();

}  // namespace ostrel

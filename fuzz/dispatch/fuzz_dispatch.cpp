// The shared program's libFuzzer entry points: forward to the target whose name the
// program runs under (fuzz/<target> links to it), so every target keeps its own
// command line, corpus and findings.
#include "fuzz_dispatch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ostrel_fuzz {
namespace {

struct Target {
  const char* name;
  OneInput one_input;
  Initialize initialize;
};

// Filled by the targets' static registrations, before main.
std::vector<Target>& Targets() {
  static std::vector<Target> targets;
  return targets;
}

const Target* g_chosen = nullptr;

const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

}  // namespace

Registration::Registration(const char* name, OneInput one_input, Initialize initialize) {
  Targets().push_back({name, one_input, initialize});
}

}  // namespace ostrel_fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  using ostrel_fuzz::Targets;
  const char* name = ostrel_fuzz::BaseName((*argv)[0]);
  for (const auto& target : Targets()) {
    if (std::strcmp(target.name, name) == 0) ostrel_fuzz::g_chosen = &target;
  }
  if (ostrel_fuzz::g_chosen == nullptr) {
    std::fprintf(stderr, "fuzz: '%s' names none of this program's targets; run it as one of:\n", name);
    for (const auto& target : Targets()) std::fprintf(stderr, "  %s\n", target.name);
    std::exit(2);
  }
  return ostrel_fuzz::g_chosen->initialize ? ostrel_fuzz::g_chosen->initialize(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ostrel_fuzz::g_chosen->one_input(data, size);
}

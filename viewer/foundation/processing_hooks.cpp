/*
 * Keeps one record for the whole process in a function-local static, created empty on first use
 * and replaced as a whole on installation.
 */
#include "processing_hooks.h"

namespace kestrix {

namespace {

ProcessingHooks& Hooks() {
  static ProcessingHooks hooks;
  return hooks;
}

}  // namespace

const ProcessingHooks& TheProcessingHooks() { return Hooks(); }

void InstallProcessingHooks(ProcessingHooks hooks) { Hooks() = std::move(hooks); }

}  // namespace kestrix

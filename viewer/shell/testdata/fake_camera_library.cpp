/* A camera library for the binding tests; the variant is chosen at compile time. */
#include <cstdint>

#define EXPORT extern "C" __attribute__((visibility("default")))

#ifndef NO_PREFIX
EXPORT const char* DllPrefix() { return "Fake"; }
#endif

#ifdef AE_RESULT
EXPORT int32_t DllGetDefAE(void* exposure, uint16_t* target) {
  static_cast<void>(exposure);
  *target = 321;
  return AE_RESULT;
}
#endif

#ifdef AF_STEPS
EXPORT int DllAfStep() { return AF_STEPS; }
#endif

EXPORT int Fake_Open() { return 1; }

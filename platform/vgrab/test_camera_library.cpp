// A stand-in camera library for the device-list tests: DllPrefix and, unless built
// without it, Ostrel_EnumV2 answering as $VGRAB_TEST_CAMERAS says:
//   unset or "two": two cameras;  "none": nothing;
//   "hostile": a count beyond the array, texts without terminators, empty ids;
//   "accessories": a camera between a filter wheel, a focuser and a light source.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" {

struct CameraDevice {
  char displayname[64];
  char id[64];
  const void* model;
};

__attribute__((visibility("default"))) const char* DllPrefix(void) { return "Ostrel"; }

#ifndef TEST_LIBRARY_WITHOUT_ENUM
__attribute__((visibility("default"))) unsigned Ostrel_EnumV2(CameraDevice* devices) {
  const char* mode_env = std::getenv("VGRAB_TEST_CAMERAS");
  const std::string_view mode = mode_env != nullptr ? mode_env : "two";
  if (mode == "none") return 0;
  if (mode == "hostile") {
    for (unsigned i = 0; i < 128; ++i) {
      std::memset(devices[i].displayname, 'N', sizeof devices[i].displayname);
      std::memset(devices[i].id, i % 2 == 0 ? 'I' : 0, sizeof devices[i].id);
      devices[i].model = nullptr;
    }
    return 100000;
  }
  // The head of the library's model information: its name and flag word.
  struct Model {
    const char* name;
    uint64_t flag;
  };
  static const Model kWheel{"Test Wheel", 1ULL << 44}, kFocuser{"Test Focuser", 1ULL << 49},
      kLight{"Test Light", 1ULL << 50}, kCamera{"Test Camera", 0x10};
  if (mode == "accessories") {
    const struct {
      const char* name;
      const Model* model;
    } listed[] = {{"Test Wheel", &kWheel}, {"Test Camera", &kCamera}, {"Test Focuser", &kFocuser}, {"Test Light", &kLight}};
    unsigned n = 0;
    for (const auto& l : listed) {
      std::strcpy(devices[n].displayname, l.name);
      std::strcpy(devices[n].id, l.name);
      devices[n].model = l.model;
      ++n;
    }
    return n;
  }
  const struct {
    const char* name;
    const char* id;
  } cameras[] = {{"Test Camera 1", "1-0001"}, {"Test Camera 2", "\\\\?\\usb#vid_0547&pid_1234#5&1a#{guid}"}};
  unsigned n = 0;
  for (const auto& c : cameras) {
    std::strcpy(devices[n].displayname, c.name);
    std::strcpy(devices[n].id, c.id);
    devices[n].model = nullptr;
    ++n;
  }
  return n;
}
#endif
}

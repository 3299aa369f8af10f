// Test side of the GenTL transport: copies of the simulated producer under the file
// names a case needs, descriptions for its devices, and a producer opened by hand
// through the binding (for the parts below the manager).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "gentl/gentl_binding.h"
#include "gentlsim/sim_producer_host.h"
#include "pcisim/description_writer.h"

namespace ostrel::testing {

// This test program's scratch folder (OSTREL_TEST_TMP, else /tmp), created.
inline std::string GentlScratch(const std::string& sub = {}) {
  const char* base = std::getenv("OSTREL_TEST_TMP");
  std::string dir = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/gentl";
  if (!sub.empty()) dir += "/" + sub;
  std::filesystem::create_directories(dir);
  return dir;
}

// A copy of the simulated producer named `name` (several producers in one process
// need files of their own).
inline std::string ProducerCopy(const std::string& name, bool without_queue = false) {
  return gentlsim::CopyProducer(without_queue ? gentlsim::ProducerWithoutQueuePath() : gentlsim::ProducerPath(),
                                GentlScratch("producers"), name);
}

inline pcisim::CameraDescription GentlCamera(const std::string& serial, const std::string& model = "SimGenTL-M64") {
  pcisim::CameraDescription c;
  c.model = model;
  c.cls = model;
  c.device_id = serial;
  c.pixel_formats = {"Mono8"};
  return c;
}

// A camera whose description also has the CoaXPress acquisition commands.
inline pcisim::CameraDescription CommandCamera(const std::string& serial) {
  pcisim::CameraDescription c = GentlCamera(serial);
  c.extra = {{.tag = "Command", .name = "AcquisitionStart", .address = 0x20000, .length = 4,
              .children = "<CommandValue>1</CommandValue>"},
             {.tag = "Command", .name = "AcquisitionStop", .address = 0x20004, .length = 4,
              .children = "<CommandValue>1</CommandValue>"}};
  return c;
}

// A producer bound through the consumer's binding, its system and first interface
// open, for calls below the manager.
struct BoundProducer {
  explicit BoundProducer(const std::string& path) : sim(path) {
    library = LoadProducer(path);
    bound = library != nullptr && BindGenTL(library, f);
  }
  // Opens the system and the interface "if0" (once), then `device` for reading (a
  // device opened before is closed); false on failure.
  bool Open(const std::string& device) {
    if (!bound) return false;
    if (system == nullptr && (f.GCInitLib() < 0 || f.TLOpen(&system) < 0)) return false;
    if (iface == nullptr && f.TLOpenInterface(system, "if0", &iface) < 0) return false;
    if (dev != nullptr) f.DevClose(dev);
    dev = nullptr;
    if (f.IFOpenDevice(iface, device.c_str(), DEVICE_ACCESS_READONLY, &dev) < 0) return false;
    return f.DevGetPort(dev, &port) >= 0;
  }
  ~BoundProducer() {
    if (dev != nullptr) f.DevClose(dev);
    if (iface != nullptr) f.IFClose(iface);
    if (system != nullptr) f.TLClose(system);
    if (bound) f.GCCloseLib();
  }

  gentlsim::Producer sim;
  void* library = nullptr;
  bool bound = false;
  GenTLFunctions f;
  TL_HANDLE system = nullptr;
  IF_HANDLE iface = nullptr;
  DEV_HANDLE dev = nullptr;
  PORT_HANDLE port = nullptr;
};

}  // namespace ostrel::testing

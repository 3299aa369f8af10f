// OpenCL and IPP switches over OpenCV's own. The device list is rebuilt on each call
// and kept in one library-owned table, guarded by a mutex.
#include "pixwork/pixwork.h"

#include <opencv2/core.hpp>
#include <opencv2/core/ocl.hpp>

#include <mutex>
#include <string>
#include <vector>

namespace {

// The two numbers index OpenCV's platform list and that platform's devices, so they mean something
// only against a fresh enumeration in the same order.
struct DeviceRef {
  std::string name;
  std::string identifier;
  size_t platform;
  int device;
};

// OpenCV may throw in here; the callers catch cv::Exception.
std::vector<DeviceRef> ListDevices() {
  std::vector<DeviceRef> out;
  if (!cv::ocl::haveOpenCL()) return out;
  std::vector<cv::ocl::PlatformInfo> platforms;
  cv::ocl::getPlatfomsInfo(platforms);
  for (size_t p = 0; p < platforms.size(); ++p) {
    for (int d = 0; d < platforms[p].deviceNumber(); ++d) {
      cv::ocl::Device device;
      platforms[p].getDevice(device, d);
      out.push_back({device.name(), platforms[p].name() + "/" + device.name(), p, d});
    }
  }
  return out;
}

// The entries point into the strings held by `devices`, so the two vectors must be rebuilt
// together under the mutex.
struct DeviceTable {
  std::mutex mutex;
  std::vector<DeviceRef> devices;
  std::vector<PXOP_OCLDEVICE> entries;
};

DeviceTable& Table() {
  static DeviceTable table;
  return table;
}

}  // namespace

bool pxop_has_opencl() {
  try {
    return cv::ocl::haveOpenCL() && !ListDevices().empty();
  } catch (const cv::Exception&) {
    return false;
  }
}

bool pxop_use_opencl() {
  try {
    return cv::ocl::useOpenCL();
  } catch (const cv::Exception&) {
    return false;
  }
}

void pxop_set_opencl(bool on) {
  try {
    cv::ocl::setUseOpenCL(on);
  } catch (const cv::Exception&) {
  }
}

const PXOP_OCLDEVICE* pxop_opencl_enum_device() {
  DeviceTable& t = Table();
  std::lock_guard lock(t.mutex);
  try {
    t.devices = ListDevices();
  } catch (const cv::Exception&) {
    t.devices.clear();
  }
  t.entries.clear();
  // Starts only when `devices` is complete: growing that vector afterwards could move its strings
  // and leave these pointers dangling.
  for (const DeviceRef& d : t.devices) t.entries.push_back({d.name.c_str(), d.identifier.c_str()});
  // The end entry is added even after a failure, so the caller always gets a list it can walk.
  t.entries.push_back({nullptr, nullptr});
  return t.entries.data();
}

// Binds the first match, so of two equal devices on one platform, which share an identifier, the
// second cannot be reached.
bool pxop_opencl_set_device(const char* identifier) {
  if (identifier == nullptr) return false;
  try {
    for (const DeviceRef& d : ListDevices()) {
      if (d.identifier != identifier) continue;
      std::vector<cv::ocl::PlatformInfo> platforms;
      cv::ocl::getPlatfomsInfo(platforms);
      cv::ocl::Device device;
      // DeviceRef holds no device object, so the device is fetched again through its two indexes.
      platforms[d.platform].getDevice(device, d.device);
      cv::ocl::Context context = cv::ocl::Context::fromDevice(device);
      if (context.ndevices() == 0) return false;
      // The context's own device object: OpenCV matches devices by wrapper, not by handle.
      cv::ocl::OpenCLExecutionContext::create(context, context.device(0)).bind();
      return true;
    }
  } catch (const cv::Exception&) {
  }
  return false;
}

bool pxop_get_ipp() { return cv::ipp::useIPP(); }

void pxop_set_ipp(bool on) { cv::ipp::setUseIPP(on); }

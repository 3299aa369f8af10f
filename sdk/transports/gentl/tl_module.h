// The records of the GenTL device list: one opened interface, one device entry (a
// bare placeholder when its description could not be read, else a TLCam), and one
// producer module with its device map.
//
// Lock: a module's `mutex` guards its device map; it is held only around map
// operations, never across a producer call. Pass numbers are atomics. The interface
// semaphore is the only coordination between a device pass and an open camera.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogue/model_table.h"
#include "description/tl_dev_xml.h"
#include "gentl/gentl_binding.h"
#include "ostrel.h"

namespace ostrel {

struct TLInterface {
  IF_HANDLE handle = nullptr;
  std::string id;
  std::string tl_type;  // "CL", "CXP", ...
  // 1 while free, 0 while a device pass or an open camera holds the interface.
  std::atomic<int32_t> semaphore{1};

  // Takes the semaphore when it is free; never waits.
  bool TryTake();
  void Give() { semaphore.fetch_add(1); }
};

class TLModule;

struct TLCamBase {
  TLCamBase(std::string identifier, std::shared_ptr<TLInterface> iface)
      : id(std::move(identifier)), interface(std::move(iface)) {}
  virtual ~TLCamBase() = default;

  std::string id;
  std::shared_ptr<TLInterface> interface;
  std::atomic<uint32_t> seen_pass{0};
};

struct TLCam : TLCamBase {
  TLCam(std::string identifier, std::shared_ptr<TLInterface> iface, TLModule* owner);
  ~TLCam() override;

  const ModelRecord* record = nullptr;
  const ::ModelInfo* model = nullptr;  // the record's public part
  TLModule* module = nullptr;
  CameraDevice entry{};
  std::shared_ptr<TLDevXml> description;
  std::shared_ptr<TLXml> module_description;  // frame grabbers only
};

// A camera identifier as the enumeration and the open carry it: '^', the module index,
// '^', the producer's device id; empty when it does not fit an enumeration entry.
std::string CameraIdentifier(uint32_t module_index, const std::string& device_id);

// Interfaces of a producer and devices of an interface taken at most: the counts are
// the producer's word.
inline constexpr uint32_t kMaxListed = 4096;

class TLModule {
 public:
  TLModule(uint32_t module_index, std::string producer_path, void* library, const GenTLFunctions& table,
           TL_HANDLE system, std::vector<std::shared_ptr<TLInterface>> interfaces);
  ~TLModule();
  TLModule(const TLModule&) = delete;
  TLModule& operator=(const TLModule&) = delete;

  const uint32_t index;
  const std::string path;
  const bool active_silicon;
  const bool itk;
  // Producers whose device module has a description of its own.
  bool frame_grabber() const { return active_silicon || itk; }
  const GenTLFunctions f;
  void* const library;
  const TL_HANDLE system;
  const std::vector<std::shared_ptr<TLInterface>> interfaces;
  std::atomic<uint32_t> pass{0};
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<TLCamBase>> devices;  // under `mutex`

  // One device pass; true when the device set changed.
  bool loopiface(ModelTable& models);
  // Appends the listed cameras.
  void Enum(std::vector<CameraDevice>& list);
  std::shared_ptr<TLCam> Find(const std::string& id);
  // An open camera of `cam` was closed: its interface is free again (whether or not
  // the entry is still in the map), a stale entry goes.
  void Release(const TLCam& cam);

 private:
  bool newcam(ModelTable& models, const std::shared_ptr<TLInterface>& iface, const std::string& device_id,
              uint32_t next);
  std::shared_ptr<TLCam> BuildCam(ModelTable& models, const std::shared_ptr<TLInterface>& iface,
                                  const std::string& id, DEV_HANDLE device, PORT_HANDLE port);
};

}  // namespace ostrel

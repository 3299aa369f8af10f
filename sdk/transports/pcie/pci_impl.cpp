/*
 * Runs open, stream and close for one PCIe camera on top of the shared feature mapping. OpenCam
 * takes the card's acquisition count and keeps the two buffer callables, EnableAcquisition builds
 * the stream engine from them and so has to come after it, and CloseCam hands the card back and
 * drops cam_, after which Binding is empty and an open fails.
 */
#include "pcie/pci_impl.h"

#include "base/log/trace_log.h"
#include "win/clock.h"

namespace ostrel {
namespace {

// Bytes of a whole frame at the part's current size and format; 12-bit packed takes
// one and a half bytes per pixel.
size_t FrameBytesOf(const PciImpl& part, const FeatureBinding& b) {
  uint32_t width = 0, height = 0;
  const TLDevXml* d = b.description.get();
  if (d == nullptr || TLReadIntegral(b.read, d, "Width", &width) < 0 || TLReadIntegral(b.read, d, "Height", &height) < 0)
    return 0;
  const uint8_t format = part.m_pixel_format;
  const size_t pixels = size_t(width) * height;
  // A 64 x 48 frame has 3072 pixels: 4608 bytes packed, 3072 in kRaw8 or format 14, 6144
  // otherwise.
  if (format == kRaw12Packed) return pixels * 3 / 2;
  return format == kRaw8 || format == 14 ? pixels : pixels * 2;
}

}  // namespace

// The base class is initialised before cam_, so its argument still reads a valid `cam` although
// the next initialiser moves it.
PciImpl::PciImpl(std::shared_ptr<PciCam> cam, const ModelRecord* model, Implcfg* config,
                 std::function<void(const std::string&)> release)
    : FeatureMappedCam(model, config, cam->description.get()), cam_(std::move(cam)), release_(std::move(release)) {}

PciImpl::~PciImpl() {
  // The engine sends its stop command through the register file, so it has to end while the card
  // is still held.
  StopCamera();
  if (cam_) CloseCam();
}

FeatureBinding PciImpl::Binding() {
  FeatureBinding b;
  if (!cam_) return b;
  b.description = cam_->description;
  b.read = PciPortRead(*cam_->base);
  b.write = PciPortWrite(*cam_->base);
  return b;
}

HRESULT PciImpl::OpenCam(const FrontBufferSupplier& supplier, const FrontBufferReceiver& receiver) {
  if (!cam_) return E_UNEXPECTED;
  const bool ok = cam_->base->Acquire(win::SteadyMs() + kAcquireWaitMs);
  OSTREL_TRACE("%s: %s, id = %s", "acquire", ok ? "ok" : "busy", cam_->base->id().c_str());
  if (!ok) return E_BUSY;
  acquired_ = true;
  supplier_ = supplier;
  receiver_ = receiver;
  return S_OK;
}

void PciImpl::CloseCam() {
  std::shared_ptr<PciCam> cam = std::move(cam_);
  // A failed open took no count, so none is given back; with cam_ moved out, a second close does
  // nothing.
  if (cam && acquired_ && release_) release_(cam->base->id());
  acquired_ = false;
  supplier_ = nullptr;
  receiver_ = nullptr;
}

HRESULT PciImpl::EnableAcquisition(FrontBuffer*, uint32_t count) {
  if (count == 0) {
    StopCamera();
    return S_OK;
  }
  // An engine that failed to start is kept as well: later starts return its status until a stop
  // drops it.
  if (!engine_) {
    if (!cam_) return E_UNEXPECTED;
    engine_ = std::make_shared<PciEng>(cam_, supplier_, receiver_, free_event_, FrameBytesOf(*this, Binding()));
  }
  OSTREL_TRACE("%s: hr = 0x%08x", "bEng", unsigned(engine_->status()));
  return engine_->status();
}

HRESULT PciImpl::StopCamera() {
  std::shared_ptr<PciEng> engine = std::move(engine_);
  if (engine) OSTREL_TRACE("%s: %p", "StopCamera", static_cast<void*>(engine.get()));
  OSTREL_TRACE("%s: sfalse", "StopCamera");
  engine.reset();
  return S_OK;
}

}  // namespace ostrel

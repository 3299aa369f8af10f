#include "capture/still_arrived.h"

#include <QCoreApplication>
#include <cstring>
#include <memory>

namespace kestrix {

void StillReceiver::customEvent(QEvent* event) {
  if (int(event->type()) == kStillArrivedMessage && handle_) handle_(*static_cast<StillArrivedEvent*>(event));
}

void OnVarnixStill(void* request, const void* data, uint32_t length, const VarnixBitmapHeader* header) {
  std::unique_ptr<StillRequest> r(static_cast<StillRequest*>(request));
  if (r == nullptr || r->receiver == nullptr) return;
  // The library keeps its blocks: copy both before returning. A missing block
  // leaves its copy empty, which the receiver drops.
  std::vector<uint8_t> head;
  if (header != nullptr) {
    head.resize(sizeof *header);
    std::memcpy(head.data(), header, sizeof *header);
  }
  std::vector<uint8_t> bytes;
  if (data != nullptr && length > 0) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.assign(p, p + length);
  }
  QCoreApplication::postEvent(r->receiver, new StillArrivedEvent(std::move(head), std::move(bytes), r->type));
}

}  // namespace kestrix

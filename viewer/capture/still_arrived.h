#pragma once
// A still of a Varnix camera, handed from the camera library's thread to the
// user-interface thread: the callback copies the data and the header into an event
// (message 2137) that owns them and posts it to the requesting frame's receiver. An
// event for a receiver that has gone is dropped with it by Qt, so a still that
// arrives after its frame closed frees itself.
#include <QEvent>
#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

#include "varnix.h"

namespace kestrix {

inline constexpr int kStillArrivedMessage = 2137;

class StillArrivedEvent : public QEvent {
 public:
  StillArrivedEvent(std::vector<uint8_t> header, std::vector<uint8_t> data, int type)
      : QEvent(QEvent::Type(kStillArrivedMessage)), header(std::move(header)), data(std::move(data)), type(type) {}
  const std::vector<uint8_t> header;  // 40 bytes
  const std::vector<uint8_t> data;
  const int type;  // 0 new window, 1 Save As, 2 quick save, 3 quick save and external program
};

// Receives the still events of one live frame.
class StillReceiver : public QObject {
 public:
  explicit StillReceiver(std::function<void(const StillArrivedEvent&)> handle) : handle_(std::move(handle)) {}

 protected:
  void customEvent(QEvent* event) override;

 private:
  std::function<void(const StillArrivedEvent&)> handle_;
};

// One still request: where its event goes and the request type. Made for each
// Varnix_Capture and freed by the callback, which the library calls once.
struct StillRequest {
  QObject* receiver = nullptr;  // lives on the user-interface thread
  int type = 0;
};

// The Varnix_Capture callback (any thread): copies and posts, then frees the request.
void OnVarnixStill(void* request, const void* data, uint32_t length, const VarnixBitmapHeader* header);

}  // namespace kestrix

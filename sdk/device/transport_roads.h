// The transports beyond USB as the camera object reaches them: per identifier marker
// an open function, an enumeration appender and a finish step. The camera object
// never links a transport; each registers its row (libostrel.so's load step for the
// transports linked into it, tests for the rows they need).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ostrel.h"

namespace ostrel {

struct ICam;

struct TransportRoad {
  char marker;   // first character of the identifiers it opens: '~', '|', '^'
  int order;     // place in the enumeration: 1 network, 2 PCIe, 3 GenTL
  // The camera object for an identifier (marker included) and its parameter text;
  // null when it does not open.
  ICam* (*open)(const std::string& id, const std::string& params);
  // Appends the transport's cameras.
  void (*enumerate)(std::vector<CameraDevice>& list);
  // The unload step: shuts the transport down (no camera is open any more).
  void (*finish)();
  // The network row's look-ups (null in the others): the camera's address text that
  // tells equal display names apart, and its user name (64 bytes, cut and ended).
  int32_t (*label)(const char* id, char* text, size_t size) = nullptr;
  int32_t (*name)(const char* id, char name[64]) = nullptr;
};

// Registers a row (a static object, not owned); a row of the same marker is replaced.
void RegisterTransport(const TransportRoad* road);
// Removes the row of `marker`.
void UnregisterTransport(char marker);
const TransportRoad* TransportFor(char marker);
// Every registered transport's cameras, in the order network, PCIe, GenTL.
void AppendTransportCameras(std::vector<CameraDevice>& list);
// The finish steps in the same order.
void FinishTransports();
// Registers the rows of the transports linked into libostrel.so (the load step);
// does nothing in programs that link no transport.
void RegisterLinkedTransports();

}  // namespace ostrel

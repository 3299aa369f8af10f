// The camera handles alive in the process. Unloading the library closes those the
// program left open: their worker threads run this library's code, and the USB back
// end they read from goes with it.
#pragma once

namespace ostrel {

struct ICam;
class BaseImpl;

// Called by each handle when it is made and when it is destroyed.
void AddOpenCamera(BaseImpl* camera);
void RemoveOpenCamera(BaseImpl* camera);
// The camera object behind a handle; null for a handle that is none of ours.
BaseImpl* FindOpenCamera(const ICam* handle);

// Closes every handle still open and, when none is left, releases the list's memory.
// False when one refused (a close from one of its own worker threads): that handle
// stays open and needs what it reads from.
bool CloseOpenCameras();

}  // namespace ostrel

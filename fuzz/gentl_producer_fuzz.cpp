// The consumer's handling of producer answers through a fuzz-driven function table:
// interface ids and types, device ids with the sizes reported for them, description
// URLs, and new-buffer event data naming buffers (announced or not).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "device/camera/front_buffer.h"
#include "gentl/tl_eng.h"
#include "gentl/tl_mngr.h"
#include "gentl/tl_module.h"

namespace {

// Answers taken from the input in call order; an exhausted input answers errors.
struct Script {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
  // Exhausted input yields 0xFF, which `Code` turns into -1055, so scripted calls start failing
  // instead of reading past the data.
  uint8_t Byte() { return at < size ? data[at++] : 0xFF; }
  bool Done() const { return at >= size; }
  // Bytes below 200 succeed; the rest map to -1000 down to -1055, for example 203 to -1003.
  GC_ERROR Code() {
    const uint8_t b = Byte();
    return b < 200 ? 0 : -1000 - (b - 200);
  }
  // Writes a text of scripted length into a buffer of `*size` bytes and reports a
  // scripted size (possibly above the one asked).
  GC_ERROR Text(void* buffer, size_t* size) {
    // The code is drawn before anything is written, so a failed answer leaves both the buffer and
    // `*size` as the caller passed them.
    const GC_ERROR e = Code();
    if (e < 0) return e;
    const size_t length = size_t(Byte()) * 3;
    auto* out = static_cast<char*>(buffer);
    for (size_t i = 0; i < std::min(length, *size); ++i) out[i] = char('a' + Byte() % 26);
    // A text that fills the buffer gets no terminator. With a 16-byte buffer, a length byte of 10
    // means 30 characters: 16 are stored without a NUL, and a following byte of 5 reports a size
    // of 35.
    if (length < *size) out[length] = '\0';
    *size = length + Byte();
    return 0;
  }
} g_script;

// Global because the table holds plain function pointers without a context argument, and
// `EventData` must be able to name these buffers.
ostrel::FrontBuffer g_buffers[2];
uint8_t g_frames[2][16];

GC_ERROR Ok0() { return g_script.Code(); }
// The handle is stored before the code is drawn, so a failing call still leaves a non-null handle
// behind. Handles in this table are small distinct integers that these functions never
// dereference.
GC_ERROR TlOpen(TL_HANDLE* h) { *h = reinterpret_cast<TL_HANDLE>(1); return g_script.Code(); }
GC_ERROR TlUpdate(TL_HANDLE, bool8_t*, uint64_t) { return g_script.Code(); }
// Takes two bytes, first the count (0 to 3) and then the code, so a count can arrive together with
// an error.
GC_ERROR TlCount(TL_HANDLE, uint32_t* n) { *n = g_script.Byte() % 4; return g_script.Code(); }
GC_ERROR TlId(TL_HANDLE, uint32_t, char* id, size_t* size) { return g_script.Text(id, size); }
GC_ERROR TlInfo(TL_HANDLE, const char*, INTERFACE_INFO_CMD, INFO_DATATYPE*, void* b, size_t* size) {
  return g_script.Text(b, size);
}
GC_ERROR TlOpenIf(TL_HANDLE, const char*, IF_HANDLE* h) { *h = reinterpret_cast<IF_HANDLE>(2); return g_script.Code(); }
GC_ERROR IfUpdate(IF_HANDLE, bool8_t*, uint64_t) { return g_script.Code(); }
GC_ERROR IfCount(IF_HANDLE, uint32_t* n) { *n = g_script.Byte() % 4; return g_script.Code(); }
GC_ERROR IfId(IF_HANDLE, uint32_t, char* id, size_t* size) { return g_script.Text(id, size); }
GC_ERROR IfOpen(IF_HANDLE, const char*, DEVICE_ACCESS_FLAGS, DEV_HANDLE* h) {
  *h = reinterpret_cast<DEV_HANDLE>(3);
  return g_script.Code();
}
GC_ERROR DevPort(DEV_HANDLE, PORT_HANDLE* h) { *h = reinterpret_cast<PORT_HANDLE>(4); return g_script.Code(); }
GC_ERROR DevClose(DEV_HANDLE) { return 0; }
GC_ERROR UrlInfo(PORT_HANDLE, uint32_t, URL_INFO_CMD, INFO_DATATYPE*, void* b, size_t* size) {
  return g_script.Text(b, size);
}
// Fills the whole requested length with one repeated byte and leaves `*size` alone, which reports
// a complete read. The buffer changes even when the code drawn afterwards is an error.
GC_ERROR ReadPort(PORT_HANDLE, uint64_t, void* b, size_t* size) {
  std::memset(b, g_script.Byte(), *size);
  return g_script.Code();
}
GC_ERROR StreamId(DEV_HANDLE, uint32_t, char* id, size_t* size) { return g_script.Text(id, size); }
// Opening the stream, like the setup and teardown calls below, succeeds without taking input,
// which leaves the remaining bytes for the events.
GC_ERROR OpenStream(DEV_HANDLE, const char*, DS_HANDLE* h) { *h = reinterpret_cast<DS_HANDLE>(5); return 0; }
GC_ERROR Register(EVENTSRC_HANDLE, EVENT_TYPE, EVENT_HANDLE* h) { *h = reinterpret_cast<EVENT_HANDLE>(6); return 0; }
GC_ERROR Unregister(EVENTSRC_HANDLE, EVENT_TYPE) { return 0; }
// Every buffer receives the same handle, so events can tell buffers apart only by `pUserPointer`.
GC_ERROR Announce(DS_HANDLE, void*, size_t, void*, BUFFER_HANDLE* h) { *h = reinterpret_cast<BUFFER_HANDLE>(7); return 0; }
GC_ERROR Queue(DS_HANDLE, BUFFER_HANDLE) { return 0; }
GC_ERROR StartAcq(DS_HANDLE, ACQ_START_FLAGS, uint64_t) { return 0; }
GC_ERROR StopAcq(DS_HANDLE, ACQ_STOP_FLAGS) { return 0; }
GC_ERROR CloseStream(DS_HANDLE) { return 0; }
GC_ERROR CloseLib() { return 0; }
GC_ERROR CloseSystem(TL_HANDLE) { return 0; }
GC_ERROR CloseInterface(IF_HANDLE) { return 0; }
GC_ERROR WritePort(PORT_HANDLE, uint64_t, const void*, size_t*) { return 0; }
// Event data: a scripted code, then 16 bytes naming an announced buffer, a stranger
// or a raw pointer from the input; the end of the input pulls the cable.
GC_ERROR EventData(EVENT_HANDLE, void* buffer, size_t* size, uint64_t) {
  // Tested before any byte is drawn, so each call either consumes input or reports its end.
  if (g_script.Done()) return GC_ERR_IO;
  const GC_ERROR e = g_script.Code();
  // GC_ERR_IO is reserved for the end of the input. A scripted one (byte 210 gives -1010) becomes
  // a timeout, so it cannot end the stream while bytes remain.
  if (e < 0) return e == GC_ERR_IO ? GC_ERR_TIMEOUT : e;
  EVENT_NEW_BUFFER_DATA event{};
  const uint8_t pick = g_script.Byte();
  static uint8_t stranger[64];
  // Below 100, even picks name buffer 0 and odd ones buffer 1. From 200 up, the next byte becomes
  // a page-aligned address: 0 gives null, 1 gives 0x1000.
  if (pick < 100) event.pUserPointer = &g_buffers[pick % 2];
  else if (pick < 200) event.pUserPointer = stranger;
  else event.pUserPointer = reinterpret_cast<void*>(uintptr_t(g_script.Byte()) << 12);
  // Copies no more than the caller's buffer holds, while the size reported afterwards is that of
  // the full structure.
  std::memcpy(buffer, &event, std::min(*size, sizeof event));
  *size = sizeof event;
  return 0;
}

ostrel::GenTLFunctions Table() {
  ostrel::GenTLFunctions f;
  f.GCInitLib = &Ok0;
  f.TLOpen = &TlOpen;
  f.TLUpdateInterfaceList = &TlUpdate;
  f.TLGetNumInterfaces = &TlCount;
  f.TLGetInterfaceID = &TlId;
  f.TLGetInterfaceInfo = &TlInfo;
  f.TLOpenInterface = &TlOpenIf;
  f.IFUpdateDeviceList = &IfUpdate;
  f.IFGetNumDevices = &IfCount;
  f.IFGetDeviceID = &IfId;
  f.IFOpenDevice = &IfOpen;
  f.DevGetPort = &DevPort;
  f.DevClose = &DevClose;
  f.GCGetPortURLInfo = &UrlInfo;
  f.GCReadPort = &ReadPort;
  f.DevGetDataStreamID = &StreamId;
  f.DevOpenDataStream = &OpenStream;
  f.GCRegisterEvent = &Register;
  f.GCUnregisterEvent = &Unregister;
  f.DSAnnounceBuffer = &Announce;
  f.DSQueueBuffer = &Queue;
  f.DSStartAcquisition = &StartAcq;
  f.DSStopAcquisition = &StopAcq;
  f.DSClose = &CloseStream;
  f.EventGetData = &EventData;
  f.GCCloseLib = &CloseLib;
  f.TLClose = &CloseSystem;
  f.IFClose = &CloseInterface;
  f.GCWritePort = &WritePort;
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Must come before the first call through the table, since its functions draw their answers from
  // this global.
  g_script = Script{data, size, 0};
  // Created once and kept for later inputs; the static pointer keeps it reachable, so it does not
  // count as a leak.
  static ostrel::ModelTable* models = new ostrel::ModelTable();
  const ostrel::GenTLFunctions f = Table();

  TL_HANDLE system = nullptr;
  std::vector<std::shared_ptr<ostrel::TLInterface>> interfaces;
  GC_ERROR error = 0;
  (void)ostrel::OpenSystem(f, system, interfaces, error);
  // The camera below needs `interfaces[0]`.
  if (interfaces.empty()) return 0;
  ostrel::TLModule module(0, "/fuzz/producer.cti", nullptr, f, system, interfaces);
  (void)module.loopiface(*models);
  std::vector<CameraDevice> list;
  module.Enum(list);

  // The stream: events until the input ends.
  for (int i = 0; i < 2; ++i) {
    // The buffers outlive a single input, so state left by the previous run is cleared before the
    // stream starts.
    g_buffers[i] = ostrel::FrontBuffer{};
    g_buffers[i].data = g_frames[i];
    g_buffers[i].capacity = sizeof g_frames[i];
  }
  auto cam = std::make_shared<ostrel::TLCam>("^0^fuzz", interfaces[0], &module);
  size_t frames = 0;
  {
    // The inner scope destroys the engine while the camera, module, table and `frames` it was
    // given still exist. The callback reads `capacity` through the delivered pointer, so a raw
    // address passed on as a frame would typically fault there.
    ostrel::TLEng engine(f, cam, reinterpret_cast<DEV_HANDLE>(3), g_buffers, 2,
                         {[&frames](ostrel::FrontBuffer* b) { frames += b->capacity != 0 ? 1 : 0; }, {}});
    // Waits for the engine's thread to stop by itself, which relies on `EventData` answering
    // GC_ERR_IO once the input is used up. The script has no lock, so this loop must not touch it.
    while (engine.thread_running()) {
    }
  }
  return 0;
}

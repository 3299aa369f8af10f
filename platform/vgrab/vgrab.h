// Capture engine, first form: the start-up record, the device list (Ostrel cameras
// through the camera library's enumeration export), the engine's global values and
// the capture-with-marker switch. Sources, previews and recording come later.
//
// Threads: vgrab_init/vgrab_fini and marker_init/marker_fini run on the program's
// user-interface thread at start-up and shut-down; every other function may be
// called from any thread (the engine's state is under one lock).
#pragma once

#include <cstddef>
#include <cstdint>

// Where the engine posts its events; the program turns them into its own events.
// A plain interface (no destructor slot); the program owns the object and keeps it
// alive from vgrab_init to vgrab_fini. This form never posts.
struct VgrabEventSink {
  virtual void Post(uint32_t message, uint64_t wparam, int64_t lparam) = 0;
};

// The start-up record, filled by the program and copied by vgrab_init (texts
// included: the program need not keep them).
struct VgrabInitRecord {
  uint64_t registry_root;          // the user settings root (0xFFFFFFFF80000001)
  const char* company;             // settings: QSettings(IniFormat, UserScope, company, product)
  const char* product;
  const char* version;             // the program's version text
  const char* camera_library;      // Ostrel's file name, loaded by dlopen ("libostrel.so")
  const char* sibling_library;     // Varnix's file name ("libvarnix.so")
  uint32_t messages[9];            // 1128, 1131, 1126, 1127, 1137, 2124, 2125, 2138, 1164
  uint32_t astronomy_edition;
  uint32_t sibling_enabled;        // branding "varnix"
  uint32_t network_cameras;        // branding "gige"
  uint32_t uvc_devices;            // branding "uvc"
  uint32_t reserved;
  VgrabEventSink* sink;            // the main window's event sink
  uint32_t direct2d;
  uint32_t rgb_gain;
  uint32_t enumerate_by_name;      // branding "enumname"
  uint32_t uvc_sample;             // branding "uvcsam"
  void (*event_callback)();
  void (*wait_callback)(uint32_t milliseconds);
  int (*demosaic_callback)(uint32_t code, int32_t width, int32_t height, const void* src, void* dst,
                           uint8_t bits);  // may be null
  void* (*list_callback)(void* camera, int32_t value1, int32_t value2);  // block from vgrab_malloc
};

// One device of the list. Kinds: 1 Ostrel camera (sub-kind 0).
struct VgrabDevice {
  const char* id;           // null in the record that ends the list
  const char* displayname;
  int32_t kind;
  int32_t subkind;
  uint64_t value;           // passed through by the program; 0 for Ostrel cameras
};
static_assert(sizeof(VgrabDevice) == 32);

// Copies the record (replacing an earlier one) and reads the global values stored
// for its company and product. A null record is ignored.
void vgrab_init(const VgrabInitRecord* record);
// Releases the record (the camera library stays loaded for the process).
void vgrab_fini();

// The devices present: an array ended by a record with a null id, owned by the
// caller until vgrab_free_dsvi; null when there are none (or before vgrab_init).
VgrabDevice* vgrab_enum_device();
void vgrab_free_dsvi(VgrabDevice* devices);

// The allocator whose blocks the engine frees (blocks handed over by callbacks).
void* vgrab_malloc(size_t size);

// USB 3 tuning for old systems, which Linux never is: present, does nothing.
void vgrab_usb3_sam(const char* id, uint32_t major_version);

// The frame-rate percentage, 1..10000 (default 100), kept in the settings group
// "vgrab". Values outside the range are clamped.
uint32_t vgrab_get_framerate();
void vgrab_set_framerate(uint32_t percentage);
// Factory mode on (non-zero) or off, kept in the same group.
void vgrab_factorymode(int on);

// The capture-with-marker switch, kept in the same settings file and group.
void marker_init(const char* company, const char* product);
void marker_fini();
int marker_get_captureafter();
void marker_set_captureafter(int on);

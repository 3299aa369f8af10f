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

#include "../pixwork/pixwork_frame.h"

// Where the engine posts its events; the program turns them into its own events.
// A plain interface (no destructor slot); the program owns the object and keeps it
// alive from vgrab_init to vgrab_fini. Both functions may be called from any thread.
struct VgrabEventSink {
  // An event for the main frame.
  virtual void Post(uint32_t message, uint64_t wparam, int64_t lparam) = 0;
  // An event for one frame or view: `target` is the id the program passed to
  // vgrab_device or vgrab_file; the engine never touches a window itself.
  virtual void PostTo(uint64_t target, uint32_t message, uint64_t wparam, int64_t lparam) = 0;
};

// The record that names a live source; the engine reads it during vgrab_device only.
struct CaptureSource {
  const char* identifier;    // device id; for kinds 4 and 6 the file path, for 5 the URL
  const char* display_name;
  uint32_t kind;             // 1 Ostrel, 2 Varnix, 3 engine device, 4 file (playback frame), 5 stream, 6 file or URL (video frame)
  uint32_t subkind;          // kind 3: 0 plain device, 1 FBS, 2 HIS, 3 SAM
  const void* model;         // kind 1: the camera's model information; else null
};

// An engine handle: one per live source.
typedef struct VgrabEngine* HVgrab;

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

// One device of the list. Kinds: 1 Ostrel camera (sub-kind 0); 2 Varnix camera
// (sub-kind 0); 3 engine device (sub-kind 0 plain device, 1 FBS, 2 HIS with its level
// in `value`, 3 SAM).
struct VgrabDevice {
  const char* id;           // null in the record that ends the list
  const char* displayname;
  int32_t kind;
  int32_t subkind;
  uint64_t value;           // passed through by the program; kind 3 HIS: the level; else 0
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

// ---------------------------------------------------------------------------
// Engine handles: one live source each (an Ostrel or Varnix camera, an engine
// device, a video file or stream), its queues, frame hooks, grabs and drawing.
//
// Orientation and Bayer names: every source hands its rows top-down unless the
// frame says bottom_up, which only a buffer that really is bottom-up sets (an Ostrel
// camera with its upside-down option off); the engine's pictures are bottom-up bitmaps,
// raw samples stay top-down. An Ostrel camera's raw samples follow its flips here as
// its pictures do (the library hands them unflipped), with the raw code moved to match,
// so raw grabs, FITS and SER show what the live view shows. Raw codes are the camera
// library's (cells column by column, see ostrel.h); the SER colour id, FITS BAYERPAT
// and every other file name come from them through ostrel::FileOrderOf
// (sdk/kernels/bayer_arrangement.h).
//
// Threads: every function below runs on the program's user-interface thread unless
// said otherwise; frame hooks and per-frame callbacks run on the handle's frame
// thread. Events go through the start-up record's sink (PostTo the handle's view).
// ---------------------------------------------------------------------------

class QPainter;
struct FrameInfo;
namespace win {
struct GUID;
}

struct VgrabRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct VgrabPoint {
  int32_t x = 0, y = 0;
};

// One capture format of a source (80 bytes; the program reads width, height and the
// four-character code at fixed offsets).
struct VgrabCapability {
  int32_t index = 0;               // position in the list
  int32_t width = 0;
  int32_t height = 0;
  int32_t reserved0 = 0;
  uint32_t fourcc = 0;
  int32_t min_interval_100ns = 0;  // shortest frame interval; 0 unknown
  int32_t max_interval_100ns = 0;
  uint8_t reserved[52] = {};
};
static_assert(sizeof(VgrabCapability) == 80);
static_assert(offsetof(VgrabCapability, index) == 0);
static_assert(offsetof(VgrabCapability, width) == 4);
static_assert(offsetof(VgrabCapability, height) == 8);
static_assert(offsetof(VgrabCapability, fourcc) == 16);
static_assert(offsetof(VgrabCapability, min_interval_100ns) == 20);
static_assert(offsetof(VgrabCapability, max_interval_100ns) == 24);

// What a view asks vgrab_draw_gdi to draw. Rectangles are in the painter's
// coordinates except `source`, which is in live-picture coordinates (top-down); a
// null source is the whole picture. Live coordinates map onto the frame actually
// held when its size differs from the live size.
struct VgrabDrawRecord {
  const VgrabRect* area = nullptr;         // drawing is clipped to it; null: no clip
  const VgrabRect* destination = nullptr;  // null: `area`
  const VgrabRect* source = nullptr;
  int32_t live_width = 0;
  int32_t live_height = 0;
  int32_t zoom_numerator = 0;
  int32_t zoom_denominator = 0;
  int32_t mode = 0;      // 1 from the image view, 0 from other callers
  int32_t reserved = 0;
};
static_assert(sizeof(VgrabDrawRecord) == 3 * sizeof(void*) + 24);

// Grey statistics of an area (grey = 0.299 R + 0.587 G + 0.114 B on the 8-bit scale).
struct VgrabGreyResult {
  double mean = 0;
  uint64_t sum = 0;        // rounded sum of the grey values
  double deviation = 0;    // sample standard deviation
};

// The frame hook of vgrab_frame_pre: (context, rows, width, height, bits per sample,
// 0). Rows bottom-up, padded to 4 bytes, blue-green-red, 24 bits a pixel for 8-bit
// samples and 48 above; the hook may change the pixels in place.
typedef void (*VgrabFrameHook)(void* context, void* rows, int32_t width, int32_t height, int32_t bits,
                               int32_t reserved);
// A processed picture handed back for a frame given to a VgrabFrameIn callback: the
// frame's three arguments, then the picture to show in its place.
typedef void (*VgrabFrameOut)(void* context, const pixwork_frame* frame, int64_t timestamp, intptr_t value,
                              const pixwork_frame* processed);
// The per-frame callback of vgrab_frame_inout: (context, frame, time stamp in
// microseconds, the engine's value for this frame).
typedef void (*VgrabFrameIn)(void* context, const pixwork_frame* frame, int64_t timestamp, intptr_t value);
struct VgrabFrameOutPair {
  VgrabFrameOut function = nullptr;
  void* context = nullptr;
};

// A handle for a live source (`frame`, `view`: the program's target ids for events;
// interpolation -1 automatic, 0 nearest, 1..4 smooth); null for a record without
// identifier or of an unknown kind. Nothing is opened before vgrab_start.
HVgrab vgrab_device(uint64_t frame, uint64_t view, int32_t interpolation, const CaptureSource* source);
// A handle playing the file at `path` in a playback frame (kind 4).
HVgrab vgrab_file(uint64_t frame, uint64_t view, int32_t interpolation, const char* path);
// Opens and starts the source with front and back queues of 2..1024 frames (clamped)
// and trigger mode 0 continuous, 1 software, 2 external; the source's HRESULT.
int32_t vgrab_start(HVgrab h, int32_t front, int32_t back, int32_t trigger);
// Stops the source; `code` is the camera event that made the program stop it (0 none).
void vgrab_stop(HVgrab h, int32_t code);
// Stops the source and the frame thread and frees the handle; no event of the handle
// is posted after it returns. Null is ignored.
void vgrab_free(HVgrab h);

// 0 stopped, 1 running, 2 paused, 3 ended (a file at its end, a source that stopped
// by itself).
int32_t vgrab_get_state(HVgrab h);
// 1 runs, 2 pauses (a file pauses its decoding); other values E_INVALIDARG.
int32_t vgrab_put_state(HVgrab h, int32_t state);
// Refreshes and answers the state (after a step or a seek the program asks again).
int32_t vgrap_update_state(HVgrab h, int32_t reason);
int vgrab_fpreviewing(HVgrab h);     // started and not stopped
int vgrab_fcapturing(HVgrab h);      // a recording runs (see Recording below)
int vgrab_fbroadcasting(HVgrab h);   // the broadcast runs (see Broadcasting below)
int vgrab_fsource(HVgrab h);         // a source is open
int vgrab_fdialog(HVgrab h);         // the source has property dialogs

// The camera object (null iid) or a control interface, with one reference; null when
// there is none.
void* vgrab_get_interface(HVgrab h, const win::GUID* iid);
// The record of the device a handle of vgrab_device was made for (identifier, display
// name, kind, sub-kind), valid while the handle lives; null for a handle of vgrab_file.
const VgrabDevice* vgrab_info(HVgrab h);
// Non-zero when the start-up record asked for devices by name (the program may rename).
int vgrab_enum_name();
// The negative-image switch: while on, live pictures and stills are inverted (raw
// samples are left as the sensor gave them).
int vgrab_get_negative(HVgrab h);
int32_t vgrab_put_negative(HVgrab h, int on);
// Non-zero when the source has still sizes of its own (a separate still resolution).
int vgrab_has_still(HVgrab h);
// The still capture format (kVgrabRgb24, kVgrabRaw, kVgrabRgb48; RGB24 until set),
// which vgrab_grab and vgrab_can_grab take for a format of -1; E_INVALIDARG otherwise.
int32_t vgrab_put_capture(HVgrab h, int32_t format);
// Non-zero when the engine's own image processing runs the stream: the source hands
// raw samples that the engine turns into pictures.
int vgrab_en_isp(HVgrab h);
// The program's trigger situation: mode 0 video, 1 software, 2 external; run 0 idle,
// 1 single, 2 loop, 3 triggered recording, 4 multiple. Values out of range are refused.
int32_t vgrab_put_trigger(HVgrab h, int32_t mode, int32_t run);

// Geometry. Sizes are the source's, in its own orientation.
int32_t vgrab_video_size(HVgrab h, int32_t* width, int32_t* height);
int32_t vgrab_still_size(HVgrab h, int32_t* width, int32_t* height);
// The live size the view shows (after binning, rotation and region).
int32_t vgrab_put_size(HVgrab h, int32_t width, int32_t height);
int32_t vgrab_put_esize(HVgrab h, int32_t index, int32_t still);
int32_t vgrab_put_roi(HVgrab h, int32_t x, int32_t y, int32_t width, int32_t height);
int32_t vgrab_get_roi(HVgrab h, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
int32_t vgrab_put_bin(HVgrab h, int32_t bin);
int32_t vgrab_get_flip(HVgrab h);  // bit 0 horizontal, bit 1 vertical
// Sets the flips that `mask` names (same bits) and leaves the others; E_NOTIMPL for a
// source that cannot flip.
int32_t vgrab_put_flip(HVgrab h, int32_t value, int32_t mask);
int32_t vgrab_put_interp(HVgrab h, int32_t interpolation);
// The formats of live or still capture: an array of `*count` records owned by the
// caller until vgrab_free_capability; E_NOTIMPL (and null) when the source has none.
int32_t vgrab_get_capability(HVgrab h, VgrabCapability** list, int32_t* count);
int32_t vgrab_get_still_capability(HVgrab h, VgrabCapability** list, int32_t* count);
void vgrab_free_capability(VgrabCapability* list);
// The FourCC of the current live format; 0 without a source or format.
uint32_t vgrab_get_fourcc(HVgrab h);

// Device properties of the engine families; E_NOTIMPL for one the device lacks.
int32_t vgrab_get_fbs(HVgrab h, int32_t id, int32_t* value);
int32_t vgrab_put_fbs(HVgrab h, int32_t id, int32_t value);
int32_t vgrab_get_his(HVgrab h, int32_t id, int32_t* value);
int32_t vgrab_put_his(HVgrab h, int32_t id, int32_t value);
int32_t vgrab_range_his(HVgrab h, int32_t id, int32_t* minimum, int32_t* maximum, int32_t* def);
int32_t vgrab_get_sam(HVgrab h, int32_t id, int32_t* value);
int32_t vgrab_put_sam(HVgrab h, int32_t id, int32_t value);
int32_t vgrab_range_sam(HVgrab h, int32_t id, int32_t* minimum, int32_t* maximum, int32_t* def);

// Playback of files and streams (E_NOTIMPL for live devices). Speed -4..4; positions
// and durations in 100-ns units.
int32_t vgrab_get_speed(HVgrab h, int32_t* speed);
int32_t vgrab_put_speed(HVgrab h, int32_t speed);
int32_t vgrab_step(HVgrab h);
// The duration (0 when the source cannot seek); answers non-zero when it can seek.
int vgrab_get_seek(HVgrab h, int64_t* duration);
int32_t vgrab_get_pos(HVgrab h, int64_t* position);
int32_t vgrab_put_pos(HVgrab h, int64_t position);
// The four-character code of the stream the device should send.
int32_t vgrab_put_codec(HVgrab h, uint32_t fourcc);

// Frame hook: on installs `hook` with `context`, off removes it. Removal returns only
// after a call in flight has returned, and no call starts after it.
int32_t vgrab_frame_pre(HVgrab h, int on, VgrabFrameHook hook, void* context);
// Per-frame callback; the engine fills `out` with the function through which a
// processed picture is handed back and drawn in place of the live one. A null
// callback unhooks (waiting for a call in flight, as above).
int32_t vgrab_frame_inout(HVgrab h, VgrabFrameIn callback, void* context, VgrabFrameOutPair* out);
// On: no frame is dropped before the per-frame callback (a full front queue makes the
// source wait). Off: the newest frame wins.
int32_t vgrab_control_framerate(HVgrab h, int on);

// Grab formats.
enum : int32_t { kVgrabRgb24 = 0, kVgrabRaw = 1, kVgrabRgb48 = 2 };
// Writes the newest frame (or with `still` the held still) as a packed bitmap: a
// 40-byte header and bottom-up rows padded to 4 bytes; RAW: the header's compression
// is the raw four-character code, its bit count the sample depth, then top-down rows
// of `width` samples (two bytes above 8 bits), not padded. Fills `info` (112 bytes)
// when not null. Answers the bytes written; 0, writing nothing, without a frame, when
// the format is not available, when `length` is short or the crop is outside the
// picture (the crop is checked only: the program crops the whole picture itself).
// A format of -1 is the still capture format of vgrab_put_capture.
uint64_t vgrab_grab(HVgrab h, void* buffer, FrameInfo* info, uint64_t length, int32_t format, int32_t still,
                    int32_t crop_left, int32_t crop_top, int32_t crop_right, int32_t crop_bottom);
// Whether the newest frame can be grabbed in `format`.
int vgrab_can_grab(HVgrab h, int32_t format);
// Takes a still: the camera snaps one, or the next frame at the still size is held;
// 2125 (lParam `type`) goes to the view when it is held.
int32_t vgrab_grab_still(HVgrab h, int32_t raw, int32_t type);
int vgrab_can_grab_still(HVgrab h);

// Draws the newest frame (or the processed picture handed back) with `painter`
// (user-interface thread): 0 drew, 1 no frame yet (the caller fills), negative for a
// bad argument. `autofocus` is accepted and not drawn.
int32_t vgrab_draw_gdi(HVgrab h, QPainter* painter, const VgrabDrawRecord* record, const void* autofocus);
// Non-zero while the engine draws something over the video (an overlay is shown).
int vgrab_draw_buffered(HVgrab h);

// The pixels of the newest frame at `points` (top-down picture coordinates; points
// outside are skipped): red, green, blue 16-bit samples each, `*maximum` 255 or
// 65535, `*context` the frame's number. Answers the samples written, negative
// without a frame or for bad arguments.
int32_t vgrab_get_pixel(HVgrab h, const VgrabPoint* points, int32_t count, uint16_t* samples, int32_t* maximum,
                        int64_t* context);
// Grey statistics of the newest frame within `area` (clipped to the picture).
int32_t vgrab_get_greycalibration(HVgrab h, VgrabGreyResult* out, const VgrabRect* area);
// Grey statistics of a bitmap: bottom-up rows padded to 4 bytes of 8 (with a
// 256-entry blue-green-red-x palette), 24, 32 or 30..48 bits (48-bit storage, samples
// of bits/3 significant bits); the area is clipped; an empty one fails.
int32_t vgrab_greycalibration(VgrabGreyResult* out, const void* rows, int32_t bits, int32_t width, int32_t height,
                              const VgrabRect* area, const uint8_t* palette);
// Frames received ("%u") and the rate over the last second ("%.1f"), 64 bytes each.
int32_t vgrab_get_property(HVgrab h, char* frames, char* rate);
// Grey pictures: put 1 turns the live pictures and stills grey (each pixel its
// luma), 0 gives the source's colour back; get is non-zero while the pictures are
// grey, by this switch or because the source delivers grey.
int32_t vgrab_put_chrome(HVgrab h, int32_t grey);
int vgrab_get_chrome(HVgrab h);
// The histogram of a SAM device's live frames: four consecutive arrays of 256 bins
// (red, green, blue, grey) of 8-bit samples, handed with the context to the callback
// on the engine's frame thread for every frame while registered. A null callback
// removes it and returns once no call is in flight (called from the callback itself
// it returns at once). E_NOTIMPL for a device of another family.
typedef void (*VgrabHistogramCallback)(const uint32_t* bins, void* context);
int32_t vgrab_hist_sam(HVgrab h, VgrabHistogramCallback callback, void* context);

// ---------------------------------------------------------------------------
// Dialogs. They live in the widget library vgrab_qt, which the program registers at
// start-up (dialog_registry.h); without it each call answers "no dialog": E_NOTIMPL,
// false, or a log line. User-interface thread; `parent` may be null.
// ---------------------------------------------------------------------------

class QWidget;

// The device's controls (`which` 0) or its stream format (1); S_OK when the dialog
// ran, E_INVALIDARG for a null handle or another `which`.
int32_t vgrab_dialog(HVgrab h, int32_t which, QWidget* parent);
// The recording's codec and quality (with the broadcast address and port), the
// engine's name options, the recordings' folder: true when the user accepted.
bool vgrab_record_options(QWidget* parent);
bool vgrab_record_file_options(QWidget* parent);
bool vgrab_record_dir_options(QWidget* parent);
// Moves or turns the handle's watermark; true when the user accepted.
bool vgrab_water_movedlg(HVgrab h, QWidget* parent);
bool vgrab_water_rotatedlg(HVgrab h, QWidget* parent);
// What the engine knows of the handle's source (null: "no live source").
void vgrab_diagnose(HVgrab h, QWidget* parent);
// Asks for a stream address to open as a stream source (kind 5): true and the
// address (UTF-8, ended by a zero, cut to `size`) when the user accepted one.
bool vgrab_open_broadcat(QWidget* parent, char* url, size_t size);

// ---------------------------------------------------------------------------
// Dark and flat field: corrections of the handle's received frames before they are
// converted (user-interface thread). A dark field is subtracted (floor 0); a flat
// field multiplies by mean / flat (clamped to the sample range), after the dark one.
// ---------------------------------------------------------------------------

// Non-zero while the correction is on / while the handle holds a field.
int vgrab_is_dfc(HVgrab h);
int vgrab_has_dfc(HVgrab h);
// Switches the correction; on without a field answers E_FAIL.
int32_t vgrab_dfc_enable(HVgrab h, int on);
// Averages the next `frames` (1..99) frames into the dark field and switches it on;
// posts 1127 (frames so far, frames needed) to the frame, then 1127 (0, 0) at the end.
int32_t vgrab_dfc_once(HVgrab h, int32_t frames);
// A 24-bit bitmap file of the frame's size; E_INVALIDARG for another size or a
// malformed file, keeping the previous field.
int32_t vgrab_dfc_import(HVgrab h, const char* path);
int32_t vgrab_dfc_export(HVgrab h, const char* path);
// The same for the flat field, with 1137 and ".ffc" files of gains.
int vgrab_is_ffc(HVgrab h);
int vgrab_has_ffc(HVgrab h);
int32_t vgrab_ffc_enable(HVgrab h, int on);
int32_t vgrab_ffc_once(HVgrab h, int32_t frames);
int32_t vgrab_ffc_import(HVgrab h, const char* path);
int32_t vgrab_ffc_export(HVgrab h, const char* path);

// Recording. A recording writes the published frames of a handle to a file on a
// writer thread of its own (the live view never waits for the disk: frames the
// disk cannot keep up with are dropped and counted). Every start and stop posts
// 1126 to the view, wParam 1 when the recording reached its time or frame limit.
// Starts a recording to `path`, whose extension picks the container: ".ser" (a raw
// stream with the colour id of its Bayer order, or a grey stream), ".avi" or ".mp4"
// (the codec and quality of the recording settings). `time_limit` in seconds and
// `frame_limit` in frames, 0 for none. 0x80070032 for an RGB stream or a frame size
// SER cannot hold (the engine's warning says why); nothing records and no file is
// left after a failed start.
int32_t vgrab_capture_astro(HVgrab h, const char* path, int32_t time_limit, int32_t frame_limit);
// Starts a recording named by the engine's file-name and folder settings, after the
// record wizard unless `no_wizard`; the wizard may change `*rename`; with `*rename`
// set, the rename dialog follows the recording's end.
int32_t vgrab_capture_micro(HVgrab h, int32_t no_wizard, int32_t* rename);
// Stops the recording (its file is completed); 0 also when none runs.
int32_t vgrab_stop_capture(HVgrab h);
// The recording's file size in KB, its path (UTF-8, empty when none), the clock's
// milliseconds at its start, its limits and the frames written so far. They keep the
// last recording's values after it stopped.
uint32_t vgrab_filesize(HVgrab h);
const char* vgrab_filepath(HVgrab h);
uint64_t vgrab_get_capstarttime(HVgrab h);
int32_t vgrab_get_timelimit(HVgrab h);
int32_t vgrab_get_framelimit(HVgrab h);
uint32_t vgrab_get_framecount(HVgrab h);

// The time-lapse AVI writer: `quality` 1..100 for MJPEG, -1 for uncompressed BGR;
// `fps` frames per second. Null when the file cannot be created.
typedef struct VgrabAviWriter* HVgrabAvi;
HVgrabAvi vgrab_avi_open(const char* path, int32_t width, int32_t height, int32_t quality, double fps);
// One picture: bottom-up 24-bit rows padded to 4 bytes, of the size given to open.
// 0, or a negative HRESULT when it could not be written.
int32_t vgrab_avi_write(HVgrabAvi avi, const void* rows);
// Completes the file (its index) and frees the writer; null is ignored.
void vgrab_avi_close(HVgrabAvi avi);

// ---------------------------------------------------------------------------
// Broadcasting: the handle's live video, overlays burnt in, served as an HTTP
// multipart MJPEG stream at "http://<address>:<port>/live.mjpg". Address and port
// are the settings "broadcastaddress" (default 127.0.0.1: this machine only) and
// "broadcastport" (default 8554) of the group "vgrab". User-interface thread.
// ---------------------------------------------------------------------------

// Starts serving (S_OK also when it already runs); E_FAIL, with the engine's
// warning, when the address cannot be bound; E_INVALIDARG for a null handle.
int32_t vgrab_start_broadcast(HVgrab h);
// Stops serving and closes every client; S_OK also when it did not run.
int32_t vgrab_stop_broadcast(HVgrab h);

// Overlays drawn over the live video and burnt into recordings and the broadcast, in
// picture coordinates (lengths and offsets in pixels of the frame). The records are
// defined in overlay_marker.h and overlay_watermark.h. Calls without a handle do
// nothing and answer E_INVALIDARG, or 0 for the queries.
struct VgrabMarkerGeo;
struct VgrabMarkerTxt;
struct VgrabWatermark;
// The scale bar of the text marker: its length and label, the still's (kept for the
// program), and the calibration name shown when the text marker asks for it.
int32_t vgrab_set_scale(HVgrab h, double video_length, const char* video_label, int32_t still_length,
                        const char* still_label, const char* calibration);
// Spacing of the ticks under the scale bar; 0 for none.
int32_t vgrab_set_tick(HVgrab h, double spacing);
int32_t vgrab_put_markergeo(HVgrab h, const VgrabMarkerGeo* marker);
int32_t vgrab_put_markertxt(HVgrab h, const VgrabMarkerTxt* marker);
// Non-zero when the handle shows a geometric marker (its type is not 0).
int vgrab_markergeo_can(HVgrab h);
// Moves the geometric marker by (dx, dy); answers the offset after the move, x in the
// low 32 bits and y in the high 32 bits ((0, 0) reads it).
uint64_t vgrab_markergeo_move(HVgrab h, int32_t dx, int32_t dy);
// Sets the watermark (both record fields null remove it): E_INVALIDARG for a drawing
// file that cannot be read (a .dwg included) or a bitmap that is not 32-bit; the
// previous watermark then stays. Drawing units are millimetres at `pixels_per_metre`
// (one unit a pixel when 0); offsets are in the live size given here.
int32_t vgrab_set_water(HVgrab h, const VgrabWatermark* record, int32_t live_width, int32_t live_height,
                        double pixels_per_metre);
int vgrab_water_can(HVgrab h);
// Moves the watermark's top-left; answers the offset packed as vgrab_markergeo_move.
uint64_t vgrab_water_move(HVgrab h, int32_t dx, int32_t dy);
// Turns the watermark by `thousandths` of a degree; answers the angle after the turn.
int32_t vgrab_water_rotate(HVgrab h, int32_t thousandths);

// The overlay pages' records, kept in the settings group beside "captureafter";
// marker_init loads them (out-of-range values come back clamped).
void marker_get_geo(VgrabMarkerGeo* out);
void marker_set_geo(const VgrabMarkerGeo* in);
void marker_get_txt(VgrabMarkerTxt* out);
void marker_set_txt(const VgrabMarkerTxt* in);

// Still-picture routines, in place: rows padded to 4 bytes, `bytes` 1, 3 or 4 a pixel
// (blue, green, red first). Grey replaces each colour with its luma; negative inverts
// the colours; flip mirrors columns (direction 1) or rows (2). E_INVALIDARG for bad
// arguments.
int32_t marker_grey(void* pixels, int32_t width, int32_t height, int32_t bytes);
int32_t marker_negative(void* pixels, int32_t width, int32_t height, int32_t bytes);
int32_t marker_flip(void* pixels, int32_t width, int32_t height, int32_t bytes, int32_t direction);

/* Ostrel: camera library for microscopy and astronomy cameras.
 *
 * Public C interface of libostrel.so. Text is UTF-8 (`char`). Results are HRESULT
 * values: 0 success, 1 no change, negative values are errors (see the constants
 * below). Nothing is thrown across this interface. */
#ifndef OSTREL_H
#define OSTREL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define OSTREL_API __attribute__((visibility("default")))

#ifndef OSTREL_HRESULT_DEFINED
#define OSTREL_HRESULT_DEFINED
typedef int32_t HRESULT;
#endif

/* ---- Library ---------------------------------------------------------------- */

/* Prefix of the exported names ("Ostrel"); callers compose "%s_%s" names from it. */
OSTREL_API const char* DllPrefix(void);
/* Version text "57.27893.20250304". */
OSTREL_API const char* DllVersion(void);
/* The same version text. */
OSTREL_API const char* Ostrel_Version(void);
/* "Ostrel". */
OSTREL_API const char* DllCamName(void);
/* "Ostrel". */
OSTREL_API const char* DllMmgrName(void);
/* Maker name "Halvane". */
OSTREL_API const char* DllCompany(void);
/* Keeps a copy of `name` (null or empty forgets the stored name); the per-camera
 * registry configuration uses it as the middle part of its key ("capi" without). */
OSTREL_API void DllAppName(const char* name);

/* ---- Diagnostic log ----------------------------------------------------------- */

/* Sets the trace level: 0 off, 1 errors, 2 normal, 3 or 4 verbose.
 * Returns 0, 1 when the level is already in force, 0x80070057 for other values. */
OSTREL_API HRESULT Ostrel_log_Level(uint32_t level);
/* Opens `path` (UTF-8, truncated) as the log file, with local-time stamps; the file
 * stays open until the process ends. Returns 0, 0x8000FFFF when a log file is
 * already open, 0x80070057 for a null path or a missing folder, 0x80070005 when
 * access is denied, 0x80004005 otherwise. The level is not changed. */
OSTREL_API HRESULT Ostrel_log_File(const char* path);
/* Clears the bits of `clear`, then sets those of `set` in the private flag word.
 * Always returns 0. */
OSTREL_API uint32_t DllputPrivateFlag(uint32_t set, uint32_t clear);
/* The private flag word. */
OSTREL_API uint32_t DllgetPrivateFlag(void);

/* ---- Global options and devices by identifier -------------------------------- */

/* A camera handle, from opening a camera until closing it. */
typedef struct OstrelCamera* HOstrel;

/* Option identifiers that a null handle sets and reads process-wide. */
#define OSTREL_OPTION_GVSP_LOST 0x1007 /* network stream packet-loss limit, 0..10000 */
#define OSTREL_OPTION_GVCP_LOST 0x1008 /* network command loss limit, 0..10000 */

/* With a null handle: sets a global option (ids above) to `value`. Returns 0, or
 * 0x80070057 for another id or a value outside 0..10000. With a camera: sets the
 * camera's option (the camera's answer). */
OSTREL_API HRESULT Ostrel_put_Option(HOstrel h, uint32_t option, int32_t value);
/* With a null handle: reads a global option (ids above) into *value. Returns 0,
 * 0x80004003 for a null `value`, 0x80070057 for another id. With a camera: reads the
 * camera's option. */
OSTREL_API HRESULT Ostrel_get_Option(HOstrel h, uint32_t option, int32_t* value);

/* Re-plugs the USB device(s) of a camera identifier (de-authorises and re-authorises
 * the device, then opens it once to reset it). Returns the number of devices
 * re-plugged (0 or more); 0x80070057 for a null or empty identifier, one that does
 * not parse or whose device is not present; 0x80004001 for a network identifier;
 * 0x80070005 when the system refuses the re-plug (the process needs the right to
 * write the device's "authorized" attribute). */
OSTREL_API HRESULT Ostrel_Replug(const char* camId);
/* The same function as Ostrel_Replug. */
OSTREL_API HRESULT DllReplug(const char* camId);

/* Bounds of DllDumpStack's output. */
#define OSTREL_DUMPSTACK_MAX_TEXTS 16
#define OSTREL_DUMPSTACK_TEXT_SIZE 256 /* bytes per text, terminator included */

/* Describes the device stack above a camera's USB device, nearest parent first, one
 * UTF-8 text "name[driver;version;date;manufacturer;hardware id]" per level.
 * `texts` is an array of OSTREL_DUMPSTACK_MAX_TEXTS pointers to buffers of
 * OSTREL_DUMPSTACK_TEXT_SIZE bytes each; a null pointer ends the array early. At most
 * that many texts are written, each cut (on a character boundary) to fit; when a
 * buffer is left after the last level it receives an empty text. Nothing is written
 * when the identifier names no present device. */
OSTREL_API void DllDumpStack(const char* camId, char* texts[]);

/* ---- Model catalogue ------------------------------------------------------------ */

/* One resolution: width and height in pixels. */
typedef struct OstrelResolution {
  uint32_t width;
  uint32_t height;
} OstrelResolution;

/* Public model information of one model variant. Layout (x86-64, little-endian,
 * 8-byte alignment), 176 bytes:
 *   0 name      UTF-8 display name (Windows: wide text; the pointer keeps the size)
 *   8 flag      64-bit capability flag word
 *  16 maxspeed  highest speed level (levels run from 0 to maxspeed)
 *  20 preview   number of preview resolutions, at most 16
 *  24 still     number of still resolutions (0: no separate still capture)
 *  28 maxfanspeed, 32 ioctrol (I/O control lines), 36 xpixsz, 40 ypixsz (micrometres)
 *  44 res       the preview resolutions; pairs beyond `preview` are zero
 * 172 reserved  zero
 * Every pointer to it that the library hands out stays valid until it is unloaded. */
typedef struct ModelInfo {
  const char* name;
  uint64_t flag;
  uint32_t maxspeed;
  uint32_t preview;
  uint32_t still;
  uint32_t maxfanspeed;
  uint32_t ioctrol;
  float xpixsz;
  float ypixsz;
  OstrelResolution res[16];
  uint32_t reserved;
} ModelInfo;

/* The older public model information (152 bytes), handed out by the oldest
 * enumeration: 0 name (same pointer as ModelInfo.name), 8 flag (low 32 bits of the
 * flag word), 12 maxspeed, 16 preview, 20 still, 24 res. */
typedef struct LegacyModelInfo {
  const char* name;
  uint32_t flag;
  uint32_t maxspeed;
  uint32_t preview;
  uint32_t still;
  OstrelResolution res[16];
} LegacyModelInfo;

/* The model of a USB camera by vendor and product id. Answers null when either id is
 * 0, when the vendor is not 0x0547, or when no model has that product id. */
OSTREL_API const ModelInfo* Ostrel_get_Model(uint16_t idVendor, uint16_t idProduct);
/* Every registered model, in registration order, followed by null entries: walk it
 * until the first null. Models that network, GenTL and PCIe cameras describe at run
 * time are not listed. */
OSTREL_API const ModelInfo* const* Ostrel_all_Model(void);

/* ---- Cameras: enumeration, open, close ------------------------------------------ */

/* One entry of an enumeration (UTF-8 texts, zero-terminated; Windows: wide texts).
 * Callers pass an array of OSTREL_MAX_CAMERAS entries. */
#define OSTREL_MAX_CAMERAS 128
typedef struct CameraDevice {
  char displayname[64]; /* model name, " #n" or "(address)" telling equal names apart */
  char id[64];          /* the identifier for Ostrel_Open */
  const ModelInfo* model;
} CameraDevice;

/* Every attached camera and accessory device, at most OSTREL_MAX_CAMERAS entries
 * written from `devices[0]` on (a null array only counts). Returns the count written
 * (or that would be written). */
OSTREL_API unsigned Ostrel_EnumV2(CameraDevice devices[OSTREL_MAX_CAMERAS]);
OSTREL_API unsigned DllEnumV2(CameraDevice devices[OSTREL_MAX_CAMERAS]);
/* As Ostrel_EnumV2 without accessory devices, showing each camera's stored name
 * where it has one. */
OSTREL_API unsigned Ostrel_EnumWithName(CameraDevice devices[OSTREL_MAX_CAMERAS]);
/* As Ostrel_EnumV2 without accessory devices. */
OSTREL_API unsigned DllEnumCamera(CameraDevice devices[OSTREL_MAX_CAMERAS]);

/* Starts the PCIe camera transport: the cards present now are opened and watched by a
 * monitor thread (every 3 s), and their cameras join the enumeration ('|' followed by
 * the card id). `callback(context)` is called on the monitor thread whenever the set
 * of PCIe cameras changed (null: not called). Returns 0 on the first call; every later
 * call returns 1 and keeps the first callback. */
OSTREL_API int32_t DllInitPci(void (*callback)(void* context), void* context);

/* Starts the GenTL camera transport: `producers` is a list of producer file paths
 * ended by a null pointer or an empty text. A manager thread loads them, then looks
 * for their devices every 3 s; the cameras join the enumeration last ('^', the
 * producer's index, '^', the device id). `callback(context)` is called on that thread
 * whenever the set of GenTL cameras changed (null: not called). Returns 0 on the first
 * call (also with an empty list, after which no producer is ever loaded); every later
 * call returns 1 and starts nothing. */
OSTREL_API int32_t DllInitTL(const char* const* producers, void (*callback)(void* context), void* context);

/* Starts the network camera transport: a manager thread looks for network cameras on
 * every usable adapter; they join the enumeration after the USB cameras ('~' and the
 * camera's sid). `function(context)` is called on that thread whenever the list of
 * network cameras changed (null: not called). Returns 0 on the first call; a later
 * call returns 0 when it installs a function while none is installed, else 1 (the
 * first function stays). Ostrel_GigeEnable is the same entry. */
OSTREL_API int32_t DllGigeEnable(void (*function)(void* context), void* context);
OSTREL_API int32_t Ostrel_GigeEnable(void (*function)(void* context), void* context);
/* Rewrites a network camera's identity by broadcast on its adapter: key "mac" with
 * length 6 gives it that MAC; key "ip" with length 49 gives it the IP configuration of
 * a record laid out as DllGigeReadId's (the first further address is not sent).
 * Returns 0 or the command's error (0x8001011F when the camera does not answer);
 * 0x80070057 for a null or empty or unknown identifier, another key or length, or a
 * camera whose adapter is gone; 0x80004003 for null data. */
OSTREL_API HRESULT DllGigeWriteId(const char* camId, const char* key, uint32_t length, const void* data);
/* Reads a network camera's identity without a command: key "mac" (length 6 or more)
 * gives its 6-byte MAC and returns 6; key "ip" (length 49 or more) gives the 49-byte
 * record (byte 0 the IP configuration byte, bytes 1-4, 17-20 and 33-36 its address and
 * its two further addresses as little-endian host-order words, the rest 0) and
 * returns 49. 0x80070057 for a null or empty or unknown identifier, another key or a
 * short length; 0x80004003 for a null buffer. */
OSTREL_API HRESULT DllGigeReadId(const char* camId, const char* key, uint32_t length, void* out);

/* The legacy enumeration: names and identifiers as Ostrel_EnumV2; `model` points to the
 * model's LegacyModelInfo (cast) for models of the model table, and is left as it was
 * for the others. */
OSTREL_API unsigned Ostrel_Enum(CameraDevice devices[OSTREL_MAX_CAMERAS]);

/* Stores a user-given name (UTF-8, below 64 bytes) in a USB camera, by identifier.
 * Returns 0; 0x80070057 for a null or empty identifier, a null name or one of 64 bytes
 * or more; the device's failure otherwise. */
OSTREL_API HRESULT Ostrel_put_Name(const char* camId, const char* name);
OSTREL_API HRESULT DllputName(const char* camId, const char* name);
/* Reads the stored name into `name` (64 bytes, zero-terminated). Returns 0, 1 when no
 * name is stored (`name` unchanged), 0x80004003 for a null buffer, 0x80004001 for a
 * GenTL identifier. For a network identifier ('~') the camera's user name, cut at 63
 * bytes on a character boundary: 0, 0x80070057 when no listed camera has it,
 * 0x8000FFFF when the network transport was not started. */
OSTREL_API HRESULT Ostrel_get_Name(const char* camId, char name[64]);
/* The same for USB identifiers only. */
OSTREL_API HRESULT DllgetName(const char* camId, char name[64]);

/* Opens a camera by identifier: an optional marker ('$' white balance by gains and
 * manual exposure, '@' gains and auto exposure), the device part, and an optional
 * ";key=value" tail for the camera's configuration. Null or empty (or a lone marker)
 * opens the first camera listed. Returns null when nothing could be opened. */
OSTREL_API HOstrel Ostrel_Open(const char* camId);
OSTREL_API HOstrel DllOpen(const char* camId);
/* Opens entry `index` of Ostrel_EnumV2; null for an index not below the count. */
OSTREL_API HOstrel Ostrel_OpenByIndex(unsigned index);
/* Stops the camera, closes the device and frees the handle (null: nothing). Must not
 * be called from one of the camera's own callbacks. */
OSTREL_API void Ostrel_Close(HOstrel h);
/* The model of an open camera; null for a null handle. */
OSTREL_API const ModelInfo* Ostrel_query_Model(HOstrel h);

/* ---- Frames and events ------------------------------------------------------------ */

/* Picture orientation and Bayer names, for every frame this library hands out:
 * - Pictures (24, 32, 48, 64 bits, grey 8/16) come top row first while option 35
 *   (upside down) is 1, its default; with 0 they come bottom row first.
 * - Raw frames come top row first, as the sensor reads them out, whatever option 35
 *   and the flips (Ostrel_put_HFlip, Ostrel_put_VFlip act on pictures).
 * - Regions (Ostrel_put_Roi, Ostrel_put_RoiN, Ostrel_get_Roi) count x from the left
 *   and y from the top row of the picture, the sensor's first row read out, whatever
 *   option 35.
 * - Bayer codes (Ostrel_get_RawFormat, a raw frame's code, the demosaic callback,
 *   Ostrel_deBayerV2) name the 2 x 2 cells of the frame's first row and column column
 *   by column, (x 0, y 0), (x 0, y 1), (x 1, y 0), (x 1, y 1), as the model catalogue
 *   does: "GBRG" is G R / B G. A region whose origin is odd in x or y moves the code
 *   with it. Files that name a pattern row by row (FITS BAYERPAT, SER colour id)
 *   exchange the middle two letters: this "GBRG" is "GRBG" there. */

/* The header of every delivered image (112 bytes; callers receive the first 24 (V2),
 * 40 (V3) or 104 (V4) bytes). Fields after `flag` are valid when their flag bit is
 * set; flag bit 0x8000 marks a still image taken from the video stream. */
typedef struct FrameInfo {
  uint32_t width;      /* after binning and rotation */
  uint32_t height;
  uint32_t flag;
  uint32_t seq;        /* 0x1 */
  uint64_t timestamp;  /* 0x2, microseconds */
  uint32_t valueA;     /* 0x20 */
  uint32_t valueB;     /* 0x4 */
  uint16_t valueC;     /* 0x8 */
  uint16_t valueD;     /* 0x10 */
  uint8_t reserved1[8];
  uint32_t lum;        /* 0x80 */
  uint64_t fv;         /* 0x80 */
  uint64_t valueE;     /* 0x100 */
  uint32_t valueF;     /* 0x100 */
  uint32_t valueG;     /* 0x100 */
  uint64_t utcstart;   /* 0x40 */
  uint64_t utcend;     /* 0x40 */
  int32_t longitude;   /* 0x40, millionths of a degree */
  int32_t latitude;
  int32_t altitude;    /* 0x40, thousandths of a metre */
  uint16_t satellites; /* 0x40 */
  uint8_t reserved2[2];
  uint32_t brightness[2]; /* library-internal, never handed out */
} FrameInfo;

#define OSTREL_FRAMEINFO_FLAG_SEQ 0x1
#define OSTREL_FRAMEINFO_FLAG_TIMESTAMP 0x2
#define OSTREL_FRAMEINFO_FLAG_STILL 0x8000

/* The bitmap header handed to the first push callback form (BITMAPINFOHEADER). */
typedef struct OstrelBitmapHeader {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
} OstrelBitmapHeader;

/* Events of a started camera. */
#define OSTREL_EVENT_EXPOSURE 0x0001
#define OSTREL_EVENT_TEMPTINT 0x0002
#define OSTREL_EVENT_CHROME 0x0003
#define OSTREL_EVENT_IMAGE 0x0004
#define OSTREL_EVENT_STILLIMAGE 0x0005
#define OSTREL_EVENT_WBGAIN 0x0006
#define OSTREL_EVENT_BLACK 0x0008
#define OSTREL_EVENT_FFC 0x0009
#define OSTREL_EVENT_DFC 0x000a
#define OSTREL_EVENT_ROI 0x000b
#define OSTREL_EVENT_LEVELRANGE 0x000c
#define OSTREL_EVENT_FPNC 0x000f
#define OSTREL_EVENT_ERROR 0x0080
#define OSTREL_EVENT_DISCONNECTED 0x0081
#define OSTREL_EVENT_NOFRAMETIMEOUT 0x0082
#define OSTREL_EVENT_FOCUSPOS 0x0084
#define OSTREL_EVENT_NOPACKETTIMEOUT 0x0085
#define OSTREL_EVENT_EXPO_START 0x4000
#define OSTREL_EVENT_EXPO_STOP 0x4001
#define OSTREL_EVENT_TRIGGER_ALLOW 0x4002
#define OSTREL_EVENT_HEARTBEAT 0x4003
#define OSTREL_EVENT_TRIGGER_IN 0x4004
#define OSTREL_EVENT_FACTORY 0x8001

/* Push callbacks: (image or null at the end of a failed stream, header, still flag,
 * context). */
typedef void (*OSTREL_DATA_CALLBACK)(const void* data, const OstrelBitmapHeader* header, int snap,
                                     void* ctx);
typedef void (*OSTREL_DATA_CALLBACK_V2)(const void* data, const FrameInfo* info, int snap, void* ctx);
typedef void (*OSTREL_DATA_CALLBACK_V4)(const void* data, const FrameInfo* info, int snap, void* ctx);
/* The extended push callback: (image, header, still flag, raw copy, second image,
 * frame header, raw pixel format, FOURCC of the raw data, caller value, context). */
typedef void (*OSTREL_DATA_CALLBACK_EXT)(const void* data, const OstrelBitmapHeader* header, int snap,
                                         const void* raw, const void* second, const FrameInfo* info,
                                         uint8_t pixel_format, uint32_t fourcc, uint64_t user, void* ctx);
/* The caller's buffers for one frame: (0 live / 1 still, image, raw copy, second
 * image, raw pixel format, context). */
typedef void (*OSTREL_BUFFER_PROVIDER)(int kind, void** image, void** raw, void** second,
                                       uint8_t pixel_format, void* ctx);
typedef void (*OSTREL_EVENT_CALLBACK)(unsigned event, void* ctx);
typedef void (*OSTREL_EVENT_CALLBACK_EXT)(unsigned event, const void* data, unsigned length, void* ctx);
/* The raw-data callback: (frame, region or null, raw pixel format, context). */
typedef void (*OSTREL_RAW_CALLBACK)(const void* data, const int32_t* rect, uint8_t pixel_format, void* ctx);

/* ---- Camera settings and actions ------------------------------------------------- */

/* A rectangle: right and bottom exclusive. */
typedef struct OstrelRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} OstrelRect;

typedef void (*OSTREL_EXPO_CALLBACK)(void* ctx);
typedef void (*OSTREL_CHROME_CALLBACK)(void* ctx);
typedef void (*OSTREL_TEMPTINT_CALLBACK)(int32_t temp, int32_t tint, void* ctx);
typedef void (*OSTREL_WHITEBALANCE_CALLBACK)(const int32_t gain[3], void* ctx);
typedef void (*OSTREL_BLACKBALANCE_CALLBACK)(const uint16_t level[3], void* ctx);
/* The histogram callback. Ostrel_GetHistogram hands four 256-bin histograms of
 * normalised floats (luminance, red, green, blue) as one block: format
 * OSTREL_HISTOGRAM_FLOAT4X256, length 1024 floats. Ostrel_GetHistogramV2 hands uint32_t
 * counts of 2^bits bins per channel (red, green, blue): format = bits, with 0x8000 for
 * a single grey channel; length = the number of counts. */
#define OSTREL_HISTOGRAM_FLOAT4X256 0
typedef void (*OSTREL_HISTOGRAM_CALLBACK)(const void* histogram, uint32_t format, uint32_t length, void* ctx);
typedef void (*OSTREL_DEMOSAIC_CALLBACK)(uint32_t fourcc, int32_t bits, int32_t width, int32_t height,
                                         const void* input, void* output, uint8_t pixel_format, void* ctx);
typedef void (*OSTREL_PROCESS_CALLBACK)(void* image, const FrameInfo* info, void* ctx);

/* Every function below takes an open camera's handle first. A null handle answers
 * 0x80070057 (functions that change something write their trace line first); otherwise
 * the camera's answer is returned: 0 done, 1 already so, 0x80004001 not supported by
 * this camera, 0x8000FFFF not possible in the camera's present state, 0x80070057 a
 * value out of range, 0x80004003 a required output pointer that is null. */

/* Resolution, region, exposure and gain. */
OSTREL_API HRESULT Ostrel_put_Size(HOstrel h, int32_t width, int32_t height);
OSTREL_API HRESULT Ostrel_get_Size(HOstrel h, int32_t* width, int32_t* height);
OSTREL_API HRESULT Ostrel_put_eSize(HOstrel h, uint32_t index);
OSTREL_API HRESULT Ostrel_get_eSize(HOstrel h, uint32_t* index);
OSTREL_API HRESULT Ostrel_get_FinalSize(HOstrel h, int32_t* width, int32_t* height);
/* The number of preview resolutions (the count itself is the result). */
OSTREL_API HRESULT Ostrel_get_ResolutionNumber(HOstrel h);
OSTREL_API HRESULT Ostrel_get_Resolution(HOstrel h, uint32_t index, int32_t* width, int32_t* height);
OSTREL_API HRESULT Ostrel_get_ResolutionRatio(HOstrel h, uint32_t index, int32_t* numerator,
                                              int32_t* denominator);
/* The field count (result). */
OSTREL_API HRESULT Ostrel_get_Field(HOstrel h);
OSTREL_API HRESULT Ostrel_get_PixelSize(HOstrel h, uint32_t index, float* x, float* y);
OSTREL_API HRESULT Ostrel_put_Roi(HOstrel h, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
OSTREL_API HRESULT Ostrel_get_Roi(HOstrel h, uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height);
/* Several regions read out together: `count` entries of each array. */
OSTREL_API HRESULT Ostrel_put_RoiN(HOstrel h, const uint32_t* x, const uint32_t* y, const uint32_t* width,
                                   const uint32_t* height, uint32_t count);
OSTREL_API HRESULT Ostrel_put_RoiMode(HOstrel h, int32_t mode, int32_t x_offset, int32_t y_offset);
OSTREL_API HRESULT Ostrel_get_RoiMode(HOstrel h, int32_t* mode, int32_t* x_offset, int32_t* y_offset);
OSTREL_API HRESULT Ostrel_put_XY(HOstrel h, int32_t x, int32_t y);
/* 0 manual, 1 continuous, 2 once; other values 0x80070057 (the camera is not asked). */
OSTREL_API HRESULT Ostrel_put_AutoExpoEnable(HOstrel h, int32_t value);
OSTREL_API HRESULT Ostrel_get_AutoExpoEnable(HOstrel h, int32_t* value);
OSTREL_API HRESULT Ostrel_put_AutoExpoTarget(HOstrel h, uint16_t target);
OSTREL_API HRESULT Ostrel_get_AutoExpoTarget(HOstrel h, uint16_t* target);
OSTREL_API HRESULT Ostrel_put_ExpoCallback(HOstrel h, OSTREL_EXPO_CALLBACK callback, void* ctx);
OSTREL_API HRESULT Ostrel_put_ExpoTime(HOstrel h, uint32_t microseconds);
OSTREL_API HRESULT Ostrel_get_ExpoTime(HOstrel h, uint32_t* microseconds);
OSTREL_API HRESULT Ostrel_get_RealExpoTime(HOstrel h, uint32_t* microseconds);
OSTREL_API HRESULT Ostrel_get_ExpTimeRange(HOstrel h, uint32_t* min, uint32_t* max, uint32_t* def);
/* Analog gain in percent. */
OSTREL_API HRESULT Ostrel_put_ExpoAGain(HOstrel h, uint16_t gain);
OSTREL_API HRESULT Ostrel_get_ExpoAGain(HOstrel h, uint16_t* gain);
OSTREL_API HRESULT Ostrel_get_ExpoAGainRange(HOstrel h, uint16_t* min, uint16_t* max, uint16_t* def);
OSTREL_API HRESULT Ostrel_put_MaxAutoExpoTimeAGain(HOstrel h, uint32_t time, uint16_t gain);
OSTREL_API HRESULT Ostrel_get_MaxAutoExpoTimeAGain(HOstrel h, uint32_t* time, uint16_t* gain);
OSTREL_API HRESULT Ostrel_put_MinAutoExpoTimeAGain(HOstrel h, uint32_t time, uint16_t gain);
OSTREL_API HRESULT Ostrel_get_MinAutoExpoTimeAGain(HOstrel h, uint32_t* time, uint16_t* gain);
OSTREL_API HRESULT Ostrel_put_AutoExpoRange(HOstrel h, uint32_t max_time, uint32_t min_time, uint16_t max_gain,
                                            uint16_t min_gain);
OSTREL_API HRESULT Ostrel_get_AutoExpoRange(HOstrel h, uint32_t* max_time, uint32_t* min_time,
                                            uint16_t* max_gain, uint16_t* min_gain);
OSTREL_API HRESULT Ostrel_put_AEAuxRect(HOstrel h, const OstrelRect* rect);
OSTREL_API HRESULT Ostrel_get_AEAuxRect(HOstrel h, OstrelRect* rect);
OSTREL_API HRESULT Ostrel_put_Speed(HOstrel h, uint16_t speed);
OSTREL_API HRESULT Ostrel_get_Speed(HOstrel h, uint16_t* speed);
/* The highest speed level (result). */
OSTREL_API HRESULT Ostrel_get_MaxSpeed(HOstrel h);
/* Bit depth of the sensor (result). */
OSTREL_API HRESULT Ostrel_get_MaxBitDepth(HOstrel h);
/* 0 (S_OK) for a monochrome camera, 1 (S_FALSE) for colour (result). */
OSTREL_API HRESULT Ostrel_get_MonoMode(HOstrel h);
OSTREL_API HRESULT Ostrel_get_RawFormat(HOstrel h, uint32_t* fourcc, uint32_t* bits);
OSTREL_API HRESULT Ostrel_get_PixelFormatSupport(HOstrel h, int8_t index, int32_t* format);
/* The name of pixel-format index 0..18 ("RAW8" ... "HDR14HL"); null for another index. */
OSTREL_API const char* Ostrel_get_PixelFormatName(int32_t index);

/* Colour and image controls. */
OSTREL_API HRESULT Ostrel_put_TempTint(HOstrel h, int32_t temp, int32_t tint);
OSTREL_API HRESULT Ostrel_get_TempTint(HOstrel h, int32_t* temp, int32_t* tint);
OSTREL_API HRESULT Ostrel_put_WhiteBalanceGain(HOstrel h, const int32_t gain[3]);
OSTREL_API HRESULT Ostrel_get_WhiteBalanceGain(HOstrel h, int32_t gain[3]);
OSTREL_API HRESULT Ostrel_put_InitWBGain(HOstrel h, const uint16_t gain[3]);
OSTREL_API HRESULT Ostrel_AwbOnce(HOstrel h, OSTREL_TEMPTINT_CALLBACK callback, void* ctx);
OSTREL_API HRESULT Ostrel_AwbOnePush(HOstrel h, OSTREL_TEMPTINT_CALLBACK callback, void* ctx);
OSTREL_API HRESULT Ostrel_put_TempTintInit(HOstrel h, OSTREL_TEMPTINT_CALLBACK callback, void* ctx);
OSTREL_API HRESULT Ostrel_AwbInit(HOstrel h, OSTREL_WHITEBALANCE_CALLBACK callback, void* ctx);
OSTREL_API HRESULT Ostrel_put_AWBAuxRect(HOstrel h, const OstrelRect* rect);
OSTREL_API HRESULT Ostrel_get_AWBAuxRect(HOstrel h, OstrelRect* rect);
OSTREL_API HRESULT Ostrel_put_BlackBalance(HOstrel h, const uint16_t level[3]);
OSTREL_API HRESULT Ostrel_get_BlackBalance(HOstrel h, uint16_t level[3]);
OSTREL_API HRESULT Ostrel_AbbOnce(HOstrel h, OSTREL_BLACKBALANCE_CALLBACK callback, void* ctx);
OSTREL_API HRESULT Ostrel_AbbOnePush(HOstrel h, OSTREL_BLACKBALANCE_CALLBACK callback, void* ctx);
OSTREL_API HRESULT Ostrel_put_ABBAuxRect(HOstrel h, const OstrelRect* rect);
OSTREL_API HRESULT Ostrel_get_ABBAuxRect(HOstrel h, OstrelRect* rect);
OSTREL_API HRESULT Ostrel_put_Hue(HOstrel h, int32_t value);
OSTREL_API HRESULT Ostrel_get_Hue(HOstrel h, int32_t* value);
OSTREL_API HRESULT Ostrel_put_Saturation(HOstrel h, int32_t value);
OSTREL_API HRESULT Ostrel_get_Saturation(HOstrel h, int32_t* value);
OSTREL_API HRESULT Ostrel_put_Brightness(HOstrel h, int32_t value);
OSTREL_API HRESULT Ostrel_get_Brightness(HOstrel h, int32_t* value);
OSTREL_API HRESULT Ostrel_put_Contrast(HOstrel h, int32_t value);
OSTREL_API HRESULT Ostrel_get_Contrast(HOstrel h, int32_t* value);
OSTREL_API HRESULT Ostrel_put_Gamma(HOstrel h, int32_t value);
OSTREL_API HRESULT Ostrel_get_Gamma(HOstrel h, int32_t* value);
OSTREL_API HRESULT Ostrel_put_Chrome(HOstrel h, int32_t value);
OSTREL_API HRESULT Ostrel_get_Chrome(HOstrel h, int32_t* value);
OSTREL_API HRESULT Ostrel_put_ChromeCallback(HOstrel h, OSTREL_CHROME_CALLBACK callback, void* ctx);
OSTREL_API HRESULT Ostrel_put_Negative(HOstrel h, int32_t value);
OSTREL_API HRESULT Ostrel_get_Negative(HOstrel h, int32_t* value);
OSTREL_API HRESULT Ostrel_put_VFlip(HOstrel h, int32_t value);
OSTREL_API HRESULT Ostrel_get_VFlip(HOstrel h, int32_t* value);
OSTREL_API HRESULT Ostrel_put_HFlip(HOstrel h, int32_t value);
OSTREL_API HRESULT Ostrel_get_HFlip(HOstrel h, int32_t* value);
OSTREL_API HRESULT Ostrel_put_HZ(HOstrel h, int32_t value);
OSTREL_API HRESULT Ostrel_get_HZ(HOstrel h, int32_t* value);
OSTREL_API HRESULT Ostrel_put_Mode(HOstrel h, int32_t value);
OSTREL_API HRESULT Ostrel_get_Mode(HOstrel h, int32_t* value);
OSTREL_API HRESULT Ostrel_put_VignetEnable(HOstrel h, int32_t value);
OSTREL_API HRESULT Ostrel_get_VignetEnable(HOstrel h, int32_t* value);
OSTREL_API HRESULT Ostrel_put_VignetAmountInt(HOstrel h, int32_t value);
OSTREL_API HRESULT Ostrel_get_VignetAmountInt(HOstrel h, int32_t* value);
OSTREL_API HRESULT Ostrel_put_VignetMidPointInt(HOstrel h, int32_t value);
OSTREL_API HRESULT Ostrel_get_VignetMidPointInt(HOstrel h, int32_t* value);
OSTREL_API HRESULT Ostrel_LevelRangeAuto(HOstrel h);
OSTREL_API HRESULT Ostrel_put_LevelRange(HOstrel h, const uint16_t low[4], const uint16_t high[4]);
OSTREL_API HRESULT Ostrel_get_LevelRange(HOstrel h, uint16_t low[4], uint16_t high[4]);
OSTREL_API HRESULT Ostrel_put_LevelRangeV2(HOstrel h, uint16_t mode, const OstrelRect* rect,
                                           const uint16_t low[4], const uint16_t high[4]);
OSTREL_API HRESULT Ostrel_get_LevelRangeV2(HOstrel h, uint16_t* mode, OstrelRect* rect, uint16_t low[4],
                                           uint16_t high[4]);
OSTREL_API HRESULT Ostrel_put_Linear(HOstrel h, const uint8_t* table8, const uint16_t* table16);
OSTREL_API HRESULT Ostrel_put_Curve(HOstrel h, const uint8_t* table8, const uint16_t* table16);
OSTREL_API HRESULT Ostrel_put_ColorMatrix(HOstrel h, const double matrix[9]);
OSTREL_API HRESULT Ostrel_GetHistogram(HOstrel h, OSTREL_HISTOGRAM_CALLBACK callback, void* ctx);
OSTREL_API HRESULT Ostrel_GetHistogramV2(HOstrel h, OSTREL_HISTOGRAM_CALLBACK callback, void* ctx);
/* Replace the demosaic or add a step after the pipeline; the camera's own answer. */
OSTREL_API HRESULT Ostrel_put_Demosaic(HOstrel h, OSTREL_DEMOSAIC_CALLBACK callback, void* ctx);
OSTREL_API HRESULT Ostrel_put_Process(HOstrel h, OSTREL_PROCESS_CALLBACK callback, void* ctx);
OSTREL_API HRESULT Ostrel_put_RealTime(HOstrel h, int32_t value);
OSTREL_API HRESULT Ostrel_get_RealTime(HOstrel h, int32_t* value);

/* Flat-field, dark-field and fixed-pattern corrections (files named in UTF-8). */
OSTREL_API HRESULT Ostrel_FfcOnce(HOstrel h);
OSTREL_API HRESULT Ostrel_FfcOnePush(HOstrel h);
OSTREL_API HRESULT Ostrel_FfcExport(HOstrel h, const char* file);
OSTREL_API HRESULT Ostrel_FfcImport(HOstrel h, const char* file);
OSTREL_API HRESULT Ostrel_DfcOnce(HOstrel h);
OSTREL_API HRESULT Ostrel_DfcOnePush(HOstrel h);
OSTREL_API HRESULT Ostrel_DfcExport(HOstrel h, const char* file);
OSTREL_API HRESULT Ostrel_DfcImport(HOstrel h, const char* file);
OSTREL_API HRESULT Ostrel_FpncOnce(HOstrel h);
OSTREL_API HRESULT Ostrel_FpncExport(HOstrel h, const char* file);
OSTREL_API HRESULT Ostrel_FpncImport(HOstrel h, const char* file);

/* Binning by text ("2x2" ...; the method "average", "sum" ...). The number of values
 * is the result of Ostrel_get_BinningNumber. */
OSTREL_API HRESULT Ostrel_get_BinningNumber(HOstrel h);
OSTREL_API HRESULT Ostrel_get_BinningValue(HOstrel h, uint32_t index, const char** value);
OSTREL_API HRESULT Ostrel_get_BinningMethod(HOstrel h, uint32_t index, const char** method);
OSTREL_API HRESULT Ostrel_get_Binning(HOstrel h, const char** value, const char** method);
OSTREL_API HRESULT Ostrel_put_Binning(HOstrel h, const char* value, const char* method);

/* Cooling, fan, temperature (0.1 degree Celsius), LED, frame rate. */
OSTREL_API HRESULT Ostrel_put_Temperature(HOstrel h, int16_t temperature);
OSTREL_API HRESULT Ostrel_get_Temperature(HOstrel h, int16_t* temperature);
/* The fan's highest speed (result). */
OSTREL_API HRESULT Ostrel_get_FanMaxSpeed(HOstrel h);
/* State 2 (flashing) with a period below 500 ms flashes with 500 ms. */
OSTREL_API HRESULT Ostrel_put_LEDState(HOstrel h, uint16_t index, uint16_t state, uint16_t period);
OSTREL_API HRESULT Ostrel_get_FrameRate(HOstrel h, uint32_t* frames, uint32_t* ms, uint32_t* total);

/* Capture control. */
/* Answers 0 also when the camera was not started. */
OSTREL_API HRESULT Ostrel_Stop(HOstrel h);
/* Any non-zero `pause` pauses. */
OSTREL_API HRESULT Ostrel_Pause(HOstrel h, int32_t pause);
/* One still image of still resolution `index`; SnapN takes `count`; SnapR also keeps
 * the raw frame. */
OSTREL_API HRESULT Ostrel_Snap(HOstrel h, uint32_t index);
OSTREL_API HRESULT Ostrel_SnapN(HOstrel h, uint32_t index, uint32_t count);
OSTREL_API HRESULT Ostrel_SnapR(HOstrel h, uint32_t index, uint32_t count);
/* Software trigger of `count` frames (0 cancels, 0xFFFF without end). */
OSTREL_API HRESULT Ostrel_Trigger(HOstrel h, uint16_t count);
OSTREL_API HRESULT Ostrel_Flush(HOstrel h);
OSTREL_API HRESULT Ostrel_put_SelfTrigger(HOstrel h, const void* settings);
OSTREL_API HRESULT Ostrel_get_SelfTrigger(HOstrel h, void* settings);

/* Start the camera. Push forms deliver each image to `callback` on the camera's own
 * thread; the pull forms announce each image (event OSTREL_EVENT_IMAGE) by callback
 * or by posting `message` to `window`, and the caller pulls it. 0x80070057 for a null
 * callback (push) or a null window or message 0. */
OSTREL_API HRESULT Ostrel_StartPushMode(HOstrel h, OSTREL_DATA_CALLBACK callback, void* ctx);
OSTREL_API HRESULT Ostrel_StartPushModeV2(HOstrel h, OSTREL_DATA_CALLBACK_V2 callback, void* ctx);
OSTREL_API HRESULT Ostrel_StartPushModeV3(HOstrel h, OSTREL_DATA_CALLBACK_V2 callback, void* ctx,
                                          OSTREL_EVENT_CALLBACK event_callback, void* event_ctx);
OSTREL_API HRESULT Ostrel_StartPushModeV4(HOstrel h, OSTREL_DATA_CALLBACK_V4 callback, void* ctx,
                                          OSTREL_EVENT_CALLBACK event_callback, void* event_ctx);
OSTREL_API HRESULT Ostrel_StartPullModeWithCallback(HOstrel h, OSTREL_EVENT_CALLBACK callback, void* ctx);
OSTREL_API HRESULT DllStartPullModeWithCallback(HOstrel h, OSTREL_EVENT_CALLBACK callback, void* ctx);
OSTREL_API HRESULT DllStartPullModeWithCallbackExt(HOstrel h, OSTREL_EVENT_CALLBACK_EXT callback, void* ctx);
OSTREL_API HRESULT Ostrel_StartPullModeWithWndMsg(HOstrel h, void* window, uint32_t message);

/* Pull the next live (or still) image into `buffer` as `bits` per pixel (0: the
 * output format's own); `row_pitch` 0 pads rows to 4 bytes, -1 leaves them unpadded.
 * A null buffer with a header asks for the header alone. The width/height forms need
 * both outputs or a buffer. V2 headers are the first 24 bytes of FrameInfo, V3 40,
 * V4 104; the Wait forms wait up to `wait_ms` for an image (0x8001011F on time-out). */
OSTREL_API HRESULT Ostrel_PullImage(HOstrel h, void* buffer, int32_t bits, uint32_t* width, uint32_t* height);
OSTREL_API HRESULT Ostrel_PullImageWithRowPitch(HOstrel h, void* buffer, int32_t bits, int32_t row_pitch,
                                                uint32_t* width, uint32_t* height);
OSTREL_API HRESULT Ostrel_PullStillImage(HOstrel h, void* buffer, int32_t bits, uint32_t* width,
                                         uint32_t* height);
OSTREL_API HRESULT Ostrel_PullStillImageWithRowPitch(HOstrel h, void* buffer, int32_t bits, int32_t row_pitch,
                                                     uint32_t* width, uint32_t* height);
OSTREL_API HRESULT Ostrel_PullImageV2(HOstrel h, void* buffer, int32_t bits, FrameInfo* info);
OSTREL_API HRESULT Ostrel_PullImageWithRowPitchV2(HOstrel h, void* buffer, int32_t bits, int32_t row_pitch,
                                                  FrameInfo* info);
OSTREL_API HRESULT DllPullImageWithRowPitchV2(HOstrel h, void* buffer, int32_t bits, int32_t row_pitch,
                                              FrameInfo* info);
OSTREL_API HRESULT Ostrel_PullStillImageV2(HOstrel h, void* buffer, int32_t bits, FrameInfo* info);
OSTREL_API HRESULT Ostrel_PullStillImageWithRowPitchV2(HOstrel h, void* buffer, int32_t bits,
                                                       int32_t row_pitch, FrameInfo* info);
OSTREL_API HRESULT Ostrel_PullImageV3(HOstrel h, void* buffer, int32_t still, int32_t bits, int32_t row_pitch,
                                      FrameInfo* info);
OSTREL_API HRESULT DllPullImageV3(HOstrel h, void* buffer, int32_t still, int32_t bits, int32_t row_pitch,
                                  FrameInfo* info);
OSTREL_API HRESULT Ostrel_WaitImageV3(HOstrel h, uint32_t wait_ms, void* buffer, int32_t still, int32_t bits,
                                      int32_t row_pitch, FrameInfo* info);
OSTREL_API HRESULT Ostrel_PullImageV4(HOstrel h, void* buffer, int32_t still, int32_t bits, int32_t row_pitch,
                                      FrameInfo* info);
OSTREL_API HRESULT DllPullImageV4(HOstrel h, void* buffer, int32_t still, int32_t bits, int32_t row_pitch,
                                  FrameInfo* info);
OSTREL_API HRESULT Ostrel_WaitImageV4(HOstrel h, uint32_t wait_ms, void* buffer, int32_t still, int32_t bits,
                                      int32_t row_pitch, FrameInfo* info);
/* As Ostrel_PullImageV4 with the whole 112-byte header written. */
OSTREL_API HRESULT DllPullImageExt(HOstrel h, void* buffer, int32_t still, int32_t bits, int32_t row_pitch,
                                   FrameInfo* info);
/* Triggers one frame and waits for it (header: 40 bytes, V4: 104 bytes). */
OSTREL_API HRESULT Ostrel_TriggerSync(HOstrel h, uint32_t wait_ms, void* buffer, int32_t bits,
                                      int32_t row_pitch, FrameInfo* info);
OSTREL_API HRESULT Ostrel_TriggerSyncV4(HOstrel h, uint32_t wait_ms, void* buffer, int32_t bits,
                                        int32_t row_pitch, FrameInfo* info);

/* Device I/O, storage, pipes and named values. */
OSTREL_API HRESULT Ostrel_IoControl(HOstrel h, uint32_t index, uint32_t type, int32_t value, int32_t* out);
OSTREL_API HRESULT Ostrel_read_EEPROM(HOstrel h, uint32_t address, uint8_t* buffer, uint32_t length);
OSTREL_API HRESULT Ostrel_write_EEPROM(HOstrel h, uint32_t address, const uint8_t* buffer, uint32_t length);
OSTREL_API HRESULT DllRdEEPROM(HOstrel h, uint32_t address, uint8_t* buffer, uint32_t length);
OSTREL_API HRESULT DllWrEEPROM(HOstrel h, uint32_t address, const uint8_t* buffer, uint32_t length);
OSTREL_API HRESULT Ostrel_read_UART(HOstrel h, uint8_t* buffer, uint32_t length);
OSTREL_API HRESULT Ostrel_write_UART(HOstrel h, const uint8_t* buffer, uint32_t length);
OSTREL_API HRESULT Ostrel_read_Pipe(HOstrel h, uint32_t pipe, void* buffer, uint32_t length);
OSTREL_API HRESULT Ostrel_write_Pipe(HOstrel h, uint32_t pipe, const void* buffer, uint32_t length);
OSTREL_API HRESULT Ostrel_feed_Pipe(HOstrel h, uint32_t pipe);
/* Flash access: `action` below 0x1000000 (else 0x80070057); DllRwcFlash passes the
 * action word as it is. */
OSTREL_API HRESULT Ostrel_rwc_Flash(HOstrel h, uint32_t action, uint32_t address, uint32_t length, void* data);
OSTREL_API HRESULT DllRwcFlash(HOstrel h, uint32_t action, uint32_t address, uint32_t length, void* data);
OSTREL_API HRESULT Ostrel_export_Cfg(HOstrel h, const char* file);
OSTREL_API HRESULT DllVenReq(HOstrel h, uint8_t type, uint8_t request, uint8_t direction, uint16_t value,
                             uint16_t index, void* data, uint32_t length, uint32_t* transferred);
OSTREL_API HRESULT DllResetDefect(HOstrel h);
OSTREL_API HRESULT DllSetHwEvent(HOstrel h, uint32_t event, int32_t on, int32_t value);
/* The camera's stored name (64 bytes, UTF-8). */
OSTREL_API HRESULT Ostrel_set_Name(HOstrel h, const char* name);
OSTREL_API HRESULT Ostrel_query_Name(HOstrel h, char name[64]);
/* A named value read into / written from `size` bytes. With a null handle,
 * DllReadPtr knows "maxdefectsize" and "maxdefectpixel" only. 0x80004003 for a null
 * name or buffer. */
OSTREL_API HRESULT DllReadPtr(HOstrel h, const char* name, uint32_t size, void* out);
OSTREL_API HRESULT DllWritePtr(HOstrel h, const char* name, uint32_t size, const void* value);
/* Switches the camera-side image processing (option 0x5F). */
OSTREL_API HRESULT DllIspEnable(HOstrel h, int32_t value);

/* Focus motor and lens. */
OSTREL_API HRESULT Ostrel_get_FocusMotor(HOstrel h, void* state);
OSTREL_API HRESULT Ostrel_Fovo(HOstrel h, int32_t command, int32_t value, int32_t* out);
OSTREL_API HRESULT Ostrel_get_LensInfo(HOstrel h, void* info);
OSTREL_API HRESULT Ostrel_get_AFState(HOstrel h, void* state);
OSTREL_API HRESULT Ostrel_put_AFMode(HOstrel h, int32_t mode, int32_t fixed, int32_t near_pos, int32_t far_pos);
OSTREL_API HRESULT Ostrel_put_AFRoi(HOstrel h, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
OSTREL_API HRESULT Ostrel_get_AFRoi(HOstrel h, uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height);
OSTREL_API HRESULT Ostrel_put_AFAperture(HOstrel h, uint32_t aperture);
OSTREL_API HRESULT Ostrel_put_AFFMPos(HOstrel h, int32_t position);

/* Still resolutions, serial number (32 bytes) and versions (0x80004001 when the
 * camera has no such information). The production date is "yyyymmdd". */
/* The number of still resolutions (result). */
OSTREL_API HRESULT Ostrel_get_StillResolutionNumber(HOstrel h);
OSTREL_API HRESULT Ostrel_get_StillResolution(HOstrel h, uint32_t index, int32_t* width, int32_t* height);
OSTREL_API HRESULT Ostrel_get_SerialNumber(HOstrel h, char* serial);
OSTREL_API HRESULT Ostrel_get_FwVersion(HOstrel h, char* version);
OSTREL_API HRESULT Ostrel_get_HwVersion(HOstrel h, char* version);
OSTREL_API HRESULT Ostrel_get_ProductionDate(HOstrel h, char* date);
OSTREL_API HRESULT Ostrel_get_FpgaVersion(HOstrel h, char* version);
OSTREL_API HRESULT Ostrel_get_Revision(HOstrel h, uint16_t* revision);
/* ST4 guiding: a pulse in `direction` for `duration_ms`; the state asks whether a
 * pulse is still running. */
OSTREL_API HRESULT Ostrel_ST4PlusGuide(HOstrel h, uint32_t direction, uint32_t duration_ms);
OSTREL_API HRESULT HandleST4PlusGuide(HOstrel h, uint32_t direction, uint32_t duration_ms);
OSTREL_API HRESULT Ostrel_ST4PlusGuideState(HOstrel h);
OSTREL_API HRESULT HandleST4PlusGuideState(HOstrel h);

/* Stand-alone values. */
/* Writes 0 to `mode`; always 0. */
OSTREL_API HRESULT Ostrel_get_ProcessMode(int32_t* mode);
/* Does nothing; always 0. */
OSTREL_API HRESULT Ostrel_put_ProcessMode(int32_t mode);
/* The default auto-exposure time (350000 us) and target (500) into the outputs given. */
OSTREL_API HRESULT DllGetDefAE(uint32_t* time, uint16_t* target);
/* The focus step count (5). */
OSTREL_API int32_t DllAfStep(void);
/* The name of the EF lens with the 16-bit id the lens reports, or NULL for an id the
 * library's lens table lacks. */
OSTREL_API const char* DllLensName(uint16_t id);

/* ---- Firmware update and stand-alone ST4 guiding --------------------------------- */

/* Progress of an update in percent, rising to 100. */
typedef void (*OSTREL_PROGRESS_CALLBACK)(int percent, void* ctx);
/* Writes the firmware package at `file_path` into the camera `camera_id` (opened and
 * closed by the call; nobody else may have it open). Blocks for the whole update.
 * NULL texts 0x80004003, empty ones or a package that does not fit the camera
 * 0x80070057. The package's digest proves integrity, not who made it. */
OSTREL_API HRESULT Ostrel_Update(const char* camera_id, const char* file_path, OSTREL_PROGRESS_CALLBACK progress,
                                 void* ctx);
/* One flash block of an open camera, padded with 0xFF to `block_size` and read back
 * unless `no_verify`. A NULL handle answers 0x80070057. */
OSTREL_API HRESULT DllWriteFlashBlock(HOstrel h, int32_t no_verify, uint32_t area, const void* data,
                                      uint32_t length, uint32_t position, uint32_t block_size);
/* Stand-alone guide device: a camera with an ST4 port (first) or the HID guide
 * adapter. Connect(0) disconnects and answers 1; Connect(non-zero) answers 1 when a
 * device is connected afterwards. The pulse answers 0 when sent, 0x8000FFFF with no
 * device; the state 1 while a pulse runs. Not for concurrent use. */
OSTREL_API int32_t DllST4Connect(int32_t flag);
OSTREL_API HRESULT DllST4PlusGuide(uint32_t direction, uint32_t duration_ms);
OSTREL_API int32_t DllST4PlusGuideState(void);

/* ---- Image functions that need no camera ---------------------------------------- */

/* Demosaics a caller's frame without a camera; rows top to bottom in input order, each
 * output row padded to a multiple of 4 bytes. `fourcc` (characters in memory order):
 * "RGGB", "BGGR", "GRBG" or any other code for "GBRG" Bayer frames (bilinear, pixels
 * B, G, R; `bits` 8 takes byte samples and `out_bits` 24 or 32, `bits` 9..16 takes
 * 16-bit samples and `out_bits` 24, 32, 48 or 64; a fourth sample is not written,
 * except 32 bits from 16-bit samples, where it is 0);
 * "MONO" or "YYYY" grey frames copied into every colour (`bits` up to 8: byte samples,
 * `out_bits` 24 or 32; 9..16: 16-bit samples, 24 and 32 shifted right by bits - 8, 48 or
 * 64 as they are; the fourth sample 0, 32- and 64-bit rows unpadded). Returns 0 (also
 * for frames below 4 x 4 pixels, which a Bayer conversion leaves untouched),
 * 0x80070057 for a negative size or a depth / output size not accepted (nothing
 * written), 0x80004003 for a null buffer, 0x8007000E when the intermediate image cannot
 * be allocated. "YUY2" / "YUYV" 4:2:2 frames (luma 1, U, luma 2, V) give width x
 * height / 2 pixel pairs of six bytes, B, G, R each (rows unpadded; `bits` and
 * `out_bits` do not apply). */
OSTREL_API HRESULT Ostrel_deBayerV2(uint32_t fourcc, int32_t width, int32_t height,
                                    const void* input, void* output, uint8_t bits,
                                    uint8_t out_bits);
/* Ostrel_deBayerV2 with 24 output bits. */
OSTREL_API HRESULT Ostrel_deBayer(uint32_t fourcc, int32_t width, int32_t height,
                                  const void* input, void* output, uint8_t bits);

/* Focus measure: the variance of the grey values of the centre fifth of an image
 * (width/5 x height/5 pixels placed at ((width - width/5)/2, (height - height/5)/2)).
 * `bits` per pixel: 8 and 16 grey; 24, 32 (B, G, R[, A] bytes); 30, 33, 36, 42, 48 and
 * 64 (16-bit B, G, R[, A] samples, not scaled). Rows top first from `data`, 8/24-bit
 * rows padded to 4 bytes, 16/30..48-bit rows to an even number of samples. Returns
 * -1.0 for a null image, a region below 2 x 2 pixels or another bit count. */
OSTREL_API double Ostrel_calc_ClarityFactor(const void* data, uint32_t bits, uint32_t width,
                                            uint32_t height);
/* The same over the region of columns x..x+w-1 and rows y..y+h-1; -1.0 as above and
 * for a region reaching past the image. */
OSTREL_API double Ostrel_calc_ClarityFactorV2(const void* data, uint32_t bits, uint32_t width,
                                              uint32_t height, uint32_t x, uint32_t y,
                                              uint32_t w, uint32_t h);
/* One-shot white balance of a caller's bottom-up B, G, R image, in place: the means of
 * the rectangle (left, top, right, bottom; right and bottom exclusive, top counted from
 * the top image row, clamped to the image) become neutral by raising the weaker
 * channels of the whole image. `bits` per sample up to 8: byte samples, rows of
 * ((24 x width + 31) / 32) x 4 bytes; 9..16: 16-bit samples, rows of
 * ((48 x width + 31) / 32) x 4 bytes; results saturate at 2^bits - 1. Returns 0 when
 * the image was corrected, 1 when it was left unchanged (neutral or empty rectangle, a
 * red or blue mean of 0, and without touching memory: a null image, a non-positive
 * size, more than 16 bits). */
OSTREL_API HRESULT DllAwbOnce(void* image, int32_t width, int32_t height, int32_t left,
                              int32_t top, int32_t right, int32_t bottom, int32_t bits);
/* White-balance gains red, green, blue (256 = unit gain) of a colour temperature in
 * kelvin (clamped to 2000..15000, except that 6503 keeps any tint) and a tint in
 * thousandths (clamped to 200..2500; 1000 = none); 6503, 1000 gives 256, 256, 256.
 * Returns the green gain written; 0x80004003 for a null `gain` (nothing written). */
OSTREL_API int32_t Ostrel_TempTint2Gain(int32_t temp, int32_t tint, int32_t gain[3]);
/* The colour temperature and tint of three gains (equal gains: 6503, 1000); both are
 * written in every case. Returns 0 when they lie in 2000..15000 and 200..2500, else
 * 0x80070057; 0x80004003 for a null pointer (nothing written). */
OSTREL_API HRESULT Ostrel_Gain2TempTint(const int32_t gain[3], int32_t* temp, int32_t* tint);

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_H */

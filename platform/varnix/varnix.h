/* Varnix: the sibling camera library. The program loads libvarnix.so by file name
 * and binds "%s_%s" names built from DllPrefix; a missing name stays unbound and the
 * program tests every one.
 *
 * Cameras: VARNIX_SIMULATE names simulated models ("v1080;vmono;v4k:busy"), listed
 * by Varnix_Enum and opened by their identifier. A file player opens with "*" and a
 * path. Every function answers a negative VARNIX_E_* code for a null, unknown or
 * already stopped handle; none throws. Callbacks run on the library's thread of the
 * handle, one at a time, and never after Varnix_Stop has returned. */
#ifndef VARNIX_H
#define VARNIX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VARNIX_API __attribute__((visibility("default")))

#define VARNIX_E_FAIL (-1)          /* not possible now (not streaming, end of file) */
#define VARNIX_E_INVALIDARG (-2)    /* null pointer, bad handle, out-of-range index */
#define VARNIX_E_NOTSUPPORTED (-3)  /* the camera or player lacks this function */
#define VARNIX_E_FIXED (-4)         /* an unknown or fixed parameter, or a value out of range */
#define VARNIX_E_UNPLUGGED (-5)     /* the camera is gone */
#define VARNIX_E_WRONGTHREAD (-6)   /* Varnix_Stop from the handle's own callback */

/* Feature flags of the device record. */
#define VARNIX_FLAG_STILL_CALLBACK 0x8u     /* stills come through Varnix_Capture */
#define VARNIX_FLAG_AWB_ONOFF 0x10u
#define VARNIX_FLAG_WB_TEMP_ONLY 0x20u
#define VARNIX_FLAG_WB_GAINS 0x40u
#define VARNIX_FLAG_AUTOFOCUS 0x100u
#define VARNIX_FLAG_WB_AREA 0x800u          /* white-balance area; three-mode automatic white balance */
#define VARNIX_FLAG_FOCUS_ZOOM 0x8000u
#define VARNIX_FLAG_LENS_AF 0x10000u        /* lens controller, with autofocus */

/* Varnix_Enum flags. */
#define VARNIX_ENUM_HELD 0x1u /* held by another process: Varnix_Open answers null */

/* Parameter ids kept beside the table (read only): the device settings that the
 * caller applies to a still, which comes in the sensor's orientation and colours. */
#define VARNIX_PARA_STILL_GREY 128
#define VARNIX_PARA_STILL_VFLIP 129    /* flip 2: rows */
#define VARNIX_PARA_STILL_HFLIP 130    /* flip 1: columns */
#define VARNIX_PARA_STILL_NEGATIVE 131

#define VARNIX_FOURCC(a, b, c, d) \
  ((uint32_t)(uint8_t)(a) | ((uint32_t)(uint8_t)(b) << 8) | ((uint32_t)(uint8_t)(c) << 16) | \
   ((uint32_t)(uint8_t)(d) << 24))
#define VARNIX_COMPRESSION_JPEG VARNIX_FOURCC('J', 'P', 'E', 'G')

#pragma pack(push, 1)
/* BITMAPINFOHEADER. Frames and raw stills: rows bottom-up, each padded to 4 bytes;
 * 24-bit blue-green-red, or 8-bit grey followed by a 256-entry grey palette. */
typedef struct VarnixBitmapHeader {
  uint32_t biSize; /* 40 */
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression; /* 0, or VARNIX_COMPRESSION_JPEG for a JFIF still */
  uint32_t biSizeImage;   /* bytes of the pixel data */
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
} VarnixBitmapHeader;

typedef struct VarnixParamInfo {
  int32_t fixed; /* non-zero: not adjustable */
  int32_t minimum;
  int32_t maximum;
  int32_t def;
} VarnixParamInfo;

typedef struct VarnixSize {
  uint32_t width;
  uint32_t height;
} VarnixSize;

#define VARNIX_MAX_SIZES 16
#define VARNIX_MAX_CODECS 16
#define VARNIX_PARAM_COUNT 64

/* The device record, 1672 bytes, little-endian. Text is narrow and NUL-terminated. */
typedef struct VarnixDeviceInfo {
  char id[64];          /* 0: what Varnix_Open takes */
  char serial[64];      /* 64 */
  char display_name[64]; /* 128 */
  char model[64];       /* 192 */
  VarnixSize sizes[VARNIX_MAX_SIZES]; /* 256: live sizes, the first is the one streamed */
  uint32_t size_count;  /* 384 */
  uint32_t reserved0;   /* 388 */
  uint32_t codec_count; /* 392 */
  uint32_t codecs[VARNIX_MAX_CODECS]; /* 396: four-character codes */
  uint32_t af_zone_grid; /* 460: columns in bits 16..23, rows in bits 0..15 */
  uint32_t af_zone_fixed; /* 464: 0 lets a click on the picture choose the zone */
  uint32_t chrome_query; /* 468: non-zero: Varnix_get_Chrome answers "monochrome" */
  uint8_t reserved1[172]; /* 472 */
  uint32_t flags;       /* 644: VARNIX_FLAG_* */
  VarnixParamInfo params[VARNIX_PARAM_COUNT]; /* 648: by parameter id */
} VarnixDeviceInfo;

typedef struct VarnixEnumEntry {
  char id[64];
  char display_name[64];
  uint32_t flags; /* VARNIX_ENUM_* */
} VarnixEnumEntry;
#pragma pack(pop)

typedef struct VarnixHandle_* HVarnix;

/* A frame: rows and header, or both null once after a player's last frame. */
typedef void (*VARNIX_FRAME_CALLBACK)(const void* rows, const VarnixBitmapHeader* header, void* ctx);
/* A parameter change (id, value); id -1: the camera is gone. */
typedef void (*VARNIX_EVENT_CALLBACK)(void* ctx, int32_t id, int32_t value);
/* A still: `length` bytes of `data` (always given); the header says raw rows or JPEG. */
typedef void (*VARNIX_STILL_CALLBACK)(void* ctx, const void* data, uint32_t length,
                                      const VarnixBitmapHeader* header);

/* Prefix of the exported names: "Varnix". */
VARNIX_API const char* DllPrefix(void);

/* Clears the bits of `mask` in the library's flag word, sets the bits of `value`
 * that lie in `mask`, and returns the new word. Bit 0: RTP over RTSP; bit 5
 * (0x20): factory mode. Safe from any thread. */
VARNIX_API uint32_t Varnix_PriFlag(uint32_t value, uint32_t mask);

/* Lists the cameras into `entries` (up to `capacity`) and answers how many it wrote. */
VARNIX_API int32_t Varnix_Enum(VarnixEnumEntry* entries, int32_t capacity);

/* An identifier from Varnix_Enum (null or empty: the first free camera), or "*" and
 * a path for a file player. Null when nothing opens. */
VARNIX_API HVarnix Varnix_Open(const char* id);
/* Starts frames (and events, when `on_event` is given) on the library's thread. A
 * player delivers one frame per Varnix_Step. */
VARNIX_API int32_t Varnix_StartPushMode(HVarnix h, VARNIX_FRAME_CALLBACK on_frame, VARNIX_EVENT_CALLBACK on_event,
                                        void* ctx);
/* Stops, waits for the library's thread and releases the handle. */
VARNIX_API int32_t Varnix_Stop(HVarnix h);

/* Player: asks for the next frame (camera: VARNIX_E_NOTSUPPORTED). */
VARNIX_API int32_t Varnix_Step(HVarnix h);
/* Player: frames in the file, and frames delivered so far. */
VARNIX_API int32_t Varnix_get_Duration(HVarnix h, int32_t* frames);
VARNIX_API int32_t Varnix_get_Pos(HVarnix h, int32_t* frames);

/* The device record, valid until Varnix_Stop. */
VARNIX_API const VarnixDeviceInfo* Varnix_get_Device(HVarnix h);
/* Parameters by id: a fixed parameter reads its value but refuses a change. */
VARNIX_API int32_t Varnix_get_Para(HVarnix h, int32_t id, int32_t* value);
VARNIX_API int32_t Varnix_put_Para(HVarnix h, int32_t id, int32_t value);

VARNIX_API int32_t Varnix_get_HFlip(HVarnix h, int32_t* on);
VARNIX_API int32_t Varnix_put_HFlip(HVarnix h, int32_t on);
VARNIX_API int32_t Varnix_get_VFlip(HVarnix h, int32_t* on);
VARNIX_API int32_t Varnix_put_VFlip(HVarnix h, int32_t on);
/* Grey pictures; on a camera with the chrome-query flag: whether it is monochrome. */
VARNIX_API int32_t Varnix_get_Chrome(HVarnix h, int32_t* on);
VARNIX_API int32_t Varnix_put_Chrome(HVarnix h, int32_t on);
VARNIX_API int32_t Varnix_get_Negative(HVarnix h, int32_t* on);
VARNIX_API int32_t Varnix_put_Negative(HVarnix h, int32_t on);

/* Live size; capture (still) size, 0 x 0 when the model has none. */
VARNIX_API int32_t Varnix_get_Size(HVarnix h, int32_t* width, int32_t* height);
VARNIX_API int32_t Varnix_get_CapSize(HVarnix h, int32_t* width, int32_t* height);
/* The record's size `index`; negative past the record's count. */
VARNIX_API int32_t Varnix_get_Size_ById(const VarnixDeviceInfo* info, int32_t index, int32_t* width,
                                        int32_t* height);
/* Copies the record's codec codes into `codes` (room for 64) and answers their count. */
VARNIX_API int32_t Varnix_get_Codec(const VarnixDeviceInfo* info, uint32_t* codes);

/* Takes a still (mode 0) delivered to `on_still` on the library's thread while the
 * camera streams, at the capture size (the live size when the model has none). Every
 * model takes stills; flag 0x8 only says that the program asks for them itself. */
VARNIX_API int32_t Varnix_Capture(HVarnix h, int32_t mode, VARNIX_STILL_CALLBACK on_still, void* ctx);
/* Subtracts the held dark field from 24-bit rows (padded to 4 bytes) in place: 0, or
 * -1 when no dark field of that size is held. */
VARNIX_API int32_t Varnix_Dfc(void* pixels, int32_t width, int32_t height);

#ifdef __cplusplus
}
#endif

#endif /* VARNIX_H */

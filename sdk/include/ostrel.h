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
/* Opens `path` (truncated) as the log file, with local-time stamps. Returns 0,
 * 0x8000FFFF when a log file is already open, 0x80070057 / 0x80070005 / 0x80004005
 * when the file cannot be opened. The level is not changed. */
OSTREL_API HRESULT Ostrel_log_File(const char* path);
/* Clears the bits of `clear`, then sets those of `set` in the private flag word.
 * Always returns 0. */
OSTREL_API uint32_t DllputPrivateFlag(uint32_t set, uint32_t clear);
/* The private flag word. */
OSTREL_API uint32_t DllgetPrivateFlag(void);

/* ---- Global options and devices by identifier -------------------------------- */

/* ---- Model catalogue ------------------------------------------------------------ */

/* ---- Image functions that need no camera ---------------------------------------- */

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_H */

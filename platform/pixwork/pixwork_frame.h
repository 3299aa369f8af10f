/* A frame as the processing library's live feeds take it: plain C, no library. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct pixwork_frame {
  void* rows;      /* bottom-up, `stride` bytes apart; blue, green, red */
  int32_t width;
  int32_t height;
  int32_t stride;  /* bytes per row, padded to 4 */
  int32_t bits;    /* bits per sample: 8 (24-bit pixels) or 16 (48-bit pixels) */
  int32_t channels; /* 3 */
} pixwork_frame;

#ifdef __cplusplus
}
#endif

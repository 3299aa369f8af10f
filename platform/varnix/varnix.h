/* Varnix: the sibling camera library, first form. The program loads libvarnix.so by
 * file name and binds "%s_%s" names built from DllPrefix; names it binds that are
 * not exported yet stay unbound, and the program tests every one. */
#ifndef VARNIX_H
#define VARNIX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VARNIX_API __attribute__((visibility("default")))

/* Prefix of the exported names: "Varnix". */
VARNIX_API const char* DllPrefix(void);

/* Clears the bits of `mask` in the library's flag word, sets the bits of `value`
 * that lie in `mask`, and returns the new word. Bit 0: RTP over RTSP; bit 5
 * (0x20): factory mode. Safe from any thread. */
VARNIX_API uint32_t Varnix_PriFlag(uint32_t value, uint32_t mask);

#ifdef __cplusplus
}
#endif

#endif /* VARNIX_H */

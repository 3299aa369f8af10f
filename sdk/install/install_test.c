/* A program built against an installed Ostrel: it compiles with the public header
 * alone and calls a few exports that need no camera. */
#include <stdio.h>
#include <string.h>

#include <ostrel.h>

int main(void) {
  if (strcmp(DllPrefix(), "Ostrel") != 0) {
    fprintf(stderr, "prefix %s\n", DllPrefix());
    return 1;
  }
  const char* name = Ostrel_get_PixelFormatName(12);
  if (name == NULL || strcmp(name, "RAW12PACK") != 0) return 2;
  if (Ostrel_put_Hue(NULL, 1) != (HRESULT)0x80070057u) return 3;
  uint32_t time = 0;
  if (DllGetDefAE(&time, NULL) != 0 || time != 350000u) return 4;
  printf("%s %s\n", DllPrefix(), Ostrel_Version());
  return 0;
}

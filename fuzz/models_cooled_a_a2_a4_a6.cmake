# Cooled group A, the 1920 x 1200 pair, the 3840 x 2160 colour camera and the fourth
# board revision of the 4128 x 2808 camera: open, start and frame reads against
# simulated cameras whose identity, version and receiver words, register answers and
# frame trailers come from the input.
ostrel_add_fuzz(cooled_a2_a4_a6_open_fuzz SOURCES cooled_a2_a4_a6_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cooled_a2_a4_a6_open_fuzz)

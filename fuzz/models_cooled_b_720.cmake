# Cooled group B, the 720 x 540 camera on the first board without the I/O lines: open,
# start and frame reads against simulated cameras whose identity, version word,
# register answers and frame trailers come from the input.
ostrel_add_fuzz(cooled_b_720_open_fuzz SOURCES cooled_b_720_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cooled_b_720_open_fuzz)

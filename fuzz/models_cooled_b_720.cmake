# Cooled group B, the 720 x 540 camera on the first board without the I/O lines and the
# 720 x 540 and 800 x 620 cameras on the first board with them: open,
# start and frame reads against simulated cameras whose identity, version word,
# register answers and frame trailers come from the input.
ostrel_add_fuzz(cooled_b_720_open_fuzz SOURCES cooled_b_720_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cooled_b_720_open_fuzz)

# Cooled group B, the 1920 x 1200 cameras on the later board with the I/O block: open,
# start and frame reads against simulated cameras whose identity, version word,
# register answers and frame trailers come from the input.
ostrel_add_fuzz(cooled_b_1920_open_fuzz SOURCES cooled_b_1920_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cooled_b_1920_open_fuzz)

# Cooled group D, the large-sensor cameras on both FPGA register maps: open, start
# and frame reads against simulated cameras whose identity, version word, register
# answers and frame trailers come from the input.
ostrel_add_fuzz(cooled_d_large_open_fuzz SOURCES cooled_d_large_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cooled_d_large_open_fuzz)

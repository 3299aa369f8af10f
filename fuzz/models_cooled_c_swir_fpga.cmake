# Cooled group C, the short-wave infrared camera with the FPGA-timed sensor: open, start
# and frame reads against simulated cameras whose identity, version word, register
# answers and frame trailers come from the input.
ostrel_add_fuzz(cooled_c_swir_fpga_open_fuzz SOURCES cooled_c_swir_fpga_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cooled_c_swir_fpga_open_fuzz)

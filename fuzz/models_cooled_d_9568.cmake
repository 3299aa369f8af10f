# Cooled group D, the 9568 x 6380 cameras on the second FPGA register map: open, start
# and frame reads against simulated cameras whose identity, version word, register
# answers and frame trailers come from the input; the chamber sensor's and the uptime
# counter's words from the input.
ostrel_add_fuzz(cooled_d_9568_open_fuzz SOURCES cooled_d_9568_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cooled_d_9568_open_fuzz)

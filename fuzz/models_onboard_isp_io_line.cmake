# The colour I/O-line cameras with on-camera processing on the 0x541A sensors: open,
# start and frame reads against simulated cameras whose identity, firmware word, register
# answers and frame trailers come from the input.
ostrel_add_fuzz(onboard_isp_io_line_open_fuzz SOURCES onboard_isp_io_line_open_fuzz.cpp LIBS ostrel_models
  platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/onboard_isp_io_line_open_fuzz)

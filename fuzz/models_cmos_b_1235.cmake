# Camera 1235: open, the sensor start's id wait and frame reads against a simulated
# camera whose sensor id, register answers and frame delivery come from the input, then
# exposure, gain, speed, region, the still switch, bin/skip and close.
ostrel_add_fuzz(cmos_b_1235_open_fuzz SOURCES cmos_b_1235_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_b_1235_open_fuzz)

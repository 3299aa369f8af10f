# Cameras 1346, 137B, 1392, 1399 and 14C6: open, the sensor start's and region write's id
# waits and frame reads against simulated cameras whose sensor id, register answers and
# frames come from the input, then the settings, the still switch and close.
ostrel_add_fuzz(cmos_b_1346_open_fuzz SOURCES cmos_b_1346_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_b_1346_open_fuzz)

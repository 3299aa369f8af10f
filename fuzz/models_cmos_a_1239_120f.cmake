# Cameras 1239 and 120F: open, start, region, speed, exposure, gain, frames and the still
# switch against simulated cameras whose sensor identity, register answers and frame
# delivery come from the input.
ostrel_add_fuzz(cmos_a_1239_120f_open_fuzz SOURCES cmos_a_1239_120f_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_a_1239_120f_open_fuzz)

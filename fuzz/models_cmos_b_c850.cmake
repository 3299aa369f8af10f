# Cameras C850 and 3850: start, frame reads and settings against simulated cameras whose
# register answers and frames come from the input.
ostrel_add_fuzz(cmos_b_c850_open_fuzz SOURCES cmos_b_c850_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_b_c850_open_fuzz)

# Cameras 149B, 1499, 1475, 14E3, 12AD, 1476 and 1524: sensor start, region, settings and frame reads
# against simulated cameras whose sensor id, firmware revision and answers come from the input.
ostrel_add_fuzz(cmos_a_149b_open_fuzz SOURCES cmos_a_149b_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_a_149b_open_fuzz)

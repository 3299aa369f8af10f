# The 8 to 12 MP 0x0577 cameras: the family's run (cmos_a_0577_fuzz.h) on their records.
ostrel_add_fuzz(cmos_a_13a5_open_fuzz SOURCES cmos_a_13a5_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_a_13a5_open_fuzz)

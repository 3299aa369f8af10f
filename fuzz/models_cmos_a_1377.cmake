# The 0x0577 cameras: open, the sensor id at start and region change, exposure, gain, speed,
# region, frames through the packet check, still and stop against simulated cameras whose
# id bytes, register answers and frame delivery come from the input.
ostrel_add_fuzz(cmos_a_1377_open_fuzz SOURCES cmos_a_1377_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_a_1377_open_fuzz)

# The CcdB cameras: open, start, frame reads and settings against simulated cameras whose
# identities, version, temperature, status byte, EEPROM, register answers and frames come
# from the input.
ostrel_add_fuzz(ccd_b_open_fuzz SOURCES ccd_b_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/ccd_b_open_fuzz)
# The CmosQ cameras: open, start polls, frame reads, regions and settings against simulated
# cameras whose ids, ready words, controller states, device flag, register answers and
# frames come from the input.
ostrel_add_fuzz(cmosq_open_fuzz SOURCES cmosq_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmosq_open_fuzz)

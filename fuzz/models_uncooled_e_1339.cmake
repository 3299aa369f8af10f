# Camera 1339: open, start and frame reads against simulated cameras whose identity,
# register answers and trailers come from the input, then the EEPROM's HDR record, the
# link training states, readout, depth, bandwidth, frame rate, exposure, a list of row
# bands, trigger counts with the trigger stop, pause and the still switch from the input.
ostrel_add_fuzz(uncooled_e_1339_open_fuzz SOURCES uncooled_e_1339_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_e_1339_open_fuzz)

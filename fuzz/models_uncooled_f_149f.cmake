# Camera 149F: open, start and frame reads against simulated cameras whose identity,
# register answers and trailers come from the input, then EEPROM calibration and
# thermometer records, link states and thermometer words from the input, pixel formats
# across the ADC modes, speed, strobe, exposure, gain, region, low noise, global reset,
# HDR gains, sequencer and trigger counts in each trigger mode.
ostrel_add_fuzz(uncooled_f_149f_open_fuzz SOURCES uncooled_f_149f_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_f_149f_open_fuzz)

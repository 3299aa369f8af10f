# Cameras 133B and 1341: open, start and frame reads against simulated cameras whose
# identity, register answers and trailers come from the input, then EEPROM records, link
# states and thermometer words from the input, speed, strobe, exposure, gain, region,
# thermometer, conversion gain, global reset, sequencer, trigger counts in each trigger
# mode and the still switch.
ostrel_add_fuzz(uncooled_f_133b_open_fuzz SOURCES uncooled_f_133b_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_f_133b_open_fuzz)

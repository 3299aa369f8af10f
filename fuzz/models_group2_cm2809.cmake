# Model drivers, group 2: the CM2809 / CM2810, CM2811 / CM2813 and CM2812 open, start and
# frame read against a simulated camera whose identity, register answers and frame
# trailers come from the input.
ostrel_add_fuzz(cm2809_open_fuzz SOURCES cm2809_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cm2809_open_fuzz)

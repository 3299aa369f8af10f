# Model drivers, group 2: the CM2805 open, start and frame reads against a simulated
# camera whose identity, register answers and frame trailers come from the input.
ostrel_add_fuzz(cm2805_open_fuzz SOURCES cm2805_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cm2805_open_fuzz)

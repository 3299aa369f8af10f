# Model drivers, group 1: the I/O-family open, start and frame read against a simulated
# camera whose identity, register answers and frame trailers come from the input.
ostrel_add_fuzz(io_family_open_fuzz SOURCES io_family_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/io_family_open_fuzz)

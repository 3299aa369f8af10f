# Library load: the options file beside the library (INI text read into the global
# options).
ostrel_add_fuzz(options_file_fuzz SOURCES options_file_fuzz.cpp LIBS ostrel_device
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/options_file_fuzz)

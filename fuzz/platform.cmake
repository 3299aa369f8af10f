ostrel_add_fuzz(platform_parsers_fuzz SOURCES platform_parsers_fuzz.cpp LIBS platform_win
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/platform_parsers_fuzz)

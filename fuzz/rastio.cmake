# Rastio's decoders through Rastio_OpenMemory (pixel limit 16 Mpx, metadata and block
# readers on), and the shared TFT form reader. Seeds are written by
# platform/rastio/fuzz_seed_writer (see that file).
if(TARGET rastio)
  ostrel_add_fuzz(rastio_open_memory_fuzz SOURCES rastio_open_memory_fuzz.cpp LIBS rastio
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/rastio_open_memory_fuzz)
  ostrel_add_fuzz(tft_format_fuzz SOURCES tft_format_fuzz.cpp LIBS rastio
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/tft_format_fuzz)
endif()

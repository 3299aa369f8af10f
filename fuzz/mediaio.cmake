# The media reader on in-memory files. Seeds are written by
# platform/mediaio/media_fuzz_seeds (see that file).
if(TARGET mediaio)
  ostrel_add_fuzz(media_reader_fuzz SOURCES media_reader_fuzz.cpp LIBS mediaio PkgConfig::MEDIAIO_FFMPEG
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/media_reader_fuzz)
endif()

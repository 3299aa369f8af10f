# Test support: the fixture writers (FFmpeg's encoders and muxers, libx264).
add_library(mediaio_fixtures STATIC media_fixtures.cpp)
target_link_libraries(mediaio_fixtures PUBLIC mediaio PRIVATE PkgConfig::MEDIAIO_FFMPEG Threads::Threads)
ostrel_project_warnings(mediaio_fixtures)

if(BUILD_TESTING)
  ostrel_add_test(media_reader_test LABELS mediaio SOURCES media_reader_test.cpp LIBS mediaio_fixtures)
  ostrel_add_test(media_input_faults_test LABELS mediaio SOURCES media_input_faults_test.cpp LIBS mediaio_fixtures)
  # The fixture's server sends from a thread of its own.
  ostrel_add_test(media_stream_test LABELS mediaio threads SOURCES media_stream_test.cpp LIBS mediaio_fixtures)

  # Writes the seed corpus of fuzz/media_reader_fuzz from the same fixtures.
  add_executable(media_fuzz_seeds media_fuzz_seeds.cpp)
  target_link_libraries(media_fuzz_seeds PRIVATE mediaio_fixtures)
  ostrel_project_warnings(media_fuzz_seeds)
endif()

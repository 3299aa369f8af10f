# Tests of Rastio. The fixture writers live in rastio_test_support.h.
ostrel_add_test(rastio_roundtrip_test LABELS rastio SOURCES rastio_roundtrip_test.cpp LIBS rastio)
ostrel_add_test(rastio_metadata_test LABELS rastio SOURCES rastio_metadata_test.cpp LIBS rastio)
ostrel_add_test(rastio_block_test LABELS rastio SOURCES rastio_block_test.cpp LIBS rastio)
ostrel_add_test(rastio_errors_test LABELS rastio SOURCES rastio_errors_test.cpp LIBS rastio)
ostrel_add_test(rastio_formats_test LABELS rastio SOURCES rastio_formats_test.cpp LIBS rastio opencv::imgcodecs)
ostrel_add_test(rastio_threads_test LABELS rastio threads SOURCES rastio_threads_test.cpp LIBS rastio)
set_property(TEST rastio_threads_test APPEND PROPERTY ENVIRONMENT
  "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_CURRENT_SOURCE_DIR}/tsan.supp")

# Not a test: writes the fuzz seed corpora (run by hand when the formats change).
add_executable(rastio_fuzz_seed_writer fuzz_seed_writer.cpp)
target_link_libraries(rastio_fuzz_seed_writer PRIVATE rastio GTest::gtest)
ostrel_project_warnings(rastio_fuzz_seed_writer)
ostrel_add_test(bmp_codec_test LABELS rastio SOURCES bmp_codec_test.cpp LIBS rastio)
ostrel_add_test(tft_format_test LABELS rastio SOURCES tft_format_test.cpp LIBS rastio)
ostrel_add_test(tiff_codec_test LABELS rastio SOURCES tiff_codec_test.cpp LIBS rastio)
ostrel_add_test(rastio_save_queries_test LABELS rastio kestrix-view SOURCES rastio_save_queries_test.cpp LIBS rastio)
ostrel_add_test(raw_frame_dng_test LABELS rastio SOURCES raw_frame_dng_test.cpp LIBS rastio)

# The media reader decoding 4K MJPEG and H.264 files to BGR24 next to the ffmpeg
# program doing the same into /dev/null, timed in the same run.
if(TARGET mediaio_fixtures)
  ostrel_add_bench(mediaio_bench SOURCES mediaio_bench.cpp LIBS mediaio_fixtures PkgConfig::MEDIAIO_FFMPEG)
endif()

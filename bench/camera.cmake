# A started camera streaming 4K RAW8 and RAW12 frames from a simulated camera to a push
# callback (identity pipeline: frames per second and grab-to-callback latency; the
# pipeline base, monochrome and Bayer into RGB24: frames per second), next to a memcpy
# of the same bytes.
ostrel_add_bench(camera_bench SOURCES camera_bench.cpp LIBS ostrel_camera_testing)

# The complementary-colour conversion next to OpenCV's bilinear Bayer conversion and
# memcpy of the same frame (compiled in directly: the routine needs nothing else).
if(TARGET bench_opencv)
  ostrel_add_bench(gmcy_conversion_bench SOURCES gmcy_conversion_bench.cpp
    ${PROJECT_SOURCE_DIR}/sdk/device/camera/gmcy_conversion.cpp LIBS bench_opencv)
  target_include_directories(gmcy_conversion_bench PRIVATE ${PROJECT_SOURCE_DIR}/sdk)
else()
  message(STATUS "OpenCV core/imgproc not found: gmcy_conversion_bench is skipped")
endif()

# Pulling 4K RAW8 images from a simulated camera through libostrel.so's exports, as a
# program does, next to a memcpy of the same bytes.
ostrel_add_bench(simulated_camera_bench SOURCES simulated_camera_bench.cpp LIBS ostrel ostrel_headers)

# Restarting a stream with the front buffers kept across the stop, against freeing
# and allocating them again, next to writing the same frames into blocks in use.
ostrel_add_bench(front_buffer_bench SOURCES front_buffer_bench.cpp LIBS ostrel_device)

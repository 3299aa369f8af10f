# A 4K stream from the simulated GenTL producer through the stream engine into front
# buffers, next to a memcpy loop of the same frames.
ostrel_add_bench(gentl_stream_bench SOURCES gentl_stream_bench.cpp
  LIBS ostrel_gentl platform_gentlsim_testing ostrel_camera_testing)

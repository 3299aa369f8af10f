# A started camera streaming 4K RAW8 and RAW12 frames from a simulated camera to a push
# callback (identity pipeline): frames per second and grab-to-callback latency, next to
# a memcpy of the same bytes.
ostrel_add_bench(camera_bench SOURCES camera_bench.cpp LIBS ostrel_camera_testing)

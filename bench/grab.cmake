# Frame read throughput from simulated cameras (a plain 48 MB RAW16 frame with 4, 10 and
# 26 reads in flight; the largest I/O-family frame with its trailer) and the model
# drivers' raw frame read from memory, each next to a plain memcpy of the same bytes.
ostrel_add_bench(grab_bench SOURCES grab_bench.cpp LIBS ostrel_grab ostrel_models_frame platform_camsim)

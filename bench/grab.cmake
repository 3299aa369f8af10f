# A 48 MB RAW16 frame streamed from a simulated camera through the frame read, with
# 4, 10 and 26 reads in flight, next to a plain memcpy of the same bytes.
ostrel_add_bench(grab_bench SOURCES grab_bench.cpp LIBS ostrel_grab platform_camsim)
# The largest I/O-family frame (7072 x 3536 RAW16 with its trailer) from its simulated
# camera profile, next to a memcpy of the same bytes.
ostrel_add_bench(io_family_grab_bench SOURCES io_family_grab_bench.cpp LIBS ostrel_grab platform_camsim)

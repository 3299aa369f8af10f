# The quadrant-readout camera: placement and line re-ordering of a 27200 x 2048 band,
# next to memcpy of the same bytes.
ostrel_add_bench(cm2910_reassembly_bench SOURCES cm2910_reassembly_bench.cpp LIBS ostrel_models)

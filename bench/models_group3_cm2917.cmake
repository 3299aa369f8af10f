# The nine-sensor mosaic: placement of a full 7680 x 6144 frame and the dual-gain merge,
# each next to memcpy of the same bytes.
ostrel_add_bench(cm2917_mosaic_bench SOURCES cm2917_mosaic_bench.cpp LIBS ostrel_models)

# The simulated cameras' test chart at 20 MP: drawn whole, and a frame's noise over
# its clean copy, next to a memcpy of the same frame.
ostrel_add_bench(test_chart_bench SOURCES test_chart_bench.cpp LIBS camsim_chart)

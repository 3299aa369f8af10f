# Network cameras: a waited put's round trip to the simulated camera on loopback,
# next to a plain UDP request and answer.
ostrel_add_bench(network_control_bench SOURCES network_control_bench.cpp
  LIBS ostrel_network platform_netcamsim)
# The stream: the engine's frames from the simulated camera next to a plain UDP blaster.
ostrel_add_bench(network_stream_bench SOURCES network_stream_bench.cpp
  LIBS ostrel_network platform_netcamsim)

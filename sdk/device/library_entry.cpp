// Present only in libostrel.so: the load and unload steps run from here.

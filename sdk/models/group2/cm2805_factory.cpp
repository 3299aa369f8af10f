// The factory of the eight-mode colour camera's records (USB 3 and USB 2).
#include <string>

#include "models/group2/cm2805_driver.h"

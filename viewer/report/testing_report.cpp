#include "report/testing_report.h"

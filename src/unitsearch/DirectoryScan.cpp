#include "unitsearch/DirectoryScan.h"

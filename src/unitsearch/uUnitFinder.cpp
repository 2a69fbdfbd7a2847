#include "unitsearch/uUnitFinder.h"

#include "unitsearch/NameStore.h"

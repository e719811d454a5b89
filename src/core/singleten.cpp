#include "core/singleten.h"

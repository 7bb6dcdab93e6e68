#include "engine/core/Clock.h"

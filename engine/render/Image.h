#pragma once

// The plain RGBA picture (engine::Image) is the stores' type; rendering shares it.
#include "engine/storage/Image.h"

#include "menus/Host.h"

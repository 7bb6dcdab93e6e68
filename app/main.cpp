#include "engine/core/Log.h"

int main() {
  engine::Log::Debug("arena starting");
  return 0;
}

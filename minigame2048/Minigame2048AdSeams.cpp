/*
 * Creates the shared advert hooks on first use; Reset drops installed calls.
 */
#include "minigame2048/Minigame2048AdSeams.h"

Minigame2048AdSeams& Minigame2048AdSeams::Get() {
  static Minigame2048AdSeams seams;
  return seams;
}

void Minigame2048AdSeams::Reset() {
  Get() = Minigame2048AdSeams{};
}

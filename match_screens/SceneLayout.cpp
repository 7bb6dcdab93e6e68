/*
 * Starts the linked countdown from Start; an empty link does nothing.
 */
#include "match_screens/SceneLayout.h"

#include "match_screens/CountdownEffect.h"

namespace SceneLayout {

void CountdownStarter::Start() {
  if (CountdownEffect* c = countdown.get()) c->StartCountdown();
}

}  // namespace SceneLayout

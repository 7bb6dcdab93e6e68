#include "cloud/CloudBoot.h"

#include "cloud/BackendController.h"
#include "engine/core/Engine.h"
#include "match/MatchSeams.h"

namespace CloudBoot {

void Register(engine::Engine& /*engine*/) {
  MatchSeams::Get().uploadElo = [] { BackendController::Instance().UploadElo(); };
}

}  // namespace CloudBoot

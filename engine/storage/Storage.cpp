#include "engine/storage/Storage.h"

#include <utility>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::shared_ptr<base::Database> OpenIn(const DataDirectory& directory, base::Database::Clock now) {
  if (!directory.Create()) Log::Error("[Storage] Keeping the stores in memory only");
  // Without a folder the database cannot be opened either and says so in its health.
  return base::Database::Open(directory.Root() / Storage::kDatabaseName, std::move(now));
}

}  // namespace

Storage::Storage(std::filesystem::path dataDirectory, base::Database::Clock now)
    : directory_(std::move(dataDirectory)),
      database_(OpenIn(directory_, std::move(now))),
      preferences_(database_),
      saves_(database_) {}

}  // namespace engine

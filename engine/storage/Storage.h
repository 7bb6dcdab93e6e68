#pragma once

#include <filesystem>
#include <memory>

#include "base/Database.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SaveStore.h"

namespace engine {

// The device's stores: the data folder, and the preference store and the typed save-file store,
// both in the one database file kDatabaseName inside that folder.
class Storage {
 public:
  static constexpr const char* kDatabaseName = "arena.db";

  // Creates the folder when missing (for its owner only) and opens (or starts) the database in
  // it. When the folder or the database cannot be used, the stores keep their values in memory
  // (logged, and told by Db().GetHealth()).
  explicit Storage(std::filesystem::path dataDirectory, base::Database::Clock now = {});
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  const DataDirectory& Directory() const { return directory_; }
  Preferences& Prefs() { return preferences_; }
  SaveStore& Saves() { return saves_; }
  base::Database& Db() { return *database_; }

 private:
  DataDirectory directory_;
  std::shared_ptr<base::Database> database_;
  Preferences preferences_;
  SaveStore saves_;
};

}  // namespace engine

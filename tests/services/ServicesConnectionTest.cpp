#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/Database.h"
#include "engine/core/Engine.h"
#include "hosted/net/InProcessTransport.h"
#include "hosted/net/ServiceHost.h"
#include "services/ServicesConnection.h"
#include "tests/core/CoreFixture.h"

namespace {

class ServicesConnectionTest : public coretest::CoreTest {};

std::vector<std::string> Tables(const std::filesystem::path& file) {
  std::vector<std::string> names;
  auto db = base::Database::Open(file, base::DatabaseOptions::SharedFile("Check"));
  if (!db) return names;
  auto list = db->Prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
  while (list.Step()) names.push_back(list.Text(0));
  return names;
}

// The services opened ahead are the ones the game's clients get, once, however often asked.
TEST_F(ServicesConnectionTest, TheServicesOpenedAheadAreTheOnesUsed) {
  ServicesConnection::Prepare();
  ServicesConnection::Prepare();
  const auto transport = ServicesConnection::Transport();
  ASSERT_NE(transport, nullptr);
  EXPECT_EQ(ServicesConnection::Transport(), transport);
  EXPECT_NE(transport->Open(), nullptr);
  EXPECT_FALSE(Tables(DataDir() / "services" / "services.db").empty());
}

// A transport set while the embedded services are still opening is the one used.
TEST_F(ServicesConnectionTest, ATransportSetWhileTheServicesOpenIsTheOneUsed) {
  ServicesConnection::Prepare();
  auto host = std::make_shared<hosted::net::ServiceHost>([] { return std::int64_t{0}; });
  auto own =
      std::make_shared<hosted::net::InProcessTransport>(host, [] { return std::int64_t{0}; });
  ServicesConnection::UseTransport(own);
  EXPECT_EQ(ServicesConnection::Transport(), own);
  EXPECT_EQ(ServicesConnection::PushBaseUrl(), "");
}

// A game that ends while its services are still opening waits for them: their database is left
// whole, with its tables.
TEST_F(ServicesConnectionTest, AGameEndingWhileItsServicesOpenLeavesTheirDatabaseWhole) {
  const auto other = DataDir() / "other";
  std::filesystem::create_directories(other);
  {
    engine::EngineOptions options;
    options.dataDir = other;
    options.headless = true;
    engine::Engine ending(std::move(options));
    ServicesConnection::Prepare();
  }
  EXPECT_FALSE(Tables(other / "services" / "services.db").empty());
}

}  // namespace

/*
 * Sets up what the cloud tests share: one service on an in-process host, a temporary folder for
 * all its files, and clients that connect to it. Service and clients read the same test clock, so
 * a test moves time for both at once.
 */
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "../InProcessServices.h"
#include "../TempDir.h"
#include "hosted/cloud/CloudClient.h"
#include "hosted/cloud/CloudService.h"

namespace hosted {

// One cloud service on the in-process host, and devices (each with its own data folder).
class CloudTest : public testing::Test {
 protected:
  // The config file is written first, so it exists before the service is built. Its "default" and
  // "Cross_Promotion" keys name the config instances.
  void SetUp() override {
    WriteConfig(R"({"default": {"adsShowDuaration": 25, "FIXED_REGION": "eu"},
                    "Cross_Promotion": {"anim_show_time": "12.5"}})");
    CloudServiceConfig config;
    config.databasePath = dir_.File("services.db");
    config.storageFolder = dir_.Path() / "storage";
    config.remoteConfigFile = dir_.Path() / "remote_config.json";
    service_ = std::make_shared<CloudService>(config, services_.utc);
    services_.Add(ServiceIds::Cloud, service_);
  }

  // Opening the stream truncates the file, so a call replaces the whole config, also in the middle
  // of a test.
  void WriteConfig(const std::string& json) {
    std::ofstream(dir_.Path() / "remote_config.json") << json;
  }

  // Equal names give equal data folders, so calling this again plays a restart. The callbacks
  // capture this, so a client must not be used after the test object is gone.
  std::unique_ptr<CloudClient> Device(const std::string& name,
                                      PushPermission permission = PushPermission::Grant) {
    CloudClientConfig config;
    config.openLink = [this] { return services_.Connect(ServiceIds::Cloud); };
    config.dataDir = dir_.Path() / "devices" / name;
    config.pushPermission = permission;
    config.nowUtcMs = [this] { return services_.utc->NowMs(); };
    return std::make_unique<CloudClient>(config);
  }

  std::string SignIn(CloudClient& client) {
    std::string uid;
    client.SignInAnonymously([&](TaskStatus status, const CloudUser* user, const CloudErrorInfo*) {
      // An assertion in a lambda leaves only the lambda, so after a failed sign-in the test goes
      // on with an empty uid.
      ASSERT_EQ(status, TaskStatus::Completed);
      uid = user->uid;
    });
    client.Service();
    return uid;
  }

  InProcessServices services_;
  TempDir dir_;
  std::shared_ptr<CloudService> service_;
};

}  // namespace hosted

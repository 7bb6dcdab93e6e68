#pragma once

#include <string>
#include <vector>

// Device models on which a photo is taken with the in-app camera capture.
struct WebcamDevices {
  static const std::vector<std::string>& List() {
    static const std::vector<std::string> list = {"Xiaomi Redmi Note 8"};
    return list;
  }
};

#pragma once

// Placeholder for a tracking-consent request: nothing asks for consent on this platform.
class UserMessagePlatform {
 public:
  static void RequestATT() {}
};

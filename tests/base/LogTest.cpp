/*
 * Checks that a capture holds plain and formatted lines logged while logging is on, and lacks a
 * line logged while off.
 */
#include <gtest/gtest.h>

#include "base/Log.h"

using base::Log;
using base::LogCapture;

TEST(Log, CaptureSeesLinesAndOffSwitchDropsThem) {
  LogCapture capture;
  Log::Debug("[Test] first");
  Log::SetEnabled(false);
  Log::Error("[Test] dropped");
  Log::SetEnabled(true);
  Log::Debugf("[Test] {} {}", "second", 2);
  EXPECT_TRUE(capture.Contains("[Test] first"));
  EXPECT_FALSE(capture.Contains("dropped"));
  EXPECT_EQ(capture.Count("[Test] second 2"), 1u);
}

/*
 * Pins the application's version string to the project version.
 */
#include "app_version.hpp"

#include <gtest/gtest.h>

TEST(AppVersion, MatchesProjectVersion) { EXPECT_EQ(vintrel::app_version, "1.3.1"); }

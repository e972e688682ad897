#include <gtest/gtest.h>

#include "app_version.hpp"

TEST(AppVersion, MatchesProjectVersion) { EXPECT_EQ(vintrel::app_version, "1.3.1"); }

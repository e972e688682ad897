/*
 * Checks the configuration that create_app_context builds from no arguments. It covers the single
 * window, its size limits, flags and extra browser argument, the product identity and version, the
 * 32 by 32 window icon and the access tables' window pattern.
 */
#include "app_context.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app_version.hpp"

namespace vintrel {
namespace {

TEST(AppContext, DescribesTheOneWindowMain) {
    const auto context = create_app_context({});
    ASSERT_EQ(context.configuration.windows.size(), 1u);
    const auto* main = find_window(context.configuration, "main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->title, "Vintrel");
    EXPECT_EQ(main->page, "index.html");
    EXPECT_EQ(main->width, 1000);
    EXPECT_EQ(main->height, 600);
    EXPECT_EQ(main->min_width, 1000);
    EXPECT_EQ(main->min_height, std::nullopt);  // the height stays free
    EXPECT_EQ(main->max_width, std::nullopt);
    EXPECT_TRUE(main->resizable && main->decorations && main->visible && main->focus &&
                main->create);
    EXPECT_FALSE(main->incognito || main->always_on_top || main->fullscreen);
    // This is the argument that apply_settings looks for to turn hardware acceleration off in each
    // web view.
    EXPECT_EQ(main->additional_browser_args, "--disable-gpu-compositing");
}

TEST(AppContext, CarriesIdentityIconPolicyAndAssets) {
    const auto context = create_app_context({});
    EXPECT_EQ(context.configuration.identity.product_name, "Vintrel");
    EXPECT_EQ(context.configuration.identity.version, app_version);
    const auto& version = context.package.version;
    // The package's numeric version, joined as major.minor.patch, must spell the same string as
    // app_version.
    EXPECT_EQ(std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                  std::to_string(version.patch),
              app_version);
    EXPECT_EQ(context.window_icon.width, 32);
    EXPECT_EQ(context.window_icon.height, 32);
    // A 32 by 32 icon at four bytes per pixel gives 4096 bytes of RGBA.
    EXPECT_EQ(context.window_icon.rgba.size(), 4096u);
    EXPECT_FALSE(context.application_icon.has_value());
    EXPECT_EQ(context.access_tables.window_pattern, "main");
    ASSERT_NE(context.asset_source, nullptr);
}

}  // namespace
}  // namespace vintrel

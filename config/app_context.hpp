#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "access_policy.hpp"
#include "asset_source.hpp"
#include "window_settings.hpp"

namespace vintrel {

struct SemanticVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

struct Identity {
    std::string product_name;
    std::string version;
    std::string identifier;
};

struct AppSettings {
    bool tray_icon = false;
    bool global_page_api = false;
    bool local_file_protocol = false;
    std::optional<std::string> content_security_policy;
};

// Used by the build and packaging steps only.
struct BuildValues {
    std::string dev_url;
    std::string page_dist_dir;
    std::vector<std::string> bundle_icons;
};

struct Configuration {
    Identity identity;
    std::vector<WindowSettings> windows;
    AppSettings app;
    BuildValues build;
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string build_name;
};

// Straight-alpha RGBA, rows top to bottom, borrowed from constant data.
struct Icon {
    std::span<const std::uint8_t> rgba;
    int width = 0;
    int height = 0;
};

// Everything the shell needs to build the application; built once, then moved.
struct AppContext {
    Configuration configuration;
    PackageInfo package;
    Icon window_icon;
    std::optional<Icon> application_icon;
    AccessTables access_tables;
    std::unique_ptr<AssetSource> asset_source;
};

AppContext create_app_context(AssetDescriptor assets);

const WindowSettings* find_window(const Configuration& configuration, std::string_view label);

}  // namespace vintrel

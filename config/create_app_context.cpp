/*
 * Assembles the AppContext the shell starts from: identity and package data from compile-time
 * constants, a single main window, fixed build values, the access tables, the window icon and an
 * AssetSource over the embedded table. The application icon and the app settings keep their
 * defaults.
 */
#include <charconv>

#include "app_context.hpp"
#include "app_version.hpp"
#include "identity.hpp"
#include "window_icon.hpp"

namespace vintrel {

namespace {

WindowSettings main_window_settings() {
    WindowSettings main;
    main.label = "main";
    main.page = "index.html";
    main.title = std::string(product_name);
    main.width = 1000;
    main.height = 600;
    // The minimum width equals the opening width, so the window can grow but never get narrower
    // than 1000.
    main.min_width = 1000;
    main.additional_browser_args = "--disable-gpu-compositing";
    return main;
}

SemanticVersion parse_version(std::string_view text) {
    SemanticVersion version;
    int* parts[] = {&version.major, &version.minor, &version.patch};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    // Each part is read as a number and then exactly one character is skipped as the separator:
    // '1.2.3' gives 1, 2, 3. With '1.2', patch stays 0, because from_chars reports an error at the
    // end and leaves its target unchanged.
    for (int* part : parts) {
        auto [next, ec] = std::from_chars(at, end, *part);
        at = next < end ? next + 1 : end;  // skip the point
        (void)ec;
    }
    return version;
}

}  // namespace

AppContext create_app_context(AssetDescriptor assets) {
    AppContext context;
    auto& configuration = context.configuration;
    configuration.identity = {std::string(product_name), std::string(app_version),
                              std::string(app_identifier)};
    configuration.windows.push_back(main_window_settings());
    configuration.build = {"http://localhost:1420/",
                           "../dist",
                           {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                            "icons/icon.icns", "icons/icon.ico"}};

    context.asset_source = std::make_unique<AssetSource>(assets);

    context.package = {
        std::string(product_name), parse_version(app_version), std::string(maker_name),
        "Desktop client for an openEHR clinical data repository", std::string(program_name)};

    context.access_tables = build_access_tables();
    context.window_icon = {icons::window_icon_rgba(), icons::window_icon_width,
                           icons::window_icon_height};
    return context;
}

// Returns the first window with that label, or null. The pointer stays valid only while the
// windows vector is not changed.
const WindowSettings* find_window(const Configuration& configuration, std::string_view label) {
    for (const auto& window : configuration.windows)
        if (window.label == label) return &window;
    return nullptr;
}

}  // namespace vintrel

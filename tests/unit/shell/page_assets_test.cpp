/*
 * Loads the page assets embedded by the build through AssetSource. It checks that every listed
 * entry has a rooted path and decodes, and that /index.html carries the expected title. It also
 * checks that each script or style sheet the document references is embedded and typed as
 * JavaScript or CSS, with at least one of each.
 */
#include "page_assets.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "asset_source.hpp"

namespace vintrel {
namespace {

// The page as the build embedded it.
TEST(PageAssets, EveryEntryDecodesAndTheDocumentFindsItsFiles) {
    AssetSource source(page_asset_descriptor());
    std::set<std::string> paths;
    for (const auto& entry : source.list()) {
        EXPECT_TRUE(entry.path.starts_with("/")) << entry.path;
        EXPECT_TRUE(source.get(entry.path).has_value()) << entry.path << " does not decode";
        paths.emplace(entry.path);
    }
    auto document = source.get("/index.html");
    ASSERT_TRUE(document.has_value());
    const std::string html(document->begin(), document->end());
    EXPECT_NE(html.find("<title>Vintrel</title>"), std::string::npos);

    // Each script and style sheet the document names is embedded, as the right kind.
    const std::regex reference(R"re((?:src|href)="\.?(/[^"]+)")re");
    int scripts = 0, styles = 0;
    for (std::sregex_iterator it(html.begin(), html.end(), reference), end; it != end; ++it) {
        const std::string path = (*it)[1];
        auto plain = source.get(path);
        ASSERT_TRUE(plain.has_value()) << path << " is named by the document but not embedded";
        auto type = content_type_for(path, *plain);
        scripts += type == "text/javascript";
        styles += type == "text/css";
    }
    EXPECT_GE(scripts, 1);
    EXPECT_GE(styles, 1);
}

}  // namespace
}  // namespace vintrel

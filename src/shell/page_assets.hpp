#pragma once

#include "asset_source.hpp"

namespace vintrel {

// The built page's files, compiled into the program at build time.
AssetDescriptor page_asset_descriptor();

}  // namespace vintrel

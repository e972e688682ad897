#pragma once

#include <webkit2/webkit2.h>

#include "gobject_ptr.hpp"

namespace vintrel {

// WebKit's boxed types, each released with its own unref.
using user_script_ptr = owned_ptr<WebKitUserScript, webkit_user_script_unref>;

}  // namespace vintrel

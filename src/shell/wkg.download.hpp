#pragma once

// Declared here so that this header needs no WebKit include.
extern "C" {
typedef struct _WebKitWebContext WebKitWebContext;
}

namespace vintrel {

// Saves every download started in `context` into the user's download folder
// (created when missing) under the suggested name cut to a plain file name, and
// never over an existing file: "name (1).ext", "name (2).ext" ... Call once per
// context, right after creating it (create_web_context).
void attach_download_saving(WebKitWebContext* context);

}  // namespace vintrel

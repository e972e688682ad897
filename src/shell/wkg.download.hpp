#pragma once

// Declared here so that this header needs no WebKit include.
extern "C" {
using WebKitWebView = struct _WebKitWebView;
}

namespace vintrel {

// Saves every download started in the web context of `view` into the user's
// download folder (created when missing) under the suggested name cut to a plain
// file name, and never over an existing file: "name (1).ext", "name (2).ext" ...
// The shell calls this for each web view it creates; a context is attached once.
void attach_download_saving(WebKitWebView* view);

}  // namespace vintrel

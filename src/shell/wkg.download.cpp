#include "wkg.download.hpp"

#include <glib/gstdio.h>
#include <webkit2/webkit2.h>

#include <filesystem>

#include "download_target.hpp"

namespace vintrel {
namespace {

std::filesystem::path download_folder() {
    const gchar* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    std::filesystem::path folder = special != nullptr && special[0] != '\0'
                                       ? std::filesystem::path(special)
                                       : std::filesystem::path(g_get_home_dir()) / "Downloads";
    g_mkdir_with_parents(folder.c_str(), 0755);
    return folder;
}

bool taken(const std::filesystem::path& path) {
    // Anything there, a dangling link too, or a name that cannot be checked.
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() !=
           std::filesystem::file_type::not_found;
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
    const auto path =
        choose_download_path(download_folder(), suggested != nullptr ? suggested : "", taken);
    if (!path) {
        webkit_download_cancel(download);
        return TRUE;
    }
    // WebKitGTK 2.40 and later take a file path here, not a URI.
    webkit_download_set_destination(download, path->c_str());
    return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    // Should a file of the chosen name appear before the transfer ends, WebKit fails
    // the download instead of replacing that file.
    webkit_download_set_allow_overwrite(download, FALSE);
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

}  // namespace

void attach_download_saving(WebKitWebView* view) {
    constexpr const char* attached = "vintrel-download-saving";
    WebKitWebContext* context = webkit_web_view_get_context(view);
    if (g_object_get_data(G_OBJECT(context), attached) != nullptr) return;
    g_object_set_data(G_OBJECT(context), attached, GINT_TO_POINTER(1));
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace vintrel

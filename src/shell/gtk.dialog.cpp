/*
 * Shows a native GTK save dialog for the page's "save" command and answers it later with the
 * chosen path or null. show_save reads title, filters and defaultPath from the call's options,
 * builds the chooser, moves the call's answer into a heap PendingSave handed to the response
 * signal, and shows the dialog without waiting. on_response then owns both that PendingSave and
 * the dialog's reference, so each is released once the user has answered.
 */
#include <gtk/gtk.h>

#include <string>

#include "gobject_ptr.hpp"
#include "plugin.hpp"

namespace vintrel {

namespace {

// Carries the answer across the gap between show_save returning and the response signal firing.
struct PendingSave {
    CommandAnswer answer;
};

void add_filters(GtkFileChooser* chooser, const nlohmann::json& filters) {
    if (!filters.is_array()) return;
    for (const auto& filter : filters) {
        if (!filter.is_object()) continue;
        GtkFileFilter* file_filter = gtk_file_filter_new();
        if (auto name = filter.find("name"); name != filter.end() && name->is_string())
            gtk_file_filter_set_name(file_filter, name->get<std::string>().c_str());
        if (auto extensions = filter.find("extensions");
            extensions != filter.end() && extensions->is_array()) {
            for (const auto& extension : *extensions)
                if (extension.is_string())
                    gtk_file_filter_add_pattern(file_filter,
                                                ("*." + extension.get<std::string>()).c_str());
        }
        gtk_file_chooser_add_filter(chooser, file_filter);  // takes the floating reference
    }
}

// An absolute path sets both folder and name; a relative one only suggests its last part, so
// "docs/a.txt" suggests "a.txt" in the chooser's own folder.
void suggest(GtkFileChooser* chooser, const std::string& default_path) {
    if (default_path.empty()) return;
    if (g_path_is_absolute(default_path.c_str())) {
        const gchar_ptr folder(g_path_get_dirname(default_path.c_str()));
        gtk_file_chooser_set_current_folder(chooser, folder.get());
    }
    const gchar_ptr name(g_path_get_basename(default_path.c_str()));
    gtk_file_chooser_set_current_name(chooser, name.get());
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    // Adopted here so the PendingSave is freed whichever branch answers.
    std::unique_ptr<PendingSave> pending(static_cast<PendingSave*>(data));
    // Declared before path, so the dialog is still alive while its filename is read.
    const gobject_ptr<GtkNativeDialog> owned(dialog);  // the reference show_save made
    // Any response other than accept, such as cancel or closing, leaves path null.
    const gchar_ptr path(response == GTK_RESPONSE_ACCEPT
                             ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))
                             : nullptr);
    // No path: cancelled.
    if (path)
        pending->answer.resolve(std::string(path.get()));
    else
        pending->answer.resolve(nullptr);
}

void show_save(PluginCall& call) {
    // Args that are not an object, or an options field that is not an object, fall back to empty
    // options and all defaults.
    nlohmann::json options = call.args.is_object()
                                 ? call.args.value("options", nlohmann::json::object())
                                 : nlohmann::json::object();
    if (!options.is_object()) options = nlohmann::json::object();
    // A null window gives a dialog with no parent.
    auto* parent = reinterpret_cast<GtkWindow*>(call.window);
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        "Save File", parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    if (auto title = options.find("title"); title != options.end() && title->is_string())
        gtk_native_dialog_set_title(GTK_NATIVE_DIALOG(dialog), title->get<std::string>().c_str());
    if (auto filters = options.find("filters"); filters != options.end())
        add_filters(chooser, *filters);
    if (auto path = options.find("defaultPath"); path != options.end() && path->is_string())
        suggest(chooser, path->get<std::string>());
    // Answered from the response signal; the UI thread never waits in a nested loop.
    g_signal_connect(dialog, "response", G_CALLBACK(on_response),
                     new PendingSave{std::move(call.answer)});
    // Returns at once; the call is answered from on_response.
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

// Commands other than "save" return false and stay unanswered.
Plugin dialog_plugin_init() {
    return {"dialog", "", [](PluginCall& call) {
                if (call.command != "save") return false;
                show_save(call);
                return true;
            }};
}

}  // namespace vintrel

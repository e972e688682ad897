#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <utility>

#include "dispatch.hpp"
#include "gobject_ptr.hpp"
#include "gtk.window.hpp"
#include "identity.hpp"
#include "kept_bodies.hpp"
#include "profile_lock.hpp"
#include "shell_builder.hpp"
#include "wkg.download.hpp"
#include "wkg.webview.hpp"

namespace vintrel {

struct OpenWindow {
    GtkWindow* window = nullptr;  // null once destroyed
    WebKitWebView* view = nullptr;
    ChannelBinding channel;
};

struct Application::Impl {
    AppContext context;
    ShellOptions options;
    std::vector<Plugin> plugins;
    CommandRouter router;
    gobject_ptr<WebKitWebContext> web_context;
    std::list<OpenWindow> windows;  // stable addresses: the channels point into it
    ProfileClaim profile;           // the lock on the data folder, held until the process ends

    Impl(AppContext ctx, ShellOptions opts, std::vector<Plugin> plugin_list, CommandHandler handler)
        : context(std::move(ctx)),
          options(opts),
          plugins(plugin_list),
          router(context, std::move(plugin_list), {window_service_init(), app_service_init()},
                 std::move(handler)) {}
};

namespace {

// How long a start waits for the program already on its profile to show its window (or,
// when that one is ending, to let go of the profile).
constexpr auto profile_patience = std::chrono::seconds(10);

void on_window_destroyed(GtkWidget*, gpointer open) {
    static_cast<OpenWindow*>(open)->window = nullptr;
    // Answers still on their way find no page to go to.
    static_cast<OpenWindow*>(open)->channel.view = nullptr;
    // The default: closing the last window ends the program.
    gtk_main_quit();
}

// The page (or a WebDriver session) asked to close its window.
void on_view_close(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<Application::Impl*>(data)->windows.front().view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* impl = static_cast<Application::Impl*>(data);
    const owned_ptr<WebKitApplicationInfo, webkit_application_info_unref> info(
        webkit_application_info_new());
    webkit_application_info_set_name(info.get(),
                                     impl->context.configuration.identity.product_name.c_str());
    const auto& version = impl->context.package.version;
    webkit_application_info_set_version(info.get(), version.major, version.minor, version.patch);
    webkit_automation_session_set_application_info(session, info.get());
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), impl);
}

void open_window(Application::Impl& impl, const WindowSettings& settings) {
    auto& open = impl.windows.emplace_back();
    open.window = create_window(settings, impl.context.window_icon);
    open.channel.router = &impl.router;
    open.channel.window_label = settings.label;
    open.channel.window = reinterpret_cast<NativeWindow*>(open.window);
    open.view = create_web_view({impl.web_context.get(), &settings, &impl.plugins, &open.channel,
                                 &impl.context.access_tables, impl.options.automation});
    attach_download_saving(open.view);
    gtk_container_add(GTK_CONTAINER(open.window), GTK_WIDGET(open.view));
    g_signal_connect(open.window, "destroy", G_CALLBACK(on_window_destroyed), &open);
    g_signal_connect(open.view, "close", G_CALLBACK(on_view_close), open.window);
    webkit_web_view_load_uri(open.view, page_url(settings).c_str());
    present_window(open.window, settings);
}

// Answers once the window is shown; a request that comes when no window is left goes
// unanswered, and the later start waits for this program to end.
void serve_later_starts(Application::Impl& impl) {
    if (!impl.profile.listener) return;
    impl.profile.listener->serve([&impl](std::unique_ptr<PresentRequest> request) {
        dispatch([&impl, request = std::shared_ptr<PresentRequest>(std::move(request))] {
            for (const auto& open : impl.windows) {
                if (open.window == nullptr) continue;
                bring_to_front(open.window, request->startup_id());
                return request->answer();
            }
        });
    });
}

bool has_child_processes() {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream children(task.path() / "children");
        std::string pid;
        if (children >> pid) return true;
    }
    return false;
}

// Lets WebKit end its own processes in order before the program ends: the
// network process writes the page's last local-storage changes to disk only
// then. Exiting at once loses writes made just before the window closed.
void let_web_processes_finish(gobject_ptr<WebKitWebContext>& context) {
    context.reset();
    const gint64 until = g_get_monotonic_time() + gint64{2} * G_USEC_PER_SEC;
    while (has_child_processes() && g_get_monotonic_time() < until) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(10'000);
    }
}

}  // namespace

Application::Application(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Application::Application(Application&&) noexcept = default;
Application& Application::operator=(Application&&) noexcept = default;
Application::~Application() = default;

void Application::run() {
    // Another program runs on the profile and has shown its window.
    if (!impl_) std::exit(0);
    gtk_main();
    // A start from now on waits until this program has ended, and then runs.
    impl_->profile.listener.reset();
    let_web_processes_finish(impl_->web_context);
    KeptBodyStore::close_shared();
    std::exit(0);
}

Result<Application> ShellBuilder::build(AppContext context) && {
    g_set_prgname(std::string(program_name).c_str());
    g_set_application_name(context.configuration.identity.product_name.c_str());
    // GTK takes the desktop's startup id out of the environment as it starts.
    const char* startup_id = std::getenv("DESKTOP_STARTUP_ID");
    const std::string asked_by = startup_id ? startup_id : "";
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = gdk_get_display_arg_name();
        return Failure{std::string("cannot open display: ") + (display ? display : "(none)")};
    }
    // One program per profile, decided before anything opens the data folder's files.
    auto profile = claim_profile(web_data_folder(), asked_by, profile_patience);
    switch (profile.state) {
        case ProfileState::shown_elsewhere:
            return Application(nullptr);
        case ProfileState::unanswered:
        case ProfileState::unusable:
            return Failure{profile.note};
        case ProfileState::ours:
        case ProfileState::unguarded:
            if (!profile.note.empty()) g_warning("%s", profile.note.c_str());
            break;
    }
    auto impl = std::make_unique<Application::Impl>(std::move(context), options_,
                                                    std::move(plugins_), std::move(handler_));
    impl->profile = std::move(profile);
    impl->web_context.reset(create_web_context(*impl->context.asset_source, options_.automation));
    if (options_.automation)
        g_signal_connect(impl->web_context.get(), "automation-started",
                         G_CALLBACK(on_automation_started), impl.get());
    for (const auto& settings : impl->context.configuration.windows)
        if (settings.create) open_window(*impl, settings);
    serve_later_starts(*impl);
    return Application(std::move(impl));
}

}  // namespace vintrel

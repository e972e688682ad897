// Starts a program and prints how many milliseconds pass until its window shows
// page content: at least four colours in a sampled band below any toolbar. The
// window system places the window at the screen's corner (no window manager).
//   startup_paint_probe <program> [args...]     (DISPLAY selects the screen)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <set>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 3;
    Window root = DefaultRootWindow(display);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    for (int i = 0; i < 12000; ++i) {  // at most a minute
        XImage* image = XGetImage(display, root, 0, 120, 960, 400, AllPlanes, ZPixmap);
        std::set<unsigned long> colours;
        for (int y = 0; image && y < 400; y += 8)
            for (int x = 0; x < 960; x += 8) colours.insert(XGetPixel(image, x, y));
        if (image) XDestroyImage(image);
        if (colours.size() >= 4) {
            auto ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            std::printf("paint %.1f\n", ms);
            std::fflush(stdout);
            break;
        }
        usleep(5000);
    }
    int status = 0;
    waitpid(child, &status, 0);  // the caller measures memory, then ends us both
    return 0;
}

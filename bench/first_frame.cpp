// first_frame: starts a program and times, from the fork, its first top-level window's first
// MapNotify and its first complete frame, then reads the program's memory. Used by
// bench/startup.sh; measures from outside, so the program under test carries no timing code.
//
//   first_frame [-t TIMEOUT_S] [-s RSS_S] [-q QUIET_MS] [-c CAP_S] [--] COMMAND [ARG...]
//
// First complete frame: every window created as a child of the root gets an X Damage object
// at once, so drawing is seen from before the map; without a compositor a window's damage
// covers what is drawn into its subwindows too. Once QUIET_MS (default 300) pass without
// damage after the map, the picture has settled, and the frame time is that of the last damage
// before. A bare window's first complete frame is thus its first paint. CAP_S (default 3)
// seconds after the map the wait ends ("unsettled", or "nodamage" if nothing was drawn).
// Memory: VmRSS of the program RSS_S (default 1) seconds after the map.
//
// Prints one line: map_ms=<ms> frame_ms=<ms> rss_kib=<KiB>. Exit status 0 when a window was
// mapped, 2 when none came within TIMEOUT_S (default 15) or the program ended first, 1 on a
// usage or display error. The program's own output goes to stderr.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

long rssKib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

int ignoreXErrors(Display*, XErrorEvent*)
{
    // A window may be gone before we query it; a damage object on an input-only window fails.
    return 0;
}

struct Tracked
{
    Window window = 0;
    int damages = 0;
    double last = -1; // ms since the fork
};

void usage()
{
    std::fputs("usage: first_frame [-t TIMEOUT_S] [-s RSS_S] [-q QUIET_MS] [-c CAP_S] [--] "
               "COMMAND [ARG...]\n",
               stderr);
    std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    double timeoutS = 15, rssS = 1, quietMs = 300, capS = 3;
    int opt;
    while ((opt = getopt(argc, argv, "+t:s:q:c:")) != -1) {
        switch (opt) {
        case 't':
            timeoutS = std::atof(optarg);
            break;
        case 's':
            rssS = std::atof(optarg);
            break;
        case 'q':
            quietMs = std::atof(optarg);
            break;
        case 'c':
            capS = std::atof(optarg);
            break;
        default:
            usage();
        }
    }
    if (optind >= argc)
        usage();

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("first_frame: cannot open the display\n", stderr);
        return 1;
    }
    XSetErrorHandler(ignoreXErrors);
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fputs("first_frame: the X server has no DAMAGE extension\n", stderr);
        return 1;
    }
    const int xfd = XConnectionNumber(display);
    fcntl(xfd, F_SETFD, FD_CLOEXEC);
    const Window root = XDefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    std::vector<Tracked> tracked;
    const auto track = [&](Window window) -> Tracked& {
        for (Tracked& t : tracked)
            if (t.window == window)
                return t;
        XDamageCreate(display, window, XDamageReportRawRectangles);
        XFlush(display);
        tracked.push_back({window, 0, -1});
        return tracked.back();
    };

    std::fflush(nullptr);
    const double start = nowMs();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("first_frame: fork");
        return 1;
    }
    if (child == 0) {
        const int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0)
            dup2(devnull, 0);
        dup2(2, 1);
        execvp(argv[optind], argv + optind);
        std::fprintf(stderr, "first_frame: cannot run %s: %s\n", argv[optind],
                     std::strerror(errno));
        _exit(127);
    }

    double mapMs = -1;
    Window mapped = 0;
    bool ended = false;
    double settledFrame = -1;
    long rss = -1;
    std::string frame;
    const double deadline = start + timeoutS * 1000;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            const double t = nowMs() - start;
            if (event.type == damageEvent + XDamageNotify) {
                const auto* damage = reinterpret_cast<const XDamageNotifyEvent*>(&event);
                for (Tracked& w : tracked)
                    if (w.window == damage->drawable) {
                        ++w.damages;
                        w.last = t;
                    }
            } else if (event.type == CreateNotify && event.xcreatewindow.parent == root &&
                       !event.xcreatewindow.override_redirect) {
                track(event.xcreatewindow.window);
            } else if (event.type == MapNotify && mapMs < 0 && event.xmap.event == root &&
                       !event.xmap.override_redirect) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, event.xmap.window, &attributes) &&
                    attributes.c_class == InputOutput) {
                    mapMs = t;
                    mapped = event.xmap.window;
                    track(mapped);
                }
            } else if (event.type == DestroyNotify && mapped &&
                       event.xdestroywindow.window == mapped && frame.empty()) {
                frame = "gone";
            }
        }
        const double t = nowMs() - start;
        if (mapMs < 0) {
            int status;
            if (waitpid(child, &status, WNOHANG) == child) {
                ended = true;
                break;
            }
            if (t + start >= deadline)
                break;
        } else {
            const Tracked& w = track(mapped);
            if (rss < 0 && t >= mapMs + rssS * 1000)
                rss = rssKib(child);
            if (frame.empty()) {
                if (w.damages && t - w.last >= quietMs) {
                    settledFrame = w.last;
                    frame = std::to_string(settledFrame);
                } else if (t >= mapMs + capS * 1000) {
                    frame = w.damages ? "unsettled" : "nodamage";
                }
            }
            if (rss >= 0 && !frame.empty())
                break;
        }
        pollfd wait{xfd, POLLIN, 0};
        poll(&wait, 1, 5);
    }

    kill(child, SIGTERM);
    for (int i = 0; i < 100 && waitpid(child, nullptr, WNOHANG) == 0; ++i)
        usleep(10000);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);

    if (mapMs < 0) {
        std::printf("map_ms=%s frame_ms=none rss_kib=0\n", ended ? "exited" : "timeout");
        return 2;
    }
    if (settledFrame >= 0)
        std::printf("map_ms=%.1f frame_ms=%.1f rss_kib=%ld\n", mapMs, settledFrame, rss);
    else
        std::printf("map_ms=%.1f frame_ms=%s rss_kib=%ld\n", mapMs, frame.c_str(), rss);
    return 0;
}

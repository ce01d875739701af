// Process start to first painted frame: TavoDesk against a plain Qt program with one QMainWindow
// that shows a line of Chinese text, run alternately in the same run, with the peak memory
// (max RSS) of each. Run it offscreen (the default) and under Xvfb (QT_QPA_PLATFORM=xcb).
// Both run on the platform plugin the bench itself is given (offscreen when none is set), with
// throw-away home and XDG folders, TavoDesk on the development server address. Then the same
// with a remembered session: TavoDesk starts signed in, against a development server run as a
// process of its own, and its figure is the first frame of the shell with the home page's hits.
#include "bench_env.h"
#include "floor_ratio.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_users.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
namespace fs = std::filesystem;

struct Sample {
    double ms = 0;
    double peakMiB = 0;
    bool ok = false;
};

fs::path binDir()
{
    return fs::canonical("/proc/self/exe").parent_path();
}

// probe: what the program reports (TAVO_FIRST_PAINT_PROBE); devPort: the development server's
// port TavoDesk is pointed at, none when 0.
std::vector<std::string> childEnvironment(const fs::path& home, const std::string& probe = "exit", int devPort = 0)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        for (const char* drop : {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "XDG_STATE_HOME=",
                                 "TAVO_FIRST_PAINT_PROBE=", "TAVO_DEV_PORT="})
            if (v.rfind(drop, 0) == 0)
                goto skip;
        env.push_back(v);
    skip:;
    }
    env.push_back("HOME=" + (home / "home").string());
    env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    env.push_back("XDG_DATA_HOME=" + (home / "data").string());
    env.push_back("XDG_CACHE_HOME=" + (home / "cache").string());
    env.push_back("XDG_STATE_HOME=" + (home / "state").string());
    env.push_back("TAVO_FIRST_PAINT_PROBE=" + probe);
    if (devPort > 0)
        env.push_back("TAVO_DEV_PORT=" + std::to_string(devPort));
    if (!std::getenv("QT_QPA_PLATFORM"))
        env.push_back("QT_QPA_PLATFORM=offscreen");
    // No session bus to start on demand: a benchmark must not leave daemons behind.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent");
    return env;
}

Sample run(const fs::path& program, const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return {};
    }
    Sample s;
    std::string seen;
    char buf[256];
    // A program that never reports (a start that fails) is ended after a minute.
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        const double waited = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (waited > 60000 || poll(&p, 1, int(60000 - waited)) <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        seen.append(buf, size_t(n));
        if (!s.ok && seen.find("first-paint\n") != std::string::npos) {
            s.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            s.ok = true;
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    s.peakMiB = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    return s;
}

fs::path scratchHome()
{
    char tmpl[] = "/tmp/tavo-bench-XXXXXX";
    const fs::path home = mkdtemp(tmpl);
    for (const char* sub : {"home", "config", "data", "cache", "state"})
        fs::create_directories(home / sub);
    return home;
}

// TavoDesk (its environment and arguments) beside the plain window, alternately; the figure
// goes to the table under that path and goal.
void compareStarts(benchmark::State& state, const std::vector<std::string>& tavoEnv, const std::vector<std::string>& plainEnv,
                   const char* path, double goal)
{
    const fs::path dir = binDir();
    const fs::path tavo = dir / "TavoDesk";
    const fs::path plain = dir / "plain_window";
    const std::vector<std::string> tavoArgs{"--dev-server"};

    // Warm the file cache and let TavoDesk write its first preferences.
    run(plain, {}, plainEnv);
    run(tavo, tavoArgs, tavoEnv);

    std::vector<double> tavoMs, plainMs, tavoPeak, plainPeak;
    bool swap = false;
    for (auto _ : state) {
        Sample a, b;
        if (swap) {
            a = run(tavo, tavoArgs, tavoEnv);
            b = run(plain, {}, plainEnv);
        } else {
            b = run(plain, {}, plainEnv);
            a = run(tavo, tavoArgs, tavoEnv);
        }
        swap = !swap;
        if (!a.ok || !b.ok) {
            state.SkipWithError("a program did not report its first paint");
            break;
        }
        state.SetIterationTime(a.ms / 1000.0);
        tavoMs.push_back(a.ms);
        plainMs.push_back(b.ms);
        tavoPeak.push_back(a.peakMiB);
        plainPeak.push_back(b.peakMiB);
    }
    if (tavoMs.empty())
        return;
    char peaks[96];
    std::snprintf(peaks, sizeof peaks, "peak memory %.0f MiB vs %.0f MiB", tavo::bench::medianOf(tavoPeak),
                  tavo::bench::medianOf(plainPeak));
    tavo::bench::reportFloor(state, {.path = path, .floorName = "bare QMainWindow with one line of Chinese", .goal = goal, .extra = peaks},
                             tavoMs, plainMs);
    state.counters["tavo_peak_MiB"] = tavo::bench::medianOf(tavoPeak);
    state.counters["plain_peak_MiB"] = tavo::bench::medianOf(plainPeak);
}

bool underXvfb()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform && std::strcmp(platform, "xcb") == 0;
}

void BM_StartupToFirstPaint(benchmark::State& state)
{
    const fs::path home = scratchHome();
    const auto env = childEnvironment(home);
    const bool xcb = underXvfb();
    // The login page's first frame sits on its structural floor offscreen: 1.3-1.5x the bare window.
    compareStarts(state, env, env, xcb ? "start to first painted frame, Xvfb" : "start to first painted frame, offscreen",
                  xcb ? 1.1 : 1.5);
    fs::remove_all(home);
}

// A session the development server keeps in its folder, remembered by the app as a signed-in
// start leaves it: the demo account's token in the app's token file.
bool rememberSession(const fs::path& home, const fs::path& serverData)
{
    tavo::dev::DevServer::Options o = tavo::dev::DevServer::defaultOptions();
    o.logRequests = false;
    o.dataDir = QString::fromStdString(serverData.string());
    QString token;
    {
        tavo::dev::DevServer server(o);
        token = server.users().issueToken(server.users().ensureDemo().id);
    }
    const QString stateDir = QString::fromStdString((home / "state" / "Tavo" / "TavoDesk").string());
    QDir().mkpath(stateDir);
    QFile f(stateDir + QStringLiteral("/session_token"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return f.write(token.toUtf8()) == token.toUtf8().size();
}

// The server stands for the maker's, on another machine: when the benchmark is pinned to some
// cores, the server runs on the others, so its work is not counted as the client's.
void keepOffOurCores(pid_t pid)
{
    cpu_set_t ours;
    CPU_ZERO(&ours);
    if (sched_getaffinity(0, sizeof ours, &ours) != 0)
        return;
    cpu_set_t others;
    CPU_ZERO(&others);
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    for (long c = 0; c < cores && c < CPU_SETSIZE; ++c)
        if (!CPU_ISSET(c, &ours))
            CPU_SET(c, &others);
    if (CPU_COUNT(&others) > 0)
        sched_setaffinity(pid, sizeof others, &others);
}

// The development server as a process of its own on that folder; its pid, or 0.
pid_t startDevServer(const fs::path& serverData, int port)
{
    const fs::path program = binDir() / "devserver";
    const std::vector<std::string> args{program.string(), "--port", std::to_string(port), "--quiet", "--data-dir", serverData.string()};
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return 0;
    keepOffOurCores(pid);
    for (int attempt = 0; attempt < 200; ++attempt) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (s.waitForConnected(200))
            return pid;
        QThread::msleep(50);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return 0;
}

void BM_SignedInStartToHome(benchmark::State& state)
{
    const fs::path home = scratchHome();
    const fs::path serverData = home / "devserver";
    fs::create_directories(serverData);
    const int port = tavo::bench::benchProcessPort();
    pid_t server = 0;
    if (port == 0 || !rememberSession(home, serverData) || (server = startDevServer(serverData, port)) == 0) {
        state.SkipWithError("the development server did not start");
        fs::remove_all(home);
        return;
    }
    const bool xcb = underXvfb();
    compareStarts(state, childEnvironment(home, "home-exit", port), childEnvironment(home),
                  xcb ? "signed-in start to the home page with its hits, Xvfb" : "signed-in start to the home page with its hits, offscreen",
                  6.0);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    fs::remove_all(home);
}
} // namespace

BENCHMARK(BM_StartupToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_SignedInStartToHome)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the development server's session store, the port probe
    return tavo::bench::runBenchmarksWithFloors(argc, argv);
}

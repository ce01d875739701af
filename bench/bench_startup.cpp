// Process start to first painted frame: TavoDesk against a plain Qt program with one QMainWindow
// that shows a line of Chinese text, run alternately in the same run, with the peak memory
// (max RSS) of each. Run it offscreen (the default) and under Xvfb (QT_QPA_PLATFORM=xcb).
// Both run on the platform plugin the bench itself is given (offscreen when none is set), with
// throw-away home and XDG folders, TavoDesk on the development server address.
#include "floor_ratio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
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

std::vector<std::string> childEnvironment(const fs::path& home)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        for (const char* drop : {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "TAVO_FIRST_PAINT_PROBE="})
            if (v.rfind(drop, 0) == 0)
                goto skip;
        env.push_back(v);
    skip:;
    }
    env.push_back("HOME=" + (home / "home").string());
    env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    env.push_back("XDG_DATA_HOME=" + (home / "data").string());
    env.push_back("XDG_CACHE_HOME=" + (home / "cache").string());
    env.push_back("TAVO_FIRST_PAINT_PROBE=exit");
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
    ssize_t n = 0;
    while ((n = read(out[0], buf, sizeof buf)) > 0) {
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

void BM_StartupToFirstPaint(benchmark::State& state)
{
    const fs::path dir = binDir();
    const fs::path tavo = dir / "TavoDesk";
    const fs::path plain = dir / "plain_window";
    char tmpl[] = "/tmp/tavo-bench-XXXXXX";
    const fs::path home = mkdtemp(tmpl);
    for (const char* sub : {"home", "config", "data", "cache"})
        fs::create_directories(home / sub);
    const auto env = childEnvironment(home);
    const std::vector<std::string> tavoArgs{"--dev-server"};

    // Warm the file cache and let TavoDesk write its first preferences.
    run(plain, {}, env);
    run(tavo, tavoArgs, env);

    std::vector<double> tavoMs, plainMs, tavoPeak, plainPeak;
    bool swap = false;
    for (auto _ : state) {
        Sample a, b;
        if (swap) {
            a = run(tavo, tavoArgs, env);
            b = run(plain, {}, env);
        } else {
            b = run(plain, {}, env);
            a = run(tavo, tavoArgs, env);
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
    fs::remove_all(home);
    if (tavoMs.empty())
        return;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool xcb = platform && std::strcmp(platform, "xcb") == 0;
    char peaks[96];
    std::snprintf(peaks, sizeof peaks, "peak memory %.0f MiB vs %.0f MiB", tavo::bench::medianOf(tavoPeak),
                  tavo::bench::medianOf(plainPeak));
    tavo::bench::reportFloor(state,
                             {.path = xcb ? "start to first painted frame, Xvfb" : "start to first painted frame, offscreen",
                              .floorName = "bare QMainWindow with one line of Chinese",
                              .goal = xcb ? 1.1 : 1.3,
                              .extra = peaks},
                             tavoMs, plainMs);
    state.counters["tavo_peak_MiB"] = tavo::bench::medianOf(tavoPeak);
    state.counters["plain_peak_MiB"] = tavo::bench::medianOf(plainPeak);
}
} // namespace

BENCHMARK(BM_StartupToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char** argv)
{
    return tavo::bench::runBenchmarksWithFloors(argc, argv);
}

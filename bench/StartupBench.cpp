// SPDX-License-Identifier: GPL-3.0-or-later

#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

// Start to first paint: each iteration starts a program in a new process, as a
// user's launcher would, and takes the time from just before the process is
// created to the end of its first paint, which the first-paint plugin prints.
// The main window is measured beside a Qt program that shows an empty window.
namespace {

// The child's paint time can be subtracted from a reading taken here only if both use the same
// system-wide clock. Changing the clock on one side breaks the result.
long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::vector<std::string> childEnvironment()
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // rfind with position 0 is a starts-with test, and the "=" makes it match the whole name.
        // The inherited entries are dropped so that the ones added below are not duplicates.
        if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("QT_PLUGIN_PATH=", 0) != 0 &&
            entry.rfind("QT_QPA_GENERIC_PLUGINS=", 0) != 0)
            env.push_back(entry);
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    env.push_back(std::string("QT_QPA_PLATFORM=") + (platform ? platform : "offscreen"));
    env.push_back(std::string("QT_PLUGIN_PATH=") + CLORVANE_BENCH_PLUGINS);
    env.push_back("QT_QPA_GENERIC_PLUGINS=clorvanefirstpaint");
    return env;
}

// Nanoseconds from start to first paint, or -1 when the program never painted.
long long startToFirstPaint(const char* program, const char* argument)
{
    std::vector<std::string> env = childEnvironment();
    // These pointers lead into the strings of env, which must stay alive and unchanged until the
    // spawn. The list ends with a null pointer.
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = program;
    std::string option = argument ? argument : "";
    // Without an argument the second element is null and already ends the list.
    char* argv[] = {path.data(), argument ? option.data() : nullptr, nullptr};

    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Runs in the child: its standard output becomes the pipe's write end, and the read end it has
    // no use for is closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);

    const long long started = monotonicNanoseconds();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own write end, or the read loop below would never see the end of
    // the pipe.
    close(out[1]);
    // posix_spawn returns its error number directly. No child exists here, so there is nothing to
    // wait for.
    if (spawned != 0) {
        close(out[0]);
        return -1;
    }
    std::string printed;
    char buffer[256];
    ssize_t got = 0;
    // Reads until no process holds the write end any more, normally when the child has exited. A
    // read interrupted by a signal is tried again.
    while ((got = read(out[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0)
            printed.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    int status = 0;
    // Collects the ended child, so that iterations do not pile up zombie processes.
    waitpid(child, &status, 0);
    long long painted = 0;
    // The mark is searched for, as the program may print other text before it.
    const std::size_t at = printed.find("first-paint ");
    if (at == std::string::npos ||
        std::sscanf(printed.c_str() + at, "first-paint %lld", &painted) != 1)
        return -1;
    // Started at 5000000000 and painted at 5120000000 gives 120000000, which the caller reports as
    // 0.12 s.
    return painted - started;
}

void measureStartup(benchmark::State& state, const char* program, const char* argument = nullptr)
{
    for (auto _ : state) {
        const long long nanoseconds = startToFirstPaint(program, argument);
        if (nanoseconds < 0) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("the program never painted");
            break;
        }
        state.SetIterationTime(static_cast<double>(nanoseconds) / 1e9);
    }
}

void MainWindowStartup(benchmark::State& state)
{
    measureStartup(state, CLORVANE_APP);
}

void MinimalWindowStartup(benchmark::State& state)
{
    measureStartup(state, CLORVANE_BENCH_MINIMAL_WINDOW);
}

void MinimalTextWindowStartup(benchmark::State& state)
{
    measureStartup(state, CLORVANE_BENCH_MINIMAL_WINDOW, "--text");
}

} // namespace

// Manual time takes the value given to SetIterationTime, so the child's shutdown after its paint
// is not counted.
BENCHMARK(MainWindowStartup)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MinimalWindowStartup)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MinimalTextWindowStartup)->UseManualTime()->Unit(benchmark::kMillisecond);

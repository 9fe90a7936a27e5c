#include "parallel/Threads.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>

#include <functional>
#include <future>
#include <thread>

namespace {

TEST(UsableCpus, QuotasRoundUp)
{
    const struct {
        long long quota, period;
        int cpus;
    } cases[] = {{-1, 100000, 0}, {0, 100000, 0}, {100000, 0, 0}, {100000, 100000, 1}, {150000, 100000, 2},
        {50000, 100000, 1}, {400000, 100000, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(quotaCpus(c.quota, c.period), c.cpus) << c.quota << "/" << c.period;
    const struct {
        const char* text;
        int cpus;
    } files[] = {{"max 100000", 0}, {"150000 100000", 2}, {"200000 100000\n", 2}, {"", 0}, {"x 100000", 0}};
    for (const auto& f : files)
        EXPECT_EQ(cpuMaxCpus(f.text), f.cpus) << f.text;
}

// Runs body in a child process, so that its affinity mask and environment,
// and configuredThreads()'s first reading, stay there; returns its status.
int inChild(const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Leaves the calling thread (and the threads it starts) on the first CPU
// it may use; in a child process with no other thread, the process.
bool pinToOneCpu()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return false;
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++)
        if (CPU_ISSET(cpu, &set)) {
            CPU_ZERO(&set);
            CPU_SET(cpu, &set);
            return sched_setaffinity(0, sizeof set, &set) == 0;
        }
    return false;
}

TEST(UsableCpus, AffinityMaskCapsTheThreads)
{
    // The default and any larger request both come down to the one CPU.
    for (const char* asked : {static_cast<const char*>(nullptr), "4", "99999"})
        EXPECT_EQ(inChild([asked] {
            if (!pinToOneCpu())
                return 100;
            if (asked)
                setenv("MAXBIP_THREADS", asked, 1);
            else
                unsetenv("MAXBIP_THREADS");
            return usableCpus() == 1 && configuredThreads() == 1 ? 0 : 1;
        }),
            0)
            << (asked ? asked : "default");
}

TEST(UsableCpus, RequestsAboveTheCpusAreCapped)
{
    EXPECT_EQ(inChild([] {
        setenv("MAXBIP_THREADS", "99999", 1);
        const int usable = usableCpus();
        return usable >= 1 && configuredThreads() == usable ? 0 : 1;
    }),
        0);
    // Fewer than the CPUs are granted as asked.
    EXPECT_EQ(inChild([] {
        setenv("MAXBIP_THREADS", "1", 1);
        return configuredThreads() == 1 ? 0 : 1;
    }),
        0);
}

// A thread started beside the calling one loses the caller's CPU alone,
// and keeps its one CPU where the mask holds no other. The caller is a
// thread of its own, whose mask (pinned or not) stays its own.
TEST(UsableCpus, AThreadStartedBesideLeavesTheCallersCpu)
{
    for (bool pinned : {false, true}) {
        int result = -1;
        std::thread caller([&] {
            if (pinned && !pinToOneCpu()) {
                result = 100;
                return;
            }
            cpu_set_t own;
            if (sched_getaffinity(0, sizeof own, &own) != 0) {
                result = 101;
                return;
            }
            std::promise<void> release;
            std::shared_future<void> released = release.get_future().share();
            std::thread beside([released] { released.wait(); });
            offCallersCpu(beside);
            cpu_set_t its;
            const bool read = pthread_getaffinity_np(beside.native_handle(), sizeof its, &its) == 0;
            release.set_value();
            beside.join();
            cpu_set_t both;
            CPU_AND(&both, &its, &own);
            const int cpus = CPU_COUNT(&own);
            result = !read ? 102 : CPU_EQUAL(&both, &its) && CPU_COUNT(&its) == (cpus > 1 ? cpus - 1 : 1) ? 0 : 1;
        });
        caller.join();
        EXPECT_EQ(result, 0) << (pinned ? "one CPU" : "every CPU");
    }
}

}  // namespace

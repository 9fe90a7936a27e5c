#include "parallel/Threads.h"

#include "core/Environment.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The first line of a file, empty when it cannot be read.
std::string firstLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// A whole number read from a file, or 0.
long long numberIn(const std::string& path)
{
    std::istringstream text(firstLine(path));
    long long value = 0;
    return text >> value ? value : 0;
}

// Calls use(set, bytes) with the calling thread's affinity mask and
// returns true, or returns false when the system does not say.
template <typename Use>
bool withAffinity(Use use)
{
    // Masks grow until the kernel's fits, for machines beyond CPU_SETSIZE.
    for (int size = 1024; size <= (1 << 20); size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (!set)
            return false;
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        const bool read = sched_getaffinity(0, bytes, set) == 0;
        if (read)
            use(set, bytes);
        CPU_FREE(set);
        if (read)
            return true;
        if (errno != EINVAL)
            return false;
    }
    return false;
}

// The CPUs of the affinity mask; 0 when the system does not say.
int affinityCpus()
{
    int count = 0;
    withAffinity([&](const cpu_set_t* set, std::size_t bytes) { count = CPU_COUNT_S(bytes, set); });
    return count;
}

// Lowers best (0: no quota yet) to a quota of cpus (0: none).
void tighten(int& best, int cpus)
{
    if (cpus > 0 && (best == 0 || cpus < best))
        best = cpus;
}

// The tightest quota on path's cgroup and every one above it, below root;
// 0 for none. path is relative to root, as /proc/self/cgroup gives it.
template <typename Quota>
int tightest(const std::string& root, std::string path, Quota quota)
{
    int best = 0;
    for (;;) {
        tighten(best, quota(root + path));
        if (path.empty() || path == "/")
            return best;
        path.erase(path.find_last_of('/'));
    }
}

// The cgroup quota on this process in CPUs, 0 for none.
int cgroupCpus()
{
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    int best = 0;
    while (std::getline(groups, line)) {
        // hierarchy-id:controllers:path; v2 has the id 0 and no controllers.
        const std::size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (controllers.empty())
            tighten(best, tightest("/sys/fs/cgroup", path, [](const std::string& dir) {
                return cpuMaxCpus(firstLine(dir + "/cpu.max"));
            }));
        else if (("," + controllers + ",").find(",cpu,") != std::string::npos)
            for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"})
                tighten(best, tightest(mount, path, [](const std::string& dir) {
                    return quotaCpus(numberIn(dir + "/cpu.cfs_quota_us"), numberIn(dir + "/cpu.cfs_period_us"));
                }));
    }
    // A container often mounts its own cgroup as the root.
    tighten(best, cpuMaxCpus(firstLine("/sys/fs/cgroup/cpu.max")));
    tighten(best,
        quotaCpus(numberIn("/sys/fs/cgroup/cpu/cpu.cfs_quota_us"), numberIn("/sys/fs/cgroup/cpu/cpu.cfs_period_us")));
    return best;
}

}  // namespace

int quotaCpus(long long quota, long long period)
{
    if (quota <= 0 || period <= 0)
        return 0;
    const long long cpus = (quota + period - 1) / period;
    return cpus > 1 << 20 ? 1 << 20 : static_cast<int>(cpus);
}

int cpuMaxCpus(const std::string& text)
{
    std::istringstream fields(text);
    std::string quota;
    long long period = 0;
    if (!(fields >> quota >> period) || quota == "max")
        return 0;
    std::istringstream number(quota);
    long long value = 0;
    return number >> value ? quotaCpus(value, period) : 0;
}

int usableCpus()
{
    int cpus = affinityCpus();
    if (cpus <= 0) {
        const unsigned hardware = std::thread::hardware_concurrency();
        cpus = hardware > 0 ? static_cast<int>(hardware) : 1;
    }
    const int quota = cgroupCpus();
    if (quota > 0)
        cpus = std::min(cpus, quota);
    return std::max(cpus, 1);
}

int configuredThreads()
{
    const int usable = usableCpus();
    const int asked = environment::number("MAXBIP_THREADS", 0, 1);
    return asked > 0 ? std::min(asked, usable) : usable;
}

void offCallersCpu(std::thread& thread)
{
    const int cpu = sched_getcpu();
    if (cpu < 0)
        return;
    withAffinity([&](cpu_set_t* set, std::size_t bytes) {
        if (CPU_ISSET_S(static_cast<std::size_t>(cpu), bytes, set) && CPU_COUNT_S(bytes, set) > 1) {
            CPU_CLR_S(static_cast<std::size_t>(cpu), bytes, set);
            pthread_setaffinity_np(thread.native_handle(), bytes, set);
        }
    });
}

#ifndef MAXBIP_THREADS_H
#define MAXBIP_THREADS_H

#include <string>
#include <thread>

// How many threads the solver uses: MAXBIP_THREADS when it holds a whole
// number from 1 up, otherwise every CPU the process may use; never more
// than those (usableCpus). Reads the system's files: call it once a run.
int configuredThreads();

// The CPUs the process may use, at least 1: those of its affinity mask,
// and no more than its cgroup's CPU quota, rounded up (cgroup v2 cpu.max,
// v1 cpu.cfs_quota_us over cpu.cfs_period_us, the tightest of the
// process's cgroup and those above it).
int usableCpus();

// Keeps thread, just started by the calling thread, off the calling
// thread's CPU from now on: a thread started by one that goes on working
// may otherwise wait on that CPU for the scheduler's time slice before it
// runs (4 to 6 ms here, where it starts within 0.2 ms elsewhere), and so
// may one woken by it. Nothing changes where the mask holds one CPU.
void offCallersCpu(std::thread& thread);

// The CPUs a quota of quota microseconds in every period grants, rounded
// up; 0 for no quota (quota or period not above 0).
int quotaCpus(long long quota, long long period);
// The CPUs that the text of a cgroup v2 cpu.max file grants ("max 100000"
// for none, "150000 100000" for 1.5 CPUs, so 2); 0 for none or unreadable.
int cpuMaxCpus(const std::string& text);

#endif

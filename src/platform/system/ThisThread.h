#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

namespace ilumerio {

/// `Background` is for work that nobody waits for in the moment it runs, such as a connection's handshakes while the
/// window builds a screen: within the share of the processors that the machine leaves a process, the threads at a
/// higher priority get their turn first. Any user may take it, and without privilege a thread cannot come back from
/// it, nor can the threads it starts.
enum class ThreadPriority { Background, Normal, Highest, TimeCritical };

/// Whether the threads that this thread starts from then on take its priority. A time-critical thread's threads start
/// ordinary, unless they are the ones that a library starts to serve what the thread opens.
enum class ToNewThreads { NotPassedOn, PassedOn };

/// Best effort. A time-critical thread gets a low real-time priority where the process may have one (CAP_SYS_NICE or
/// RLIMIT_RTPRIO), else a niceness, and must block between its bursts of work; the others get a niceness. An ordinary
/// user may not raise a niceness either, and the thread then runs as before.
void SetThisThreadPriority(ThreadPriority priority, ToNewThreads passing = ToNewThreads::NotPassedOn);

/// For a time-critical thread that must not run real-time for a while, as one found not to block between its bursts:
/// the niceness that it has where the process may not run it real-time. `SetThisThreadPriority` gives real time back.
/// Two system calls, so for a change of mind, not for every burst.
void SetThisThreadTimeCriticalOutOfRealtime();

/// The same for another thread of this process, by its id as `gettid` gives it, for a watch that finds it spinning
/// where the thread cannot tell itself. False when it was not real-time, or is not a thread of this process.
bool SetThreadTimeCriticalOutOfRealtime(int threadId);

/// The processor time so far of a thread of this process, by its id; empty when it is not one, as once it has ended.
std::optional<double> ThreadProcessorSeconds(int threadId);

/// The same for the calling thread, which the kernel finds without looking up an id.
double ThisThreadProcessorSeconds();

/// The background priority for each thread of this process whose name begins with one of `names` and that runs at the
/// ordinary priority: a library's workers, which start at the priority of the thread that asks for them, and which
/// the library does not let us reach. It reads the process's list of threads, so it is for the moments when a library
/// may have started one, not for every turn.
void SetBackgroundPriority(std::initializer_list<std::string_view> names);

/// The name that debuggers and `top` show, cut to 15 bytes.
void SetThisThreadName(std::string_view name);

}  // namespace ilumerio

#pragma once

#include <optional>
#include <string_view>
#include <thread>

namespace ilumerio {

enum class ThreadPriority { Normal, Highest, TimeCritical };

/// Whether the threads that this thread starts from then on take its priority. A time-critical thread's threads start
/// ordinary, unless they are the ones that a library starts to serve what the thread opens.
enum class ToNewThreads { NotPassedOn, PassedOn };

/// Best effort. A time-critical thread gets a low real-time priority where the process may have one (CAP_SYS_NICE or
/// RLIMIT_RTPRIO), else a niceness, and must block between its bursts of work; the others get a niceness. An ordinary
/// user may not raise a niceness either, and the thread then runs as before.
void SetThisThreadPriority(ThreadPriority priority, ToNewThreads passing = ToNewThreads::NotPassedOn);

/// The real-time half of a time-critical priority, for a thread of this process that the caller has just started, so
/// that it runs real-time from its first turn: on a busy machine a new ordinary thread waits for a processor before it
/// can raise itself. False where the process may not; the thread then stays as it is until it sets its own priority,
/// which it should do in any case.
bool MakeThreadRealtime(std::thread::native_handle_type thread, ToNewThreads passing = ToNewThreads::NotPassedOn);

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

/// The name that debuggers and `top` show, cut to 15 bytes.
void SetThisThreadName(std::string_view name);

/// The same for a thread of this process that the caller started, so that it has the name before its first turn.
void SetThreadName(std::thread::native_handle_type thread, std::string_view name);

}  // namespace ilumerio

/*
 * Checks how threads, event queues and timers start, stop and go away while other threads still
 * use them. Semaphores, events and inboxes bring the threads to the moment in question, so that
 * the order of steps does not hang on sleeping for long enough. Several tests leave a scope on
 * purpose: the destructor has to end the thread before the results are looked at.
 */
#include <gmock/gmock.h>

#include <functional>

#include "platform/system/Clock.h"
#include "tests/support/Waiting.h"
#include "xUtil/sync/FifoThread.h"
#include "xUtil/sync/MultimediaTimer.h"
#include "xUtil/sync/Waits.h"

namespace ilumerio {
namespace {

using namespace std::chrono_literals;

struct Handler : FifoHandler {
    explicit Handler(std::function<void(int)> function) : handle(std::move(function)) {}
    // The handler owns the event, which is freed once it has been handled; only its type is passed
    // on.
    void HandleEvent(std::unique_ptr<EngineEvent> event) override { handle(event->Type()); }
    std::function<void(int)> handle;
};

struct Timer : MultimediaTimer {
    Timer(std::chrono::milliseconds delay, bool periodic, std::function<bool()> function) : fire(std::move(function)) {
        SetDelay(delay);
        SetPeriodic(periodic);
    }
    // Stops here and not later, since OnTimer uses `fire`, which is destroyed right after this
    // body.
    ~Timer() override { StopAndWait(); }
    // Calls a copy, because the function may delete this timer and `fire` with it while it is
    // still running.
    bool OnTimer() override { return std::function(fire)(); }
    std::function<bool()> fire;
};

TEST(Thread, DeletesItselfWhenAskedTo) {
    struct SelfDeleting : Thread {
        explicit SelfDeleting(Semaphore& semaphore) : Thread(true), gone(semaphore) {}
        ~SelfDeleting() override { gone.Release(); }
        void Run() override {}
        Semaphore& gone;
    };
    // Has to outlive all 50 threads, as each releases it from its destructor; the waits below see
    // to that.
    Semaphore gone;
    for (int i = 0; i < 50; ++i)
        std::make_unique<SelfDeleting>(gone).release()->Start();
    for (int i = 0; i < 50; ++i)
        gone.Wait();
}

TEST(Thread, ASpareWorkerTakesTheThreadAnEndedOneLeftAndJoinWaitsForItsEnd) {
    struct Worker : Thread {
        explicit Worker(Semaphore* hold = nullptr) : Thread(Kind::Spare), hold(hold) {}
        // The thread writes to this object's members, so it has to end before they go.
        ~Worker() override { Join(); }
        void Run() override {
            if (hold) hold->Wait();
            thread = std::this_thread::get_id();
            current = IsCurrentThread();
        }
        Semaphore* hold;
        std::thread::id thread;
        bool current = false;
    };
    Semaphore hold;
    Worker first(&hold), second;
    first.Start();
    second.Start();  // While the first still runs, so on a thread of its own.
    // Would hang if the second worker had queued up behind the first, which is held until the
    // release below.
    second.Join();
    hold.Release();
    first.Join();
    EXPECT_TRUE(first.current && second.current);
    EXPECT_FALSE(first.IsCurrentThread() || second.IsCurrentThread());
    EXPECT_NE(first.thread, second.thread);

    Worker third, fourth;  // Both spare threads wait for work now.
    third.Start();
    fourth.Start();
    third.Join();
    fourth.Join();
    // Either thread may serve either worker, and one may serve both if the third ends before the
    // fourth starts.
    EXPECT_THAT((std::vector{third.thread, fourth.thread}), testing::Each(testing::AnyOf(first.thread, second.thread)));
}

TEST(FifoThread, UrgentEventsGoFirstAndAHandlerMayDetachItself) {
    test::Inbox<int> handled;
    FifoThread* queue = nullptr;
    Handler handler([&](int type) {
        // Detaches before reporting the 3, so 4 is never handled, though it is already in the
        // queue.
        if (type == 3) queue->SetHandler(nullptr);
        handled.Push(type);
    });
    {
        FifoThread fifo;
        queue = &fifo;
        fifo.SetHandler(&handler);
        // Posted before the start, so the queue alone decides the order. Urgent events go to the
        // very front, which puts 12 before 11.
        for (const int type : {1, 2, 3, 4, 11, 12})
            fifo.Post(std::make_unique<EngineEvent>(type), type > 10);
        fifo.Start();
        for (const int expected : {12, 11, 1, 2, 3})
            EXPECT_EQ(handled.Next(), expected);
    }
    EXPECT_THAT(handled.Drain(), testing::IsEmpty());
}

// The thread's own posts, made from its idle wait as a socket read there makes them, need no wake-up; those of other
// threads and `Stop` end the wait.
TEST(FifoThread, AnIdleWaitIsWokenOnlyByOthers) {
    test::Inbox<int> handled;
    Handler handler([&](int type) { handled.Push(type); });
    std::atomic<int> wakes = 0;
    Semaphore idle, woken;
    {
        FifoThread fifo;
        fifo.SetHandler(&handler);
        bool first = true;
        fifo.SetIdleWait(
            [&] {
                // The first wait posts from the queue's own thread and just returns. Event 1 must
                // then be handled without a call to the wake function.
                if (std::exchange(first, false)) {
                    fifo.Post(std::make_unique<EngineEvent>(1));
                    return;
                }
                idle.Release();
                woken.Wait();
            },
            [&] {
                ++wakes;
                woken.Release();
            });
        fifo.Start();
        EXPECT_EQ(handled.Next(), 1);
        for (const int type : {2, 3}) {
            idle.Wait();
            // No wake-up before event 2 is posted, so the thread's own post caused none; exactly
            // one before event 3.
            EXPECT_EQ(wakes, type - 2);
            fifo.Post(std::make_unique<EngineEvent>(type));
            EXPECT_EQ(handled.Next(), type);
        }
        // The thread is in its idle wait again, so stopping has to wake it.
        idle.Wait();
    }  // Stopping ends the wait, or this would hang.
    EXPECT_THAT(handled.Drain(), testing::IsEmpty());
}

TEST(FifoThread, AnExceptionEndsTheThread) {
    Handler handler([](int) { throw std::runtime_error("broken"); });
    FifoThread fifo;
    fifo.SetHandler(&handler);
    fifo.Start();
    fifo.Post(std::make_unique<EngineEvent>(1));
    // Returns without a Stop, because the exception has ended the thread; from then on Post
    // refuses events.
    fifo.Join();
    EXPECT_FALSE(fifo.Post(std::make_unique<EngineEvent>(2)));
}

TEST(FifoThread, EveryEventIsFreedOnceWhenItStopsUnderProducers) {
    struct Counted : EngineEvent {
        explicit Counted(std::shared_ptr<int> shared) : EngineEvent(0), token(std::move(shared)) {}
        std::shared_ptr<int> token;
    };
    const auto token = std::make_shared<int>();
    SyncEvent busy;
    Handler handler([&](int) { busy.Set(); });
    {
        FifoThread fifo;
        fifo.SetHandler(&handler);
        fifo.Start();
        // Declared after the queue and so joined before it is destroyed. The producers end once
        // Post returns false.
        std::vector<std::jthread> producers(4);
        for (auto& producer : producers) {
            producer = std::jthread([&] {
                while (fifo.Post(std::make_unique<Counted>(token)))
                    std::this_thread::yield();
            });
        }
        busy.Wait();
        fifo.Stop();
    }
    // Each event holds a share of the token, so one that was not freed, whether handled, left in
    // the queue or refused, would keep the count above 1.
    EXPECT_EQ(token.use_count(), 1);
}

TEST(MultimediaTimer, FollowsTheClockUntilItDeclines) {
    test::Inbox<int> calls;
    int count = 0;
    // A real hour never passes during the test, so calls come only when the clock is advanced.
    Timer timer(1h, true, [&] {
        calls.Push(++count);
        return count < 3;
    });
    timer.SetActive(true);
    timer.SetActive(true);
    for (int expected = 1; expected <= 3; ++expected) {
        Clock::Advance(1h);
        EXPECT_EQ(calls.Next(), expected);
    }
    // The third call reports its number before it returns false, so the timer may still be active
    // for a moment.
    EXPECT_TRUE(test::Eventually([&] { return !timer.IsActive(); }));
    EXPECT_THAT(calls.Drain(), testing::IsEmpty());
}

TEST(MultimediaTimer, MayDeleteItselfInItsCallback) {
    SyncEvent done;
    std::unique_ptr<Timer> timer;
    timer = std::make_unique<Timer>(1ms, true, [&] {
        // Runs the destructor on the timer's own thread, where StopAndWait must not wait for the
        // callback it was called from. Returning true afterwards must not touch the deleted timer.
        timer.reset();
        done.Set();
        return true;
    });
    timer->SetActive(true);
    EXPECT_TRUE(done.Wait(test::kPatience));
}

TEST(MultimediaTimer, AOneShotRearmedDuringItsCallbackFiresAgain) {
    Semaphore entered;
    Semaphore mayLeave;
    Timer timer(1ms, false, [&] {
        entered.Release();
        mayLeave.Wait();
        return false;
    });
    timer.SetActive(true);
    for (int round = 0; round < 20; ++round) {
        entered.Wait();
        // A one-shot timer is inactive by the time its callback runs, which is why it can be set
        // again from here.
        EXPECT_FALSE(timer.IsActive());
        // The last round leaves it off: a further call would wait for a release that never comes,
        // and the timer's destructor would wait for that call.
        timer.SetActive(round < 19);
        mayLeave.Release();
    }
}

}  // namespace
}  // namespace ilumerio

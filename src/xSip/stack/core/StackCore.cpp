/*
 * Runs the stack's work in turns. A task from the queue runs first, then the results it left are
 * handled, and the reports to the engine go out last, with the lock released. The queue's thread
 * waits inside the transport while it has no events.
 */
#include "xSip/stack/core/StackCore.h"

#include "platform/system/ThisThread.h"
#include "xUtil/Log.h"

namespace ilumerio::sip_stack {

// Handling a result may add more, so the loop goes on until none is left. Reports are collected
// only after that and after the turn's end, so theirs go out too.
StackCore::Turn::~Turn() {
    for (auto& results = m_Core.m_Results; !results.empty();) {
        const auto event = std::move(results.front());
        results.pop_front();
        Log(LogModule::Sip, "HandleOtherMessage: Message type: %d.", event->Kind());
        m_Core.m_OnResult(std::move(event->result));
    }
    m_Core.m_OnTurnEnd();

    const std::vector<Reporter> reports = std::exchange(m_Core.m_Reports, {});
    m_Lock.unlock();
    // The callback is read anew for each report, since one of them may clear it, as that of
    // `Finish` does.
    for (const Reporter& report : reports) {
        if (StackCallback* callback = m_Core.m_Callback) report(*callback);
    }
}

StackCore::StackCore(SipTransportListener& listener, ResultHandler onResult, TurnEnd onTurnEnd)
    : transport(listener),
      timers([this](Clock::duration delay) { transport.SetAlarm(delay); },
             [this](Transaction& transaction, TransactionTimer timer) {
                 if (!transactions.OnTimer(transaction, timer))
                     Log(LogModule::Sip, "Timer Fired [%s] - Transaction Not Present.", transaction.TimerName(timer));
             }),
      m_OnResult(std::move(onResult)),
      m_OnTurnEnd(std::move(onTurnEnd)) {
    // Here, as the sockets that `Open` starts may post before the queue starts.
    m_Fifo.SetIdleWait([this] { transport.WaitIdle(); }, [this] { transport.WakeIdle(); });
}

void StackCore::StartQueue(StackCallback* callback) {
    m_Callback = callback;
    m_Fifo.SetName("Sip FIFO");
    m_Fifo.SetHandler(this);
    m_Fifo.Start();
    // Posted, because the priority must be set on the queue's own thread.
    Post([] { SetThisThreadPriority(ThreadPriority::Highest); });
}

void StackCore::StopQueue() {
    m_Callback = nullptr;
    m_Fifo.Stop();
    m_Fifo.Join();
}

// The question runs without the lock and the answer in a new turn, so calls may have changed in
// between and `onAnswer` must look them up again. Neither runs if the callback is gone by then.
void StackCore::Ask(std::function<bool(StackCallback&)> question, std::function<void(bool)> onAnswer) {
    Report([this, question = std::move(question), onAnswer = std::move(onAnswer)](StackCallback& callback) {
        const bool answer = question(callback);
        const Turn turn(*this);
        onAnswer(answer);
    });
}

void StackCore::Halt() {
    timers.StopAll();
    transport.Close();
    receivedSettings = {};
}

void StackCore::Finish(DoneReason reason) {
    Halt();
    Report([this, reason](StackCallback& callback) {
        // Cleared here and not in `Finish` itself, so that reports made earlier in the turn still
        // arrive and `OnDone` comes last.
        m_Callback = nullptr;
        callback.OnDone(reason);
    });
}

void StackCore::Send(const SipMessage& message, bool directOnly) {
    // An answer knows its port from its request's parse, which spares reading its text again.
    transport.Send(PathOf(message.Config()), message.Text(), directOnly, message.AnswerPort());
}

void StackCore::HandleEvent(std::unique_ptr<EngineEvent> event) {
    const Turn turn(*this);
    // The cast is unchecked: nothing but a `TaskEvent` may enter this queue.
    static_cast<TaskEvent&>(*event).Run();
}

}  // namespace ilumerio::sip_stack

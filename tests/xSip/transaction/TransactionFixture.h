/*
 * Runs transactions without sockets and on a clock that moves only in Pass. Tests begin a
 * transaction with Open and feed it with Receive or Answer; it calls back through the
 * TransactionUser overrides, which keep its timers, sent messages and results and note the last
 * two in one story. A Result marks a transaction as finished, and it is removed after the call
 * into it has returned.
 */
#pragma once

#include <gmock/gmock.h>

#include <map>

#include "tests/xSip/message/Samples.h"
#include "xSip/transaction/TransactionTable.h"
#include "xUtil/text/FormatString.h"

namespace ilumerio {

/// Stands where the stack does, with a clock of its own. It notes what transactions do, in order: "INVITE" or "200"
/// for what they send, and the kind, with its code if it has one, for what they report.
class TransactionFixture : public testing::Test, TransactionUser {
protected:
    using Story = std::vector<std::string>;
    using Milliseconds = std::chrono::milliseconds;

    // Runs `begin` before the insertion, so the first sending and any report are noted while the
    // table does not yet hold the transaction.
    template <typename Kind, typename Begin>
    Kind& Open(Begin begin) {
        return static_cast<Kind&>(m_Table.Insert(Make<Kind>(begin)));
    }

    /// Begun, but not in the table.
    template <typename Kind, typename Begin>
    std::unique_ptr<Kind> Make(Begin begin) {
        auto transaction = std::make_unique<Kind>(static_cast<TransactionUser&>(*this));
        begin(*transaction);
        return transaction;
    }

    /// False when no transaction takes it.
    bool Receive(std::string text) {
        const SipMessage message = sample::Parsed(std::move(text), m_Config);
        Transaction* owner = m_Table.Match(message);
        if (owner) owner->OnMessage(message);
        RemoveFinished();
        return owner != nullptr;
    }

    /// The peer's answer to a request of ours.
    bool Answer(const SipMessage& request, int code, const std::string& lines = "", const std::string& body = "",
                const std::string& tag = "his") {
        // Branch, From tag, Call-ID and CSeq are echoed from the request, so that the answer finds
        // its transaction.
        return Receive(
            FormatString("SIP/2.0 %d x\r\nVia: a;branch=%s\r\nFrom: a;tag=%s\r\nTo: <sip:bob@x.org>;tag=%s\r\n"
                         "Call-ID: %s\r\nCSeq: %d %s\r\nContact: <sip:bob@b>\r\n%sl: %d\r\n\r\n%s",
                         code, request.Branch(), request.FromTag(), tag, request.CallId(), request.CSeq(),
                         MethodName(request.Method()), sample::Crlf(lines), body.size(), body));
    }

    /// What happens meanwhile is noted with its time: "1500:INVITE".
    void Pass(Milliseconds time) {
        const Milliseconds end = m_Now + time;
        // Timers due exactly at the end fire too, and equal ones in the order they were started.
        // Finished transactions go after each timer, so that their remaining timers are stopped
        // before the next one is picked.
        for (m_Timed = true; !m_Timers.empty() && m_Timers.begin()->first <= end; RemoveFinished()) {
            // Taken out before it fires, with the clock set to its due time, so that a timer
            // started by the handler counts from there and not from the end.
            const auto due = m_Timers.extract(m_Timers.begin());
            m_Now = due.key();
            EXPECT_TRUE(m_Table.OnTimer(*due.mapped().transaction, due.mapped().timer));
        }
        m_Timed = false;
        m_Now = end;
    }

    Story Happened() { return std::exchange(m_Story, {}); }
    Milliseconds Now() const { return m_Now; }

    void ExpectNothingLeft() {
        EXPECT_EQ(m_Table.Size(), 0u);
        EXPECT_THAT(m_Timers, testing::IsEmpty());
    }

    template <typename Result>
    Result Last() const {
        // Searches the results of the whole test, which Happened does not clear; without a match
        // the default-constructed value is returned.
        Result last;
        for (const TransactionResult& result : m_Results) {
            if (std::holds_alternative<Result>(result)) last = std::get<Result>(result);
        }
        return last;
    }

private:
    struct Running {
        Transaction* transaction;
        TransactionTimer timer;
        uint64_t serial;
    };

    /// Before the table, whose transactions stop their timers as they go.
    std::multimap<Milliseconds, Running> m_Timers;
    uint64_t m_Started = 0;

protected:
    SipStackConfig m_Config = sample::Account();
    TransactionTable m_Table;
    std::vector<SipMessage> m_Sent;  ///< As the peer would parse them.

private:
    void Send(const SipMessage& message, bool) override {
        // Parsing the text again lets tests check what goes out on the wire, not the object it was
        // made from.
        const SipMessage& sent = m_Sent.emplace_back(sample::Parsed(message.Text()));
        Note(sent.IsRequest() ? std::string(MethodName(sent.Method())) : std::to_string(sent.StatusCode()));
    }

    TimerHandle StartTimer(Transaction& transaction, TransactionTimer timer, Milliseconds delay) override {
        m_Timers.emplace(m_Now + delay, Running{&transaction, timer, ++m_Started});
        return {.serial = m_Started};
    }

    void StopTimer(const TimerHandle& handle) override {
        // Stopping a timer that has fired or was already stopped fails the test, since its serial
        // is no longer found.
        EXPECT_EQ(std::erase_if(m_Timers, [&](const auto& timer) { return timer.second.serial == handle.serial; }), 1u);
    }

    void PostEvent(std::unique_ptr<TransactionResultEvent> event) override {
        const auto describe = []<typename Result>(const Result& result) {
            const std::string kind = TextAfterLast(testing::internal::GetTypeName<Result>(), ':');
            if constexpr (requires { result.code; }) return kind + " " + std::to_string(result.code);
            return kind;
        };
        Note(std::visit(describe, event->result));
        // The transaction is still inside the call that posted this, so it is only marked here and
        // not destroyed. The id is read before the result is moved away.
        if (const auto* end = std::get_if<results::Result>(&event->result)) m_Finished.push_back(end->transactionId);
        m_Results.push_back(std::move(event->result));
    }

    void Note(const std::string& what) {
        m_Story.push_back(m_Timed ? std::to_string(m_Now.count()) + ":" + what : what);
    }

    void RemoveFinished() {
        for (const std::string& id : std::exchange(m_Finished, {}))
            m_Table.Remove(id);
    }

    Milliseconds m_Now{0};
    bool m_Timed = false;
    Story m_Story;
    std::vector<TransactionResult> m_Results;
    std::vector<std::string> m_Finished;
};

}  // namespace ilumerio

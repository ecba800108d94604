#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "xSip/transaction/Transaction.h"

namespace ilumerio {

/// Owns the open transactions and hands them their messages and timer expiries. Its owner guards it, and the
/// transactions in it, with one lock. A pointer that it gives out is valid until that transaction is removed.
class TransactionTable {
public:
    /// The transaction must have sent or received its request.
    Transaction& Insert(std::unique_ptr<Transaction> transaction);

    /// Removes the transaction and stops its timers. Null when there is none.
    std::unique_ptr<Transaction> Take(const std::string& id);
    void Remove(const std::string& id) { Take(id); }
    void RemoveIf(const std::function<bool(const Transaction&)>& unwanted);

    size_t Size() const { return m_ById.size(); }

    /// The buckets of its indexes, which grow with a burst of transactions and shrink again once most have ended.
    size_t Buckets() const { return m_ById.bucket_count() + m_ByKey.bucket_count() + m_ByCallId.bucket_count(); }

    /// The transaction, not yet terminated, that a parsed message belongs to. The caller then calls its `OnMessage`.
    Transaction* Match(const SipMessage& received) const;

    /// For a timer that was given to `TransactionUser::StartTimer`. False when its transaction is not in the table.
    bool OnTimer(Transaction& transaction, TransactionTimer timer);

    /// Null also when the transaction is of another kind.
    template <typename Kind = Transaction>
    Kind* Find(const std::string& id) const {
        const auto found = m_ById.find(id);
        return found == m_ById.end() ? nullptr : dynamic_cast<Kind*>(found->second.get());
    }

    /// One of the transactions of that kind and Call-ID for which `wanted(const Kind&)` holds.
    template <typename Kind = Transaction, typename Predicate>
    Kind* FindByCallId(const std::string& callId, Predicate wanted) const {
        const auto [first, last] = m_ByCallId.equal_range(callId);
        return FindAmong<Kind>(first, last, wanted);
    }

    /// The same among all transactions, which it visits one by one.
    template <typename Kind = Transaction, typename Predicate>
    Kind* FindIf(Predicate wanted) const {
        return FindAmong<Kind>(m_ById.begin(), m_ById.end(), wanted);
    }

private:
    template <typename Kind, typename Iterator, typename Predicate>
    static Kind* FindAmong(Iterator first, Iterator last, Predicate& wanted) {
        for (; first != last; ++first) {
            auto* transaction = dynamic_cast<Kind*>(&*first->second);
            if (transaction && wanted(*transaction)) return transaction;
        }
        return nullptr;
    }

    std::unordered_map<std::string, std::unique_ptr<Transaction>> m_ById;
    std::unordered_multimap<size_t, Transaction*> m_ByKey;  ///< By a hash of what `SipMessage::Matches` compares.
    std::unordered_multimap<std::string, Transaction*> m_ByCallId;
};

}  // namespace ilumerio

#include "xSip/transaction/TransactionTable.h"

#include <algorithm>
#include <vector>

namespace ilumerio {
namespace {

/// It holds for a transaction's whole life: the CANCEL that replaces an INVITE has the same.
size_t KeyOf(const SipMessage& message) {
    constexpr size_t kFactor = 1'000'003;
    auto key = static_cast<size_t>(message.CSeq());
    for (const std::string* text : {&message.CallId(), &message.Branch(), &message.FromTag()})
        key = key * kFactor ^ std::hash<std::string>()(*text);
    return key;
}

/// A burst of transactions leaves each index with buckets for all of them. Once most have gone, the indexes are made
/// again at their present size, so that their large arrays do not stay among the freed transactions' memory.
template <typename Index>
void Shrink(Index& index) {
    constexpr size_t kFewestBuckets = 1024;
    if (index.bucket_count() > kFewestBuckets && index.size() < index.bucket_count() / 8) index.rehash(0);
}

template <typename Index>
void Unlist(Index& index, const typename Index::key_type& key, const Transaction* transaction) {
    const auto [first, last] = index.equal_range(key);
    const auto found = std::find_if(first, last, [&](const auto& entry) { return entry.second == transaction; });
    if (found != last) index.erase(found);
}

}  // namespace

Transaction& TransactionTable::Insert(std::unique_ptr<Transaction> transaction) {
    Transaction& inserted = *transaction;
    m_ByKey.emplace(KeyOf(inserted.Message()), &inserted);
    m_ByCallId.emplace(inserted.CallId(), &inserted);
    m_ById.emplace(inserted.Id(), std::move(transaction));
    return inserted;
}

std::unique_ptr<Transaction> TransactionTable::Take(const std::string& id) {
    auto entry = m_ById.extract(id);
    if (!entry) return nullptr;
    Transaction* transaction = entry.mapped().get();
    Unlist(m_ByKey, KeyOf(transaction->Message()), transaction);
    Unlist(m_ByCallId, transaction->CallId(), transaction);
    transaction->StopTimers();
    Shrink(m_ById);
    Shrink(m_ByKey);
    Shrink(m_ByCallId);
    return std::move(entry.mapped());
}

void TransactionTable::RemoveIf(const std::function<bool(const Transaction&)>& unwanted) {
    std::vector<std::string> ids;
    for (const auto& [id, transaction] : m_ById) {
        if (unwanted(*transaction)) ids.push_back(id);
    }
    for (const std::string& id : ids)
        Remove(id);
}

Transaction* TransactionTable::Match(const SipMessage& received) const {
    const auto [first, last] = m_ByKey.equal_range(KeyOf(received));
    const auto takes = [&](const Transaction& open) { return !open.IsTerminated() && open.Matches(received); };
    if (Transaction* owner = FindAmong<Transaction>(first, last, takes)) return owner;
    // An answer to a request of ours that went without a branch has none to be found by (RFC 3261 17.1.3 needs one):
    // it is known by what that request carried instead.
    if (received.IsRequest() || !received.Branch().empty()) return nullptr;
    const auto answers = [&](const Transaction& open) {
        return !open.IsTerminated() && open.TakesAnswerWithoutBranch(received);
    };
    const auto [sameCall, end] = m_ByCallId.equal_range(received.CallId());
    return FindAmong<Transaction>(sameCall, end, answers);
}

bool TransactionTable::OnTimer(Transaction& transaction, TransactionTimer timer) {
    if (Find(transaction.Id()) != &transaction) return false;
    if (!transaction.TakeExpiry(timer)) return true;

    if (timer != TransactionTimer::Expiry) {
        transaction.OnTimer(timer);
    } else if (!transaction.m_ResultPosted) {
        Remove(transaction.Id());
    }
    return true;
}

}  // namespace ilumerio

/*
 * Turns the word count of a notice into the time it stays, within fixed bounds.
 */
#include "Client/windows/ReadingTime.h"

#include <QRegularExpression>
#include <algorithm>

namespace ilumerio {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kNoticing(1000);
constexpr milliseconds kPerWord(300);  // 200 words a minute.
constexpr milliseconds kShortest(3000);
constexpr milliseconds kLongest(12000);

}  // namespace

milliseconds ReadingTime(const QString& text) {
    static const QRegularExpression kSpaces("\\s+");
    const auto words = static_cast<milliseconds::rep>(text.split(kSpaces, Qt::SkipEmptyParts).size());
    // Five words give 1000 + 1500 = 2500 ms, raised to 3000; forty give 13000, cut to 12000.
    return std::clamp(kNoticing + words * kPerWord, kShortest, kLongest);
}

}  // namespace ilumerio

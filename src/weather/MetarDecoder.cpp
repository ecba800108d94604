#include "weather/MetarDecoder.h"

#include "weather/BodyGroups.h"
#include "weather/RemarkWalker.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr size_t kMaxTokens = 499;

/// Ends the list where another report begins: at a later station that is followed by its day and time.
void CutAtNextReport(std::vector<std::string>& tokens) {
    const size_t ownStation = !tokens.empty() && metar::IsReportType(tokens[0]) ? 1 : 0;
    for (size_t i = ownStation + 1; i + 1 < tokens.size(); ++i) {
        // Only blanks separate tokens, so a report on a new line begins inside the last token of the one before.
        const std::string station = TextAfterLast(tokens[i], '\n');
        if (metar::IsStation(station) && tokens[i + 1].size() == 7 && metar::MatchPicture(tokens[i + 1], "dddddd'Z'")) {
            tokens[i].resize(tokens[i].size() - station.size());
            TrimRight(tokens[i]);
            tokens.resize(tokens[i].empty() ? i : i + 1);
        }
    }
}

}  // namespace

MetarResult DecodeMetarReport(const char* text, metar::DecodedMetar& report) {
    report = {};
    if (!text) return MetarResult::NoText;
    std::vector<std::string> tokens = Tokenize(Trimmed(text, " "), " ");
    if (tokens.size() > kMaxTokens) tokens.resize(kMaxTokens);
    CutAtNextReport(tokens);

    metar::TokenCursor cursor(tokens);
    if (!metar::DecodeMetarBody(cursor, report)) return MetarResult::NoStation;
    metar::DecodeMetarRemarks(cursor, report);
    return MetarResult::Decoded;
}

bool MetarDecoder::GetTemperature(const std::string& reports, const std::string& station, int& celsius) {
    const size_t start = reports.find(station);
    metar::DecodedMetar report;
    if (start == std::string::npos || DecodeMetarReport(reports.c_str() + start, report) != MetarResult::Decoded ||
        report.temperature == metar::kMissing) {
        return false;
    }
    celsius = report.temperature;
    return true;
}

}  // namespace ilumerio

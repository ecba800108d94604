/*
 * Holds the tables of weather codes that are matched against the front of a text. Each function
 * returns a view of a static array, so the view and its strings stay valid for the whole run.
 * Where the first match wins, a code that begins with another has to stand before it.
 */
#include "weather/Phenomena.h"

namespace ilumerio::metar {

Codes PresentWeatherCodes() {
    // "TS" is the only code here that begins others, so "TSRA" and its like stand before it.
    static constexpr std::string_view kCodes[] = {
        "BCFG", "BLDU", "BLSA", "BLPY", "BLSN", "FZBR", "VCBR", "TSGR", "VCTS", "DRDU",   "DRSA",   "DRSN",
        "FZFG", "FZDZ", "FZRA", "PRFG", "MIFG", "SHRA", "SHSN", "SHPE", "SHPL", "SHGS",   "SHGR",   "VCFG",
        "VCFC", "VCSS", "VCDS", "TSRA", "TSPE", "TSPL", "TSSN", "VCSH", "VCPO", "VCBLDU", "VCBLSA", "VCBLSN",
        "BR",   "DU",   "DZ",   "DS",   "FG",   "FC",   "FU",   "GS",   "GR",   "HZ",     "IC",     "PE",
        "PL",   "PO",   "RA",   "SN",   "SG",   "SQ",   "SA",   "SS",   "TS",   "VA",     "PY"};
    return kCodes;
}

Codes RemarkPhenomena() {
    // The sign is part of the entry, so "-RA", "RA" and "+RA" are three codes. The walker also
    // uses this table as a set, to look up a whole token.
    static constexpr std::string_view kCodes[] = {
        "-DZ",   "DZ",    "+DZ",   "FZDZ",  "-RA",    "RA",    "+RA",    "SHRA",  "TSRA",   "FZRA",  "-SN",   "SN",
        "+SN",   "DRSN",  "SHSN",  "TSSN",  "-SG",    "SG",    "+SG",    "IC",    "-PE",    "PE",    "+PE",   "SHPE",
        "TSPE",  "GR",    "SHGR",  "TSGR",  "GS",     "SHGS",  "TSGS",   "-GS",   "+GS",    "TS",    "VCTS",  "-TSRA",
        "+TSRA", "-TSSN", "+TSSN", "-TSPE", "+TSPE",  "-TSGS", "+TSGS",  "VCSH",  "-SHRA",  "+SHRA", "-SHSN", "+SHSN",
        "-SHPE", "+SHPE", "-SHGS", "+SHGS", "-FZDZ",  "+FZDZ", "-FZRA",  "+FZRA", "FZFG",   "+FZFG", "BR",    "FG",
        "VCFG",  "MIFG",  "PRFG",  "BCFG",  "FU",     "VA",    "DU",     "DRDU",  "BLDU",   "SA",    "DRSA",  "BLSA",
        "HZ",    "BLPY",  "BLSN",  "+BLSN", "VCBLSN", "+BLSA", "VCBLSA", "+BLDU", "VCBLDU", "PO",    "VCPO",  "SQ",
        "FC",    "+FC",   "VCFC",  "SS",    "+SS",    "VCSS",  "DS",     "+DS",   "VCDS"};
    return kCodes;
}

Codes ObscuringPhenomena() {
    // Codes are cut off one after another: with "TS" ahead of "TSRA", that one phenomenon would be
    // read as two, TS and RA.
    static constexpr std::string_view kCodes[] = {
        "BCFG", "BLDU", "BLSA", "BLPY", "DRDU", "DRSA",   "DRSN",   "DZ",     "DS",   "FZFG", "FZDZ", "FZRA",
        "FG",   "FC",   "FU",   "GS",   "GR",   "HZ",     "IC",     "MIFG",   "PE",   "PO",   "RA",   "SHRA",
        "SHSN", "SHPE", "SHGS", "SHGR", "SN",   "SG",     "SQ",     "SA",     "SS",   "TSRA", "TSSN", "TSPE",
        "TSGS", "TSGR", "TS",   "VCSH", "VCPO", "VCBLDU", "VCBLSA", "VCBLSN", "VCFG", "VCFC", "VA"};
    return kCodes;
}

}  // namespace ilumerio::metar

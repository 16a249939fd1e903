// Dates read and written in the local zone the host reports: fixed offsets and a zone with
// daylight saving, the UTC fields unchanged by either.
#include "avm1_script.h"
#include "avm1_script_text.h"

namespace avm1test {
namespace {

// Milliseconds in an hour; zone offsets and the boundaries below are in milliseconds.
constexpr double kHour = 3600000;
constexpr double kSummerStart = 1743296400000;  // 2025-03-30 01:00 UTC
constexpr double kSummerEnd = 1761440400000;    // 2025-10-26 01:00 UTC

// Central Europe in 2025: UTC+1, and UTC+2 through the summer.
double centralEurope(double utcMs) { return utcMs >= kSummerStart && utcMs < kSummerEnd ? 2 * kHour : kHour; }

// Script that calls `method` on d with no arguments and traces the result.
std::string traceCall(const std::string& method) { return callOn("d", method, {}) + "trace\n"; }

// One zone scenario: its script, the host's zone function and the expected traces.
struct DateCase {
  // Used as the test name.
  const char* name;
  // Maps a UTC time in milliseconds to the local offset in milliseconds; it is placed in the
  // host's `zone`.
  std::function<double(double)> zone;
  // Script run at version 7.
  std::string source;
  // Traces joined with "|".
  const char* expected;
};
// Lets gtest print a failing case by its name rather than by the bytes of its std::function
// member.
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

// Month arguments count from 0 and getTimezoneOffset is UTC minus local in minutes, so eight hours
// ahead reads as -480 and five hours behind as 300. Local fields made at +8 hours shift back eight
// hours: hour 9, minute 30 local becomes hour 1 UTC. In the summer case hour 12 local is hour 10
// UTC at +2 and hour 11 UTC at +1. In the setters case, setUTCHours 23 from hour 10 UTC at +2
// lands at local hour 1 of the next day.
const DateCase kDates[] = {
    {"UtcTimeReadInAZoneEightHoursAhead", [](double) { return 8 * kHour; },
     setVar("d", construct("Date", {"push 1704139200000"})) + traceCall("getHours") + traceCall("getDate") +
         traceCall("getDay") + traceCall("getUTCHours") + traceCall("getTimezoneOffset") + traceCall("toString"),
     "4|2|2|20|-480|Tue Jan 2 04:00:00 GMT+0800 2024"},
    {"LocalFieldsMadeInAZoneEightHoursAhead", [](double) { return 8 * kHour; },
     setVar("d", construct("Date", {"push 2024", "push 0", "push 1", "push 9", "push 30"})) + traceCall("getHours") +
         traceCall("getMinutes") + traceCall("getUTCHours") + traceCall("getUTCDate") + traceCall("getTime"),
     "9|30|1|1|1704072600000"},
    {"ZoneBehindUtc", [](double) { return -5 * kHour; },
     setVar("d", construct("Date", {"push 1704139200000"})) + traceCall("getHours") + traceCall("getTimezoneOffset") +
         traceCall("toString"),
     "15|300|Mon Jan 1 15:00:00 GMT-0500 2024"},
    {"SummerAndWinterOffsets", centralEurope,
     setVar("d", construct("Date", {"push 2025", "push 6", "push 1", "push 12"})) + traceCall("getUTCHours") +
         traceCall("getTimezoneOffset") + traceCall("toString") +
         setVar("d", construct("Date", {"push 2025", "push 0", "push 1", "push 12"})) + traceCall("getUTCHours") +
         traceCall("getTimezoneOffset"),
     "10|-120|Tue Jul 1 12:00:00 GMT+0200 2025|11|-60"},
    // 01:30 on the morning summer time starts is still winter time: 00:30 UTC.
    {"LocalTimeJustBeforeTheChange", centralEurope,
     setVar("d", construct("Date", {"push 2025", "push 2", "push 30", "push 1", "push 30"})) +
         traceCall("getUTCHours") + traceCall("getHours") + traceCall("getTimezoneOffset"),
     "0|1|-60"},
    {"SettersWorkInLocalTime", centralEurope,
     setVar("d", construct("Date", {"push 2025", "push 0", "push 1", "push 12"})) +
         callOn("d", "setMonth", {"push 6"}) + "pop\n" + traceCall("getHours") + traceCall("getUTCHours") +
         callOn("d", "setUTCHours", {"push 23"}) + "pop\n" + traceCall("getHours") + traceCall("getDate"),
     "12|10|1|2"},
};

// Each parameter is one zone scenario.
class Avm1Date : public testing::TestWithParam<DateCase> {};

// Each case runs at version 7.
TEST_P(Avm1Date, ReadsAndWritesLocalFieldsInTheHostsZone) {
  const DateCase& c = GetParam();
  ScriptRun r(7);
  // `zone` takes precedence over the fixed `zoneMs`, so the offset can change with the time asked
  // about.
  r.host.zone = c.zone;
  ASSERT_TRUE(r.run(c.source)) << r.vm.lastProblem();
  EXPECT_EQ(r.host.joined(), c.expected);
}

// Names the zone cases after their `name` field.
INSTANTIATE_TEST_SUITE_P(Zones, Avm1Date, testing::ValuesIn(kDates),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace avm1test

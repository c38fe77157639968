/*
 * Tests the provider trace helpers by capturing the log events they emit and comparing each field
 * against fixed expectations. The first test covers the separator-framed ENTERING and EXITING
 * lines, and the second covers the VARIABLE and MESSAGE text formats and their levels. The third
 * checks that long texts are cut to 511 characters and that two threads formatting at once get
 * their own text. The last covers ParameterTrace, whose entry and exit traces carry a parameter
 * list.
 */
#include <providercommon/Road.h>
#include <providercommon/Trace.h>

#include <ktlogger/LogCapture.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using KTLog::testing::LogCapture;
using KTLog::testing::LoggedEvent;

// The framing line that markProviderEntry writes before ENTERING and markProviderExit writes after
// EXITING: 78 '=' characters.
std::string const separator(78, '=');

TEST(ProviderTrace, EntryAndExitAreFramedBySeparators)
{
    // The capture collects the events logged after it is made, so only the two calls below are
    // counted.
    LogCapture capture;
    RQ::markProviderEntry("Corvane.Test", "RawSmbiosProvider", "RQ::Demo_EnumInstances", 72);
    RQ::markProviderExit("Corvane.Test", "RawSmbiosProvider", "RQ::Demo_EnumInstances", 119);
    const std::vector<LoggedEvent> events = capture.events();
    // Exactly four events: separator, ENTERING, EXITING, separator.
    ASSERT_EQ(events.size(), 4u);
    struct Expected {
        const char* function;
        int line;
        std::string text;
    };
    const Expected expected[] = {
        {"RQ::markProviderEntry", 336, separator},
        {"RQ::markProviderEntry", 337, "ENTERING: RQ::Demo_EnumInstances() in RawSmbiosProvider [Line: 72]"},
        {"RQ::markProviderExit", 348, "EXITING: RQ::Demo_EnumInstances() in RawSmbiosProvider [Line: 119]"},
        {"RQ::markProviderExit", 349, separator},
    };
    // Each event is attributed to the trace helper itself (function name, file "Trace" and its
    // fixed line), not to the traced function named in the text. All four carry the given
    // component and level 4000.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].function, expected[i].function) << i;
        EXPECT_EQ(events[i].file, "Trace") << i;
        EXPECT_EQ(events[i].line, expected[i].line) << i;
        EXPECT_EQ(events[i].component, "Corvane.Test") << i;
        EXPECT_EQ(events[i].level, 4000) << i;
        EXPECT_EQ(events[i].message, expected[i].text) << i;
    }
}

TEST(ProviderTrace, MessageFormats)
{
    EXPECT_EQ(RQ::formatVariableMessage("classname", "RawSmbiosProvider", 80, std::string("QvoLMR_RawSMBIOSTable")),
              "VARIABLE: 'classname' has Value 'QvoLMR_RawSMBIOSTable' at line 80 in RawSmbiosProvider");
    EXPECT_EQ(RQ::formatVariableMessage("count", "F", 3, 42), "VARIABLE: 'count' has Value '42' at line 3 in F");
    // A null C string is traced as an empty value rather than failing.
    EXPECT_EQ(RQ::formatVariableMessage("name", "F", 3, static_cast<const char*>(nullptr)),
              "VARIABLE: 'name' has Value '' at line 3 in F");
    EXPECT_EQ(RQ::formatMessage("RawSmbios", 189, "RAWSMBIOS: Handle"),
              "MESSAGE [File: RawSmbios, Line: 189]: RAWSMBIOS: Handle");
    // Format characters in a value are copied literally into the text, not interpreted.
    EXPECT_EQ(RQ::formatVariableMessage("percent", "F", 1, std::string("%s%n")),
              "VARIABLE: 'percent' has Value '%s%n' at line 1 in F")
        << "values are data";

    LogCapture capture;
    // The VARIABLE event takes the level passed in; the test expects 3000 for TraceLevelDetail.
    RQ::traceVariable("C", "RQ::f", "F", 9, "x", 5, RQ::TraceLevelDetail);
    // A MESSAGE event carries the line given here, and the test expects level 6000 for
    // TraceLevelFailure.
    RQ::traceMessage("C", "RQ::f", "F", 10, "failed", RQ::TraceLevelFailure);
    const std::vector<LoggedEvent> events = capture.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].message, "VARIABLE: 'x' has Value '5' at line 9 in F");
    EXPECT_EQ(events[0].level, 3000);
    EXPECT_EQ(events[1].message, "MESSAGE [File: F, Line: 10]: failed");
    EXPECT_EQ(events[1].line, 10);
    EXPECT_EQ(events[1].level, 6000);
}

// A 600-character value is cut to 511 characters, and texts made at the same time on two
// threads stay each their own.
TEST(ProviderTrace, LongTextsAreCutAndEachCallHasItsOwnText)
{
    std::string const prefix = "VARIABLE: 'v' has Value '";
    std::atomic<int> wrong{0};
    auto work = [&](char fill) {
        std::string const value(600, fill);
        // Many rounds on each thread give the two formatting calls a chance to overlap.
        for (int i = 0; i < 2000; ++i) {
            std::string const text = RQ::formatVariableMessage("v", "F", 1, value);
            // The prefix is 25 characters, so a correct text is those 25 followed by 486 copies of
            // this thread's fill character. Any other character means the text was cut wrongly or
            // mixed with the other thread's.
            if (text.size() != 511 || text.compare(0, prefix.size(), prefix) != 0 ||
                text.find_first_not_of(fill, prefix.size()) != std::string::npos) {
                ++wrong;
            }
        }
    };
    std::thread a(work, 'a');
    std::thread b(work, 'b');
    a.join();
    b.join();
    EXPECT_EQ(wrong, 0);

    LogCapture capture;
    // No level is passed here. The test asserts only that the logged text is cut to 511
    // characters.
    RQ::traceVariable("C", "RQ::f", "F", 1, "v", std::string(600, 'x'));
    ASSERT_EQ(capture.events().size(), 1u);
    EXPECT_EQ(capture.events()[0].message.size(), 511u);
}

// A function that traces its parameters: both texts carry them at its own level, the exit trace
// the ones given last, cut like every text.
TEST(ProviderTrace, ParameterTraceNamesTheParametersOnEntryAndExit)
{
    LogCapture capture;
    std::string const component = "Corvane.Test";
    {
        RQ::ParameterTrace trace(component, "F", "RQ::f", RQ::TraceLines{12, 40}, RQ::TraceLevelDetail,
                                 " ref=0x10 isObjPath=0");
        // The exit trace uses the parameter list given last, not the entry list; the two differ
        // only in the case of one label.
        trace.exitParameters(" ref=0x10 isobjPath=0");
        trace.exitAt(33);
    }
    {
        RQ::ParameterTrace trace(component, "F", "RQ::g", RQ::TraceLines{50, 60}, RQ::TraceLevelFlow,
                                 std::string(600, 'p'));
    }
    const std::vector<LoggedEvent> events = capture.events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].message, "ENTERING: RQ::f() in F [Line: 12],Parameters List:  ref=0x10 isObjPath=0");
    EXPECT_EQ(events[0].line, 12);
    EXPECT_EQ(events[0].level, 3000);
    EXPECT_EQ(events[1].message, "EXITING: RQ::f() in F [Line: 33],Parameters List:  ref=0x10 isobjPath=0");
    EXPECT_EQ(events[1].line, 33);
    EXPECT_EQ(events[1].level, 3000);
    EXPECT_EQ(events[2].message.size(), 511u);
    // A prefix check (rfind at position 0): the exit text starts with the entry's 600-character
    // list, cut to the common length.
    EXPECT_EQ(events[3].message.rfind("EXITING: RQ::g() in F [Line: 60],Parameters List: ppp", 0), 0u);
    // TraceLevelFlow entry and exit traces log at 4000.
    EXPECT_EQ(events[3].level, 4000);
}

} // namespace

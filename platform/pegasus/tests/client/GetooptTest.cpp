/*
 * Checks how getoopt turns a command line into flags, long flags and plain words, and which errors
 * it reports. The parsed helper builds an argv around a spec of short flags and two long flags. It
 * then flattens the result into a line that each case compares against.
 */
#include <Pegasus/getoopt/getoopt.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Pegasus {
namespace {

// Each parsed item as "F:name=value", "L:name" or "R:text"; or the first error.
std::string parsed(std::vector<std::string> words)
{
    // In "f:lv" only f carries ':' and takes a value, so "-fconf" gives F:f=conf and a lone "-f"
    // gives the missing-value error.
    getoopt options("f:lv");
    options.addLongFlagspec(String("help"), getoopt::NOARG);
    options.addLongFlagspec(String("file"), getoopt::MUSTHAVEARG);
    // parse gets argv as main would, so the program name comes first and is not an item; the cases
    // list only the words after it.
    words.insert(words.begin(), "program");
    std::vector<char*> argv;
    for (std::string& w : words) {
        // argv points into the strings of words, a by-value parameter that outlives every use of
        // argv here.
        argv.push_back(w.data());
    }
    if (!options.parse(static_cast<Uint32>(argv.size()), argv.data())) {
        // Only the first error string is compared, so each error case expects exactly one message.
        return "error: " + options.getErrorStrings()[0].getCString().str();
    }
    std::string out;
    for (Uint32 i = 0; i < options.size(); ++i) {
        const Optarg& o = options[i];
        // Items are joined by single blanks, so an empty command line gives "".
        out += out.empty() ? "" : " ";
        switch (o.getType()) {
        case Optarg::FLAG: out += "F:" + o.getName().getCString().str() + "=" + o.Value().getCString().str(); break;
        case Optarg::LONGFLAG: out += "L:" + o.getName().getCString().str() + "=" + o.Value().getCString().str(); break;
        case Optarg::REGULAR: out += "R:" + o.Value().getCString().str(); break;
        }
    }
    return out;
}

struct ParseCase {
    std::vector<std::string> words;
    const char* expected;
};

class GetooptTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(GetooptTest, Parses)
{
    EXPECT_EQ(parsed(GetParam().words), GetParam().expected);
}

// "-vl -f -v" gives F:f=-v because a value-taking flag takes the next word even when it starts
// with '-'.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, GetooptTest,
    ::testing::Values(ParseCase{{}, ""}, ParseCase{{"-f", "a b"}, "F:f=a b"}, ParseCase{{"-fconf"}, "F:f=conf"},
                      ParseCase{{"-vl", "-f", "-v"}, "F:v= F:l= F:f=-v"}, ParseCase{{"-vfconf"}, "F:v= F:f=conf"},
                      ParseCase{{"word", "-", "-l"}, "R:word R:- F:l="}, ParseCase{{"--help"}, "L:help="},
                      ParseCase{{"--file", "x"}, "L:file=x"}, ParseCase{{"-f"}, "error: Missing value for option: -f"},
                      ParseCase{{"-x"}, "error: Unknown option: -x"}, ParseCase{{"-vx"}, "error: Unknown option: -x"},
                      ParseCase{{"--nope"}, "error: Unknown option: --nope"},
                      ParseCase{{"--file"}, "error: Missing value for option: --file"}));

TEST(GetooptCount, IsSetCountsEachOccurrence)
{
    std::vector<std::string> words{"program", "-v", "-vf", "x", "--help"};
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    getoopt options("f:v");
    options.addLongFlagspec(String("help"), getoopt::NOARG);
    ASSERT_TRUE(options.parse(static_cast<Uint32>(argv.size()), argv.data()));
    // v is counted twice: once as "-v" and once inside the grouped "-vf".
    EXPECT_EQ(options.isSet('v'), 2u);
    EXPECT_EQ(options.isSet('f'), 1u);
    EXPECT_EQ(options.isSet('l'), 0u);
    EXPECT_EQ(options.isSet(String("help")), 1u);
}

} // namespace
} // namespace Pegasus

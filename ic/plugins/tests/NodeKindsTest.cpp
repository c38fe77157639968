// The node kinds that the plug-ins register are the kinds the providers select: the plug-in table
// and RQ::NodeLexicon::NodeType name the same numbers, each under the same name (the plug-in class
// is the kind's name followed by "FP").
#include <PlugInTable.h>

#include <instrenvelope/NodeLexicon.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

namespace {

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Kind -> lower-case name, from the plug-in table (class name without its "FP").
std::map<unsigned, std::string> plugInKinds()
{
    std::map<unsigned, std::string> kinds;
    for (const PlugInRow& row : plugInTable) {
        std::string name = row.className;
        if (name.size() > 2 && name.compare(name.size() - 2, 2, "FP") == 0) {
            name.resize(name.size() - 2);
        }
        EXPECT_TRUE(kinds.emplace(row.kind, lowerCase(name)).second) << "kind " << row.kind << " twice";
    }
    return kinds;
}

// Kind -> lower-case name, from the envelope's lexicon.
std::map<unsigned, std::string> lexiconKinds()
{
    std::map<unsigned, std::string> kinds;
#define QV_LEXICON_KIND(name, value)                                                                                   \
    EXPECT_TRUE(kinds.emplace(static_cast<unsigned>(RQ::NodeLexicon::name), lowerCase(#name)).second)                  \
        << #name << " twice";
    RQ_NODELEXICON_NODE_TYPES(QV_LEXICON_KIND)
#undef QV_LEXICON_KIND
    return kinds;
}

TEST(NodeKinds, PlugInTableAndLexiconNameTheSameKinds)
{
    const std::map<unsigned, std::string> plugIns = plugInKinds();
    const std::map<unsigned, std::string> lexicon = lexiconKinds();
    EXPECT_EQ(plugIns.size(), 42u);
    EXPECT_EQ(plugIns, lexicon);
    // The kinds the providers select.
    EXPECT_EQ(plugIns.at(RQ::NodeLexicon::SmbiosTable), "smbiostable");
    EXPECT_EQ(plugIns.at(RQ::NodeLexicon::BlueLight), "bluelight");
    EXPECT_EQ(plugIns.at(RQ::NodeLexicon::HelmarAlertConfig), "helmaralertconfig");
    EXPECT_EQ(plugIns.at(RQ::NodeLexicon::BMCUser), "bmcuser");
}

} // namespace

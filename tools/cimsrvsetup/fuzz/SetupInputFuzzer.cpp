// The outside texts the setup reads: template pieces, lines of the agent's property file and the
// providerDir list.
#include "ProviderDir.h"
#include "ServerSetup.h"
#include "TemplateFile.h"

#include <wmicmn/PropertyFile.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    std::string const text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0: {
        const std::vector<cimsrvsetup::Placeholder> placeholders = {
            {"HelmarAgentRoot", "C:/agent"}, {"HelmarAgentRootLong", "C:\\agent"}, {"HelmarAgentServerName", "host"}};
        std::string out;
        for (const cimsrvsetup::Chunk& c : cimsrvsetup::ExpandPiece(text, placeholders)) {
            out += c.text;
        }
        // Text without a '%' is copied unchanged.
        if (text.find('%') == std::string::npos && out != text) {
            std::abort();
        }
        break;
    }
    case 1: cimsrvsetup::ParseCompatibilityLine(text); break;
    case 2: {
        std::wstring const wide(text.begin(), text.end());
        for (const std::wstring& entry : cimsrvsetup::SplitList(wide)) {
            if (entry.empty() || entry[0] == L' ' || entry.find(L';') != std::wstring::npos) {
                std::abort();
            }
        }
        break;
    }
    default: {
        std::wstring key;
        std::wstring value;
        WMIA::PropertyFile::parseLine(std::wstring(text.begin(), text.end()), key, value);
        break;
    }
    }
    return 0;
}

// The outside texts the setup reads: template pieces, lines of the agent's property file, the
// providerDir list, and the CIM server's property file, whose one line an update changes.
#include "ProviderDir.h"
#include "ServerSetup.h"
#include "TemplateFile.h"

#include <wmicmn/PropertyFile.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Reads in binary mode, so every line end comes back exactly as written.
std::string readBack(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Setting providerDir changes one line or adds one: every line end stays, the value reads back.
void updatePropertyFile(const std::string& text)
{
    // The process id keeps parallel fuzzing processes off one file; being static, the name is
    // built only once.
    static const std::string path = "/tmp/cimsrvsetup-fuzz-" + std::to_string(::getpid()) + ".properties";
    {
        // The inner scope closes the stream, so the text is flushed before PropertyFile opens the
        // same path.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    WMIA::PropertyFile file{WMIA::File::Path(std::wstring(path.begin(), path.end()))};
    // A PropertyFileError means the input was rejected; the file is removed and nothing is
    // checked.
    try {
        file.open(WMIA::PropertyFile::ReadWrite);
        file.setValue(L"providerDir", L"D:\\Agent\\cimom\\bin");
        file.close();
    } catch (const WMIA::PropertyFileError&) {
        std::remove(path.c_str());
        return;
    }
    // Read after close(), so the bytes are the ones setValue left on disk.
    std::string const after = readBack(path);
    file.open(WMIA::PropertyFile::Read);
    std::wstring const value = file.getValue(L"providerDir");
    file.close();
    std::remove(path.c_str());
    auto lines = [](const std::string& t) { return std::count(t.begin(), t.end(), '\n'); };
    // Aborting makes the fuzzer report a crash; for an input with 3 newlines, only 3, 4 or 5
    // newlines afterwards pass.
    if (value != L"D:\\Agent\\cimom\\bin" || lines(after) < lines(text) || lines(after) > lines(text) + 2) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Byte 0 picks the target, so an empty input has nothing to test.
    if (size == 0) {
        return 0;
    }
    std::string const text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The rest of the bytes are the text; a first byte of 7, for example, gives 7 % 5 = 2, the
    // providerDir list split.
    switch (data[0] % 5) {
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
        // Each byte is widened by value to one wchar_t.
        std::wstring const wide(text.begin(), text.end());
        for (const std::wstring& entry : cimsrvsetup::SplitList(wide)) {
            // SplitList must yield only non-empty entries that neither start with a space nor hold
            // a ';'.
            if (entry.empty() || entry[0] == L' ' || entry.find(L';') != std::wstring::npos) {
                std::abort();
            }
        }
        break;
    }
    case 3: updatePropertyFile(text); break;
    default: {
        std::wstring key;
        std::wstring value;
        // Only the parse itself is exercised; key and value are not checked.
        WMIA::PropertyFile::parseLine(std::wstring(text.begin(), text.end()), key, value);
        break;
    }
    }
    return 0;
}

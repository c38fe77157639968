#include <rqlocale/Locale.h>

#include <qv/readfile.h>
#include <rqcommon/Strings.h>

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>

namespace RQ {
namespace {

std::string setting(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

struct BuiltIn {
    const char* name;
    const char* text;
};

// The English texts of resource library 1.
constexpr BuiltIn kBuiltIn[] = {
    {"MSGID_ZarnFailover", "A fabric failover occurred: the identifier of the managed computer system has changed."},
};

std::string builtIn(const std::string& name)
{
    for (const BuiltIn& entry : kBuiltIn) {
        if (name == entry.name) {
            return entry.text;
        }
    }
    return name;
}

// The text of `name` in a library file; false when the file cannot be read or lacks the name.
bool fromLibrary(const std::string& library, const std::string& name, std::string& text)
{
    // Message libraries are small: what is not a regular file, or is larger than this, is not read.
    constexpr std::size_t maximumLibrary = 4u * 1024u * 1024u;
    std::string bytes;
    std::string reason;
    if (qv::readRegularFile(library, maximumLibrary, bytes, reason) != qv::ReadResult::Read) {
        return false;
    }
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == '=') {
            text = line.substr(name.size() + 1);
            return true;
        }
    }
    return false;
}

} // namespace

// A language tag ("en", "de-DE", "zh_Hans"): letters, digits, '-' and '_', so that it names a file
// in the resource folder and nothing else.
static bool isLanguageTag(const std::string& text)
{
    if (text.empty() || text.size() > 16) {
        return false;
    }
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') {
            return false;
        }
    }
    return true;
}

std::string Locale::getLanguageId()
{
    std::string const language = setting("QV_LANGUAGE");
    return isLanguageTag(language) ? language : std::string("en");
}

std::wstring Locale::getResourceLibrary(unsigned library, const std::string& language)
{
    std::string const folder = setting("QV_RESOURCE_DIR");
    std::string const file = "qvres" + std::to_string(library) + "_" + language + ".txt";
    return make_wstring(folder.empty() ? file : folder + "/" + file);
}

ResourceString::ResourceString(const std::wstring& library, const std::wstring& name)
{
    std::string const key = make_string(name);
    std::string text;
    if (!fromLibrary(make_string(library), key, text)) {
        text = builtIn(key);
    }
    text_ = make_wstring(text);
}

ResourceString::~ResourceString() = default;

} // namespace RQ

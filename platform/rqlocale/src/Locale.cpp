#include <rqlocale/Locale.h>

#include <rqcommon/File.h>
#include <rqcommon/Strings.h>
#include <qv/readfile.h>

#include <cctype>
#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <qv/win32.h>

#include <vector>
#endif

namespace RQ {
namespace {

// A resource library is read whole only: a larger one is not read at all, since a cut would end its
// last line in the middle of a text. A line longer than kLineRoom bytes (its line end not counted)
// holds no text.
constexpr std::size_t kLibraryRoom = 1024 * 1024;
constexpr std::size_t kLineRoom = 4096;

std::string setting(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

#if defined(_WIN32)
// The resource folder as the system spells it, read wide (any name the system allows), and whether
// it is absolute: from the root of a drive (a drive letter and a separator, or a separator first)
// or a UNC name.
std::wstring resourceFolder()
{
    DWORD const size = GetEnvironmentVariableW(L"QV_RESOURCE_DIR", nullptr, 0);
    if (size == 0) {
        return std::wstring();
    }
    std::vector<wchar_t> text(size);
    DWORD const length = GetEnvironmentVariableW(L"QV_RESOURCE_DIR", text.data(), size);
    return length == 0 || length >= size ? std::wstring() : std::wstring(text.data(), length);
}

bool isSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool isAbsolute(const std::wstring& folder)
{
    if (!folder.empty() && isSeparator(folder[0])) {
        return true;
    }
    const bool drive =
        folder.size() >= 3 && ((folder[0] >= L'A' && folder[0] <= L'Z') || (folder[0] >= L'a' && folder[0] <= L'z'));
    return drive && folder[1] == L':' && isSeparator(folder[2]);
}
#else
// The resource folder's bytes (UTF-8), and whether it is absolute.
std::wstring resourceFolder()
{
    return make_wstring(setting("QV_RESOURCE_DIR"));
}

bool isAbsolute(const std::wstring& folder)
{
    return !folder.empty() && folder[0] == L'/';
}
#endif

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

// The text of `name` in a library file; false when the file cannot be read or lacks the name. Only
// a regular file is read, opened without waiting and without following a link.
bool fromLibrary(const std::wstring& library, const std::string& name, std::string& text)
{
    if (library.empty()) {
        return false;
    }
    std::string bytes;
    std::string reason;
    if (qv::readRegularFile(File::Path(library).str(), kLibraryRoom, bytes, reason) != qv::ReadResult::Read) {
        return false;
    }
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        std::size_t length = end - start;
        if (length > 0 && bytes[end - 1] == '\r') {
            --length;
        }
        if (length <= kLineRoom && length > name.size() && bytes.compare(start, name.size(), name) == 0 &&
            bytes[start + name.size()] == '=') {
            text = bytes.substr(start + name.size() + 1, length - name.size() - 1);
            return true;
        }
        start = end + 1;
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
    // Without an absolute folder there is no library file: a relative one would be found from the
    // working directory of whatever process loaded the library.
    std::wstring const folder = resourceFolder();
    if (!isAbsolute(folder)) {
        return std::wstring();
    }
    return folder + L"/" + make_wstring("qvres" + std::to_string(library) + "_" + language + ".txt");
}

ResourceString::ResourceString(const std::wstring& library, const std::wstring& name)
{
    std::string const key = make_string(name);
    std::string text;
    if (!fromLibrary(library, key, text)) {
        text = builtIn(key);
    }
    text_ = make_wstring(text);
}

ResourceString::~ResourceString() = default;

} // namespace RQ

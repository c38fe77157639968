/*
 * Loads functional plug-in libraries and reads facts about them. PlugInModule opens a library and
 * looks up its OpenFP export. PlugInLoader::load calls OpenFP, initializes the plug-in with
 * services whose callbacks accept every request, and wraps it all in a LoadedPlugIn. findPlugIns
 * lists candidate files, and readVersionDescription reads a description from Windows version
 * resources or from an ELF section.
 */
#include <icframework/PlugInLoader.h>

#include "ElfSection.h"
#include "SharedLibrary.h"

#include <qv/readfile.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#if defined(_WIN32)
#include <qv/win32.h>
#include <rqcommon/Strings.h>
#include <winver.h>
#include <cstdio>
#include <vector>
#endif

namespace IC {
namespace {

// The framework functions of the stand-in: every request is accepted.
Error acceptNames(AlertCallBack, const std::list<std::string>&, const void*)
{
    return Error();
}

Error acceptAlerts(const std::list<Alert>&)
{
    return Error();
}

Error acceptNode(Node* const&)
{
    return Error();
}

Error acceptSensor(AlertCallBack, Node::SensorType, const void*)
{
    return Error();
}

// The versions the stand-in framework announces.
constexpr unsigned interfaceVersionValue = 1;
constexpr unsigned moduleVersionValue = 1;

} // namespace

// openFP_ is looked up through library_ in the initializer list, so it relies on library_ being
// constructed first; the SharedLibrary constructor throws when the file cannot be loaded.
PlugInModule::PlugInModule(const std::string& path)
    : path_(path), library_(new detail::SharedLibrary(path)), openFP_(library_->function<OpenFPFunction>("OpenFP"))
{
    if (openFP_ == nullptr) {
        throw PlugInLoadError(path + " has no OpenFP");
    }
}

PlugInModule::~PlugInModule() = default;

// failed starts true; OpenFP's return value overwrites it, and OpenFP fills in the plug-in and
// result through the out-pointers.
OpenedPlugIn PlugInModule::openFP() const
{
    OpenedPlugIn opened{nullptr, nullptr, true};
    opened.failed = openFP_(&opened.plugIn, &opened.result);
    return opened;
}

LoadedPlugIn::LoadedPlugIn(std::unique_ptr<PlugInModule> module, OpenedPlugIn opened, Error initialized)
    : module_(std::move(module)), opened_(opened), initialized_(initialized)
{
}

// A plug-in whose initialize failed is not unloaded. module_ is destroyed after this body, so the
// library is still open while unload runs.
LoadedPlugIn::~LoadedPlugIn()
{
    if (initialized_.getStatus() == 0) {
        opened_.plugIn->unload();
    }
}

PlugInLoader::PlugInLoader(InstrumentationControl* ic, const std::list<ManagementInterface*>& mis)
    : services_(mis, acceptNames, acceptNames, acceptAlerts, acceptAlerts, Number(interfaceVersionValue),
                Number(moduleVersionValue), acceptNode, ic, acceptSensor, acceptSensor)
{
}

Error PlugInLoader::initialize(FunctionalPlugIn& plugIn, unsigned id) const
{
    return plugIn.initialize(id, services_);
}

// A failed OpenFP throws, and the module is destroyed, closing the library; an error from
// initialize does not throw but is kept in the LoadedPlugIn.
std::unique_ptr<LoadedPlugIn> PlugInLoader::load(const std::string& path, unsigned id) const
{
    auto module = std::make_unique<PlugInModule>(path);
    const OpenedPlugIn opened = module->openFP();
    if (opened.failed || opened.plugIn == nullptr) {
        throw PlugInLoadError("OpenFP of " + path + " failed");
    }
    const Error initialized = initialize(*opened.plugIn, id);
    return std::make_unique<LoadedPlugIn>(std::move(module), opened, initialized);
}

#if defined(_WIN32)

// Takes the first entry of the Translation table and formats its language and code page as two
// four-digit hex fields: language 0x0001 and code page 0x0002 give the key
// \StringFileInfo\00010002\FileDescription.
std::optional<std::string> readVersionDescription(const std::string& path)
{
    std::wstring const file = RQ::make_wstring(path);
    DWORD ignored = 0;
    DWORD const size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) {
        return std::nullopt;
    }
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) {
        return std::nullopt;
    }
    struct Translation {
        WORD language;
        WORD codePage;
    };
    void* found = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &found, &length) || length < sizeof(Translation)) {
        return std::nullopt;
    }
    const Translation translation = *static_cast<const Translation*>(found);
    wchar_t key[64];
    std::swprintf(key, sizeof key / sizeof key[0], L"\\StringFileInfo\\%04x%04x\\FileDescription",
                  static_cast<unsigned>(translation.language), static_cast<unsigned>(translation.codePage));
    if (!VerQueryValueW(block.data(), key, &found, &length) || length == 0) {
        return std::nullopt;
    }
    // length counts wide characters and may include the terminator; the resize cuts the text at
    // its first null.
    std::wstring text(static_cast<const wchar_t*>(found), length);
    text.resize(std::wcslen(text.c_str()));
    return RQ::make_string(text);
}

#else

// Gives nothing for a link that leads nowhere, for a file that cannot be read or is over 64 MiB,
// and for an image without the section.
std::optional<std::string> readVersionDescription(const std::string& path)
{
    // Plug-ins are small libraries; a larger file is not read into memory.
    constexpr std::size_t maximumLibrary = 64u * 1024u * 1024u;
    // A plug-in installed as a link is read at the file the link names, as the loader loads it.
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(std::filesystem::u8path(path), error);
    if (error) {
        return std::nullopt;
    }
    std::string image;
    std::string reason;
    if (qv::readRegularFile(target.u8string(), maximumLibrary, image, reason) != qv::ReadResult::Read) {
        return std::nullopt;
    }
    const auto section = detail::elfSection(image, QV_VERSION_SECTION);
    if (!section) {
        return std::nullopt;
    }
    // When the section holds no null, find gives npos and substr takes the whole section.
    return std::string(section->substr(0, section->find('\0')));
}

#endif

// Takes the file name and removes a trailing platform suffix, so /opt/fp/fp0001fan.so becomes
// fp0001fan; a name without the suffix comes back whole.
std::string plugInName(const std::string& path)
{
    std::string name = std::filesystem::u8path(path).filename().u8string();
    std::string const suffix = detail::librarySuffix();
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        name.erase(name.size() - suffix.size());
    }
    return name;
}

// A regular file matches when its name is fp, four digits, at least one more character, then the
// suffix, so fp0001x.so matches and fp0001.so and fp001a.so do not. The sort makes the order
// independent of the directory's order.
std::vector<std::string> findPlugIns(const std::string& folder)
{
    std::string const prefix = "fp";
    std::string const suffix = detail::librarySuffix();
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(folder))) {
        std::string const name = entry.path().filename().u8string();
        const bool named = name.size() > prefix.size() + 4 + suffix.size() &&
                           name.compare(0, prefix.size(), prefix) == 0 &&
                           std::all_of(name.begin() + prefix.size(), name.begin() + prefix.size() + 4,
                                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }) &&
                           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
        if (named && entry.is_regular_file()) {
            found.push_back(entry.path().u8string());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace IC

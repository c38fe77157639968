// The framework's plug-in loader: opens a functional plug-in library, takes its object through
// OpenFP and initialises it with the services object the loader builds.
#ifndef ICFRAMEWORK_PLUGINLOADER_H
#define ICFRAMEWORK_PLUGINLOADER_H

#include <ic/Error.h>
#include <ic/FunctionalPlugIn.h>
#include <ic/ICforFP.h>
#include <ic/InstrumentationControl.h>
#include <ic/ManagementInterface.h>
#include <icframework/OpenFP.h>

#include <list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace IC {

namespace detail {
class SharedLibrary;
}

// A library that cannot be opened or has no OpenFP.
class PlugInLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What one call of OpenFP handed out.
struct OpenedPlugIn {
    FunctionalPlugIn* plugIn;
    const Error* result;
    bool failed;
};

// One opened plug-in library; destroying it unloads the library.
class PlugInModule {
public:
    explicit PlugInModule(const std::string& path);
    ~PlugInModule();
    PlugInModule(const PlugInModule&) = delete;
    PlugInModule& operator=(const PlugInModule&) = delete;

    const std::string& path() const { return path_; }
    OpenedPlugIn openFP() const;

private:
    std::string path_;
    std::unique_ptr<detail::SharedLibrary> library_;
    OpenFPFunction* openFP_;
};

// A plug-in loaded and initialised by the loader. Destroying it unloads the plug-in object
// (when initialize succeeded), then the library.
class LoadedPlugIn {
public:
    LoadedPlugIn(std::unique_ptr<PlugInModule> module, OpenedPlugIn opened, Error initialized);
    ~LoadedPlugIn();
    LoadedPlugIn(const LoadedPlugIn&) = delete;
    LoadedPlugIn& operator=(const LoadedPlugIn&) = delete;

    const PlugInModule& module() const { return *module_; }
    const OpenedPlugIn& opened() const { return opened_; }
    const Error& initialized() const { return initialized_; }

private:
    std::unique_ptr<PlugInModule> module_;
    OpenedPlugIn opened_;
    Error initialized_;
};

class PlugInLoader {
public:
    // The services object hands out these MIs and this framework; its framework functions
    // accept every request.
    explicit PlugInLoader(InstrumentationControl* ic, const std::list<ManagementInterface*>& mis = {});

    const ICforFP& services() const { return services_; }

    // Calls the plug-in's initialize with the identifier and the loader's services object.
    Error initialize(FunctionalPlugIn& plugIn, unsigned id) const;
    // Opens the library, calls OpenFP, then initialize. Throws PlugInLoadError when the library
    // cannot be opened or OpenFP fails; what initialize throws passes through.
    std::unique_ptr<LoadedPlugIn> load(const std::string& path, unsigned id) const;

private:
    ICforFP services_;
};

// The version description a library file carries, or nothing when it has none.
std::optional<std::string> readVersionDescription(const std::string& path);

// The plug-in library files of a folder (fpNNNN... with the platform's library suffix), sorted
// by name.
std::vector<std::string> findPlugIns(const std::string& folder);

// The library name of a plug-in file: the file name without folder and suffix.
std::string plugInName(const std::string& path);

} // namespace IC

#endif

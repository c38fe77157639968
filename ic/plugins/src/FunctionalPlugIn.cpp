// The functional plug-in template. Every plug-in library is this file built with its row of
// the plug-in table (PlugInTable.cmake), given as:
//   QV_FP_CLASS      the class name without its namespace, also the source file name logged
//   QV_FP_KIND       the node kind the plug-in hands to the composite base
//   QV_FP_COMPONENT  the logger component name
// Everything but OpenFP stays inside the library, so each library keeps its own module values
// however many plug-ins share the process.
#include <ic/CompositeFP.h>
#include <icframework/OpenFP.h>
#include <ktlogger/LogPair.h>
#include <qv/export.h>

#include "PlugInLogLines.h"

#include <string>
#include <type_traits>

#define QV_FP_TEXT(token) #token
#define QV_FP_NAME(token) QV_FP_TEXT(token)

namespace IC {

class QV_FP_CLASS : public CompositeFP {
public:
    Error initialize(unsigned id, const ICforFP& fp) override;
    ~QV_FP_CLASS() override;
};

} // namespace IC

namespace {

constexpr int logLevel = 3000;
const char* const sourceFile = QV_FP_NAME(QV_FP_CLASS);

// The module values, made at load in this order and destroyed in the reverse order at unload.
IC::Error const success(0, IC::Number(0u), "Complete");
IC::QV_FP_CLASS plugIn;
std::string const componentName(QV_FP_COMPONENT);

void logEvent(const char* function, int line, const char* text)
{
    KTLog::logPair(function, sourceFile, line, componentName, logLevel, text);
}

} // namespace

QV_C_EXPORT bool OpenFP(IC::FunctionalPlugIn** object, const IC::Error** result)
{
    logEvent("IC::OpenFP", IC::plugInLogLines::openFPEntry, "OpenFP: Entry");
    *object = &plugIn;
    *result = &success;
    logEvent("IC::OpenFP", IC::plugInLogLines::openFPReturn, "OpenFP: Return");
    return false;
}

static_assert(std::is_same<decltype(OpenFP), OpenFPFunction>::value, "OpenFP has the loader's signature");

IC::Error IC::QV_FP_CLASS::initialize(unsigned id, const ICforFP& fp)
{
    static const char function[] = "IC::" QV_FP_NAME(QV_FP_CLASS) "::initialize";
    logEvent(function, plugInLogLines::initializeEntry, "initialize: Entry");
    Error result = CompositeFP::initialize(id, fp);
    if (result.getStatus() == 0) {
        result = initComposite(QV_FP_KIND, id, fp.getIC());
    }
    logEvent(function, plugInLogLines::initializeReturn, "initialize: Return");
    return result;
}

IC::QV_FP_CLASS::~QV_FP_CLASS() = default;

// What every provider's interface functions and instance builders share: the trace scopes of a
// function, the checks of CMPI objects and property lists, the key reader, the typed property
// setters of a declared class, and the instance names derived from instances.
#ifndef PROVIDERCOMMON_ROAD_H
#define PROVIDERCOMMON_ROAD_H

#include <providercommon/ClassDeclaration.h>
#include <providercommon/Interface.h>
#include <providercommon/Trace.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace RQ {

// The fixed log lines of one function. The line numbers of the ENTERING, EXITING and MESSAGE
// traces are part of each provider's log format: support tools and log readers find an event by
// its function and line, so the numbers stay what the format says whatever line of the source the
// trace point sits on. A function names its lines once, as one set next to it, and its tests
// expect the same numbers.
struct TraceLines {
    int entering;
    int exiting;
};

// The ENTERING and EXITING traces of one function: entry on construction, exit at the exiting
// line when the scope ends, unless the function left otherwise.
class TraceScope {
public:
    TraceScope(TraceScope const&) = delete;
    TraceScope& operator=(TraceScope const&) = delete;
    ~TraceScope();

    // The exit trace now, at another line than the usual one (a path that gives up).
    void exitAt(int line);
    // A path that returns without the exit trace.
    void leaveUntraced() { open_ = false; }
    // A MESSAGE of this function at the line given.
    void message(int line, std::string const& text, int level = TraceLevelFlow) const;

    std::string const& component() const { return component_; }
    char const* file() const { return file_; }
    char const* function() const { return function_; }

protected:
    // Interface functions frame their traces with separators (markProviderEntry/Exit).
    TraceScope(bool interface, std::string const& component, char const* file, char const* function,
               TraceLines lines);
    // An inner function whose entry and exit texts carry its parameters, at the level given.
    TraceScope(std::string const& component, char const* file, char const* function, TraceLines lines, int level,
               std::string parameters);

    // The parameters named by the exit trace from now on.
    void setExitParameters(std::string parameters) { parameters_ = std::move(parameters); }

private:
    bool interface_;
    bool withParameters_ = false;
    int level_ = TraceLevelFlow;
    std::string parameters_;
    std::string const& component_;
    char const* file_;
    char const* function_;
    int exiting_;
    bool open_ = true;
};

// An interface function: markProviderEntry and markProviderExit.
class InterfaceTrace : public TraceScope {
public:
    InterfaceTrace(std::string const& component, char const* file, char const* function, TraceLines lines)
        : TraceScope(true, component, file, function, lines)
    {
    }
};

// An inner function: the same texts with its own function, file and line, without separators.
class InnerTrace : public TraceScope {
public:
    InnerTrace(std::string const& component, char const* file, char const* function, TraceLines lines)
        : TraceScope(false, component, file, function, lines)
    {
    }
};

// An inner function that traces its parameters: "ENTERING: <function>() in <file> [Line: <line>]"
// followed by ",Parameters List: <parameters>", and the same EXITING text, at its own level. The
// exit trace names the parameters given last (exitParameters).
class ParameterTrace : public TraceScope {
public:
    ParameterTrace(std::string const& component, char const* file, char const* function, TraceLines lines,
                   int level, std::string parameters)
        : TraceScope(component, file, function, lines, level, std::move(parameters))
    {
    }

    void exitParameters(std::string parameters) { setExitParameters(std::move(parameters)); }
};

// True for a CMPI object the broker made: not null and with its handle (every CMPI object starts
// with its handle).
inline bool isUsable(void const* object)
{
    return object != nullptr && *static_cast<void* const*>(object) != nullptr;
}

inline bool statusIsOk(CMPIStatus const* status)
{
    return status == nullptr || status->rc == CMPI_RC_OK;
}

// True when a request's property list (null-terminated; null asks for all) names the property,
// matched exactly (case matters).
bool propertyRequested(char const** properties, char const* name);

// The class name of a request path, traced by the function as the VARIABLE "classname" at the
// line given.
std::string tracedClassName(TraceScope const& trace, int line, CMPIObjectPath const* path);

// The text of a CMPI string; "" for none.
std::string textOf(CMPIString const* string);

// The text of a string value, given as a CMPI string or as characters (keys and up-call
// properties may come either way). False, with text unchanged, for a null, missing or non-text
// value.
bool readText(CMPIData const& data, std::string& text);

// Key `index` of a request path as an unsigned number within 0..max: keys of any integer type,
// and decimal text ("48"), since servers may pass keys as text. False for a null, negative,
// non-numeric or out-of-range key, and for a path with fewer keys.
bool readUnsignedKey(CMPIObjectPath const* path, CMPICount index, std::uint64_t max, std::uint64_t& value);

// CIM strings are UTF-8: a text that is valid UTF-8 unchanged, any other read as Latin-1 and
// converted.
std::string cimText(std::string const& text);

// Typed setters of a declared property (ClassDeclaration.h); the CMPI type comes from the class.
void setProperty(CMPIInstance* instance, Property<CMPI_string> property, std::string const& text);
void setProperty(CMPIInstance* instance, Property<CMPI_uint16> property, std::uint16_t number);
void setProperty(CMPIInstance* instance, Property<CMPI_uint64> property, std::uint64_t number);
void setProperty(CMPIInstance* instance, Property<CMPI_uint32> property, std::uint32_t number);
// A reference property: the path it refers to.
void setProperty(CMPIInstance* instance, Property<CMPI_ref> property, CMPIObjectPath const* path);
// A date-time the broker made (newDateTime); nothing is set for none.
void setProperty(CMPIInstance* instance, Property<CMPI_dateTime> property, CMPIDateTime* dateTime);

// Typed keys of an object path; the CMPI type comes from the class.
void addKey(CMPIObjectPath* path, Property<CMPI_string> key, std::string const& text);
void addKey(CMPIObjectPath* path, Property<CMPI_ref> key, CMPIObjectPath const* reference);

// A string array property, one element per text (made with newString, stored when that call
// succeeded), or a uint8 array property of the low byte of each value (stored while the status of
// the broker's last call is success). False, with nothing set, when the broker made no array.
bool setArray(CMPIBroker const* broker, CMPIInstance* instance, Property<CMPI_stringA> property,
              std::vector<std::string> const& texts, CMPIStatus* status);
bool setArray(CMPIBroker const* broker, CMPIInstance* instance, Property<CMPI_uint8A> property,
              std::vector<unsigned> const& values, CMPIStatus* status);
// A uint16 array property of the values, set in order up to the first element the array refuses.
bool setArray(CMPIBroker const* broker, CMPIInstance* instance, Property<CMPI_uint16A> property,
              std::vector<std::uint16_t> const& values, CMPIStatus* status);

// Enumerate instance names from the instances built: for each usable instance its object path with
// the namespace and host given, handed to the result.
void returnInstanceNames(CMPIResult const* result, std::vector<CMPIInstance*> const& instances,
                         std::string const& nameSpace, std::string const& host, CMPIStatus* status);

} // namespace RQ

#endif

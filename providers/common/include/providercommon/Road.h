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

// The fixed log lines of an instance interface function that serves what a collection gathered:
// entry and exit, the VARIABLE of the class name, and the MESSAGE and exit where it gives up.
struct RequestLines : TraceLines {
    int className;
    int failed;
    int failedExit;
};
// getInstance's lines also name where a request path without keys is refused.
struct GetInstanceLines : RequestLines {
    int keyMissing;
};

// The ENTERING and EXITING traces of one function: entry on construction, exit at the exiting
// line when the scope ends, unless the function left otherwise.
class TraceScope {
public:
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;
    ~TraceScope();

    // The exit trace now, at another line than the usual one (a path that gives up).
    void exitAt(int line);
    // A path that returns without the exit trace.
    void leaveUntraced() { open_ = false; }
    // A MESSAGE of this function at the line given.
    void message(int line, const std::string& text, int level = TraceLevelFlow) const;

    const std::string& component() const { return component_; }
    const char* file() const { return file_; }
    const char* function() const { return function_; }

protected:
    // Interface functions frame their traces with separators (markProviderEntry/Exit).
    TraceScope(bool interface, const std::string& component, const char* file, const char* function, TraceLines lines);
    // An inner function whose entry and exit texts carry its parameters, at the level given.
    TraceScope(const std::string& component, const char* file, const char* function, TraceLines lines, int level,
               std::string parameters);

    // The parameters named by the exit trace from now on.
    void setExitParameters(std::string parameters) { parameters_ = std::move(parameters); }

private:
    bool interface_;
    bool withParameters_ = false;
    int level_ = TraceLevelFlow;
    std::string parameters_;
    const std::string& component_;
    const char* file_;
    const char* function_;
    int exiting_;
    bool open_ = true;
};

// An interface function: markProviderEntry and markProviderExit.
class InterfaceTrace : public TraceScope {
public:
    InterfaceTrace(const std::string& component, const char* file, const char* function, TraceLines lines)
        : TraceScope(true, component, file, function, lines)
    {
    }
};

// An inner function: the same texts with its own function, file and line, without separators.
class InnerTrace : public TraceScope {
public:
    InnerTrace(const std::string& component, const char* file, const char* function, TraceLines lines)
        : TraceScope(false, component, file, function, lines)
    {
    }
};

// An inner function that traces its parameters: "ENTERING: <function>() in <file> [Line: <line>]"
// followed by ",Parameters List: <parameters>", and the same EXITING text, at its own level. The
// exit trace names the parameters given last (exitParameters).
class ParameterTrace : public TraceScope {
public:
    ParameterTrace(const std::string& component, const char* file, const char* function, TraceLines lines, int level,
                   std::string parameters)
        : TraceScope(component, file, function, lines, level, std::move(parameters))
    {
    }

    void exitParameters(std::string parameters) { setExitParameters(std::move(parameters)); }
};

// True for a CMPI object the broker made: not null and with its handle (every CMPI object starts
// with its handle).
inline bool isUsable(const void* object)
{
    return object != nullptr && *static_cast<void* const*>(object) != nullptr;
}

// The reference or instance an element of an up-call's enumeration carries; null when it names
// nothing. An element names nothing only when that pointer is null: its state is not read (the
// broker of OpenPegasus hands every element with the null-value flag CMPI_nullValue set beside a
// valid reference or instance), and its type is not examined (an enumeration of names carries
// references, one of instances instances).
inline CMPIObjectPath* upCallReference(const CMPIData& element)
{
    return element.value.ref;
}

inline CMPIInstance* upCallInstance(const CMPIData& element)
{
    return element.value.inst;
}

inline bool statusIsOk(const CMPIStatus* status)
{
    return status == nullptr || status->rc == CMPI_RC_OK;
}

// True when a request's property list (null-terminated; null asks for all) names the property,
// matched exactly (case matters).
bool propertyRequested(const char** properties, const char* name);

// The class name of a path ("" for none); `status` (may be null) receives the broker's status.
std::string classNameOf(const CMPIObjectPath* path, CMPIStatus* status = nullptr);

// The class name of a request path, traced by the function as the VARIABLE "classname" at the
// line given.
std::string tracedClassName(const TraceScope& trace, int line, const CMPIObjectPath* path);

// The text of a CMPI string; "" for none.
std::string textOf(const CMPIString* string);

// The text of a string value, given as a CMPI string or as characters (keys and up-call
// properties may come either way). False, with text unchanged, for a null, missing or non-text
// value.
bool readText(const CMPIData& data, std::string& text);

// Key `index` of a request path as an unsigned number within 0..max: keys of any integer type,
// and decimal text ("48"), since servers may pass keys as text. False for a null, negative,
// non-numeric or out-of-range key, and for a path with fewer keys.
bool readUnsignedKey(const CMPIObjectPath* path, CMPICount index, std::uint64_t max, std::uint64_t& value);

// CIM strings are UTF-8: a text that is valid UTF-8 unchanged, any other read as Latin-1 and
// converted.
std::string cimText(const std::string& text);

// Typed setters of a declared property (ClassDeclaration.h); the CMPI type comes from the class.
void setProperty(CMPIInstance* instance, Property<CMPI_string> property, const std::string& text);
void setProperty(CMPIInstance* instance, Property<CMPI_uint16> property, std::uint16_t number);
void setProperty(CMPIInstance* instance, Property<CMPI_uint64> property, std::uint64_t number);
void setProperty(CMPIInstance* instance, Property<CMPI_uint32> property, std::uint32_t number);
// A reference property: the path it refers to.
void setProperty(CMPIInstance* instance, Property<CMPI_ref> property, const CMPIObjectPath* path);
// A date-time the broker made (newDateTime); nothing is set for none.
void setProperty(CMPIInstance* instance, Property<CMPI_dateTime> property, CMPIDateTime* dateTime);

// Typed keys of an object path; the CMPI type comes from the class.
void addKey(CMPIObjectPath* path, Property<CMPI_string> key, const std::string& text);
void addKey(CMPIObjectPath* path, Property<CMPI_ref> key, const CMPIObjectPath* reference);

// A string array property, one element per text (made with newString, stored when that call
// succeeded), or a uint8 array property of the low byte of each value (stored while the status of
// the broker's last call is success). False, with nothing set, when the broker made no array.
bool setArray(const CMPIBroker* broker, CMPIInstance* instance, Property<CMPI_stringA> property,
              const std::vector<std::string>& texts, CMPIStatus* status);
bool setArray(const CMPIBroker* broker, CMPIInstance* instance, Property<CMPI_uint8A> property,
              const std::vector<unsigned>& values, CMPIStatus* status);
// A uint16 array property of the values, set in order up to the first element the array refuses.
bool setArray(const CMPIBroker* broker, CMPIInstance* instance, Property<CMPI_uint16A> property,
              const std::vector<std::uint16_t>& values, CMPIStatus* status);

// Enumerate instance names from the instances built: for each usable instance its object path with
// the namespace and host given, handed to the result.
void returnInstanceNames(const CMPIResult* result, const std::vector<CMPIInstance*>& instances,
                         const std::string& nameSpace, const std::string& host, CMPIStatus* status);

} // namespace RQ

#endif

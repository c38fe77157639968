// Builds the instances of one request of the record log provider: Windows_RecordLog from the local
// event logs, Windows_LogEntry, Windows_UseOfLog and Windows_LogManagesRecord from up-calls for
// their QvoRQ_ counterparts in root/qvose.
#ifndef RECORDLOG_RECORDLOGOBJECTFACTORY_H
#define RECORDLOG_RECORDLOGOBJECTFACTORY_H

#include <cmpi/CmpiFunctions.h>

#include <string>
#include <vector>

namespace RQ {
namespace RecordLogComposite {

// The logger component of the library, and the component of its broker traces.
extern std::string const RecordLogLogComponent;
extern const char* const RecordLogTraceComponent;

// Lives for one interface call.
class CompositeRecordLogObjectFactory {
public:
    CompositeRecordLogObjectFactory();

    // Appends the instances of the class (one of the four, compared without case) in collection
    // order: 0. For any other class 1, with nothing appended. Up-calls report into `status`.
    // Throws RQ::InstrumentationException when the event logs cannot be read.
    int getAllRecordLogCMPIInstances(const CMPIBroker* broker, const CMPIContext* context,
                                     const CMPIObjectPath* requestPath, const std::string& className,
                                     const char** properties, std::vector<CMPIInstance*>& instances,
                                     CMPIStatus* status) const;

    // New instances on a path in the request's namespace with the factory's host name, filtered to
    // the requested properties (null: all) and the class's keys; null when the broker made none.
    CMPIInstance* makeLinuxRecordLogInstance(const CMPIBroker* broker, const CMPIObjectPath* requestPath,
                                             const char** properties, CMPIStatus* status) const;
    CMPIInstance* makeLinuxLogEntryInstance(const CMPIBroker* broker, const CMPIObjectPath* requestPath,
                                            const char** properties, CMPIStatus* status) const;
    CMPIInstance* makeLinuxUseOfLogInstance(const CMPIBroker* broker, const CMPIObjectPath* requestPath,
                                            const char** properties, CMPIStatus* status) const;
    CMPIInstance* makeLinuxLogManagesRecordInstance(const CMPIBroker* broker, const CMPIObjectPath* requestPath,
                                                    const char** properties, CMPIStatus* status) const;

    // False for Windows_RecordLog and Windows_LogEntry (without case), true for any other name.
    static bool isAssociationClass(const std::string& className);
    // True for Windows_RecordLog, without regard to case.
    static bool isRecordLogClass(const std::string& className);

    const std::string& dnsHostName() const { return dnsHostName_; }

private:
    static std::string getDnsHostName();

    std::string dnsHostName_;
};

} // namespace RecordLogComposite
} // namespace RQ

#endif

// Builds the QvoLMR_RawSMBIOSTable instances of one request from the records of one walk.
#ifndef RAWSMBIOS_RAWSMBIOSOBJECTFACTORY_H
#define RAWSMBIOS_RAWSMBIOSOBJECTFACTORY_H

#include "RawSmbios.h"

#include <cmpi/CmpiFunctions.h>

#include <string>
#include <vector>

namespace RQ {
namespace RawSmbiosComposite {

// The served class, whatever class a request names.
extern const char* const RawSmbiosClassName;

// Lives for one interface call: walks the tree on construction.
class RawSmbiosObjectFactory {
public:
    explicit RawSmbiosObjectFactory(const char* className);

    // Records after a complete walk; 0 after a walk that failed.
    unsigned recordCount() const { return recordCount_; }
    const RawSmbiosRecords& records() const { return records_; }
    // True when the walk ended with an exception; failureText() then says why.
    bool walkFailed() const { return walkFailed_; }
    const std::string& failureText() const { return failureText_; }

private:
    unsigned recordCount_ = 0;
    RawSmbiosRecords records_;
    bool walkFailed_ = false;
    std::string failureText_;
};

// One instance of a record with the requested properties (null: all), or null when the broker
// could not make its path; what newInstance returned when that failed.
CMPIInstance* makeRawSmbiosInstance(const CMPIBroker* broker, const CMPIObjectPath* requestPath,
                                    const RawSmbiosRecord& record, const char** properties, CMPIStatus* status);

// Appends one instance per record, in ascending Handle order (null ones included); 1 when there
// are no records.
int getAllCompositeRawSmbiosCMPIInstances(const CMPIBroker* broker, const CMPIObjectPath* requestPath,
                                          const RawSmbiosRecords& records, const char** properties,
                                          std::vector<CMPIInstance*>& instances, CMPIStatus* status);

} // namespace RawSmbiosComposite
} // namespace RQ

#endif

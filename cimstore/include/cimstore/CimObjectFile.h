// CIM instances kept in a record file: one record per instance, keyed by the text of its
// object path, holding the instance (without qualifiers) as one CIM-XML INSTANCE element.
// Every operation holds the file's lock throughout. The caller opens and closes the file.
#ifndef CIMSTORE_CIMOBJECTFILE_H
#define CIMSTORE_CIMOBJECTFILE_H

#include <cimstore/Api.h>

#include <Pegasus/Common/CIMInstance.h>
#include <rqcommon/DataFile.h>

namespace RQ {

class CIMSTORE_API CimObjectFile : public DataFile {
public:
    explicit CimObjectFile(const Pegasus::String& fileName);
    // Closes the file when it is open.
    ~CimObjectFile() override;

    // CIM_ERR_ALREADY_EXISTS when an instance with an equal path is stored;
    // CIM_ERR_INVALID_PARAMETER when the path's text holds a NUL character.
    void createInstance(const Pegasus::CIMInstance& instance);
    // Replaces the stored instance with an equal path in one write; CIM_ERR_NOT_FOUND.
    void modifyInstance(const Pegasus::CIMInstance& instance);
    // CIM_ERR_NOT_FOUND.
    void deleteInstance(const Pegasus::CIMObjectPath& path);
    // CIM_ERR_NOT_FOUND.
    Pegasus::CIMInstance getInstance(const Pegasus::CIMObjectPath& path);
    // The stored instances whose host, namespace and class equal the filter's where the filter
    // has them (without case); the filter's keys play no part.
    Pegasus::Array<Pegasus::CIMInstance> enumerateInstances(const Pegasus::CIMObjectPath& filter);
    Pegasus::Array<Pegasus::CIMObjectPath> enumerateInstanceNames(const Pegasus::CIMObjectPath& filter);

private:
    static Pegasus::CIMInstance _stripped(const Pegasus::CIMInstance& instance);
    static void _writeRecord(const Pegasus::CIMInstance& instance, Record& record);
    static Pegasus::CIMInstance _readRecord(const Record& record);
    static bool _passes(const Pegasus::CIMObjectPath& filter, const Pegasus::CIMObjectPath& path);
    // Index of the first record whose path equals the path; size() when none.
    std::size_t _find(const Pegasus::CIMObjectPath& path);
};

} // namespace RQ

#endif

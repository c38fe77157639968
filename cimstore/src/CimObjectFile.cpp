/*
 * Keeps CIM instances as DataFile records keyed by the text of their object paths. Every public
 * operation first takes FileLock, and lookups go through _find, which parses every key back into a
 * path and compares it with the one asked for. Writes pass the instance through _stripped and then
 * _writeRecord; reads use _readRecord, which gives the instance the path parsed from the key. The
 * two enumerations walk every record and keep those whose key path matches under _passes.
 */
#include <cimstore/CimObjectFile.h>
#include <cimstore/Conversions.h>

#include <Pegasus/Common/XmlReader.h>
#include <Pegasus/Common/XmlWriter.h>

#include <vector>

namespace RQ {

using Pegasus::CIMException;
using Pegasus::CIMInstance;
using Pegasus::CIMObjectPath;

// The name goes through make_wstring, so any text after a NUL in it is dropped.
CimObjectFile::CimObjectFile(const Pegasus::String& fileName) : DataFile(File::Path(make_wstring(fileName))) {}

CimObjectFile::~CimObjectFile()
{
    if (isOpen()) {
        close();
    }
}

// Removes the instance's qualifiers and those of each property; each loop removes index 0 until
// the count is 0.
CIMInstance CimObjectFile::_stripped(const CIMInstance& instance)
{
    // Plain copies share the caller's instance: strip a clone.
    CIMInstance copy = instance.clone();
    while (copy.getQualifierCount() > 0) {
        copy.removeQualifier(0);
    }
    for (Pegasus::Uint32 i = 0; i < copy.getPropertyCount(); ++i) {
        Pegasus::CIMProperty property = copy.getProperty(i);
        while (property.getQualifierCount() > 0) {
            property.removeQualifier(0);
        }
    }
    return copy;
}

void CimObjectFile::_writeRecord(const CIMInstance& instance, Record& record)
{
    // The key is the full path text, so two paths are the same record only if _find's == holds
    // between them once parsed.
    Pegasus::String const key = instance.getPath().toString();
    // The key ends at its first NUL: a path holding one could never be found again.
    if (length(key) != key.size()) {
        throw CIMException(Pegasus::CIM_ERR_INVALID_PARAMETER, Pegasus::String::EMPTY);
    }
    Pegasus::Buffer data;
    Pegasus::XmlWriter::appendInstanceElement(data, instance, true, true, Pegasus::CIMPropertyList());
    record.setKey(make_wstring(key));
    record.setData(std::vector<unsigned char>(data.getData(), data.getData() + data.size()));
}

CIMInstance CimObjectFile::_readRecord(const Record& record)
{
    // The path comes from the key, not from the XML; the data is copied with a NUL added because
    // the parser here takes a terminated text.
    const CIMObjectPath path(make_String(record.getKey()));
    std::vector<char> text(record.getData().begin(), record.getData().end());
    text.push_back('\0');
    CIMInstance instance;
    try {
        Pegasus::XmlParser parser(text.data());
        if (!Pegasus::XmlReader::getInstanceElement(parser, instance)) {
            throw Pegasus::XmlException("no INSTANCE element");
        }
    } catch (const Pegasus::XmlException& e) {
        throw Pegasus::XmlException(Pegasus::String("record \"") + path.toString() + Pegasus::String("\": ") +
                                    e.getMessage());
    }
    instance.setPath(path);
    return instance;
}

// An empty host, a null namespace or a null class in the filter matches any path; set parts
// compare without case, and keys are never compared.
bool CimObjectFile::_passes(const CIMObjectPath& filter, const CIMObjectPath& path)
{
    using Pegasus::String;
    if (filter.getHost().size() != 0 && !String::equalNoCase(filter.getHost(), path.getHost())) {
        return false;
    }
    if (!filter.getNameSpace().isNull() &&
        !String::equalNoCase(filter.getNameSpace().getString(), path.getNameSpace().getString())) {
        return false;
    }
    return filter.getClassName().isNull() ||
           String::equalNoCase(filter.getClassName().getString(), path.getClassName().getString());
}

// A linear walk that parses each key; the caller holds the lock, so comparing the result with
// size() afterwards still means not found.
std::size_t CimObjectFile::_find(const CIMObjectPath& path)
{
    std::size_t const n = size();
    for (std::size_t i = 0; i < n; ++i) {
        if (path == CIMObjectPath(make_String((*this)[i].getKey()))) {
            return i;
        }
    }
    return n;
}

void CimObjectFile::createInstance(const CIMInstance& instance)
{
    FileLock lock(*this);
    // Duplicates are found by comparing parsed paths, not key text, so two texts of an equal path
    // still clash.
    if (_find(instance.getPath()) != size()) {
        throw CIMException(Pegasus::CIM_ERR_ALREADY_EXISTS, Pegasus::String::EMPTY);
    }
    Record record;
    // _writeRecord throws for a path holding a NUL before insert, so the file is left unchanged.
    _writeRecord(_stripped(instance), record);
    insert(record);
}

void CimObjectFile::modifyInstance(const CIMInstance& instance)
{
    FileLock lock(*this);
    std::size_t const index = _find(instance.getPath());
    if (index == size()) {
        throw CIMException(Pegasus::CIM_ERR_NOT_FOUND, Pegasus::String::EMPTY);
    }
    Record record;
    _writeRecord(_stripped(instance), record);
    // One write: the old record is never gone without the new one in its place.
    replace((*this)[index], record);
}

void CimObjectFile::deleteInstance(const CIMObjectPath& path)
{
    FileLock lock(*this);
    std::size_t const index = _find(path);
    if (index == size()) {
        throw CIMException(Pegasus::CIM_ERR_NOT_FOUND, Pegasus::String::EMPTY);
    }
    // Removes by the record itself, as read at the found index.
    remove((*this)[index]);
}

CIMInstance CimObjectFile::getInstance(const CIMObjectPath& path)
{
    FileLock lock(*this);
    std::size_t const index = _find(path);
    if (index == size()) {
        throw CIMException(Pegasus::CIM_ERR_NOT_FOUND, Pegasus::String::EMPTY);
    }
    return _readRecord((*this)[index]);
}

Pegasus::Array<CIMInstance> CimObjectFile::enumerateInstances(const CIMObjectPath& filter)
{
    FileLock lock(*this);
    Pegasus::Array<CIMInstance> result;
    std::size_t const n = size();
    for (std::size_t i = 0; i < n; ++i) {
        const Record& record = (*this)[i];
        // Parses the key to test the filter; _readRecord parses it again for the instance's path.
        if (_passes(filter, CIMObjectPath(make_String(record.getKey())))) {
            result.append(_readRecord(record));
        }
    }
    return result;
}

Pegasus::Array<CIMObjectPath> CimObjectFile::enumerateInstanceNames(const CIMObjectPath& filter)
{
    FileLock lock(*this);
    Pegasus::Array<CIMObjectPath> result;
    std::size_t const n = size();
    for (std::size_t i = 0; i < n; ++i) {
        const CIMObjectPath path(make_String((*this)[i].getKey()));
        if (_passes(filter, path)) {
            result.append(path);
        }
    }
    return result;
}

} // namespace RQ

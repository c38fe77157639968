// The walk of the SMBIOS table nodes: one RawSmbiosRecord per structure, keyed by its Handle.
#ifndef RAWSMBIOS_RAWSMBIOS_H
#define RAWSMBIOS_RAWSMBIOS_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace RQ {
namespace RawSmbiosComposite {

// The logger component of every log event of this library.
extern std::string const RawSmbiosLogComponent;
// The component of the broker traces of this library.
extern const char* const RawSmbiosTraceComponent;

// One SMBIOS structure as read from its node. Numbers not given by the node stay 0.
class RawSmbiosRecord {
public:
    RawSmbiosRecord() = default;

    // The node description without leading and trailing spaces.
    std::string getDescription() const;
    std::uint16_t getHandle() const { return handle_; }
    std::uint16_t getStructureLength() const { return structureLength_; }
    std::uint16_t getType() const { return type_; }
    std::uint16_t getNumberOfString() const { return numberOfString_; }
    std::vector<unsigned> getDataTable() const { return dataTable_; }
    std::vector<std::string> getStringTable() const { return stringTable_; }
    // The tables without a copy, for building instances.
    const std::vector<unsigned>& dataTable() const { return dataTable_; }
    const std::vector<std::string>& stringTable() const { return stringTable_; }

    void setDescription(const std::string& description) { description_ = description; }
    void setDescription(std::string&& description) { description_ = std::move(description); }
    void setHandle(unsigned value) { handle_ = static_cast<std::uint16_t>(value); }
    void setStructureLength(unsigned value) { structureLength_ = static_cast<std::uint16_t>(value); }
    void setType(unsigned value) { type_ = static_cast<std::uint16_t>(value); }
    void setNumberOfString(unsigned value) { numberOfString_ = static_cast<std::uint16_t>(value); }
    void setDataTable(const std::vector<unsigned>& value) { dataTable_ = value; }
    void setDataTable(std::vector<unsigned>&& value) { dataTable_ = std::move(value); }
    void setStringTable(const std::vector<std::string>& value) { stringTable_ = value; }
    void setStringTable(std::vector<std::string>&& value) { stringTable_ = std::move(value); }

private:
    std::string description_;
    std::uint16_t handle_ = 0;
    std::uint16_t structureLength_ = 0;
    std::uint16_t type_ = 0;
    std::uint16_t numberOfString_ = 0;
    std::vector<unsigned> dataTable_;
    std::vector<std::string> stringTable_;
};

// Records by their Handle, ascending.
using RawSmbiosRecords = std::map<unsigned, RawSmbiosRecord>;

// Fills `records` from the tree: 0 after a complete walk, 1 when the walk ended with an exception
// (its what() text goes into `failure`). A node whose Handle cannot be read or is above 65535 is
// left out.
int getRawSmbiosInstances(RawSmbiosRecords& records, std::string& failure);

} // namespace RawSmbiosComposite
} // namespace RQ

#endif

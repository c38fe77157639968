/*
 * Maps node-kind and property names to their lexicon numbers. Both tables are built from the
 * lexicon's X-macro lists, and each entry pairs the stringized name with its value. lookUp scans
 * one table in order and accepts either an exact name or a decimal string equal to some entry's
 * value.
 */
#include "Tree.h"

#include <cstdlib>

namespace RQ {
namespace envelope {
namespace {

struct Entry {
    const char* name;
    unsigned value;
};

#define RQ_LEXICON_ENTRY(name, value) {#name, value},
const Entry nodeTypes[] = {RQ_NODELEXICON_NODE_TYPES(RQ_LEXICON_ENTRY)};
const Entry properties[] = {RQ_NODELEXICON_PROPERTIES(RQ_LEXICON_ENTRY)};
#undef RQ_LEXICON_ENTRY

// A name of the table, or the decimal number of one of its entries.
template <std::size_t N>
bool lookUp(Entry const (&table)[N], const std::string& name, unsigned& value)
{
    // Nine digits at most keeps strtoul within 32 bits. "0042" matches value 42, while "-1" or
    // "1e3" goes to name matching and fails.
    const bool digits = !name.empty() && name.size() <= 9 && name.find_first_not_of("0123456789") == std::string::npos;
    const unsigned number = digits ? static_cast<unsigned>(std::strtoul(name.c_str(), nullptr, 10)) : 0;
    for (const Entry& entry : table) {
        if ((digits && entry.value == number) || (!digits && name == entry.name)) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

} // namespace

bool nodeTypeFromName(const std::string& name, unsigned& value)
{
    return lookUp(nodeTypes, name, value);
}

bool propertyFromName(const std::string& name, unsigned& value)
{
    return lookUp(properties, name, value);
}

} // namespace envelope
} // namespace RQ

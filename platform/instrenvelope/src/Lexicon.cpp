#include "Tree.h"

#include <cstdlib>

namespace RQ {
namespace envelope {
namespace {

struct Entry {
    char const* name;
    unsigned value;
};

#define RQ_LEXICON_ENTRY(name, value) {#name, value},
Entry const nodeTypes[] = {RQ_NODELEXICON_NODE_TYPES(RQ_LEXICON_ENTRY)};
Entry const properties[] = {RQ_NODELEXICON_PROPERTIES(RQ_LEXICON_ENTRY)};
#undef RQ_LEXICON_ENTRY

// A name of the table, or the decimal number of one of its entries.
template <std::size_t N>
bool lookUp(Entry const (&table)[N], std::string const& name, unsigned& value)
{
    bool const digits = !name.empty() && name.size() <= 9 && name.find_first_not_of("0123456789") == std::string::npos;
    unsigned const number = digits ? static_cast<unsigned>(std::strtoul(name.c_str(), nullptr, 10)) : 0;
    for (Entry const& entry : table) {
        if ((digits && entry.value == number) || (!digits && name == entry.name)) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

} // namespace

bool nodeTypeFromName(std::string const& name, unsigned& value)
{
    return lookUp(nodeTypes, name, value);
}

bool propertyFromName(std::string const& name, unsigned& value)
{
    return lookUp(properties, name, value);
}

} // namespace envelope
} // namespace RQ

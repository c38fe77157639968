// Printing of instances and object paths: readable text (one property a line) and CIM-XML.
#ifndef CIMHOST_FORMAT_H
#define CIMHOST_FORMAT_H

#include <cimhost/Value.h>

#include <string>

namespace cimhost {

// "instance of Class" and its path, then one "Name = value" line a property; every text through
// terminalText, quoted strings with '"' and '\\' escaped by '\\'.
std::string instanceText(const InstanceData& instance);
// VALUE.NAMEDINSTANCE: INSTANCENAME (class and key bindings) and INSTANCE with its properties.
std::string instanceXml(const InstanceData& instance);
// INSTANCENAME element of a path.
std::string instanceNameXml(const ObjectPathData& path);
// Text with &, <, >, " and ' replaced by their entities, tab, line feed and carriage return as
// character references, and what XML 1.0 cannot carry (other control characters, U+FFFE, U+FFFF)
// and every ill-formed UTF-8 sequence (such as a Latin-1 byte) as the replacement character
// U+FFFD: the result is always well-formed UTF-8.
std::string xmlEscape(const std::string& text);
// Text safe to write to a terminal: control characters (U+0000 to U+001F, U+007F) become \xHH,
// C1 controls (U+0080 to U+009F) \u00HH, and each byte of an ill-formed UTF-8 sequence \xHH;
// everything else is kept.
std::string terminalText(const std::string& text);

} // namespace cimhost

#endif

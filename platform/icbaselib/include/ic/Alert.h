// An alert passed between the framework and the plug-ins.
#ifndef IC_ALERT_H
#define IC_ALERT_H

#include <rqcommon/DateTime.h>

#include <cstdint>
#include <list>
#include <string>

namespace IC {

// Copy construction, assignment and destruction are member-wise.
struct Alert {
    RQ::DateTime time;
    std::uint8_t kind = 0;
    std::uint8_t severity = 0;
    std::uint32_t sensor = 0;
    std::list<std::string> nodes;
    std::string text;
};

} // namespace IC

#endif

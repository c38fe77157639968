// The line numbers every functional plug-in logs its four events with (the lines of the
// plug-in's own source file in the agent as shipped).
#ifndef IC_PLUGINS_PLUGINLOGLINES_H
#define IC_PLUGINS_PLUGINLOGLINES_H

namespace IC {
namespace plugInLogLines {

constexpr int openFPEntry = 60;
constexpr int openFPReturn = 63;
constexpr int initializeEntry = 78;
constexpr int initializeReturn = 84;

} // namespace plugInLogLines
} // namespace IC

#endif

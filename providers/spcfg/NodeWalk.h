// The builders' walk over the tree's nodes of one kind and description.
#ifndef SPCFG_NODEWALK_H
#define SPCFG_NODEWALK_H

#include "SpConfig.h"

#include <instrenvelope/Instrumentation.h>

#include <exception>
#include <string>

namespace RQ {
namespace SPConfigComposite {

// Calls visit(cursor) for every node of the kind whose description is exactly the one given, in
// cursor order, until visit returns false. A walk that throws leaves {1, failedText followed by
// the reason} in the status, when one is given.
template <typename Visit>
WalkEnd walkNodes(const CMPIBroker* broker, CMPIStatus* status, NodeLexicon::NodeType kind, const char* description,
                  const char* failedText, Visit&& visit)
{
    try {
        Instrumentation cursor;
        cursor.selectNode(kind);
        if (!cursor) {
            return WalkEnd::NoNodes;
        }
        for (; cursor; ++cursor) {
            if (cursor.getNodeDescription() == description && !visit(static_cast<const Instrumentation&>(cursor))) {
                return WalkEnd::Stopped;
            }
        }
        return WalkEnd::Complete;
    } catch (const std::exception& e) {
        recordFailure(broker, status, (failedText + std::string(e.what())).c_str());
        return WalkEnd::Threw;
    }
}

} // namespace SPConfigComposite
} // namespace RQ

#endif

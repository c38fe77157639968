// Test hook: while a script lives, the composite plug-in base answers as it is told and records
// what it is asked. One script at a time.
#ifndef ICFRAMEWORK_TESTING_COMPOSITEFPSCRIPT_H
#define ICFRAMEWORK_TESTING_COMPOSITEFPSCRIPT_H

#include <ic/CompositeFP.h>

#include <memory>
#include <string>
#include <vector>

namespace IC {
namespace testing {

struct InitCompositeCall {
    const CompositeFP* plugIn;
    unsigned nodeKind;
    unsigned id;
    InstrumentationControl* ic;
};

// Thrown by the base when the script says so.
struct ScriptedFailure {
    std::string message;
};

class CompositeFPScript {
public:
    CompositeFPScript();
    ~CompositeFPScript();
    CompositeFPScript(const CompositeFPScript&) = delete;
    CompositeFPScript& operator=(const CompositeFPScript&) = delete;

    // The base's initialize answers this instead of doing its own work.
    void answerInitialize(const Error& answer);
    // The base's initialize throws a ScriptedFailure with this message.
    void failInitialize(const std::string& message);
    // initComposite records the call and answers this instead of doing its own work.
    void answerInitComposite(const Error& answer);
    void failInitComposite(const std::string& message);

    std::vector<InitCompositeCall> initCompositeCalls() const;
    // Plug-in objects whose base was constructed, and destroyed, while the script lived.
    std::vector<const CompositeFP*> constructed() const;
    std::vector<const CompositeFP*> destroyed() const;

    struct Hooks;

private:
    std::unique_ptr<Hooks> hooks_;
};

} // namespace testing
} // namespace IC

#endif

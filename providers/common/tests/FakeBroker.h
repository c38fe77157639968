// Just enough of a broker for the support code: strings, traces, a result that counts its
// completion signals and an object path with a number of keys, all of one value.
#ifndef PROVIDERCOMMON_TESTS_FAKEBROKER_H
#define PROVIDERCOMMON_TESTS_FAKEBROKER_H

#include <cmpi/CmpiFunctions.h>

#include <deque>
#include <string>
#include <vector>

// The broker, result and path all carry this object as their hdl, so the captureless lambdas in
// their function tables reach its fields through it; the fake must stay at one address and outlive
// every handle taken from it, hence copying is deleted.
struct FakeBroker {
    struct Trace {
        CMPILevel level;
        std::string component;
        std::string text;
        // True where the trace call also passed a CMPIString, of which only its null-ness is
        // recorded.
        bool hasString;
    };

    FakeBroker()
    {
        stringFt.ftVersion = 200;
        stringFt.getCharPtr = [](const CMPIString* s, CMPIStatus*) -> const char* {
            return static_cast<std::string const*>(s->hdl)->c_str();
        };
        eft.ftVersion = 200;
        // Deques are used because push_back keeps earlier elements at their addresses, so every
        // CMPIString returned earlier, and the text it points to, stays valid as more are made.
        eft.newString = [](const CMPIBroker* mb, const char* text, CMPIStatus*) -> CMPIString* {
            FakeBroker* self = static_cast<FakeBroker*>(mb->hdl);
            self->texts.emplace_back(text);
            self->strings.push_back(CMPIString{&self->texts.back(), &self->stringFt});
            return &self->strings.back();
        };
        eft.trace = [](const CMPIBroker* mb, CMPILevel level, const char* component, const char* text,
                       const CMPIString* string) -> CMPIStatus {
            static_cast<FakeBroker*>(mb->hdl)->traces.push_back(Trace{level, component, text, string != nullptr});
            return CMPIStatus{CMPI_RC_OK, nullptr};
        };
        broker.hdl = this;
        broker.eft = &eft;
        resultFt.ftVersion = 200;
        resultFt.returnDone = [](const CMPIResult* r) -> CMPIStatus {
            ++static_cast<FakeBroker*>(r->hdl)->doneCount;
            return CMPIStatus{CMPI_RC_OK, nullptr};
        };
        result.hdl = this;
        result.ft = &resultFt;
        pathFt.ftVersion = 200;
        pathFt.getKeyCount = [](const CMPIObjectPath* op, CMPIStatus*) -> CMPICount {
            return static_cast<FakeBroker*>(op->hdl)->keyCount;
        };
        // Every index below keyCount yields the one stored key; with keyCount 1, index 0 returns
        // key, while index 1 sets NO_SUCH_PROPERTY where a status is given and returns a null
        // value.
        pathFt.getKeyAt = [](const CMPIObjectPath* op, CMPICount index, CMPIString**, CMPIStatus* rc) -> CMPIData {
            FakeBroker const* self = static_cast<FakeBroker*>(op->hdl);
            if (index >= self->keyCount) {
                if (rc != nullptr) {
                    rc->rc = CMPI_RC_ERR_NO_SUCH_PROPERTY;
                }
                return CMPIData{0, CMPI_nullValue, {}};
            }
            return self->key;
        };
        path.hdl = this;
        path.ft = &pathFt;
    }
    FakeBroker(const FakeBroker&) = delete;
    FakeBroker& operator=(const FakeBroker&) = delete;

    CMPIBrokerEncFT eft{};
    CMPIBroker broker{};
    CMPIStringFT stringFt{};
    CMPIResultFT resultFt{};
    CMPIResult result{};
    CMPIObjectPathFT pathFt{};
    CMPIObjectPath path{};
    std::deque<std::string> texts;
    std::deque<CMPIString> strings;
    std::vector<Trace> traces;
    // Each returnDone on result adds one, so a test can check that a request signalled completion
    // exactly once.
    unsigned doneCount = 0;
    // Zero by default, which makes the path one without keys.
    CMPICount keyCount = 0;
    CMPIData key{}; // every key of the path
};

#endif

/*
 * Calls the demo library's factory exports directly with FakeBroker objects, without a CIM host.
 * It checks the function tables they return, the not-supported stubs for unnamed entries, the one
 * broker handle each provider name keeps, and the getInstance key guard. Every check reads the
 * fake's captured strings, traces and completion count.
 */
#include "DemoProvider.h"
#include "FakeBroker.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Reads a status message through the string's own table; a null message gives a null pointer,
// which EXPECT_STREQ treats as equal only to another null.
const char* text(const CMPIString* s)
{
    return s != nullptr ? s->ft->getCharPtr(s, nullptr) : nullptr;
}

TEST(ProviderInterface, TablesCarryVersionsNamesAndFunctions)
{
    FakeBroker fake;
    // Starts as FAILED, so finding it unchanged shows the factories write nothing into the status
    // they are handed.
    CMPIStatus untouched{CMPI_RC_ERR_FAILED, nullptr};
    CMPIInstanceMI* instance = DemoProvider_Create_InstanceMI(&fake.broker, nullptr, &untouched);
    CMPIMethodMI* method = DemoProvider_Create_MethodMI(&fake.broker, nullptr, &untouched);
    CMPIAssociationMI* association = DemoProvider_Create_AssociationMI(&fake.broker, nullptr, &untouched);
    CMPIIndicationMI* indication = DemoProvider_Create_IndicationMI(&fake.broker, nullptr, &untouched);
    EXPECT_EQ(untouched.rc, CMPI_RC_ERR_FAILED) << "the status is left alone";
    ASSERT_TRUE(instance && method && association && indication);
    EXPECT_EQ(instance->hdl, nullptr);
    // Repeated calls, even with a null status, hand back the same object, so every caller shares
    // one table per kind.
    EXPECT_EQ(DemoProvider_Create_InstanceMI(&fake.broker, nullptr, nullptr), instance) << "one static object";

    struct Versions {
        const char* table;
        int ftVersion;
        int miVersion;
    };
    for (const Versions& v : {Versions{"instance", instance->ft->ftVersion, instance->ft->miVersion},
                              Versions{"method", method->ft->ftVersion, method->ft->miVersion},
                              Versions{"association", association->ft->ftVersion, association->ft->miVersion},
                              Versions{"indication", indication->ft->ftVersion, indication->ft->miVersion}}) {
        EXPECT_EQ(v.ftVersion, 200) << v.table;
        EXPECT_EQ(v.miVersion, 200) << v.table;
    }
    EXPECT_STREQ(instance->ft->miName, "instanceDemoProvider");
    EXPECT_STREQ(method->ft->miName, "methodDemoProvider");
    EXPECT_STREQ(association->ft->miName, "associationDemoProvider");
    // The indication name begins with a capital I, unlike the three lowercase prefixes.
    EXPECT_STREQ(indication->ft->miName, "IndicationDemoProvider");

    EXPECT_EQ(instance->ft->enumerateInstanceNames, &Demo::enumNames);
    EXPECT_EQ(instance->ft->getInstance, &Demo::getInstance);
    EXPECT_EQ(method->ft->invokeMethod, &Demo::invokeMethod);
    // The instance table's unnamed cleanup answers OK, whereas the other unnamed entries below,
    // and the method cleanup set to Provider_NotSupported, answer NOT_SUPPORTED with no message.
    const CMPIStatus cleanup = instance->ft->cleanup(instance, nullptr, 0);
    EXPECT_EQ(cleanup.rc, CMPI_RC_OK);
    EXPECT_EQ(cleanup.msg, nullptr);
    for (const CMPIStatus& st :
         {instance->ft->createInstance(instance, nullptr, nullptr, nullptr, nullptr),
          instance->ft->modifyInstance(instance, nullptr, nullptr, nullptr, nullptr, nullptr),
          instance->ft->deleteInstance(instance, nullptr, nullptr, nullptr),
          instance->ft->execQuery(instance, nullptr, nullptr, nullptr, "q", "WQL"),
          method->ft->cleanup(method, nullptr, 1), indication->ft->enableIndications(indication, nullptr)}) {
        EXPECT_EQ(st.rc, CMPI_RC_ERR_NOT_SUPPORTED);
        EXPECT_EQ(st.msg, nullptr);
    }
}

// All kinds of one provider name share its one broker handle; the later call wins.
TEST(ProviderInterface, OneBrokerHandlePerProviderLaterCallWins)
{
    FakeBroker first;
    FakeBroker second;
    // The instance and method factories of one name store their broker in the same place, so the
    // handle read back follows whichever factory ran last, whatever its kind.
    DemoProvider_Create_InstanceMI(&first.broker, nullptr, nullptr);
    EXPECT_EQ(RQ::ProviderBroker::DemoProvider().get(), &first.broker);
    CMPIMethodMI* method = DemoProvider_Create_MethodMI(&second.broker, nullptr, nullptr);
    EXPECT_EQ(RQ::ProviderBroker::DemoProvider().get(), &second.broker);

    // invokeMethod makes its message through the current handle, so the text lands in the second
    // fake only.
    const CMPIStatus st = method->ft->invokeMethod(method, nullptr, nullptr, nullptr, "Nope", nullptr, nullptr);
    EXPECT_EQ(st.rc, CMPI_RC_ERR_METHOD_NOT_FOUND);
    EXPECT_STREQ(text(st.msg), "Method not found");
    EXPECT_TRUE(first.texts.empty()) << "the message is made by the later broker";
    EXPECT_EQ(second.texts.size(), 1u);
}

TEST(ProviderInterface, StatusWithoutBrokerHasNoMessage)
{
    const CMPIStatus st = RQ::statusWithMessage(nullptr, CMPI_RC_ERR_FAILED, "lost");
    EXPECT_EQ(st.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(st.msg, nullptr);
}

// getInstance without keys: status 1 with the text, one broker trace, completion signalled.
TEST(ProviderInterface, KeyGuardRejectsAPathWithoutKeys)
{
    FakeBroker fake;
    CMPIInstanceMI* mi = DemoProvider_Create_InstanceMI(&fake.broker, nullptr, nullptr);
    // keyCount is still zero, so the path has no keys and the guard rejects it.
    const CMPIStatus st = mi->ft->getInstance(mi, nullptr, &fake.result, &fake.path, nullptr);
    EXPECT_EQ(st.rc, CMPI_RC_ERR_FAILED);
    EXPECT_STREQ(text(st.msg), "At least one key should be passed");
    ASSERT_EQ(fake.traces.size(), 1u);
    EXPECT_EQ(fake.traces[0].level, CMPI_LEV_INFO);
    EXPECT_EQ(fake.traces[0].component, "DemoProvider");
    EXPECT_EQ(fake.traces[0].text, "At least one key should be passed");
    EXPECT_FALSE(fake.traces[0].hasString);
    EXPECT_EQ(fake.doneCount, 1u);

    fake.keyCount = 1;
    // With one key the guard lets the request through; getInstance then signals completion itself,
    // raising the count to 2 without a new trace.
    EXPECT_EQ(mi->ft->getInstance(mi, nullptr, &fake.result, &fake.path, nullptr).rc, CMPI_RC_OK);
    EXPECT_EQ(fake.traces.size(), 1u);
    EXPECT_EQ(fake.doneCount, 2u);
    EXPECT_FALSE(RQ::requestHasKeys(nullptr));
}

} // namespace

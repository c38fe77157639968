// The demo provider library loaded by the CIM host through its factory exports, as a CIM server
// loads a provider: the key guard and the broker handle seen from the broker's side.
#include <cimhost/testing/HostTesting.h>
#include <cmpi/CmpiMacros.h>
#include <providercommon/Road.h>

#include <gtest/gtest.h>

namespace {

using cimhost::CimHost;
using cimhost::MIKind;
using cimhost::Response;
using cimhost::testing::classPath;
using cimhost::testing::HostProbe;

constexpr char kNamespace[] = "root/qvose";

void load(CimHost& host)
{
    host.loadClasses(std::string(DEMO_DATA) + "/demo-classes.json");
    host.loadProvider("DemoProvider", DEMO_PROVIDER);
}

TEST(ProviderRoad, EveryInterfaceKindIsExported)
{
    CimHost host;
    load(host);
    for (MIKind kind : {MIKind::Instance, MIKind::Method, MIKind::Association, MIKind::Indication}) {
        EXPECT_TRUE(host.hasInterface("DemoProvider", kind));
    }
    EXPECT_FALSE(host.hasInterface("DemoProvider", MIKind::Property));
}

// getInstance without keys: status 1 with the text, one broker trace, completion signalled.
TEST(ProviderRoad, KeyGuardThroughTheBroker)
{
    CimHost host;
    HostProbe probe(host);
    load(host);
    probe.clearTraces();
    const Response r = host.getInstance(classPath(kNamespace, "Demo_Thing"));
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_TRUE(r.hasMessage);
    EXPECT_EQ(r.message, "At least one key should be passed");
    EXPECT_EQ(r.doneCount, 1u);
    EXPECT_TRUE(r.instances.empty());
    const auto traces = probe.traces();
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].level, 1);
    EXPECT_EQ(traces[0].component, "DemoProvider");
    EXPECT_EQ(traces[0].text, "At least one key should be passed");
    EXPECT_FALSE(traces[0].hasString);

    const Response keyed =
        host.getInstance(classPath(kNamespace, "Demo_Thing", {{"Id", cimhost::Value::ofString("1")}}));
    EXPECT_EQ(keyed.rc, CMPI_RC_OK);
    EXPECT_EQ(keyed.doneCount, 1u);
    EXPECT_EQ(probe.traces().size(), 1u);
}

// The library keeps one broker handle per provider name: the broker of the later factory call
// makes the messages and receives the traces.
TEST(ProviderRoad, OneBrokerHandlePerProviderLaterCallWins)
{
    CimHost first;
    HostProbe firstProbe(first);
    load(first);
    CimHost second;
    HostProbe secondProbe(second);
    load(second);
    firstProbe.clearTraces();
    secondProbe.clearTraces();

    const Response r = first.getInstance(classPath(kNamespace, "Demo_Thing"));
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, "At least one key should be passed");
    EXPECT_TRUE(firstProbe.traces().empty());
    EXPECT_EQ(secondProbe.traces().size(), 1u);

    const Response m =
        first.invokeMethod(classPath(kNamespace, "Demo_Thing", {{"Id", cimhost::Value::ofString("1")}}), "Reset", {});
    EXPECT_EQ(m.rc, CMPI_RC_ERR_METHOD_NOT_FOUND);
    EXPECT_EQ(m.message, "Method not found");
}

} // namespace

namespace {

// A date-time the broker made is set as a date-time of the same moment; none sets nothing.
TEST(ProviderRoad, DateTimeSetterKeepsTheBrokersDateTime)
{
    CimHost host;
    const CMPIBroker* broker = host.broker();
    constexpr RQ::Property<CMPI_dateTime> kWhen{"When", false};
    constexpr RQ::Property<CMPI_dateTime> kNever{"Never", false};
    CMPIObjectPath* path = CMNewObjectPath(broker, kNamespace, "Road_Event", nullptr);
    CMPIInstance* instance = CMNewInstance(broker, path, nullptr);
    CMPIDateTime* now = CMNewDateTime(broker, nullptr);
    ASSERT_TRUE(RQ::isUsable(instance));
    ASSERT_TRUE(RQ::isUsable(now));

    RQ::setProperty(instance, kWhen, now);
    RQ::setProperty(instance, kNever, nullptr);

    CMPIStatus status{CMPI_RC_OK, nullptr};
    const CMPIData when = instance->ft->getProperty(instance, "When", &status);
    ASSERT_EQ(status.rc, CMPI_RC_OK);
    ASSERT_EQ(when.type, CMPI_dateTime);
    EXPECT_EQ(CMGetBinaryFormat(when.value.dateTime, nullptr), CMGetBinaryFormat(now, nullptr));
    instance->ft->getProperty(instance, "Never", &status);
    EXPECT_EQ(status.rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
}

} // namespace

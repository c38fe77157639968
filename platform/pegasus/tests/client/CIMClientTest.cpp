#include <Pegasus/Client/CIMClient.h>
#include <Pegasus/Testing/CIMTestServer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace Pegasus {
namespace {

class CIMClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.useAsLocalServer();
        client.setTimeout(5000);
        client.connectLocal();
    }

    CIMTestServer server;
    CIMClient client;
};

TEST_F(CIMClientTest, CreateInstanceSendsTheInstanceAndReturnsTheServersPath)
{
    CIMInstance instance(CIMName("CIM_IndicationFilter"));
    instance.addProperty(CIMProperty(CIMName("Name"), CIMValue(String("a <b> & \"c\" \xc3\xa9"))));
    instance.addProperty(CIMProperty(CIMName("SourceNamespace"), CIMValue(String("root/qvorq"))));
    instance.addProperty(CIMProperty(CIMName("State"), CIMValue(Uint16(2))));

    const CIMObjectPath path = client.createInstance(CIMNamespaceName("root/qvorq"), instance);

    ASSERT_EQ(server.requests().size(), 1u);
    const RecordedRequest r = server.requests()[0];
    EXPECT_EQ(r.problem, "");
    EXPECT_EQ(r.target, "/cimom");
    EXPECT_EQ(r.header("cimmethod"), "CreateInstance");
    EXPECT_EQ(r.header("cimobject"), "root/qvorq");
    EXPECT_EQ(r.nameSpace, "root/qvorq");
    EXPECT_TRUE(r.newInstance.identical(instance));
    EXPECT_TRUE(path.identical(testServerPathOf(instance))) << path.toString().getCString().str();
}

TEST_F(CIMClientTest, InvokeMethodOnAClassAndOnAnInstance)
{
    const Array<CIMParamValue> in{CIMParamValue(String("text"), CIMValue(String("x\"y")), true),
                                  CIMParamValue(String("kind"), CIMValue(Uint16(4)), true)};
    Array<CIMParamValue> out;
    const CIMValue result =
        client.invokeMethod(CIMNamespaceName("root/PG_InterOp"),
                            CIMObjectPath(String(), CIMNamespaceName("root/PG_InterOp"), CIMName("PG_SSLCertificate")),
                            CIMName("addCertificate"), in, out);
    EXPECT_EQ(result, CIMValue(Uint32(0)));
    client.invokeMethod(
        CIMNamespaceName("root/qvorq"),
        CIMObjectPath(String(), CIMNamespaceName("root/qvorq"), CIMName("Qvo_EndpointRegistration"),
                      Array<CIMKeyBinding>{CIMKeyBinding(CIMName("Identifier"), String("a b"), CIMKeyBinding::STRING)}),
        CIMName("generateIndication"), in, out);

    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const RecordedRequest& r : requests) {
        EXPECT_EQ(r.problem, "");
        ASSERT_EQ(r.parameters.size(), 2u);
        EXPECT_EQ(r.parameters[0].name, "text");
        EXPECT_EQ(r.parameters[0].paramType, "string");
        EXPECT_EQ(r.parameters[0].value, "x\"y");
        EXPECT_EQ(r.parameters[1].paramType, "uint16");
        EXPECT_EQ(r.parameters[1].value, "4");
    }
    EXPECT_EQ(requests[0].className, "PG_SSLCertificate");
    EXPECT_TRUE(requests[0].keys.empty());
    EXPECT_EQ(requests[0].header("cimobject"), "root/PG_InterOp:PG_SSLCertificate");
    EXPECT_EQ(requests[1].keys, (std::vector<std::pair<std::string, std::string>>{{"Identifier", "a b"}}));
    // Sent as %22a%20b%22; the server's HTTP library hands header values on unescaped.
    EXPECT_EQ(requests[1].header("cimobject"), "root/qvorq:Qvo_EndpointRegistration.Identifier=\"a b\"");
}

TEST_F(CIMClientTest, OutParametersAndReturnValueAreRead)
{
    server.script({CIMTestServer::raw(
        200, "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" "
             "PROTOCOLVERSION=\"1.0\"><SIMPLERSP><METHODRESPONSE NAME=\"m\"><RETURNVALUE PARAMTYPE=\"string\"><VALUE>"
             "done</VALUE></RETURNVALUE><PARAMVALUE NAME=\"count\" PARAMTYPE=\"uint32\"><VALUE>7</VALUE></PARAMVALUE>"
             "</METHODRESPONSE></SIMPLERSP></MESSAGE></CIM>")});
    Array<CIMParamValue> out;
    const CIMValue result = client.invokeMethod(CIMNamespaceName("root/qvorq"),
                                                CIMObjectPath(String(), CIMNamespaceName("root/qvorq"), CIMName("C")),
                                                CIMName("m"), Array<CIMParamValue>(), out);
    EXPECT_EQ(result, CIMValue(String("done")));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].getParameterName(), String("count"));
    EXPECT_EQ(out[0].getValue(), CIMValue(Uint32(7)));
}

TEST_F(CIMClientTest, ErrorAnswersBecomeCIMExceptionsWithTheirCode)
{
    server.script(
        {CIMTestServer::error(CIM_ERR_ALREADY_EXISTS, "in place"), CIMTestServer::error(CIM_ERR_INVALID_CLASS)});
    const CIMInstance instance(CIMName("C"));
    Array<CIMParamValue> out;
    try {
        client.createInstance(CIMNamespaceName("root/qvorq"), instance);
        FAIL() << "no exception";
    } catch (const CIMException& e) {
        EXPECT_EQ(e.getCode(), CIM_ERR_ALREADY_EXISTS);
        EXPECT_EQ(e.getMessage(), String("in place"));
    }
    try {
        client.invokeMethod(CIMNamespaceName("root/qvorq"),
                            CIMObjectPath(String(), CIMNamespaceName("root/qvorq"), CIMName("C")), CIMName("m"),
                            Array<CIMParamValue>(), out);
        FAIL() << "no exception";
    } catch (const CIMException& e) {
        EXPECT_EQ(e.getCode(), CIM_ERR_INVALID_CLASS);
    }
}

struct BrokenAnswer {
    const char* what;
    int status;
    const char* body;
};

class CIMClientBrokenAnswerTest : public CIMClientTest, public ::testing::WithParamInterface<BrokenAnswer> {};

TEST_P(CIMClientBrokenAnswerTest, IsAResponseException)
{
    server.script({CIMTestServer::raw(GetParam().status, GetParam().body)});
    EXPECT_THROW(client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C"))),
                 CIMClientResponseException)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CIMClientBrokenAnswerTest,
    ::testing::Values(
        BrokenAnswer{"HTTP error", 500, ""}, BrokenAnswer{"not XML", 200, "<CIM"},
        BrokenAnswer{"no CIM", 200, "<OTHER/>"},
        BrokenAnswer{"other message ID", 200,
                     "<CIM><MESSAGE ID=\"9\"><SIMPLERSP><IMETHODRESPONSE NAME=\"CreateInstance\"><IRETURNVALUE>"
                     "<INSTANCENAME CLASSNAME=\"C\"/></IRETURNVALUE></IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>"},
        BrokenAnswer{"other method", 200,
                     "<CIM><MESSAGE ID=\"1\"><SIMPLERSP><IMETHODRESPONSE NAME=\"DeleteInstance\"><IRETURNVALUE/>"
                     "</IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>"},
        BrokenAnswer{"no path", 200,
                     "<CIM><MESSAGE ID=\"1\"><SIMPLERSP><IMETHODRESPONSE NAME=\"CreateInstance\"><IRETURNVALUE/>"
                     "</IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>"},
        BrokenAnswer{"error code not a number", 200,
                     "<CIM><MESSAGE ID=\"1\"><SIMPLERSP><IMETHODRESPONSE NAME=\"CreateInstance\"><ERROR CODE=\"x\"/>"
                     "</IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>"},
        BrokenAnswer{"bad class name", 200,
                     "<CIM><MESSAGE ID=\"1\"><SIMPLERSP><IMETHODRESPONSE NAME=\"CreateInstance\"><IRETURNVALUE>"
                     "<INSTANCENAME CLASSNAME=\"1C\"/></IRETURNVALUE></IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>"}));

TEST(CIMClientConnection, RefusedConnectionAndNoConnection)
{
    int port = 0;
    {
        CIMTestServer gone;
        port = gone.port();
    }
    setTestEnvironment("QV_CIMSERVER_PORT", std::to_string(port).c_str());
    CIMClient client;
    client.setTimeout(2000);
    EXPECT_THROW(client.connectLocal(), CannotConnectException);
    EXPECT_THROW(client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C"))),
                 NotConnectedException);
    for (const char* bad : {"0", "65536", "5988x", ""}) {
        setTestEnvironment("QV_CIMSERVER_PORT", bad);
        if (std::getenv("QV_CIMSERVER_PORT") == nullptr) {
            continue; // Windows removes a variable set to nothing
        }
        EXPECT_THROW(client.connectLocal(), CannotConnectException) << bad;
    }
}

TEST_F(CIMClientTest, AnAnswerLaterThanTheTimeoutIsATimeout)
{
    server.script({CIMTestServer::stall(std::chrono::milliseconds(3000))});
    client.setTimeout(300);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C"))),
                 ConnectionTimeoutException);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
}

struct LanguageCase {
    const char* lcAll;
    const char* lang;
    const char* expected;
};

class CIMClientLanguageTest : public CIMClientTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(CIMClientLanguageTest, DefaultLanguagesComeFromTheLocale)
{
    setTestEnvironment("LC_ALL", GetParam().lcAll);
    setTestEnvironment("LC_MESSAGES", nullptr);
    setTestEnvironment("LANG", GetParam().lang);
    client.setRequestDefaultLanguages();
    client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C")));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("accept-language"), GetParam().expected);
    setTestEnvironment("LC_ALL", nullptr);
    setTestEnvironment("LANG", nullptr);
}

INSTANTIATE_TEST_SUITE_P(Locales, CIMClientLanguageTest,
                         ::testing::Values(LanguageCase{nullptr, "de_DE.UTF-8", "de-DE"},
                                           LanguageCase{"fr_FR@euro", "de_DE.UTF-8", "fr-FR"},
                                           LanguageCase{nullptr, "C", ""}, LanguageCase{nullptr, nullptr, ""},
                                           LanguageCase{nullptr, "en\r\nX-Injected: 1", ""}));

} // namespace
} // namespace Pegasus

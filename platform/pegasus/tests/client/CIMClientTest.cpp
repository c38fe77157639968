/*
 * Drives CIMClient against an in-process CIM test server and checks both what goes on the wire and
 * what the client makes of the answers. It covers the requests for CreateInstance and method
 * calls, how answers, errors and broken answers are read, time-outs and a size limit, the Local
 * authentication challenge, and the Accept-Language header. Fixtures point the client at the
 * server through QV_CIMSERVER_PORT before connecting, and tests script the server's answers before
 * the call. The authentication tests give the client and the server a private temporary folder.
 * They check that no hostile challenge makes the client send a file's text.
 */
#include <Pegasus/Client/CIMClient.h>
#include <Pegasus/Testing/CIMTestServer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#if !defined(_WIN32)
#include <unistd.h>
#endif
#if defined(__linux__)
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

namespace Pegasus {
namespace {

class CIMClientTest : public ::testing::Test {
protected:
    // The port setting is put in place before connectLocal; the 5 s time-out bounds any test whose
    // server does not answer.
    void SetUp() override
    {
        server.useAsLocalServer();
        client.setTimeout(5000);
        client.connectLocal();
    }

    // Declared before client, so the client is destroyed first and the server outlives the
    // connection.
    CIMTestServer server;
    CIMClient client;
};

TEST_F(CIMClientTest, CreateInstanceSendsTheInstanceAndReturnsTheServersPath)
{
    CIMInstance instance(CIMName("CIM_IndicationFilter"));
    // Markup characters, quotes and a two-byte UTF-8 sequence must survive escaping on the way to
    // the server.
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
    // Both calls send the same two parameters; the loop below expects their names, types and
    // values in each recorded request.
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
    // For a class the CIMObject header is namespace:class; for an instance it adds the keys, as
    // the second call shows.
    EXPECT_EQ(requests[0].header("cimobject"), "root/PG_InterOp:PG_SSLCertificate");
    EXPECT_EQ(requests[1].keys, (std::vector<std::pair<std::string, std::string>>{{"Identifier", "a b"}}));
    // Sent as %22a%20b%22; the server's HTTP library hands header values on unescaped.
    EXPECT_EQ(requests[1].header("cimobject"), "root/qvorq:Qvo_EndpointRegistration.Identifier=\"a b\"");
}

TEST_F(CIMClientTest, OutParametersAndReturnValueAreRead)
{
    // A method response with a string return value and one uint32 out parameter.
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

TEST_F(CIMClientTest, OutParametersOfFormsNotModelledAreSkipped)
{
    // The return value is of type object and most parameters come in forms not modelled: a
    // reference array, an instance, a named instance, a class name, an instance name, a class and
    // an embedded instance. Only count is kept, as the checks below show.
    server.script({CIMTestServer::raw(
        200,
        "<CIM><MESSAGE ID=\"1\"><SIMPLERSP><METHODRESPONSE NAME=\"m\">"
        "<RETURNVALUE PARAMTYPE=\"object\"><VALUE>&lt;INSTANCE CLASSNAME=\"E\"/&gt;</VALUE></RETURNVALUE>"
        "<PARAMVALUE NAME=\"refs\" PARAMTYPE=\"reference\"><VALUE.REFARRAY><VALUE.REFERENCE>"
        "<INSTANCENAME CLASSNAME=\"C\"/></VALUE.REFERENCE></VALUE.REFARRAY></PARAMVALUE>"
        "<PARAMVALUE NAME=\"count\" PARAMTYPE=\"uint32\"><VALUE>7</VALUE></PARAMVALUE>"
        "<PARAMVALUE NAME=\"instance\"><INSTANCE CLASSNAME=\"E\"><PROPERTY NAME=\"p\" TYPE=\"string\">"
        "<VALUE>v</VALUE></PROPERTY></INSTANCE></PARAMVALUE>"
        "<PARAMVALUE NAME=\"named\"><VALUE.NAMEDINSTANCE><INSTANCENAME CLASSNAME=\"E\"/><INSTANCE CLASSNAME=\"E\"/>"
        "</VALUE.NAMEDINSTANCE></PARAMVALUE>"
        "<PARAMVALUE NAME=\"className\"><CLASSNAME NAME=\"E\"/></PARAMVALUE>"
        "<PARAMVALUE NAME=\"instanceName\"><INSTANCENAME CLASSNAME=\"E\"/></PARAMVALUE>"
        "<PARAMVALUE NAME=\"class\"><CLASS NAME=\"E\"/></PARAMVALUE>"
        "<PARAMVALUE NAME=\"embedded\" PARAMTYPE=\"instance\"><VALUE>&lt;INSTANCE CLASSNAME=\"E\"/&gt;</VALUE>"
        "</PARAMVALUE></METHODRESPONSE></SIMPLERSP></MESSAGE></CIM>")});
    Array<CIMParamValue> out;
    const CIMValue result = client.invokeMethod(CIMNamespaceName("root/qvorq"),
                                                CIMObjectPath(String(), CIMNamespaceName("root/qvorq"), CIMName("C")),
                                                CIMName("m"), Array<CIMParamValue>(), out);
    // A return value in a form that is not read is null, not an error.
    EXPECT_TRUE(result.isNull());
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].getParameterName(), String("count"));
    EXPECT_EQ(out[0].getValue(), CIMValue(Uint32(7)));
}

TEST_F(CIMClientTest, ErrorAnswersBecomeCIMExceptionsWithTheirCode)
{
    // Two answers, in order, one for each operation below.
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

struct ErrorCodeCase {
    const char* name;
    const char* code;
    const char* description; // null: no DESCRIPTION
    CIMStatusCode status;
    const char* message;
};

class CIMClientErrorCodeTest : public CIMClientTest, public ::testing::WithParamInterface<ErrorCodeCase> {};

// The message is the server's description as it wrote it (a CIM server names the code in it), or
// the code's name when it gave none; a code the client does not know is CIM_ERR_FAILED, with the
// server's code before its text.
TEST_P(CIMClientErrorCodeTest, TheMessageIsTheServersDescriptionAndUnknownCodesAreFailures)
{
    const ErrorCodeCase& c = GetParam();
    // A missing description leaves the attribute out entirely, rather than empty.
    std::string const description =
        c.description == nullptr ? "" : std::string(" DESCRIPTION=\"") + c.description + "\"";
    server.script({CIMTestServer::raw(
        200, std::string("<CIM><MESSAGE ID=\"1\"><SIMPLERSP><IMETHODRESPONSE NAME=\"CreateInstance\"><ERROR CODE=\"") +
                 c.code + "\"" + description + "/></IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>")});
    try {
        client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C")));
        FAIL() << "no exception";
    } catch (const CIMException& e) {
        EXPECT_EQ(int(e.getCode()), int(c.status));
        EXPECT_EQ(e.getMessage().getCString().str(), c.message);
    }
}

// Codes 17, 20 and 28 keep their number, while 18, 29, 32, 78 and the largest 32-bit value become
// CIM_ERR_FAILED (1) with "status code N" put before any description; one more than that largest
// value is a broken answer, tested further on.
INSTANTIATE_TEST_SUITE_P(
    Codes, CIMClientErrorCodeTest,
    ::testing::Values(
        ErrorCodeCase{"NamedByTheServer", "6", "CIM_ERR_NOT_FOUND: PG_SSLCertificate", CIMStatusCode(6),
                      "CIM_ERR_NOT_FOUND: PG_SSLCertificate"},
        ErrorCodeCase{"NotNamedByTheServer", "6", "PG_SSLCertificate", CIMStatusCode(6), "PG_SSLCertificate"},
        ErrorCodeCase{"NoDescription", "11", nullptr, CIMStatusCode(11), "CIM_ERR_ALREADY_EXISTS"},
        ErrorCodeCase{"Code17", "17", "the server's text", CIMStatusCode(17), "the server's text"},
        ErrorCodeCase{"Code18", "18", "the server's text", CIMStatusCode(1), "status code 18: the server's text"},
        ErrorCodeCase{"Code20", "20", "the server's text", CIMStatusCode(20), "the server's text"},
        ErrorCodeCase{"Code28", "28", "the server's text", CIMStatusCode(28), "the server's text"},
        ErrorCodeCase{"Code29", "29", "the server's text", CIMStatusCode(1), "status code 29: the server's text"},
        ErrorCodeCase{"Code32", "32", "the server's text", CIMStatusCode(1), "status code 32: the server's text"},
        ErrorCodeCase{"Code78NoDescription", "78", nullptr, CIMStatusCode(1), "status code 78"},
        ErrorCodeCase{"CodeOf32Bits", "4294967295", "the server's text", CIMStatusCode(1),
                      "status code 4294967295: the server's text"}),
    [](const ::testing::TestParamInfo<ErrorCodeCase>& info) { return std::string(info.param.name); });

// A CreateInstance answer whose path holds a reference key nested levels deep, the innermost a
// string with a quote (so each level escapes more).
std::string nestedReferenceAnswer(const std::string& messageId, int levels)
{
    // The innermost key holds a string with an escaped quote, and each pass wraps the path so far
    // as the reference key r of another instance name.
    std::string path = "<INSTANCENAME CLASSNAME=\"C\"><KEYBINDING NAME=\"k\"><KEYVALUE>a&quot;b</KEYVALUE></KEYBINDING>"
                       "</INSTANCENAME>";
    for (int i = 0; i < levels; ++i) {
        path = "<INSTANCENAME CLASSNAME=\"C\"><KEYBINDING NAME=\"r\"><VALUE.REFERENCE>" + path +
               "</VALUE.REFERENCE></KEYBINDING></INSTANCENAME>";
    }
    // The ID must match the client's own: successive requests of one client expect 1, then 2.
    return "<CIM><MESSAGE ID=\"" + messageId + "\"><SIMPLERSP><IMETHODRESPONSE NAME=\"CreateInstance\"><IRETURNVALUE>" +
           path + "</IRETURNVALUE></IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>";
}

TEST_F(CIMClientTest, NestedReferenceKeysAreReadWithinABoundOfTheAnswer)
{
    server.script({CIMTestServer::raw(200, nestedReferenceAnswer("1", 2))});
    const CIMObjectPath path = client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C")));
    // Each reference level escapes the quotes and backslashes of the level inside it, so the
    // backslashes before the inner quote go from 1 to 3 to 7.
    EXPECT_EQ(path.toString().getCString().str(), R"x(C.r=(reference)"C.r=(reference)\"C.k=\\\"a\\\\\\\"b\\\"\"")x");

    // Each level doubles the text of the innermost key: 24 levels would make about 2^24 times
    // its text, from an answer of a few kilobytes.
    server.script({CIMTestServer::raw(200, nestedReferenceAnswer("2", 24))});
    try {
        client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C")));
        FAIL() << "no exception";
    } catch (const CIMClientResponseException& e) {
        EXPECT_NE(e.getMessage().getCString().str().find("reference keys make more text than the document allows"),
                  std::string::npos)
            << e.getMessage().getCString().str();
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

// Each case breaks the answer at one level: HTTP status, XML, the CIM element, message ID, method
// name, return value, error code or class name.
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
        BrokenAnswer{"error code past 32 bits", 200,
                     "<CIM><MESSAGE ID=\"1\"><SIMPLERSP><IMETHODRESPONSE NAME=\"CreateInstance\">"
                     "<ERROR CODE=\"4294967296\"/></IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>"},
        BrokenAnswer{"error code not a number", 200,
                     "<CIM><MESSAGE ID=\"1\"><SIMPLERSP><IMETHODRESPONSE NAME=\"CreateInstance\"><ERROR CODE=\"x\"/>"
                     "</IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>"},
        BrokenAnswer{"bad class name", 200,
                     "<CIM><MESSAGE ID=\"1\"><SIMPLERSP><IMETHODRESPONSE NAME=\"CreateInstance\"><IRETURNVALUE>"
                     "<INSTANCENAME CLASSNAME=\"1C\"/></IRETURNVALUE></IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>"}));

TEST(CIMClientConnection, RefusedConnectionAndNoConnection)
{
    // A server is made and destroyed at once to get a port that nothing listens on.
    int port = 0;
    {
        CIMTestServer gone;
        port = gone.port();
    }
    setTestEnvironment("QV_CIMSERVER_PORT", std::to_string(port).c_str());
    CIMClient client;
    client.setTimeout(2000);
    // The refused connect throws, and the client then counts as not connected.
    EXPECT_THROW(client.connectLocal(), CannotConnectException);
    EXPECT_THROW(client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C"))),
                 NotConnectedException);
    // Zero, a port past 65535, trailing text and an empty setting are each refused.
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
    // The answer would come after a minute: the operation ends long before it, however busy the
    // machine. The time-out leaves time for the challenge that comes first.
    server.script({CIMTestServer::stall(std::chrono::seconds(60))});
    client.setTimeout(5000);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C"))),
                 ConnectionTimeoutException);
    // 30 s is far below the 60 s stall, so passing shows that the time-out ended the call.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    // The operation itself reached the server: the time-out is the answer's, not the challenge's.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CIMClientTest, AnAnswerTrickledPastTheTimeoutIsATimeout)
{
    // One blank every 100 ms for 30 s: every read is in time, the whole answer is not. The
    // time-out ends the operation long before the server would.
    server.script({CIMTestServer::trickle(std::chrono::milliseconds(100), std::chrono::seconds(30))});
    client.setTimeout(5000);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C"))),
                 ConnectionTimeoutException);
    // The trickle would last 30 s; ending in under 20 s shows that the time-out bounds the whole
    // answer, not each read.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CIMClientTest, AnAnswerOfMoreThan16MiBIsRefused)
{
    const std::size_t limit = 16 * 1024 * 1024;
    // The bound is checked here, not the time: one answer of 16 MiB through Wine's sockets takes
    // 2 to 3 s, and up to 45 s seen on two busy cores, past the fixture's time-out.
    client.setTimeout(120000);
    // The limit itself and one byte more; only the second must name the size in its message.
    for (std::size_t bytes : {limit, limit + 1}) {
        server.script({CIMTestServer::flood(bytes)});
        try {
            client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C")));
            FAIL() << "no exception";
        } catch (const CIMClientResponseException& e) {
            // 16 MiB of blanks is read, and is no CIM-XML.
            EXPECT_EQ(e.getMessage().getCString().str().find("larger than 16777216 bytes") != std::string::npos,
                      bytes > limit)
                << e.getMessage().getCString().str();
        }
    }
}

// A CIM server that speaks the "Local" scheme, with its challenge files in a folder of the test's
// own that the client's setting names.
class LocalAuthenticationTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // Counts the tests, so each gets its own folder even when the clock reads the same twice.
        static int count = 0;
        // The challenge folder sits inside base, so cases can change base's rights without
        // touching the system's temporary folder.
        base = std::filesystem::temp_directory_path() /
               ("cimclient-auth-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
                std::to_string(++count));
        folder = (base / "localauth").generic_string();
        std::filesystem::create_directories(folder);
        server.useAsLocalServer();
        // The client's setting and the server's folder name the same place.
        setTestEnvironment("QV_CIMSERVER_LOCALAUTH_DIR", folder.c_str());
        server.requireLocalAuthentication(folder);
        client.setTimeout(5000);
    }
    void TearDown() override
    {
        setTestEnvironment("QV_CIMSERVER_LOCALAUTH_DIR", nullptr);
        std::error_code ec;
        // Rights are given back first, since cases may take them from base and remove_all could
        // then not reach inside it.
        std::filesystem::permissions(base, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(base, ec);
    }

    // A file that only its owner may read and write, as the CIM server makes a challenge file.
    std::string write(const std::string& path, const std::string& content) const
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        return path;
    }

    // A file outside the challenge folder, whose text no request may carry.
    std::string secret() const { return write((base / "secret.txt").generic_string(), "SECRET-TEXT"); }
    // A file in the challenge folder that would be answered but for what a case does to it.
    std::string inFolder() const { return write(folder + "/cimclient_x", "SECRET-TEXT"); }

    std::filesystem::path base;
    std::string folder;
    CIMTestServer server;
    CIMClient client;
};

TEST_F(LocalAuthenticationTest, TheFirstRequestIsChallengedAndAnsweredOnTheSameConnection)
{
    client.connectLocal();
    client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C")));
    client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("D")));

    // No request of the connection check: the first request is the operation, challenged.
    const std::vector<RecordedRequest> all = server.allRequests();
    // The first operation, unauthenticated and challenged, its retry with the answer, and the
    // second operation.
    ASSERT_EQ(all.size(), 3u);
    ASSERT_EQ(server.challenges().size(), 1u);
    const std::string path = server.challenges()[0].first;
    const std::string text = server.challenges()[0].second;
    // The challenge names a file in the configured folder whose name begins with cimclient_.
    EXPECT_EQ(path.rfind(folder + "/cimclient_", 0), 0u) << path;

    const std::string first = all[0].header("pegasusauthorization");
    ASSERT_GT(first.size(), 8u);
    EXPECT_EQ(first.substr(0, 7), "Local \"");
    EXPECT_EQ(first.back(), '"');
    // The user between "Local \"" (7 characters) and the closing quote; for Local "bob", of size
    // 11, substr(7, 3) gives bob. A colon, quote or blank in it would break the answer's fields.
    const std::string user = first.substr(7, first.size() - 8);
    EXPECT_EQ(user.find_first_of(":\" "), std::string::npos) << user;
    for (const RecordedRequest& r : all) {
        EXPECT_EQ(r.httpMethod, "POST");
        EXPECT_EQ(r.problem, "");
        // All requests came from one client port, so on one connection.
        EXPECT_EQ(r.remotePort, all[0].remotePort);
    }
    EXPECT_FALSE(all[0].authenticated);
    // The answer joins user, file path and file text with colons inside the quotes.
    EXPECT_EQ(all[1].header("pegasusauthorization"), "Local \"" + user + ":" + path + ":" + text + "\"");
    EXPECT_TRUE(all[1].authenticated);
    // The connection stays authenticated: the next operation names the user only.
    EXPECT_EQ(all[2].header("pegasusauthorization"), "Local \"" + user + "\"");
    EXPECT_TRUE(all[2].authenticated);
}

// Ownership by another user is made with chown, which needs root; such cases are skipped
// elsewhere, as in the Windows form (whose owners and access lists Wine does not keep).
const int anotherUser = 12345;

bool giveToAnotherUser(const std::string& path)
{
#if defined(_WIN32)
    (void)path;
    return false;
#else
    // lchown changes the link itself, not what it points to, which the link case needs; it fails
    // unless the process may change owners.
    return ::lchown(path.c_str(), anotherUser, anotherUser) == 0;
#endif
}

// chmod of path (a folder or file), or false in the Windows form, whose rights are no mode.
bool setMode(const std::filesystem::path& path, std::filesystem::perms mode)
{
#if defined(_WIN32)
    (void)path;
    (void)mode;
    return false;
#else
    std::error_code ec;
    std::filesystem::permissions(path, mode, ec);
    return !ec;
#endif
}

using std::filesystem::perms;
// Mode 0755: all may list and enter, only the owner may write; cases add one more right to it.
const perms folderMode =
    perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec;

struct HostileChallenge {
    const char* name;
    // The path the server names, made in the test's base folder (the challenge folder is
    // base/localauth); empty: the case cannot be made here.
    std::function<std::string(LocalAuthenticationTest&)> make;
    // What the client reports: the challenge left unanswered, or an answer refused whole.
    const char* message = "HTTP status 401";
};

class HostileChallengeTest : public LocalAuthenticationTest, public ::testing::WithParamInterface<HostileChallenge> {};

TEST_P(HostileChallengeTest, IsNotAnswered)
{
    // The case makes its hostile file or folder and may change the client's setting; an empty path
    // skips the case.
    const std::string path = GetParam().make(*this);
    if (path.empty()) {
        GTEST_SKIP() << "cannot be made here";
    }
    server.challengeWith(path);
    client.connectLocal();
    try {
        client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C")));
        FAIL() << "no exception";
    } catch (const CIMClientResponseException& e) {
        // The whole message must match; by default it is the 401 of the challenge left unanswered.
        EXPECT_EQ(e.getMessage(), String(GetParam().message));
    }
    ASSERT_FALSE(server.allRequests().empty());
    for (const RecordedRequest& r : server.allRequests()) {
        const std::string credential = r.header("pegasusauthorization");
        // A colon in the credential would mean a path and text were sent.
        EXPECT_EQ(credential.find(':'), std::string::npos) << credential;
        for (const auto& header : r.headers) {
            EXPECT_EQ(header.second.find("SECRET"), std::string::npos) << header.first << ": " << header.second;
            // Nor may a header carry a control character taken from a file name.
            EXPECT_EQ(header.second.find_first_of("\r\n\x7f"), std::string::npos) << header.first;
        }
        EXPECT_EQ(r.body.find("SECRET"), std::string::npos);
    }
}

// Each case puts SECRET-TEXT where the client must not read it from. The places include outside
// the folder, behind a link or .., under a folder or file that others could write or own, behind a
// name with control characters, past the size limit, next to a quote, or nowhere at all. A sibling
// folder whose name begins like the challenge folder must not pass as inside it.
INSTANTIATE_TEST_SUITE_P(
    Challenges, HostileChallengeTest,
    ::testing::Values(
        HostileChallenge{"OutsideTheFolder", [](LocalAuthenticationTest& t) { return t.secret(); }},
        HostileChallenge{"UpOutOfTheFolder",
                         [](LocalAuthenticationTest& t) {
                             t.secret();
                             // A path that starts in the folder by name but leads out of it
                             // through ..
                             return t.folder + "/../secret.txt";
                         }},
        HostileChallenge{"AFolderWhoseNameBeginsLikeIt",
                         [](LocalAuthenticationTest& t) { return t.write(t.folder + "x/challenge", "SECRET-TEXT"); }},
        HostileChallenge{"ALinkInTheFolder",
                         [](LocalAuthenticationTest& t) {
                             std::error_code ec;
                             // A link inside the folder to the file outside it.
                             std::filesystem::create_symlink(t.secret(), t.folder + "/link", ec);
                             return ec ? std::string() : t.folder + "/link";
                         }},
        HostileChallenge{"AHardLinkInTheFolderToAFileElsewhere",
                         [](LocalAuthenticationTest& t) {
                             std::error_code ec;
                             // Looks like an ordinary file of the folder yet shares its data with
                             // the file outside; the case is skipped when the link cannot be made.
                             std::filesystem::create_hard_link(t.secret(), t.folder + "/cimclient_x", ec);
                             return ec ? std::string() : t.folder + "/cimclient_x";
                         }},
        HostileChallenge{"AFolderSettingThatIsAnotherUsersLinkToAFolderOfSecrets",
                         [](LocalAuthenticationTest& t) {
                             // base/secrets/key, the user's own file, reached through base/link.
                             t.write((t.base / "secrets/key").generic_string(), "SECRET-TEXT");
                             std::string const link = (t.base / "link").generic_string();
                             std::error_code ec;
                             std::filesystem::create_directory_symlink(t.base / "secrets", link, ec);
                             // The link must belong to another user, so the case runs only where
                             // chown is allowed.
                             if (ec || !giveToAnotherUser(link)) {
                                 return std::string();
                             }
                             // Here the client's setting itself is the link.
                             setTestEnvironment("QV_CIMSERVER_LOCALAUTH_DIR", link.c_str());
                             return link + "/key";
                         }},
        HostileChallenge{"AFolderWritableByItsGroup",
                         [](LocalAuthenticationTest& t) {
                             // Mode 0770, so members of the group could write in the folder.
                             return setMode(t.folder, perms::owner_all | perms::group_all) ? t.inFolder()
                                                                                           : std::string();
                         }},
        HostileChallenge{"AFolderWritableByOthers",
                         [](LocalAuthenticationTest& t) {
                             return setMode(t.folder, folderMode | perms::others_write) ? t.inFolder() : std::string();
                         }},
        HostileChallenge{"AFolderAboveItWritableByOthers",
                         [](LocalAuthenticationTest& t) {
                             // Write access on base, above the challenge folder, would let others
                             // replace localauth itself.
                             return setMode(t.base, folderMode | perms::others_write) ? t.inFolder() : std::string();
                         }},
        HostileChallenge{
            "AFolderOfAnotherUser",
            [](LocalAuthenticationTest& t) { return giveToAnotherUser(t.folder) ? t.inFolder() : std::string(); }},
        HostileChallenge{"AFileOfAnotherUser",
                         [](LocalAuthenticationTest& t) {
                             std::string const file = t.inFolder();
                             return giveToAnotherUser(file) ? file : std::string();
                         }},
        HostileChallenge{"AFileReadableByOthers",
                         [](LocalAuthenticationTest& t) {
                             std::string const file = t.inFolder();
                             // Mode 0644, so others could read the file.
                             return setMode(file, perms::owner_read | perms::owner_write | perms::group_read |
                                                      perms::others_read)
                                        ? file
                                        : std::string();
                         }},
        // A carriage return or DEL in a header makes the whole answer malformed; a tab is allowed
        // in a header, so it reaches the challenge, which refuses any control character.
        HostileChallenge{"ACarriageReturnInTheName",
                         [](LocalAuthenticationTest& t) {
#if !defined(_WIN32)
                             // The file is made only outside Windows; the path is named either
                             // way, and the expected message is the answer being refused as
                             // malformed.
                             t.write(t.folder + "/a\rb", "SECRET-TEXT");
#endif
                             return t.folder + "/a\rb";
                         },
                         "malformed HTTP answer: a control character in a header"},
        HostileChallenge{"ADeleteInTheName",
                         [](LocalAuthenticationTest& t) {
#if !defined(_WIN32)
                             t.write(t.folder + "/a" + char(0x7F) + "b", "SECRET-TEXT");
#endif
                             return t.folder + "/a" + char(0x7F) + "b";
                         },
                         "malformed HTTP answer: a control character in a header"},
        HostileChallenge{"ATabInTheName",
                         [](LocalAuthenticationTest& t) {
#if !defined(_WIN32)
                             t.write(t.folder + "/a\tb", "SECRET-TEXT");
#endif
                             // A tab passes the header check, so the challenge itself must be
                             // refused, which leaves the default 401 message.
                             return t.folder + "/a\tb";
                         }},
        HostileChallenge{"AFolderInTheFolder",
                         [](LocalAuthenticationTest& t) {
                             std::filesystem::create_directories(t.folder + "/sub");
                             // A folder instead of a file.
                             return t.folder + "/sub";
                         }},
        HostileChallenge{"MoreThan4096Bytes",
                         [](LocalAuthenticationTest& t) {
                             // 11 + 4086 = 4097 bytes, one more than the largest text taken.
                             return t.write(t.folder + "/big", "SECRET-TEXT" + std::string(4096 - 10, 'a'));
                         }},
        HostileChallenge{"AQuoteInTheText",
                         [](LocalAuthenticationTest& t) { return t.write(t.folder + "/quote", "SECRET-TEXT\""); }},
        HostileChallenge{"NoFileName", [](LocalAuthenticationTest& t) { return t.folder + "/"; }}),
    [](const ::testing::TestParamInfo<HostileChallenge>& info) { return std::string(info.param.name); });

// Challenge folders that only root or the user could have made or changed: the server's
// challenge is answered and the operation goes through.
struct TrustedFolder {
    const char* name;
    // Prepares the folder and gives the client's setting; empty: the case cannot be made here.
    std::function<std::string(LocalAuthenticationTest&)> make;
};

class TrustedFolderTest : public LocalAuthenticationTest, public ::testing::WithParamInterface<TrustedFolder> {};

// While it lives, the rights of files and folders bind the calling thread as they bind a user who
// is not root (root's power to pass them by is set aside, and given back after).
class FileRightsBind {
public:
    // Drops from the thread's effective set the two capabilities that pass by read and search
    // rights; the destructor puts the saved set back only if the drop succeeded.
    FileRightsBind()
    {
#if defined(__linux__)
        if (::syscall(SYS_capget, &header_, saved_) == 0) {
            // Version 3 uses two data words; both bits are below 32, so only the first word
            // changes.
            __user_cap_data_struct bound[2] = {saved_[0], saved_[1]};
            bound[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            restore_ = ::syscall(SYS_capset, &header_, bound) == 0;
        }
#endif
    }
    ~FileRightsBind()
    {
#if defined(__linux__)
        if (restore_) {
            ::syscall(SYS_capset, &header_, saved_);
        }
#endif
    }
    FileRightsBind(const FileRightsBind&) = delete;
    FileRightsBind& operator=(const FileRightsBind&) = delete;

private:
#if defined(__linux__)
    // Pid 0 names the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool restore_ = false;
#endif
};

TEST_P(TrustedFolderTest, ItsChallengeIsAnswered)
{
    const std::string setting = GetParam().make(*this);
    if (setting.empty()) {
        GTEST_SKIP() << "cannot be made here";
    }
    // Made after the case has prepared its files, so that the client then reads them bound as a
    // plain user.
    const FileRightsBind asAUser;
    setTestEnvironment("QV_CIMSERVER_LOCALAUTH_DIR", setting.c_str());
    client.connectLocal();
    // The server serves no operation on a connection that did not pass its challenge.
    client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C")));
    ASSERT_EQ(server.challenges().size(), 1u);
    // The tail of a full answer, with path, text and closing quote, sought in every request, since
    // the first one carries no answer.
    std::string const answer = ":" + server.challenges()[0].first + ":" + server.challenges()[0].second + "\"";
    bool answered = false;
    for (const RecordedRequest& r : server.allRequests()) {
        answered = answered || r.header("pegasusauthorization").find(answer) != std::string::npos;
    }
    EXPECT_TRUE(answered);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, TrustedFolderTest,
    ::testing::Values(TrustedFolder{"ASettingThatEndsInASeparator",
                                    [](LocalAuthenticationTest& t) { return t.folder + "/"; }},
                      TrustedFolder{"ASettingThatEndsInTwoSeparators",
                                    [](LocalAuthenticationTest& t) {
                                        // On Windows the doubled separator is two backslashes.
                                        const bool windows = std::filesystem::path::preferred_separator == '\\';
                                        return t.folder + (windows ? "\\\\" : "//");
                                    }},
                      // A user may pass through a folder that it may not list, as into a home
                      // folder of mode 0711.
                      TrustedFolder{"BelowAFolderThatMayBePassedButNotListed",
                                    [](LocalAuthenticationTest& t) {
                                        // Mode 0300: the owner may enter and write base but not
                                        // list it.
                                        return setMode(t.base, perms::owner_write | perms::owner_exec) ? t.folder
                                                                                                       : std::string();
                                    }},
                      TrustedFolder{"AStickyFolderThatAllMayWrite",
                                    [](LocalAuthenticationTest& t) {
                                        // Mode 1777: with the sticky bit, others may not remove or
                                        // rename what they do not own.
                                        return setMode(t.folder, perms::all | perms::sticky_bit) ? t.folder
                                                                                                 : std::string();
                                    }},
                      TrustedFolder{"AFolderReachedThroughTheUsersOwnLink",
                                    [](LocalAuthenticationTest& t) {
                                        std::string const link = (t.base / "link").generic_string();
                                        std::error_code ec;
                                        std::filesystem::create_directory_symlink(t.folder, link, ec);
                                        if (ec) {
                                            return std::string();
                                        }
                                        // The server is pointed at the link too, so the path it
                                        // names begins the same way as the client's setting.
                                        t.server.requireLocalAuthentication(link);
                                        return link;
                                    }}),
    [](const ::testing::TestParamInfo<TrustedFolder>& info) { return std::string(info.param.name); });

TEST_F(LocalAuthenticationTest, AChallengeFileOf4096BytesIsAnswered)
{
    // The largest text taken; its line ends are not part of it.
    const std::string text = std::string(4094, 'a');
    // 4094 characters plus CRLF make a 4096-byte file, and the line end is left out of the answer.
    server.challengeWith(write(folder + "/full", text + "\r\n"));
    client.connectLocal();
    // The operation still ends in a response exception; what is checked is that the retry carried
    // the whole text.
    EXPECT_THROW(client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C"))),
                 CIMClientResponseException);
    const std::vector<RecordedRequest> all = server.allRequests();
    ASSERT_GE(all.size(), 2u);
    const std::string credential = all[1].header("pegasusauthorization");
    // The credential ends in a colon, the text and the quote, 4094 + 2 characters.
    EXPECT_EQ(credential.substr(credential.size() - text.size() - 2), ":" + text + "\"");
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
    // LC_MESSAGES is cleared so it cannot stand between LC_ALL and LANG.
    setTestEnvironment("LC_MESSAGES", nullptr);
    setTestEnvironment("LANG", GetParam().lang);
    // The client reads the locale settings at this call, so they are set before it.
    client.setRequestDefaultLanguages();
    client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C")));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("accept-language"), GetParam().expected);
    // Cleared afterwards, so the settings do not reach later tests.
    setTestEnvironment("LC_ALL", nullptr);
    setTestEnvironment("LANG", nullptr);
}

// LC_ALL wins over LANG and its @ modifier is dropped; C, no setting at all, and a value holding a
// line break all give an empty header.
INSTANTIATE_TEST_SUITE_P(Locales, CIMClientLanguageTest,
                         ::testing::Values(LanguageCase{nullptr, "de_DE.UTF-8", "de-DE"},
                                           LanguageCase{"fr_FR@euro", "de_DE.UTF-8", "fr-FR"},
                                           LanguageCase{nullptr, "C", ""}, LanguageCase{nullptr, nullptr, ""},
                                           LanguageCase{nullptr, "en\r\nX-Injected: 1", ""}));

} // namespace
} // namespace Pegasus

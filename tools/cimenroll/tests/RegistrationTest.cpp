#include "CIMEnrollTestSupport.h"

#include <Pegasus/Common/System.h>
#include <Pegasus/Testing/CIMTestServer.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>

namespace Pegasus {
namespace {

const std::string certificate = "-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIUQ2VydA==\n-----END CERTIFICATE-----";
const std::string secondCertificate =
    "-----BEGIN CERTIFICATE-----\nMIIBtDCCAVqgAwIBAgIUU2Vjb25k\n-----END CERTIFICATE-----";
const std::string privateKey = "-----BEGIN PRIVATE KEY-----\nU0VDUkVUS0VZREFUQQ==\n-----END PRIVATE KEY-----";
const char* const calling = "Calling _createHandlerInstance method\n";

using Properties = std::vector<std::pair<std::string, std::string>>;

// The string properties of an instance, in order, as name and value.
Properties stringProperties(const CIMInstance& instance)
{
    Properties out;
    for (Uint32 i = 0; i < instance.getPropertyCount(); ++i) {
        const CIMProperty p = instance.getProperty(i);
        if (p.getType() == CIMTYPE_STRING) {
            String value;
            p.getValue().get(value);
            out.emplace_back(p.getName().getString().getCString().str(), value.getCString().str());
        }
    }
    return out;
}

CIMObjectPath reference(const CIMInstance& instance, const char* name, const char* referenceClass)
{
    const CIMProperty p = instance.getProperty(instance.findProperty(CIMName(name)));
    EXPECT_EQ(p.getType(), CIMTYPE_REFERENCE);
    EXPECT_EQ(p.getReferenceClassName(), CIMName(referenceClass));
    CIMObjectPath path;
    p.getValue().get(path);
    return path;
}

// The path of an existing filter or handler as the program builds it.
CIMObjectPath builtPath(const char* className, const char* name)
{
    return CIMObjectPath(
        String(), CIMNamespaceName(), CIMName(className),
        Array<CIMKeyBinding>{
            CIMKeyBinding(CIMName("SystemCreationClassName"), String("CIM_ComputerSystem"), CIMKeyBinding::STRING),
            CIMKeyBinding(CIMName("SystemName"), System::getFullyQualifiedHostName(), CIMKeyBinding::STRING),
            CIMKeyBinding(CIMName("CreationClassName"), String(className), CIMKeyBinding::STRING),
            CIMKeyBinding(CIMName("Name"), String(name), CIMKeyBinding::STRING)});
}

std::string registering(const std::string& server, const std::string& port, const std::string& path)
{
    return "Registering the agent with ServerAddr " + server + ", Port " + port + " and CertFilePath " + path + "\n";
}

class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override { server.useAsLocalServer(); }

    CIMTestServer server;
    TestFolder folder;
    std::string const hostName = System::getFullyQualifiedHostName().getCString().str();
};

TEST_F(RegistrationTest, OneServerFromTheCommandLine)
{
    std::string const cert = folder.write("server.pem", certificate + "\n");
    const EnrollRun run = runEnroll({"-l", "10.0.0.1", "-c", cert, "-e", "192.168.1.20"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, registering("10.0.0.1", "6989", cert) + calling + "\n");

    const std::vector<RecordedRequest> r = server.requests();
    ASSERT_EQ(r.size(), 5u);
    for (const RecordedRequest& request : r) {
        EXPECT_EQ(request.problem, "") << request.body;
    }

    EXPECT_EQ(r[0].operation, "addCertificate");
    EXPECT_EQ(r[0].nameSpace, "root/PG_InterOp");
    EXPECT_EQ(r[0].className, "PG_SSLCertificate");
    EXPECT_TRUE(r[0].keys.empty());
    ASSERT_EQ(r[0].parameters.size(), 3u);
    EXPECT_EQ(r[0].parameters[0].name, "certificateContents");
    EXPECT_EQ(r[0].parameters[0].paramType, "string");
    EXPECT_EQ(r[0].parameters[0].value, certificate + "\n");
    EXPECT_EQ(r[0].parameters[1].name, "userName");
    EXPECT_EQ(r[0].parameters[1].value, "Administrator");
    EXPECT_EQ(r[0].parameters[2].name, "certificateType");
    EXPECT_EQ(r[0].parameters[2].paramType, "uint16");
    EXPECT_EQ(r[0].parameters[2].value, "4");

    EXPECT_EQ(r[1].operation, "CreateInstance");
    EXPECT_EQ(r[1].nameSpace, "root/qvorq");
    EXPECT_EQ(r[1].newInstance.getClassName(), CIMName("CIM_IndicationFilter"));
    EXPECT_EQ(stringProperties(r[1].newInstance),
              (Properties{{"SystemCreationClassName", "CIM_ComputerSystem"},
                          {"SystemName", hostName},
                          {"CreationClassName", "CIM_IndicationFilter"},
                          {"Name", "10.0.0.1"},
                          {"Query", "SELECT * FROM Qvo_EndpointRegistration WHERE Identifier = \"10.0.0.1\""},
                          {"QueryLanguage", "WQL"},
                          {"SourceNamespace", "root/qvorq"}}));

    EXPECT_EQ(r[2].nameSpace, "root/qvorq");
    EXPECT_EQ(r[2].newInstance.getClassName(), CIMName("CIM_IndicationHandlerCIMXML"));
    EXPECT_EQ(stringProperties(r[2].newInstance),
              (Properties{{"SystemCreationClassName", "CIM_ComputerSystem"},
                          {"SystemName", hostName},
                          {"CreationClassName", "CIM_IndicationHandlerCIMXML"},
                          {"Name", "10.0.0.1"},
                          {"Destination", "http://10.0.0.1:6989/CIMListener/Qvo_EndPointRegistration"}}));

    // The subscription joins the paths that the server gave back.
    EXPECT_EQ(r[3].nameSpace, "root/qvorq");
    const CIMInstance& subscription = r[3].newInstance;
    EXPECT_EQ(subscription.getClassName(), CIMName("CIM_IndicationSubscription"));
    ASSERT_EQ(subscription.getPropertyCount(), 3u);
    EXPECT_TRUE(
        reference(subscription, "Filter", "CIM_IndicationFilter").identical(testServerPathOf(r[1].newInstance)));
    EXPECT_TRUE(reference(subscription, "Handler", "CIM_IndicationHandlerCIMXML")
                    .identical(testServerPathOf(r[2].newInstance)));
    EXPECT_EQ(subscription.getProperty(2).getName(), CIMName("SubscriptionState"));
    EXPECT_EQ(subscription.getProperty(2).getValue(), CIMValue(Uint16(2)));

    EXPECT_EQ(r[4].operation, "generateIndication");
    EXPECT_EQ(r[4].nameSpace, "root/qvorq");
    EXPECT_EQ(r[4].className, "Qvo_EndpointRegistration");
    EXPECT_EQ(r[4].keys, (Properties{{"Identifier", "InvokeMethodContext"}}));
    ASSERT_EQ(r[4].parameters.size(), 3u);
    EXPECT_EQ(r[4].parameters[0].name, "IndicationFilterName");
    EXPECT_EQ(r[4].parameters[0].value, "10.0.0.1");
    EXPECT_EQ(r[4].parameters[1].name, "CertificateContents");
    EXPECT_EQ(r[4].parameters[1].value, certificate + "\n");
    EXPECT_EQ(r[4].parameters[2].name, "EndPointIP");
    EXPECT_EQ(r[4].parameters[2].value, "192.168.1.20");
    for (const RecordedParameter& p : r[4].parameters) {
        EXPECT_EQ(p.paramType, "string");
    }
}

TEST_F(RegistrationTest, AServerThatAuthenticatesLocalUsersIsServed)
{
    const std::string challengeFolder = folder.path("localauth");
    std::filesystem::create_directories(challengeFolder);
    setTestEnvironment("QV_CIMSERVER_LOCALAUTH_DIR", challengeFolder.c_str());
    server.requireLocalAuthentication(challengeFolder);
    std::string const cert = folder.write("server.pem", certificate);
    const EnrollRun run = runEnroll({"-l", "10.0.0.1", "-c", cert, "-e", "10.0.0.9"});
    setTestEnvironment("QV_CIMSERVER_LOCALAUTH_DIR", nullptr);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(server.challenges().size(), 1u);
    std::vector<std::string> operations;
    for (const RecordedRequest& r : server.requests()) {
        operations.push_back(r.operation);
    }
    EXPECT_EQ(operations, (std::vector<std::string>{"addCertificate", "CreateInstance", "CreateInstance",
                                                    "CreateInstance", "generateIndication"}));
}

// The test server answers as the CIM server does (a challenge on the first request, OPTIONS held
// open as a 400 without length): a whole run with the program's own time-out of 200 s ends long
// before it. The generous wait below only turns a hang into a failure.
TEST_F(RegistrationTest, ARunAgainstTheServerAsItAnswersDoesNotWaitForItsTimeout)
{
    std::string const cert = folder.write("server.pem", certificate);
    std::future<EnrollRun> running = std::async(std::launch::async, [cert] {
        return runEnroll({"-l", "10.0.0.1", "-c", cert, "-e", "10.0.0.9"});
    });
    ASSERT_EQ(running.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const EnrollRun run = running.get();
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(server.challenges().size(), 1u);
    EXPECT_EQ(server.requests().size(), 5u);
    for (const RecordedRequest& r : server.allRequests()) {
        EXPECT_EQ(r.httpMethod, "POST");
    }
}

TEST_F(RegistrationTest, ASecondRunReusesThePathsOfWhatExists)
{
    std::string const cert = folder.write("server.pem", certificate);
    for (bool verbose : {false, true}) {
        server.script({CIMTestServer::error(CIM_ERR_ALREADY_EXISTS), CIMTestServer::error(CIM_ERR_ALREADY_EXISTS),
                       CIMTestServer::error(CIM_ERR_ALREADY_EXISTS), CIMTestServer::error(CIM_ERR_ALREADY_EXISTS)});
        std::vector<std::string> args{"-l", "mgmt.example.com", "-c", cert, "-e", "192.168.1.20"};
        if (verbose) {
            args.push_back("-v");
        }
        std::size_t const before = server.requests().size();
        const EnrollRun run = runEnroll(args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        std::string const already =
            verbose ? "Certificate already exists, use cimtrust command if you wish to remove it.\n" : "";
        std::string const subscriptionAlready =
            verbose ? "Subscription already exists, use cimsubscribe command if you wish to remove it.\n" : "";
        EXPECT_EQ(run.out, registering("mgmt.example.com", "6989", cert) + already + calling + subscriptionAlready +
                               (verbose ? "\n" : "") + "\n");

        const std::vector<RecordedRequest> r = server.requests();
        ASSERT_EQ(r.size(), before + 5);
        const CIMInstance& subscription = r[before + 3].newInstance;
        EXPECT_TRUE(reference(subscription, "Filter", "CIM_IndicationFilter")
                        .identical(builtPath("CIM_IndicationFilter", "mgmt.example.com")));
        EXPECT_TRUE(reference(subscription, "Handler", "CIM_IndicationHandlerCIMXML")
                        .identical(builtPath("CIM_IndicationHandlerCIMXML", "mgmt.example.com")));
        EXPECT_EQ(r[before + 4].operation, "generateIndication");
    }
}

struct DestinationCase {
    const char* server;
    const char* port;
    const char* destination;
    bool https;
};

class DestinationTest : public RegistrationTest, public ::testing::WithParamInterface<DestinationCase> {};

TEST_P(DestinationTest, SchemeHostAndPort)
{
    const DestinationCase& c = GetParam();
    std::string const cert = folder.write("server.pem", certificate);
    const EnrollRun run = runEnroll({"-l", c.server, "-c", cert, "-e", "10.0.0.9", "-p", c.port});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              registering(c.server, c.port, cert) + (c.https ? "Setting port to https\n" : "") + calling + "\n");
    const std::vector<RecordedRequest> r = server.requests();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(stringProperties(r[2].newInstance).back(),
              (std::pair<std::string, std::string>{"Destination", c.destination}));
    // The address stands without brackets everywhere else.
    EXPECT_EQ(stringProperties(r[1].newInstance)[3].second, c.server);
    EXPECT_EQ(stringProperties(r[1].newInstance)[4].second,
              std::string("SELECT * FROM Qvo_EndpointRegistration WHERE Identifier = \"") + c.server + "\"");
    EXPECT_EQ(stringProperties(r[2].newInstance)[3].second, c.server);
    EXPECT_EQ(r[4].parameters[0].value, c.server);
}

INSTANTIATE_TEST_SUITE_P(
    Ports, DestinationTest,
    ::testing::Values(
        DestinationCase{"10.0.0.1", "6990", "https://10.0.0.1:6990/CIMListener/Qvo_EndPointRegistration", true},
        DestinationCase{"10.0.0.1", "06990", "http://10.0.0.1:06990/CIMListener/Qvo_EndPointRegistration", false},
        DestinationCase{"10.0.0.1", "1", "http://10.0.0.1:1/CIMListener/Qvo_EndPointRegistration", false},
        DestinationCase{"fe80::1", "65535", "http://[fe80::1]:65535/CIMListener/Qvo_EndPointRegistration", false},
        DestinationCase{"2001:db8::7", "6990", "https://[2001:db8::7]:6990/CIMListener/Qvo_EndPointRegistration", true},
        DestinationCase{"mgmt.example.com", "6989", "http://mgmt.example.com:6989/CIMListener/Qvo_EndPointRegistration",
                        false}));

struct ServerNameCase {
    std::string server;
    bool registered;
};

class ServerNameTest : public RegistrationTest, public ::testing::WithParamInterface<ServerNameCase> {};

TEST_P(ServerNameTest, IsRegisteredOrRefused)
{
    const ServerNameCase& c = GetParam();
    std::string const cert = folder.write("server.pem", certificate);
    const EnrollRun run = runEnroll({"-l", c.server, "-c", cert, "-e", "10.0.0.9"});
    EXPECT_EQ(run.exitCode, 0);
    if (!c.registered) {
        EXPECT_EQ(run.out,
                  registering(c.server, "6989", cert) + "Not registered, invalid host name : " + c.server + "\n\n\n");
        EXPECT_TRUE(server.requests().empty());
        return;
    }
    const std::vector<RecordedRequest> r = server.requests();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(stringProperties(r[2].newInstance).back().second,
              "http://" + c.server + ":6989/CIMListener/Qvo_EndPointRegistration");
}

// Names that the CIM server's own check takes are registered; a name with a control character
// (0x00 to 0x1F, 0x7F) or anything else that could change the query or the URL is not.
INSTANTIATE_TEST_SUITE_P(
    Names, ServerNameTest,
    ::testing::Values(ServerNameCase{"WIN_SRV_01", true}, ServerNameCase{"mgmt-.corp.example", true},
                      ServerNameCase{"010.000.000.001", true}, ServerNameCase{std::string("mgmt\x01x"), false},
                      ServerNameCase{std::string("mgmt\x1fx"), false}, ServerNameCase{std::string("mgmt\x7fx"), false},
                      ServerNameCase{"mgmt x", false}, ServerNameCase{"10.0.0.1:80", false},
                      ServerNameCase{"user@mgmt", false}, ServerNameCase{"mgmt/x", false}));

TEST_F(RegistrationTest, InvalidEntriesAreSkippedAndTheNextOnesRegistered)
{
    std::string const cert = folder.write("server.pem", certificate);
    std::string const conf =
        folder.write("reg.conf", "bad\"host 10.0.0.9 " + cert + "\n10.0.0.1 ip@host " + cert + "\n10.0.0.1 10.0.0.9 " +
                                     cert + " 0\n10.0.0.1 10.0.0.9 " + cert + " 65536\n10.0.0.1 10.0.0.9 " + cert +
                                     " 80/x?\n" + "10.0.0.2 10.0.0.9 " + cert + "\n");
    const EnrollRun run = runEnroll({"-f", conf});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, registering("bad\"host", "6989", cert) + "Not registered, invalid host name : bad\"host\n\n" +
                           registering("10.0.0.1", "6989", cert) + "Not registered invalid end point IP: ip@host\n\n" +
                           registering("10.0.0.1", "0", cert) + "Not registered, invalid port : 0\n\n" +
                           registering("10.0.0.1", "65536", cert) + "Not registered, invalid port : 65536\n\n" +
                           registering("10.0.0.1", "80/x?", cert) + "Not registered, invalid port : 80/x?\n\n" +
                           registering("10.0.0.2", "6989", cert) + calling + "\n");
    const std::vector<RecordedRequest> r = server.requests();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[4].parameters[0].value, "10.0.0.2");
}

TEST_F(RegistrationTest, CertificatePathsWithNonAsciiCharacters)
{
    // A folder "Jürgen", named as this system's programs get the name: in the ANSI code page
    // (Windows-1252) in the Windows form, in UTF-8 bytes on Linux.
    const bool windows = std::filesystem::path::preferred_separator == '\\';
    std::string const utf8Name = "J\xc3\xbcrgen";
    std::string const systemName = windows ? "J\xfcrgen" : utf8Name;
    std::filesystem::create_directories(std::filesystem::u8path(folder.path(utf8Name)));
    std::string const cert = folder.write(utf8Name + "/cert.pem", certificate);
    std::string const systemPath = folder.path(systemName + "/cert.pem");

    const EnrollRun fromCommandLine = runEnroll({"-l", "10.0.0.1", "-c", systemPath, "-e", "10.0.0.9"});
    EXPECT_EQ(fromCommandLine.err, "");
    EXPECT_EQ(fromCommandLine.out, registering("10.0.0.1", "6989", cert) + calling + "\n");

    std::string const conf = folder.write("reg.conf", "10.0.0.2 10.0.0.9 " + systemPath + "\n");
    const EnrollRun fromFile = runEnroll({"-f", conf});
    EXPECT_EQ(fromFile.err, "");
    EXPECT_EQ(fromFile.out, registering("10.0.0.2", "6989", cert) + calling + "\n");
    EXPECT_EQ(server.requests().size(), 10u);
}

TEST_F(RegistrationTest, OnlyTheCertificateBlocksOfTheFileAreSent)
{
    std::string const cert =
        folder.write("bundle.pem", privateKey + "\n" + certificate + "\r\ntext between\n" + secondCertificate + "\n" +
                                       "-----BEGIN CERTIFICATE-----\n" + privateKey + "\n-----END CERTIFICATE-----\n");
    const EnrollRun run = runEnroll({"-l", "10.0.0.1", "-c", cert, "-e", "10.0.0.9"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<RecordedRequest> r = server.requests();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].parameters[0].value, certificate + "\n" + secondCertificate + "\n");
    EXPECT_EQ(r[4].parameters[1].value, certificate + "\n" + secondCertificate + "\n");
    for (const RecordedRequest& request : r) {
        EXPECT_EQ(request.body.find("U0VDUkVUS0VZREFUQQ"), std::string::npos);
    }
}

// The certificate file as the user names it: links are followed (as to the hashed names of a
// system's certificate folder, "<hash>.0"), and the file at their end must be a regular file of
// at most 16 MiB. Anything else ends the run at once, without waiting on a FIFO.
struct CertificateFileCase {
    const char* name;
    // The path given with -c; empty: the case cannot be made here.
    std::function<std::string(const TestFolder&)> make;
    bool read;
};

class CertificateFileTest : public RegistrationTest, public ::testing::WithParamInterface<CertificateFileCase> {};

TEST_P(CertificateFileTest, IsReadOrRefused)
{
    std::string const given = GetParam().make(folder);
    if (given.empty()) {
        GTEST_SKIP() << "cannot be made here";
    }
    const EnrollRun run = runEnroll({"-l", "10.0.0.1", "-c", given, "-e", "10.0.0.9"});
    const std::vector<RecordedRequest> r = server.requests();
    if (GetParam().read) {
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        ASSERT_EQ(r.size(), 5u);
        EXPECT_EQ(r[0].parameters[0].value, certificate + "\n");
    } else {
        EXPECT_EQ(run.exitCode, -1);
        EXPECT_EQ(run.err, "Error : File not readable: " + given + "\n");
        EXPECT_TRUE(r.empty());
    }
}

// A file of exactly size bytes that holds the test certificate.
std::string certificateOfSize(const TestFolder& folder, std::size_t size)
{
    std::string const text = certificate + "\n";
    return folder.write("sized.pem", text + std::string(size - text.size(), '\n'));
}

const std::size_t sixteenMiB = 16 * 1024 * 1024;

INSTANTIATE_TEST_SUITE_P(
    Files, CertificateFileTest,
    ::testing::Values(
        CertificateFileCase{"ALinkToTheFile",
                            [](const TestFolder& f) {
                                f.write("server.pem", certificate);
                                return f.link("server.pem", "9d66eef0.0");
                            },
                            true},
        CertificateFileCase{"AChainOfLinksWithAnAbsoluteOne",
                            [](const TestFolder& f) {
                                if (f.link(f.write("server.pem", certificate), "first.pem").empty()) {
                                    return std::string();
                                }
                                return f.link("first.pem", "second.pem");
                            },
                            true},
        CertificateFileCase{"ExactlySixteenMiB", [](const TestFolder& f) { return certificateOfSize(f, sixteenMiB); },
                            true},
        CertificateFileCase{"OneBytePastSixteenMiB",
                            [](const TestFolder& f) { return certificateOfSize(f, sixteenMiB + 1); }, false},
        CertificateFileCase{"ALinkToAFilePastTheBound",
                            [](const TestFolder& f) { return f.link(certificateOfSize(f, sixteenMiB + 1), "big.pem"); },
                            false},
        CertificateFileCase{"AFolder",
                            [](const TestFolder& f) {
                                std::filesystem::create_directory(std::filesystem::u8path(f.path("folder.pem")));
                                return f.path("folder.pem");
                            },
                            false},
        CertificateFileCase{"ALinkToAFolder",
                            [](const TestFolder& f) {
                                std::filesystem::create_directory(std::filesystem::u8path(f.path("folder")));
                                return f.link("folder", "folder.pem");
                            },
                            false},
        CertificateFileCase{"AFifo", [](const TestFolder& f) { return f.fifo("fifo.pem"); }, false},
        CertificateFileCase{"ALinkToAFifo",
                            [](const TestFolder& f) {
                                return f.fifo("fifo.pem").empty() ? std::string() : f.link("fifo.pem", "x.pem");
                            },
                            false},
        CertificateFileCase{"ALinkToNothing", [](const TestFolder& f) { return f.link("gone.pem", "server.pem"); },
                            false},
        CertificateFileCase{"ALoopOfLinks",
                            [](const TestFolder& f) {
                                return f.link("b.pem", "a.pem").empty() ? std::string() : f.link("a.pem", "b.pem");
                            },
                            false}),
    [](const ::testing::TestParamInfo<CertificateFileCase>& info) { return std::string(info.param.name); });

// Failures that end the run: the message on the error stream, exit code -1, the entries before
// registered and those after not tried.
struct FailureCase {
    const char* name;
    std::vector<CIMTestServer::Answer> answers;
    const char* secondCertificate; // file content; nullptr: no file
    const char* err;
    std::size_t requests;
};

class FailureTest : public RegistrationTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, EndsTheRun)
{
    const FailureCase& c = GetParam();
    std::string const first = folder.write("first.pem", certificate);
    std::string const second =
        c.secondCertificate != nullptr ? folder.write("second.pem", c.secondCertificate) : folder.path("second.pem");
    std::string const conf = folder.write("reg.conf", "10.0.0.1 10.0.0.9 " + first + "\n10.0.0.2 10.0.0.9 " + second +
                                                          "\n10.0.0.3 10.0.0.9 " + first + "\n");
    server.script(c.answers);
    const EnrollRun run = runEnroll({"-f", conf});
    EXPECT_EQ(run.exitCode, -1);
    std::string expected = c.err;
    std::string::size_type const at = expected.find("%s");
    if (at != std::string::npos) {
        expected.replace(at, 2, second);
    }
    EXPECT_EQ(run.err, expected);
    EXPECT_EQ(run.out.find("10.0.0.3"), std::string::npos);
    EXPECT_EQ(server.requests().size(), c.requests);
}

std::vector<CIMTestServer::Answer> fiveSuccesses(CIMTestServer::Answer then)
{
    return {CIMTestServer::Answer(), CIMTestServer::Answer(), CIMTestServer::Answer(),
            CIMTestServer::Answer(), CIMTestServer::Answer(), then};
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureTest,
    ::testing::Values(
        FailureCase{"MissingCertificate", {}, nullptr, "Error : No such file: %s\n", 5},
        FailureCase{"NoCertificateInTheFile",
                    {},
                    "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n",
                    "Error : No PEM certificate in file: %s\n",
                    5},
        FailureCase{"CertificateRefused",
                    fiveSuccesses(CIMTestServer::error(CIM_ERR_ACCESS_DENIED, "CIM_ERR_ACCESS_DENIED: denied")),
                    "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n",
                    "Error : CIM_ERR_ACCESS_DENIED: denied\n", 6},
        // The CIM server names the code in its description; it is printed once.
        FailureCase{"NoCertificateClass",
                    {CIMTestServer::error(CIM_ERR_NOT_FOUND, "CIM_ERR_NOT_FOUND: PG_SSLCertificate")},
                    nullptr,
                    "Error : CIM_ERR_NOT_FOUND: PG_SSLCertificate\n",
                    1},
        // A server that does not name it: its text as it wrote it.
        FailureCase{"NoCertificateClassFromAnotherServer",
                    {CIMTestServer::error(CIM_ERR_NOT_FOUND, "PG_SSLCertificate")},
                    nullptr,
                    "Error : PG_SSLCertificate\n",
                    1},
        FailureCase{"HandlerRefused",
                    {CIMTestServer::Answer(), CIMTestServer::Answer(), CIMTestServer::error(CIM_ERR_INVALID_CLASS)},
                    nullptr,
                    "Error : CIM_ERR_INVALID_CLASS\n",
                    3},
        FailureCase{
            "AnUnknownStatusCode",
            {CIMTestServer::raw(200, "<CIM><MESSAGE ID=\"1\"><SIMPLERSP><METHODRESPONSE NAME=\"addCertificate\">"
                                     "<ERROR CODE=\"78\" DESCRIPTION=\"new code\"/></METHODRESPONSE></SIMPLERSP>"
                                     "</MESSAGE></CIM>")},
            nullptr,
            "Error : status code 78: new code\n",
            1},
        FailureCase{"GenerateIndicationFails",
                    {CIMTestServer::Answer(), CIMTestServer::Answer(), CIMTestServer::Answer(), CIMTestServer::Answer(),
                     CIMTestServer::error(CIM_ERR_FAILED, "CIM_ERR_FAILED: no provider")},
                    nullptr,
                    "Error : CIM_ERR_FAILED: no provider\n",
                    5}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(RegistrationConnection, ARefusedConnectionEndsTheRunBeforeTheFileIsRead)
{
    int port = 0;
    {
        CIMTestServer gone;
        port = gone.port();
    }
    setTestEnvironment("QV_CIMSERVER_PORT", std::to_string(port).c_str());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-f", "no such file"}, std::vector<std::string>{"-l", "h", "-c", "c", "-e", "e"}}) {
        const EnrollRun run = runEnroll(args);
        EXPECT_EQ(run.exitCode, -1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "Cannot connect to CIM Server; CIM Server may not be running.\n");
    }
}

TEST_F(RegistrationTest, AnAnswerLaterThanTheTimeoutEndsTheRun)
{
    std::string const cert = folder.write("server.pem", certificate);
    // The answer would come after a minute; the time-out leaves the challenge before the first
    // operation time on a busy machine.
    server.script({CIMTestServer::stall(std::chrono::seconds(60))});
    const EnrollRun run = runEnroll({"-l", "10.0.0.1", "-c", cert, "-e", "10.0.0.9"},
                                    [](CIMEnrollCommand& c) { CIMEnrollCommandTestAccess::setTimeout(c, 5000); });
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_EQ(run.out, registering("10.0.0.1", "6989", cert));
    EXPECT_EQ(run.err, "Connection timed out.\n");
    EXPECT_EQ(server.requests().size(), 1u);
}

} // namespace
} // namespace Pegasus

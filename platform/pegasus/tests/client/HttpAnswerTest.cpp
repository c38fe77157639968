// Answers as servers really send them: the test server as the CIM server answers, heads and
// bodies at their bounds and past them, servers that trickle, hold or never end, and a slow
// challenge, all within one deadline per request.
#include "../../src/HttpAnswer.h"

#include <Pegasus/Client/CIMClient.h>
#include <Pegasus/Testing/CIMTestServer.h>
#include <Pegasus/Testing/RawTestServer.h>

#include <qv/loopback.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace Pegasus {
namespace {

using qv::loopback::Clock;
using qv::loopback::Status;

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

const std::string createInstanceBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" "
    "PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"CreateInstance\"><LOCALNAMESPACEPATH><NAMESPACE "
    "NAME=\"root\"/><NAMESPACE NAME=\"qvorq\"/></LOCALNAMESPACEPATH><IPARAMVALUE NAME=\"NewInstance\"><INSTANCE "
    "CLASSNAME=\"C\"/></IPARAMVALUE></IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>";

// A CreateInstance request as a CIM client sends it, with the credential given.
std::string createInstanceRequest(const std::string& credential)
{
    return "POST /cimom HTTP/1.1\r\nHost: 127.0.0.1\r\nCIMOperation: MethodCall\r\nCIMMethod: CreateInstance\r\n"
           "CIMObject: root/qvorq\r\nContent-Type: application/xml; charset=\"utf-8\"\r\nPegasusAuthorization: " +
           credential + "\r\nContent-Length: " + std::to_string(createInstanceBody.size()) + "\r\n\r\n" +
           createInstanceBody;
}

// The answer of a CIM server to the first CreateInstance of a client.
const std::string createdAnswerBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" "
    "PROTOCOLVERSION=\"1.0\"><SIMPLERSP><IMETHODRESPONSE NAME=\"CreateInstance\"><IRETURNVALUE><INSTANCENAME "
    "CLASSNAME=\"C\"/></IRETURNVALUE></IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>";

// A client of plain HTTP on one connection: sends a request and reads the head of its answer.
class RawClient {
public:
    explicit RawClient(int port)
    {
        EXPECT_EQ(socket_.connect(port, Clock::now() + std::chrono::seconds(10)), Status::Done);
    }

    // The head of the answer, up to and without the empty line.
    std::string ask(const std::string& request)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        EXPECT_EQ(socket_.sendAll(request.data(), request.size(), deadline), Status::Done);
        std::size_t end;
        while ((end = data_.find("\r\n\r\n")) == std::string::npos) {
            char chunk[4096];
            std::size_t received = 0;
            if (socket_.receive(chunk, sizeof chunk, received, deadline) != Status::Done) {
                ADD_FAILURE() << "no answer head; received: " << data_;
                return std::string();
            }
            data_.append(chunk, received);
        }
        std::string head = data_.substr(0, end);
        data_.erase(0, end + 4);
        return head;
    }

    // The connection stays open and quiet for a while after what was read.
    bool heldOpen()
    {
        char byte;
        std::size_t received = 0;
        return data_.empty() &&
               socket_.receive(&byte, 1, received, Clock::now() + std::chrono::milliseconds(300)) == Status::TimedOut;
    }

private:
    qv::loopback::Socket socket_;
    std::string data_;
};

std::string statusLine(const std::string& head)
{
    return head.substr(0, head.find("\r\n"));
}

TEST(TestServerAsTheCIMServer, OptionsIsABadRequestWithoutLengthOnAConnectionHeldOpen)
{
    CIMTestServer server;
    RawClient client(server.port());
    const std::string head = client.ask("OPTIONS * HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(statusLine(head), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(lowerCase(head).find("content-length:"), std::string::npos) << head;
    EXPECT_EQ(lowerCase(head).find("transfer-encoding:"), std::string::npos) << head;
    EXPECT_TRUE(client.heldOpen());
}

TEST(TestServerAsTheCIMServer, TheFirstRequestOfAConnectionIsChallengedAndTheAnswerTakenOnAnother)
{
    CIMTestServer server;
    RawClient first(server.port());
    const std::string challenged = first.ask(createInstanceRequest("Local \"someone\""));
    EXPECT_EQ(statusLine(challenged), "HTTP/1.1 401 Unauthorized");
    const std::string offer = "\r\nWWW-Authenticate: Local \"";
    const std::size_t at = challenged.find(offer);
    ASSERT_NE(at, std::string::npos) << challenged;
    const std::string path =
        challenged.substr(at + offer.size(), challenged.find('"', at + offer.size()) - at - offer.size());
    EXPECT_EQ(path.rfind(server.authenticationFolder() + "/", 0), 0u) << path;
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());

    RawClient second(server.port());
    EXPECT_EQ(statusLine(second.ask(createInstanceRequest("Local \"someone:" + path + ":" + text + "\""))),
              "HTTP/1.1 200 OK");
    RawClient third(server.port());
    EXPECT_EQ(statusLine(third.ask(createInstanceRequest("Local \"someone\""))), "HTTP/1.1 401 Unauthorized");
}

// The raw server writes what a script gives exactly once, also to a client that reads late: a
// piece that the socket takes only in part before the server looks again goes on from where it
// stopped.
TEST(RawTestServerAsScripted, AClientThatReadsLateGetsEveryByteOnceInOrder)
{
    // More than the loopback connection holds unread, so that the server waits on a full socket.
    std::string sent(8 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i) {
        sent[i] = static_cast<char>(i % 251);
    }
    RawTestServer server([&sent](RawTestServer::Connection& c) { c.send(sent); });
    qv::loopback::Socket socket;
    ASSERT_EQ(socket.connect(server.port(), Clock::now() + std::chrono::seconds(10)), Status::Done);
    // The slow reader itself: the server finds the socket full many times before this reads.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::string received;
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    std::vector<char> chunk(1 << 16);
    std::size_t n = 0;
    while (received.size() <= sent.size() && socket.receive(chunk.data(), chunk.size(), n, deadline) == Status::Done) {
        received.append(chunk.data(), n);
    }
    ASSERT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
}

// A server whose every connection reads one request and then plays answer.
using Play = std::function<void(RawTestServer::Connection&)>;

RawTestServer::Script answering(Play answer)
{
    return [answer](RawTestServer::Connection& c) {
        if (!c.readRequest().empty()) {
            answer(c);
        }
    };
}

Play sendThenHold(const std::string& bytes)
{
    return [bytes](RawTestServer::Connection& c) {
        if (c.send(bytes)) {
            c.hold();
        }
    };
}

// start, then piece again and again as fast as the client takes it.
Play endless(const std::string& start, const std::string& piece)
{
    return [start, piece](RawTestServer::Connection& c) {
        if (c.send(start)) {
            while (c.send(piece)) {
            }
        }
    };
}

// start, then piece every 50 ms for 20 s, then the end of the connection.
Play trickle(const std::string& start, const std::string& piece)
{
    return [start, piece](RawTestServer::Connection& c) {
        if (!c.send(start)) {
            return;
        }
        for (int i = 0; i < 400 && c.pause(std::chrono::milliseconds(50)) && c.send(piece); ++i) {
        }
    };
}

const std::string errorStatus = "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n";

// A head of exactly bytes bytes, the empty line included.
std::string headOfBytes(std::size_t bytes)
{
    const std::string start = errorStatus + "X-Fill: ";
    return start + std::string(bytes - start.size() - 4, 'f') + "\r\n\r\n";
}

// A head of exactly lines lines, the status line included.
std::string headOfLines(std::size_t lines)
{
    std::string head = errorStatus;
    for (std::size_t i = 2; i < lines; ++i) {
        head += "X-Line: " + std::to_string(i) + "\r\n";
    }
    return head + "\r\n";
}

struct RefusedAnswer {
    const char* name;
    Play answer;
    const char* message;
};

class AnswerBoundTest : public ::testing::TestWithParam<RefusedAnswer> {};

TEST_P(AnswerBoundTest, EndsTheOperationWithItsError)
{
    RawTestServer server(answering(GetParam().answer));
    server.useAsLocalServer();
    CIMClient client;
    client.setTimeout(20000);
    client.connectLocal();
    try {
        client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C")));
        FAIL() << "no exception";
    } catch (const CIMClientResponseException& e) {
        EXPECT_EQ(e.getMessage().getCString().str(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerBoundTest,
    ::testing::Values(
        RefusedAnswer{"AHeadOf65536Bytes", sendThenHold(headOfBytes(65536)), "HTTP status 500"},
        RefusedAnswer{"AHeadOf65537Bytes", sendThenHold(headOfBytes(65537)),
                      "The answer's head is larger than 65536 bytes"},
        RefusedAnswer{"AHeadOf100Lines", sendThenHold(headOfLines(100)), "HTTP status 500"},
        RefusedAnswer{"AHeadOf101Lines", sendThenHold(headOfLines(101)), "The answer's head has more than 100 lines"},
        RefusedAnswer{"EndlessHeaderLines", endless("HTTP/1.1 200 OK\r\n", "X-More: more\r\n"),
                      "The answer's head has more than 100 lines"},
        RefusedAnswer{"AnEndlessHeaderLine", endless("HTTP/1.1 200 OK\r\nX-Long: ", std::string(4096, 'l')),
                      "The answer's head is larger than 65536 bytes"},
        RefusedAnswer{"ALengthPast16MiB", sendThenHold("HTTP/1.1 200 OK\r\nContent-Length: 16777217\r\n\r\n"),
                      "The answer is larger than 16777216 bytes"},
        // The CIM server's answer to a request it does not take: no length, connection held.
        RefusedAnswer{"ABadRequestWithoutLengthHeldOpen", sendThenHold("HTTP/1.1 400 Bad Request\r\n\r\n"),
                      "HTTP status 400"},
        RefusedAnswer{"AnUnregisteredErrorStatus", sendThenHold("HTTP/1.1 499 Odd\r\n\r\n"), "HTTP status 499"},
        RefusedAnswer{"NoHttp1StatusLine", sendThenHold("HTTP/2 200 OK\r\nContent-Length: 0\r\n\r\n"),
                      "malformed HTTP answer: no HTTP/1.x status line"},
        RefusedAnswer{"ALineBreakInAHeader",
                      sendThenHold("HTTP/1.1 200 OK\r\nX-Bad: a\rb\r\nContent-Length: 0\r\n\r\n"),
                      "malformed HTTP answer: a control character in a header"}),
    [](const ::testing::TestParamInfo<RefusedAnswer>& info) { return std::string(info.param.name); });

struct SlowAnswer {
    const char* name;
    Play answer;
};

class SlowAnswerTest : public ::testing::TestWithParam<SlowAnswer> {};

// Each piece comes in time for a read, the whole answer never does: the client's one deadline
// ends the operation, long before the server would end the connection.
TEST_P(SlowAnswerTest, EndsAtTheDeadline)
{
    RawTestServer server(answering(GetParam().answer));
    server.useAsLocalServer();
    CIMClient client;
    client.setTimeout(1000);
    client.connectLocal();
    EXPECT_THROW(client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C"))),
                 ConnectionTimeoutException);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SlowAnswerTest,
    ::testing::Values(SlowAnswer{"NothingAtAll", [](RawTestServer::Connection& c) { c.hold(); }},
                      SlowAnswer{"AHeadTrickled", trickle("HTTP/1.1 200 OK\r\nX-Slow: ", "s")},
                      SlowAnswer{"ABodyTrickled", trickle("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", " ")},
                      SlowAnswer{"AChunkedBodyTrickled",
                                 trickle("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "1\r\n \r\n")},
                      SlowAnswer{"ABodyToTheEndTrickled", trickle("HTTP/1.1 200 OK\r\n\r\n", " ")}),
    [](const ::testing::TestParamInfo<SlowAnswer>& info) { return std::string(info.param.name); });

// The created instance's answer, as a CIM server sends it.
std::string createdAnswer()
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/xml; charset=\"utf-8\"\r\nContent-Length: " +
           std::to_string(createdAnswerBody.size()) + "\r\nCIMOperation: MethodResponse\r\n\r\n" + createdAnswerBody;
}

struct ClosingServer {
    const char* name;
    // What the server does on its first connection (the one the client makes when it connects)
    // and on every later one.
    RawTestServer::Script first;
    RawTestServer::Script later;
    const char* message; // null: the operation succeeds; "%p" stands for the server's port
    int connections;
};

class ClosingServerTest : public ::testing::TestWithParam<ClosingServer> {};

// A server that ends a connection: before any request on a connection kept from before, the
// request goes once more on a new connection; after a byte of an answer, the operation fails.
TEST_P(ClosingServerTest, EndsTheOperationOrRetriesOnce)
{
    const ClosingServer& c = GetParam();
    auto seen = std::make_shared<std::atomic<int>>(0);
    RawTestServer server(
        [c, seen](RawTestServer::Connection& connection) { (++*seen == 1 ? c.first : c.later)(connection); });
    server.useAsLocalServer();
    CIMClient client;
    client.setTimeout(20000);
    client.connectLocal();
    try {
        EXPECT_EQ(client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C"))).toString(),
                  String("C"));
        EXPECT_EQ(c.message, nullptr) << "no exception";
    } catch (const CIMClientResponseException& e) {
        ASSERT_NE(c.message, nullptr) << e.getMessage().getCString().str();
        std::string expected = c.message;
        std::string::size_type const at = expected.find("%p");
        if (at != std::string::npos) {
            expected.replace(at, 2, std::to_string(server.port()));
        }
        EXPECT_EQ(e.getMessage().getCString().str(), expected);
    }
    EXPECT_EQ(server.connections(), c.connections);
}

const RawTestServer::Script closeAtOnce = [](RawTestServer::Connection&) {};
const RawTestServer::Script readAndClose = [](RawTestServer::Connection& c) { c.readRequest(); };
RawTestServer::Script readAndSend(const std::string& bytes)
{
    return [bytes](RawTestServer::Connection& c) {
        if (!c.readRequest().empty()) {
            c.send(bytes);
        }
    };
}

INSTANTIATE_TEST_SUITE_P(
    Closings, ClosingServerTest,
    ::testing::Values(ClosingServer{"BeforeTheFirstRequest", closeAtOnce, readAndSend(createdAnswer()), nullptr, 2},
                      ClosingServer{"AfterEveryRequest", readAndClose, readAndClose,
                                    "Connection closed without an answer by 127.0.0.1:%p", 2},
                      ClosingServer{"InsideTheHead", readAndSend("HTTP/1.1 200 OK\r\nContent-Le"), closeAtOnce,
                                    "the connection ended inside the answer's head", 1},
                      ClosingServer{"InsideTheBody", readAndSend("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<?xml"),
                                    closeAtOnce, "the connection ended inside the answer's body", 1},
                      ClosingServer{"InsideAChunkedBody",
                                    readAndSend("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n<?xml\r\n"),
                                    closeAtOnce, "the connection ended inside the answer's body", 1}),
    [](const ::testing::TestParamInfo<ClosingServer>& info) { return std::string(info.param.name); });

struct SecondRequest {
    const char* name;
    // What the server does on its connections in the order they come; the last on every later one.
    std::vector<RawTestServer::Script> scripts;
    const char* message; // of the second operation; null: it succeeds. "%p" is the server's port
    int connections;
    std::size_t requests;
};

class SecondRequestTest : public ::testing::TestWithParam<SecondRequest> {};

// A request goes again, on a new connection, only when the connection it went on was one kept
// open from before and it ended with no byte of an answer; a request that went on a connection
// made for it is not sent twice.
TEST_P(SecondRequestTest, IsSentAgainOnlyAfterAKeptConnectionEnded)
{
    const SecondRequest& c = GetParam();
    auto seen = std::make_shared<std::atomic<std::size_t>>(0);
    RawTestServer server([c, seen](RawTestServer::Connection& connection) {
        const std::size_t index = ++*seen - 1;
        c.scripts[std::min(index, c.scripts.size() - 1)](connection);
    });
    server.useAsLocalServer();
    CIMClient client;
    client.setTimeout(20000);
    client.connectLocal();
    EXPECT_EQ(client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C"))).toString(), String("C"));
    try {
        client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C")));
        EXPECT_EQ(c.message, nullptr) << "no exception";
    } catch (const CIMClientResponseException& e) {
        ASSERT_NE(c.message, nullptr) << e.getMessage().getCString().str();
        std::string expected = c.message;
        expected.replace(expected.find("%p"), 2, std::to_string(server.port()));
        EXPECT_EQ(e.getMessage().getCString().str(), expected);
    }
    EXPECT_EQ(server.connections(), c.connections);
    EXPECT_EQ(server.requests().size(), c.requests);
}

// The created instance's answer to a request, with the request's message ID, its status line
// that of version, and a last header line of extra.
std::string createdAnswerTo(const std::string& request, const std::string& version = "HTTP/1.1",
                            const std::string& extra = "")
{
    const std::string id = "MESSAGE ID=\"";
    const std::size_t at = request.find(id) + id.size();
    std::string body = createdAnswerBody;
    body.replace(body.find(id) + id.size(), 1, request.substr(at, request.find('"', at) - at));
    return version + " 200 OK\r\nContent-Type: application/xml; charset=\"utf-8\"\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nCIMOperation: MethodResponse\r\n" + extra + "\r\n" + body;
}

// Answers every request of the connection, each as version and with extra in the head.
RawTestServer::Script answerAll(const std::string& version = "HTTP/1.1", const std::string& extra = "")
{
    return [version, extra](RawTestServer::Connection& c) {
        for (std::string request; !(request = c.readRequest()).empty();) {
            if (!c.send(createdAnswerTo(request, version, extra))) {
                return;
            }
        }
    };
}

// Answers the first request and then ends the connection when the next one has come.
const RawTestServer::Script answerOnceThenClose = [](RawTestServer::Connection& c) {
    const std::string request = c.readRequest();
    if (!request.empty() && c.send(createdAnswerTo(request))) {
        c.readRequest();
    }
};

INSTANTIATE_TEST_SUITE_P(
    Connections, SecondRequestTest,
    ::testing::Values(
        SecondRequest{"OnAConnectionKeptAfterAnAnswer", {answerOnceThenClose, answerAll()}, nullptr, 2, 3},
        SecondRequest{"OnANewConnectionAfterOneTheServerClosed",
                      {answerAll("HTTP/1.1", "Connection: close\r\n"), readAndClose, answerAll()},
                      "Connection closed without an answer by 127.0.0.1:%p",
                      2,
                      2},
        SecondRequest{"OnANewConnectionAfterAnHttp10Answer",
                      {answerAll("HTTP/1.0"), readAndClose, answerAll()},
                      "Connection closed without an answer by 127.0.0.1:%p",
                      2,
                      2}),
    [](const ::testing::TestParamInfo<SecondRequest>& info) { return std::string(info.param.name); });

struct ClosedWhileSending {
    const char* name;
    // What the server does with the first connection (the one connectLocal makes) before the
    // request goes; the test waits for it. Later connections are ended at once.
    std::function<void(RawTestServer::Connection&)> first;
    bool waitForFirst;
};

class ClosedWhileSendingTest : public ::testing::TestWithParam<ClosedWhileSending> {};

// A request far larger than the connection holds unread, so the client is still sending when
// the server has gone: writing to the ended connection must end the operation with an error,
// not the process with a broken pipe.
TEST_P(ClosedWhileSendingTest, EndsTheOperationNotTheProcess)
{
    const ClosedWhileSending& c = GetParam();
    auto firstDone = std::make_shared<std::promise<void>>();
    auto seen = std::make_shared<std::atomic<int>>(0);
    RawTestServer server([c, firstDone, seen](RawTestServer::Connection& connection) {
        if (++*seen == 1) {
            c.first(connection);
            connection.close();
            firstDone->set_value();
        }
    });
    server.useAsLocalServer();
    CIMClient client;
    client.setTimeout(60000);
    client.connectLocal();
    if (c.waitForFirst) {
        firstDone->get_future().wait();
    }
    CIMInstance instance(CIMName("C"));
    instance.addProperty(CIMProperty(CIMName("Text"), CIMValue(String(std::string(16 * 1024 * 1024, 't').c_str()))));
    try {
        client.createInstance(CIMNamespaceName("root/qvorq"), instance);
        FAIL() << "no exception";
    } catch (const CIMClientResponseException& e) {
        EXPECT_EQ(e.getMessage().getCString().str(),
                  "Connection closed without an answer by 127.0.0.1:" + std::to_string(server.port()));
    }
    EXPECT_EQ(server.connections(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Closings, ClosedWhileSendingTest,
    ::testing::Values(
        // Ended before the request: the client writes to a connection whose end it has seen.
        ClosedWhileSending{"BeforeTheRequest", [](RawTestServer::Connection&) {}, true},
        // Ended with the request's body still coming.
        ClosedWhileSending{"AfterTheHead", [](RawTestServer::Connection& c) { c.readHead(); }, false}),
    [](const ::testing::TestParamInfo<ClosedWhileSending>& info) { return std::string(info.param.name); });

struct ChallengeTiming {
    const char* name;
    std::chrono::milliseconds challengeAfter;
    std::chrono::milliseconds answerAfter;
    Uint32 timeout;
    bool timesOut;
};

class ChallengeTimingTest : public ::testing::TestWithParam<ChallengeTiming> {
protected:
    void SetUp() override
    {
        static int count = 0;
        folder = std::filesystem::temp_directory_path() /
                 ("cimclient-timing-" + std::to_string(Clock::now().time_since_epoch().count()) + "-" +
                  std::to_string(++count));
        std::filesystem::create_directory(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        challenge = (folder / "cimclient_challenge").generic_u8string();
        std::ofstream(std::filesystem::u8path(challenge), std::ios::binary) << "CHALLENGE-TEXT";
        std::filesystem::permissions(std::filesystem::u8path(challenge),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        setTestEnvironment("QV_CIMSERVER_LOCALAUTH_DIR", folder.generic_u8string().c_str());
    }
    void TearDown() override
    {
        setTestEnvironment("QV_CIMSERVER_LOCALAUTH_DIR", nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::filesystem::path folder;
    std::string challenge;
};

// The challenge and its answer share the deadline of the request: a server slow to challenge
// does not buy the answer a deadline of its own.
TEST_P(ChallengeTimingTest, OneDeadlineCoversTheChallengeAndItsAnswer)
{
    const ChallengeTiming t = GetParam();
    const std::string path = challenge;
    RawTestServer server([t, path](RawTestServer::Connection& c) {
        if (c.readRequest().empty() || !c.pause(t.challengeAfter) ||
            !c.send("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nWWW-Authenticate: Local \"" + path +
                    "\"\r\n\r\n") ||
            c.readRequest().empty() || !c.pause(t.answerAfter)) {
            return;
        }
        c.send("HTTP/1.1 200 OK\r\nContent-Type: application/xml; charset=\"utf-8\"\r\nContent-Length: " +
               std::to_string(createdAnswerBody.size()) + "\r\nCIMOperation: MethodResponse\r\n\r\n" +
               createdAnswerBody);
        c.hold();
    });
    server.useAsLocalServer();
    CIMClient client;
    client.setTimeout(t.timeout);
    client.connectLocal();
    if (t.timesOut) {
        EXPECT_THROW(client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C"))),
                     ConnectionTimeoutException);
        return;
    }
    EXPECT_EQ(client.createInstance(CIMNamespaceName("root/qvorq"), CIMInstance(CIMName("C"))).toString(), String("C"));
    EXPECT_EQ(server.connections(), 1);
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_NE(server.requests()[1].find(":" + path + ":CHALLENGE-TEXT\"\r\n"), std::string::npos)
        << server.requests()[1];
}

INSTANTIATE_TEST_SUITE_P(
    Timings, ChallengeTimingTest,
    ::testing::Values(ChallengeTiming{"BothInTime", std::chrono::milliseconds(100), std::chrono::milliseconds(100),
                                      10000, false},
                      // 600 ms + 700 ms: each within 1 s, the two together not.
                      ChallengeTiming{"ASlowChallengeBuysNoSecondDeadline", std::chrono::milliseconds(600),
                                      std::chrono::milliseconds(700), 1000, true}),
    [](const ::testing::TestParamInfo<ChallengeTiming>& info) { return std::string(info.param.name); });

// The reader alone, over answers given in pieces of 7 bytes, with a body bound of 100 bytes.
http::Answer readAnswer(const std::string& bytes, std::size_t maxBody = 100)
{
    std::size_t at = 0;
    http::AnswerReader reader(
        [&](char* data, std::size_t size) {
            std::size_t const n = std::min({size, std::size_t(7), bytes.size() - at});
            bytes.copy(data, n, at);
            at += n;
            return n;
        },
        maxBody);
    return reader.read();
}

struct BodyCase {
    const char* name;
    std::string answer;
    int bodySize; // -1: refused
};

class AnswerBodyBoundTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(AnswerBodyBoundTest, IsReadAtTheBoundAndRefusedPastIt)
{
    if (GetParam().bodySize < 0) {
        try {
            readAnswer(GetParam().answer);
            FAIL() << "no exception";
        } catch (const http::AnswerError& e) {
            EXPECT_STREQ(e.what(), "The answer is larger than 100 bytes");
        }
        return;
    }
    EXPECT_EQ(readAnswer(GetParam().answer).body, std::string(std::size_t(GetParam().bodySize), 'b'));
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, AnswerBodyBoundTest,
    ::testing::Values(
        BodyCase{"ALengthOf100", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(100, 'b'), 100},
        BodyCase{"ALengthOf101", "HTTP/1.1 200 OK\r\nContent-Length: 101\r\n\r\n" + std::string(101, 'b'), -1},
        BodyCase{"ALengthOf20Digits", "HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551617\r\n\r\n", -1},
        BodyCase{"ChunksOf100",
                 "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3c\r\n" + std::string(60, 'b') + "\r\n28\r\n" +
                     std::string(40, 'b') + "\r\n0\r\n\r\n",
                 100},
        BodyCase{"ChunksOf101",
                 "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3c\r\n" + std::string(60, 'b') + "\r\n29\r\n" +
                     std::string(41, 'b') + "\r\n0\r\n\r\n",
                 -1},
        BodyCase{"AHugeChunkSize", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffffff1\r\n",
                 -1},
        BodyCase{"ToTheEndOf100", "HTTP/1.1 200 OK\r\n\r\n" + std::string(100, 'b'), 100},
        BodyCase{"ToTheEndOf101", "HTTP/1.1 200 OK\r\n\r\n" + std::string(101, 'b'), -1}),
    [](const ::testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

TEST(AnswerReader, AnErrorWithoutLengthIsNotWaitedFor)
{
    const std::string head = "HTTP/1.1 400 Bad Request\r\n\r\n";
    bool headGiven = false;
    http::AnswerReader reader(
        [&](char* data, std::size_t size) {
            if (headGiven) {
                ADD_FAILURE() << "the reader waits for a body that does not end";
                return std::size_t(0);
            }
            headGiven = true;
            EXPECT_GE(size, head.size());
            return head.copy(data, size);
        },
        100);
    const http::Answer answer = reader.read();
    EXPECT_EQ(answer.status, 400);
    EXPECT_FALSE(answer.bodyRead);
    EXPECT_FALSE(answer.keepsOpen);
}

TEST(AnswerReader, AnswersFollowOneAnotherOnAConnection)
{
    std::string const bytes =
        "HTTP/1.1 100 Continue\r\n\r\n"
        "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nWWW-Authenticate: Local \"/x/c\"\r\n\r\n"
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\nX-Trailer: t\r\n\r\n"
        "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 3\r\n\r\nend";
    std::size_t at = 0;
    http::AnswerReader reader(
        [&](char* data, std::size_t size) {
            std::size_t const n = std::min({size, std::size_t(5), bytes.size() - at});
            bytes.copy(data, n, at);
            at += n;
            return n;
        },
        100);
    const http::Answer challenge = reader.read();
    EXPECT_EQ(challenge.status, 401);
    ASSERT_NE(challenge.header("www-authenticate"), nullptr);
    EXPECT_EQ(*challenge.header("www-authenticate"), "Local \"/x/c\"");
    EXPECT_TRUE(challenge.keepsOpen);
    const http::Answer chunked = reader.read();
    EXPECT_EQ(chunked.body, "ok");
    EXPECT_TRUE(chunked.keepsOpen);
    const http::Answer last = reader.read();
    EXPECT_EQ(last.body, "end");
    EXPECT_FALSE(last.keepsOpen);
}

TEST(AnswerReader, UnregisteredStatusesCountAsTheFirstOfTheirClass)
{
    const std::vector<std::pair<int, int>> cases{{200, 200}, {204, 204}, {299, 200}, {401, 401},
                                                 {450, 400}, {500, 500}, {599, 500}, {103, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(http::effectiveStatus(c.first), c.second) << c.first;
    }
}

// A source that hands the reader one piece a call and fails the test when the reader asks for
// more after the last: it would wait there for a server that sends nothing more.
class Pieces {
public:
    explicit Pieces(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}

    http::Source source()
    {
        return [this](char* data, std::size_t size) {
            if (given_ == pieces_.size()) {
                ADD_FAILURE() << "the reader waits for more after piece " << given_;
                return std::size_t(0);
            }
            const std::string& piece = pieces_[given_++];
            EXPECT_GE(size, piece.size());
            return piece.copy(data, size);
        };
    }
    std::size_t given() const { return given_; }

private:
    std::vector<std::string> pieces_;
    std::size_t given_ = 0;
};

struct ChunkSizeLine {
    const char* name;
    const char* line; // a chunk-size line of 26 bytes
};

class ChunkExtensionTest : public ::testing::TestWithParam<ChunkSizeLine> {};

// A chunk extension is skipped: the chunk is as long as the size before it says.
TEST_P(ChunkExtensionTest, TheChunkIsAsLongAsItsSize)
{
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
    const http::Answer answer =
        readAnswer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(GetParam().line) + "\r\n" +
                   alphabet + "\r\n2;last=\"yes\"\r\nok\r\n0;end\r\n\r\n");
    EXPECT_EQ(answer.body, alphabet + "ok");
    EXPECT_TRUE(answer.keepsOpen);
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, ChunkExtensionTest,
    ::testing::Values(ChunkSizeLine{"NameAndValue", "1a;name=value"}, ChunkSizeLine{"UpperCase", "1A;name=value"},
                      ChunkSizeLine{"NameOnly", "1a;name"}, ChunkSizeLine{"AQuotedValue", "1a;name=\"v;1\""},
                      ChunkSizeLine{"Blanks", "1a \t; name = value"}, ChunkSizeLine{"TwoExtensions", "1a;a=1;b=2"}),
    [](const ::testing::TestParamInfo<ChunkSizeLine>& info) { return std::string(info.param.name); });

struct BodilessAnswer {
    const char* name;
    std::string head;
    bool interim; // an interim answer, which the reader skips for the one after it
};

class BodilessAnswerTest : public ::testing::TestWithParam<BodilessAnswer> {};

// An interim answer, a 204 and a 304 end with their head, whatever framing their headers name:
// nothing after it is read as their body or waited for, and the connection goes on with the
// next answer.
TEST_P(BodilessAnswerTest, EndsWithItsHead)
{
    const BodilessAnswer& c = GetParam();
    const std::string next = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext";
    Pieces pieces({c.head, next});
    http::AnswerReader reader(pieces.source(), 100);
    const http::Answer answer = reader.read();
    if (c.interim) {
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, "next");
        return;
    }
    EXPECT_EQ(answer.status, std::stoi(c.head.substr(9, 3)));
    EXPECT_EQ(answer.body, "");
    EXPECT_TRUE(answer.bodyRead);
    EXPECT_TRUE(answer.keepsOpen);
    EXPECT_EQ(pieces.given(), 1u) << "the reader waited after the head";
    EXPECT_EQ(reader.read().body, "next");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BodilessAnswerTest,
    ::testing::Values(
        BodilessAnswer{"AContinueWithALength", "HTTP/1.1 100 Continue\r\nContent-Length: 5\r\n\r\n", true},
        BodilessAnswer{"EarlyHintsChunked", "HTTP/1.1 103 Early Hints\r\nTransfer-Encoding: chunked\r\n\r\n", true},
        BodilessAnswer{"NoContent", "HTTP/1.1 204 No Content\r\n\r\n", false},
        BodilessAnswer{"NoContentWithALength", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", false},
        BodilessAnswer{"NotModified", "HTTP/1.1 304 Not Modified\r\n\r\n", false},
        BodilessAnswer{"NotModifiedChunked", "HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n", false}),
    [](const ::testing::TestParamInfo<BodilessAnswer>& info) { return std::string(info.param.name); });

struct TakenFraming {
    const char* name;
    std::string answer;
    const char* body;
    bool keepsOpen;
};

class TakenFramingTest : public ::testing::TestWithParam<TakenFraming> {};

// Framings that are read: another HTTP/1.x minor version as 1.1, a length repeated with one
// value, chunked named in any case or among empty list elements.
TEST_P(TakenFramingTest, IsRead)
{
    const http::Answer answer = readAnswer(GetParam().answer);
    EXPECT_EQ(answer.body, GetParam().body);
    EXPECT_EQ(answer.keepsOpen, GetParam().keepsOpen);
}

INSTANTIATE_TEST_SUITE_P(
    Framings, TakenFramingTest,
    ::testing::Values(
        TakenFraming{"MinorVersion2", "HTTP/1.2 200 OK\r\nContent-Length: 2\r\n\r\nok", "ok", true},
        TakenFraming{"MinorVersion9", "HTTP/1.9 200 OK\r\nContent-Length: 2\r\n\r\nok", "ok", true},
        TakenFraming{"MinorVersion0", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", "ok", false},
        TakenFraming{"ALengthListOfOneValue", "HTTP/1.1 200 OK\r\nContent-Length: 2 , 2\r\n\r\nok", "ok", true},
        TakenFraming{"TwoLengthsOfOneValue", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\ncontent-length: 2\r\n\r\nok",
                     "ok", true},
        TakenFraming{"ALengthWithLeadingZeros", "HTTP/1.1 200 OK\r\nContent-Length: 002\r\n\r\nok", "ok", true},
        TakenFraming{"ChunkedInCapitals", "HTTP/1.1 200 OK\r\nTransfer-Encoding: CHUNKED\r\n\r\n2\r\nok\r\n0\r\n\r\n",
                     "ok", true},
        TakenFraming{"ChunkedAmongEmptyElements",
                     "HTTP/1.1 200 OK\r\nTransfer-Encoding: , chunked ,\r\n\r\n2\r\nok\r\n0\r\n\r\n", "ok", true},
        // A length beside chunked is ignored, and the connection not used again.
        TakenFraming{"ChunkedBesideALength",
                     "HTTP/1.1 200 OK\r\nContent-Length: 9\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n",
                     "ok", false}),
    [](const ::testing::TestParamInfo<TakenFraming>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Pegasus

// What a run prints when the CIM server's answer is hostile: its text with control and
// bidirectional characters made visible, and framings the client cannot read refused by name.
#include "CIMEnrollTestSupport.h"

#include <Pegasus/Testing/CIMTestServer.h>
#include <Pegasus/Testing/RawTestServer.h>

#include <gtest/gtest.h>

namespace Pegasus {
namespace {

const std::string certificate = "-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIUQ2VydA==\n-----END CERTIFICATE-----";

// An HTTP answer of status 200 whose CIM-XML body answers addCertificate with an ERROR element
// of these attributes (written as XML, character references and all).
std::string errorAnswer(const std::string& attributes)
{
    const std::string body = "<CIM><MESSAGE ID=\"1\"><SIMPLERSP><METHODRESPONSE NAME=\"addCertificate\"><ERROR " +
                             attributes + "/></METHODRESPONSE></SIMPLERSP></MESSAGE></CIM>";
    return "HTTP/1.1 200 OK\r\nContent-Type: application/xml; charset=\"utf-8\"\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct HostileAnswer {
    const char* name;
    std::string answer; // to the first request, on a connection then held open
    std::string err;    // the whole error stream, byte for byte
};

class HostileAnswerTest : public ::testing::TestWithParam<HostileAnswer> {};

TEST_P(HostileAnswerTest, EndsTheRunWithTheServersTextMadeVisible)
{
    const std::string answer = GetParam().answer;
    RawTestServer server([answer](RawTestServer::Connection& c) {
        if (!c.readRequest().empty() && c.send(answer)) {
            c.hold();
        }
    });
    server.useAsLocalServer();
    TestFolder folder;
    const std::string cert = folder.write("server.pem", certificate);
    // A bound for a client that waits for the held connection; the answers end the run at once.
    const EnrollRun run = runEnroll({"-l", "10.0.0.1", "-c", cert, "-e", "10.0.0.9"},
                                    [](CIMEnrollCommand& c) { CIMEnrollCommandTestAccess::setTimeout(c, 60000); });
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_EQ(run.out, "Registering the agent with ServerAddr 10.0.0.1, Port 6989 and CertFilePath " + cert + "\n");
    EXPECT_EQ(run.err, GetParam().err);
    EXPECT_EQ(server.requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HostileAnswerTest,
    ::testing::Values(
        HostileAnswer{"EscapeSequencesInADescription",
                      errorAnswer("CODE=\"1\" DESCRIPTION=\"CIM_ERR_FAILED: &#27;[31mred&#27;[0m &#27;]0;title&#7;\""),
                      "Error : CIM_ERR_FAILED: \\x1b[31mred\\x1b[0m \\x1b]0;title\\x07\n"},
        HostileAnswer{"LineEndsAndTabs",
                      errorAnswer("CODE=\"1\" DESCRIPTION=\"one&#10;Error : two&#13;three&#9;four\""),
                      "Error : one\\x0aError : two\\x0dthree\\x09four\n"},
        // The ends of the C0 and C1 ranges and DEL; a blank, '~' and a no-break space stay.
        HostileAnswer{"ControlCharacters",
                      errorAnswer("CODE=\"1\" DESCRIPTION=\"a&#1;b&#31;c d~&#127;e&#128;f&#155;g&#159;h&#160;i\""),
                      "Error : a\\x01b\\x1fc d~\\x7fe\\x80f\\x9bg\\x9fh\xc2\xa0i\n"},
        // Embeddings, overrides and isolates at both ends of their ranges; their neighbours stay.
        HostileAnswer{
            "BidirectionalControls",
            errorAnswer("CODE=\"1\" DESCRIPTION=\"&#8233;&#8234;&#8238;&#8239;|&#8293;&#8294;&#8297;&#8298;\""),
            "Error : \xe2\x80\xa9\\u202a\\u202e\xe2\x80\xaf|\xe2\x81\xa5\\u2066\\u2069\xe2\x81\xaa\n"},
        // The same characters written as UTF-8 rather than as references.
        HostileAnswer{"CharactersAsUtf8",
                      errorAnswer("CODE=\"6\" DESCRIPTION=\"CIM_ERR_NOT_FOUND: \xc2\x9b"
                                  "2J\xe2\x80\xae"
                                  "txt.exe\""),
                      "Error : CIM_ERR_NOT_FOUND: \\x9b2J\\u202etxt.exe\n"},
        HostileAnswer{"AnErrorCodeThatIsNoNumber", errorAnswer("CODE=\"&#27;[2J\""),
                      "Error : malformed CIM-XML response: ERROR CODE \"\\x1b[2J\" is not a status code\n"},
        HostileAnswer{"ACIMErrorHeader",
                      "HTTP/1.1 400 Bad Request\r\nCIMError: request-not-valid\r\nContent-Length: 0\r\n\r\n",
                      "Error : HTTP status 400, CIMError: request-not-valid\n"},
        HostileAnswer{"ACIMErrorHeaderWithControls",
                      "HTTP/1.1 400 Bad Request\r\nCIMError: a\xc2\x9b[2Jb\tc\xe2\x81\xa6"
                      "d\r\nContent-Length: 0\r\n\r\n",
                      "Error : HTTP status 400, CIMError: a\\x9b[2Jb\\x09c\\u2066d\n"},
        // The reason phrase is not shown at all.
        HostileAnswer{"AReasonPhraseWithControls",
                      "HTTP/1.1 400 Bad\tRe\xc2\x9b[2Jquest\xe2\x80\xae\r\nContent-Length: 0\r\n\r\n",
                      "Error : HTTP status 400\n"}),
    [](const ::testing::TestParamInfo<HostileAnswer>& info) { return std::string(info.param.name); });

// Framings of a body that the client does not read: each ends the run at once, naming the
// header and its value, though the server holds the connection open.
INSTANTIATE_TEST_SUITE_P(
    Framings, HostileAnswerTest,
    ::testing::Values(
        HostileAnswer{"CompressedAndChunked",
                      "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n5\r\n\x1f\x8b\x08\x00\x00\r\n",
                      "Error : malformed HTTP answer: Transfer-Encoding \"gzip, chunked\" is not chunked alone\n"},
        HostileAnswer{"ChunkedThenCompressed", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\n",
                      "Error : malformed HTTP answer: Transfer-Encoding \"chunked, gzip\" is not chunked alone\n"},
        HostileAnswer{"Compressed", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nContent-Length: 5\r\n\r\n",
                      "Error : malformed HTTP answer: Transfer-Encoding \"gzip\" is not chunked alone\n"},
        HostileAnswer{"ChunkedTwice",
                      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n",
                      "Error : malformed HTTP answer: Transfer-Encoding \"chunked, chunked\" is not chunked alone\n"},
        HostileAnswer{"NoCoding", "HTTP/1.1 200 OK\r\nTransfer-Encoding:\r\nContent-Length: 5\r\n\r\n",
                      "Error : malformed HTTP answer: Transfer-Encoding \"\" is not chunked alone\n"},
        HostileAnswer{"AnEmptyLength", "HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\n<CIM>",
                      "Error : malformed HTTP answer: Content-Length \"\" is not one decimal number\n"},
        HostileAnswer{"APlusSign", "HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\n",
                      "Error : malformed HTTP answer: Content-Length \"+5\" is not one decimal number\n"},
        HostileAnswer{"AMinusSign", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n",
                      "Error : malformed HTTP answer: Content-Length \"-5\" is not one decimal number\n"},
        HostileAnswer{"ABlankInside", "HTTP/1.1 200 OK\r\nContent-Length: 1 0\r\n\r\n",
                      "Error : malformed HTTP answer: Content-Length \"1 0\" is not one decimal number\n"},
        HostileAnswer{"ATabInside", "HTTP/1.1 200 OK\r\nContent-Length: 1\t0\r\n\r\n",
                      "Error : malformed HTTP answer: Content-Length \"1\\x090\" is not one decimal number\n"},
        HostileAnswer{"TwoLengths", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n",
                      "Error : malformed HTTP answer: Content-Length \"5, 6\" is not one decimal number\n"},
        HostileAnswer{"AListOfTwoLengths", "HTTP/1.1 200 OK\r\nContent-Length: 5,6\r\n\r\n",
                      "Error : malformed HTTP answer: Content-Length \"5,6\" is not one decimal number\n"},
        HostileAnswer{"AnEmptyElement", "HTTP/1.1 200 OK\r\nContent-Length: 5,\r\n\r\n",
                      "Error : malformed HTTP answer: Content-Length \"5,\" is not one decimal number\n"},
        HostileAnswer{"AnOverrideInTheLength", "HTTP/1.1 200 OK\r\nContent-Length: 5\xe2\x80\xae\r\n\r\n",
                      "Error : malformed HTTP answer: Content-Length \"5\\u202e\" is not one decimal number\n"},
        // An error status of a length that is not read is refused the same.
        HostileAnswer{"AnErrorOfAnEmptyLength", "HTTP/1.1 500 Internal Server Error\r\nContent-Length:\r\n\r\n",
                      "Error : malformed HTTP answer: Content-Length \"\" is not one decimal number\n"}),
    [](const ::testing::TestParamInfo<HostileAnswer>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Pegasus

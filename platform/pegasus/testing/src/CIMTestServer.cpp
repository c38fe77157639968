/*
 * Runs an httplib server on a loopback port, with one State shared by the listening thread, the
 * request handlers and the test's calls, all guarded by its mutex. Each POST to /cimom is
 * recorded, parsed by readOperation for its operation and checked against its CIM headers, and
 * passed through the Local challenge step. It then takes the next scripted Answer, or a default
 * success, and turns it into a CIM-XML response, a raw reply, a stall or a stream of blanks.
 * OPTIONS requests are recorded and held open. The destructor sets the stopping flag and wakes
 * every wait before stopping the server, then joins the thread and removes the challenge folder.
 */
#include <Pegasus/Testing/CIMTestServer.h>

#include <Pegasus/Common/XmlReader.h>
#include <Pegasus/Common/XmlWriter.h>

#include <httplib.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace Pegasus {

std::string RecordedRequest::header(const std::string& lowerCaseName) const
{
    // An absent header reads as the empty string, so the checks in readOperation treat a missing
    // header like a wrong one.
    const auto found = headers.find(lowerCaseName);
    return found == headers.end() ? std::string() : found->second;
}

CIMObjectPath testServerPathOf(const CIMInstance& instance)
{
    Array<CIMKeyBinding> keys;
    // Keys come out in this fixed order, not in the instance's property order, and each named
    // property appears at most once.
    for (const char* name :
         {"SystemCreationClassName", "SystemName", "CreationClassName", "Name", "Filter", "Handler"}) {
        const Uint32 index = instance.findProperty(CIMName(name));
        if (index == PEG_NOT_FOUND) {
            continue;
        }
        const CIMValue& value = instance.getProperty(index).getValue();
        // Only reference and string values become keys; a named property of any other type, or a
        // null value, is left out of the path.
        if (value.getType() == CIMTYPE_REFERENCE) {
            CIMObjectPath path;
            value.get(path);
            keys.append(CIMKeyBinding(CIMName(name), path.toString(), CIMKeyBinding::REFERENCE));
        } else if (value.getType() == CIMTYPE_STRING) {
            String text;
            value.get(text);
            keys.append(CIMKeyBinding(CIMName(name), text, CIMKeyBinding::STRING));
        }
    }
    // Host and namespace stay empty, so the path names only the class and its keys, and the
    // response's INSTANCENAME matches what a test builds with this same function.
    return CIMObjectPath(String(), CIMNamespaceName(), instance.getClassName(), keys);
}

namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string namespaceOf(const pugi::xml_node& local)
{
    std::string ns;
    // Each NAMESPACE's NAME is joined with '/', so NAMESPACE "root" then "cimv2" gives
    // "root/cimv2"; no NAMESPACE children give the empty string, which the final check rejects.
    for (pugi::xml_node n = local.child("NAMESPACE"); n; n = n.next_sibling("NAMESPACE")) {
        ns += (ns.empty() ? "" : "/") + std::string(n.attribute("NAME").value());
    }
    return ns;
}

// Reads the body as a simple operation request; returns what is wrong, or nothing.
std::string readOperation(RecordedRequest& r)
{
    pugi::xml_document document;
    pugi::xml_parse_result const parsed =
        document.load_buffer(r.body.data(), r.body.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    if (!parsed) {
        return std::string("not well-formed XML: ") + parsed.description();
    }
    // A missing element gives an empty pugi node whose attributes read as "", so each check also
    // covers the element being absent.
    pugi::xml_node const cim = document.child("CIM");
    if (std::string(cim.attribute("CIMVERSION").value()) != "2.0" ||
        std::string(cim.attribute("DTDVERSION").value()) != "2.0") {
        return "no CIM element of version 2.0";
    }
    pugi::xml_node const message = cim.child("MESSAGE");
    if (!message.attribute("ID") || std::string(message.attribute("PROTOCOLVERSION").value()) != "1.0") {
        return "no MESSAGE element with an ID and protocol version 1.0";
    }
    pugi::xml_node const request = message.child("SIMPLEREQ");
    pugi::xml_node const intrinsic = request.child("IMETHODCALL");
    pugi::xml_node const extrinsic = request.child("METHODCALL");
    // Both headers are checked before the body is read for an operation, so a request that fails
    // them keeps operation, nameSpace and the rest empty.
    if (r.header("cimoperation") != "MethodCall") {
        return "CIMOperation header is not MethodCall";
    }
    if (r.header("content-type").rfind("application/xml", 0) != 0) {
        return "Content-Type is not application/xml";
    }
    if (intrinsic) {
        r.operation = intrinsic.attribute("NAME").value();
        r.nameSpace = namespaceOf(intrinsic.child("LOCALNAMESPACEPATH"));
        if (r.operation != "CreateInstance") {
            return "unexpected intrinsic method " + r.operation;
        }
        // The NewInstance INSTANCE is printed back to raw XML so that Pegasus's own XmlReader
        // decodes it into a CIMInstance, as a real server would.
        pugi::xml_node const instance =
            intrinsic.find_child_by_attribute("IPARAMVALUE", "NAME", "NewInstance").child("INSTANCE");
        if (!instance) {
            return "CreateInstance without a NewInstance INSTANCE";
        }
        std::ostringstream text;
        instance.print(text, "", pugi::format_raw);
        std::string const xml = text.str();
        XmlParser parser(xml.data(), xml.size());
        try {
            XmlReader::getInstanceElement(parser, r.newInstance);
        } catch (const Exception& e) {
            return std::string("NewInstance is not a CIM-XML instance: ") + e.what();
        }
        // Checked only after the instance is read, so a wrong CIMObject header still leaves
        // newInstance filled in for the test to inspect.
        if (r.header("cimobject") != r.nameSpace) {
            return "CIMObject header is not the namespace";
        }
    } else if (extrinsic) {
        r.operation = extrinsic.attribute("NAME").value();
        pugi::xml_node path = extrinsic.child("LOCALINSTANCEPATH");
        if (path) {
            pugi::xml_node const name = path.child("INSTANCENAME");
            r.className = name.attribute("CLASSNAME").value();
            for (pugi::xml_node k = name.child("KEYBINDING"); k; k = k.next_sibling("KEYBINDING")) {
                r.keys.emplace_back(k.attribute("NAME").value(), k.child("KEYVALUE").text().get());
            }
        } else if ((path = extrinsic.child("LOCALCLASSPATH"))) {
            r.className = path.child("CLASSNAME").attribute("NAME").value();
        } else {
            return "METHODCALL without LOCALINSTANCEPATH or LOCALCLASSPATH";
        }
        r.nameSpace = namespaceOf(path.child("LOCALNAMESPACEPATH"));
        for (pugi::xml_node p = extrinsic.child("PARAMVALUE"); p; p = p.next_sibling("PARAMVALUE")) {
            r.parameters.push_back(RecordedParameter{p.attribute("NAME").value(), p.attribute("PARAMTYPE").value(),
                                                     p.child("VALUE").text().get()});
        }
        // A prefix test: for namespace "root/cimv2" and class "CIM_Foo", a header
        // "root/cimv2:CIM_Foo.Name=\"x\"" passes, as would one for a class whose name merely
        // starts with "CIM_Foo".
        if (r.header("cimobject").rfind(r.nameSpace + ":" + r.className, 0) != 0) {
            return "CIMObject header does not name the namespace and class";
        }
    } else {
        return "SIMPLEREQ holds neither IMETHODCALL nor METHODCALL";
    }
    // Shared by both branches: an empty namespace fails here even when every other header matched.
    if (r.nameSpace.empty() || r.header("cimmethod") != r.operation) {
        return "no namespace, or CIMMethod header other than the method";
    }
    return std::string();
}

// Replaces the characters that would end a quoted attribute or begin markup or an entity; every
// other character is copied unchanged.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string response(const RecordedRequest& r, const std::string& id, const CIMTestServer::Answer& answer)
{
    // Only CreateInstance is answered as intrinsic; any other operation, including one
    // readOperation refused, gets a METHODRESPONSE.
    const bool intrinsic = r.operation == "CreateInstance";
    const char* const element = intrinsic ? "IMETHODRESPONSE" : "METHODRESPONSE";
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
                      "<MESSAGE ID=\"" +
                      escaped(id) + "\" PROTOCOLVERSION=\"1.0\"><SIMPLERSP><" + element + " NAME=\"" +
                      escaped(r.operation) + "\">";
    // A scripted Error replaces the return value; any other kind that reaches this point is
    // answered as a success.
    if (answer.kind == CIMTestServer::Answer::Error) {
        out += "<ERROR CODE=\"" + std::to_string(int(answer.code)) + "\" DESCRIPTION=\"" + escaped(answer.description) +
               "\"/>";
    } else if (intrinsic) {
        Buffer name;
        // The returned INSTANCENAME is built from the recorded NewInstance, so an instance without
        // the key properties yields a path with the class alone.
        XmlWriter::appendInstanceNameElement(name, testServerPathOf(r.newInstance));
        out += "<IRETURNVALUE>" + name.str() + "</IRETURNVALUE>";
    } else {
        out += "<RETURNVALUE PARAMTYPE=\"uint32\"><VALUE>0</VALUE></RETURNVALUE>";
    }
    return out + "</" + element + "></SIMPLERSP></MESSAGE></CIM>\n";
}

std::string messageId(const std::string& body)
{
    pugi::xml_document document;
    // The parse result is ignored: a body that does not parse yields an empty ID, which is echoed
    // as ID="".
    document.load_buffer(body.data(), body.size());
    return document.child("CIM").child("MESSAGE").attribute("ID").value();
}

} // namespace

struct CIMTestServer::State {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::deque<Answer> answers;
    std::vector<RecordedRequest> records;
    httplib::Server server;
    std::thread thread;
    // Created by the constructor and removed by the destructor, even when
    // requireLocalAuthentication points challenges elsewhere.
    std::filesystem::path ownFolder;  // the challenge folder unless a test names another
    std::string authenticationFolder; // empty: no authentication
    std::string challengePath;        // a hostile server's challenge
    // Keyed by the client's port, which stays the same for every request on one kept-alive
    // connection, so one success authenticates all later requests on it.
    std::set<int> authenticated;      // connections, by the client's port
    std::vector<std::pair<std::string, std::string>> challenges;

    // Serves the Local scheme; false when the request was answered with 401.
    bool authenticate(const httplib::Request& request, httplib::Response& reply)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // With no folder, every request passes; requireLocalAuthentication("") turns the scheme
        // off.
        if (authenticationFolder.empty() || authenticated.count(request.remote_port) != 0) {
            return true;
        }
        std::string const credential = request.get_header_value("PegasusAuthorization");
        // A credential matches when it holds ":<path>:<text>\"" of any challenge sent so far, on
        // any connection; while challengeWith has set a path, no credential authenticates.
        for (const auto& challenge : challenges) {
            if (credential.find(":" + challenge.first + ":" + challenge.second + "\"") != std::string::npos &&
                challengePath.empty()) {
                authenticated.insert(request.remote_port);
                std::error_code ec;
                // The challenge file is removed on success, but the challenge stays in the list,
                // so the same credential can still authenticate another connection.
                std::filesystem::remove(std::filesystem::u8path(challenge.first), ec);
                return true;
            }
        }
        reply.status = 401;
        // Only a bare Local "<user>" asks for a challenge; a credential with a colon that matched
        // nothing, or any other scheme, gets 401 without WWW-Authenticate.
        if (credential.rfind("Local \"", 0) != 0 || credential.find(':') != std::string::npos) {
            return false;
        }
        std::string path = challengePath;
        // The hostile path keeps the text "-" and no file is written, so its entry in challenges
        // still records what was sent.
        std::string text = "-";
        if (path.empty()) {
            std::random_device random;
            std::ostringstream token;
            token << std::hex << random() << random() << random() << random();
            text = token.str();
            // The name carries the count of earlier challenges and the first six hex digits of the
            // token, so it differs from all earlier files in the folder, e.g. "cimclient_0_"
            // followed by six digits for the first one.
            path = authenticationFolder + "/cimclient_" + std::to_string(challenges.size()) + "_" + text.substr(0, 6);
            std::ofstream(std::filesystem::u8path(path), std::ios::binary) << text;
            // Set after writing, so the file exists with default permissions for a moment before
            // only its owner may read it.
            std::filesystem::permissions(std::filesystem::u8path(path),
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
        challenges.emplace_back(path, text);
        // As written, control characters included: a hostile server may send them.
        reply.headers.emplace("WWW-Authenticate", "Local \"" + path + "\"");
        return false;
    }

    RecordedRequest record(const httplib::Request& request)
    {
        RecordedRequest r;
        r.httpMethod = request.method;
        r.target = request.target;
        for (const auto& h : request.headers) {
            r.headers[lower(h.first)] = h.second;
        }
        r.body = request.body;
        r.remotePort = request.remote_port;
        return r;
    }

    void handle(const httplib::Request& request, httplib::Response& reply)
    {
        RecordedRequest r = record(request);
        // Parsed before the authentication step, so refused requests in allRequests also carry
        // their problem and operation fields.
        r.problem = readOperation(r);
        if (!authenticate(request, reply)) {
            std::lock_guard<std::mutex> lock(mutex);
            // Refused requests are stored with authenticated false, which keeps them out of
            // requests() but not allRequests().
            records.push_back(r);
            return;
        }
        r.authenticated = true;
        Answer answer;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Once the script runs out, the default Answer is Success, so each later operation
            // gets the normal response.
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            records.push_back(r);
            if (answer.kind == Answer::Stall) {
                // wait_for releases the mutex while waiting, so other handlers and the test's
                // calls go on; the destructor's notify ends the wait early.
                wake.wait_for(lock, answer.stall, [this] { return stopping; });
            }
        }
        // Raw, Trickle and Flood are sent even for a request that readOperation refused; only the
        // remaining kinds reach the 400 below.
        if (answer.kind == Answer::Raw) {
            reply.status = answer.httpStatus;
            reply.set_content(answer.body, "application/xml; charset=\"utf-8\"");
            return;
        }
        if (answer.kind == Answer::Trickle || answer.kind == Answer::Flood) {
            sendBlanks(reply, answer);
            return;
        }
        if (!r.problem.empty()) {
            reply.status = 400;
            reply.set_header("CIMError", "request-not-valid");
            return;
        }
        reply.set_header("CIMOperation", "MethodResponse");
        reply.set_content(response(r, messageId(r.body), answer), "application/xml; charset=\"utf-8\"");
    }

    // A chunked body of blanks: a trickle, or a flood in large chunks.
    void sendBlanks(httplib::Response& reply, const Answer& answer)
    {
        reply.set_header("CIMOperation", "MethodResponse");
        // Shared with the provider lambda because httplib calls it once per chunk and its count of
        // bytes sent must persist between calls.
        const auto sent = std::make_shared<std::size_t>(0);
        // The deadline is fixed when the reply is set up, so the trickle lasts about stall in all,
        // however many intervals that covers.
        const auto until = std::chrono::steady_clock::now() + answer.stall;
        reply.set_chunked_content_provider(
            "application/xml; charset=\"utf-8\"", [this, answer, sent, until](std::size_t, httplib::DataSink& sink) {
                if (answer.kind == Answer::Flood) {
                    // Chunks of at most 65536 blanks: for 100000 bytes the calls send 65536, then
                    // 34464, then an empty chunk that ends the body with done().
                    std::string const chunk(std::min<std::size_t>(1 << 16, answer.floodBytes - *sent), ' ');
                    *sent += chunk.size();
                    if (chunk.empty()) {
                        sink.done();
                        return true;
                    }
                    return sink.write(chunk.data(), chunk.size());
                }
                std::unique_lock<std::mutex> lock(mutex);
                // Returning false ends the provider without done(), so the chunked body never gets
                // its closing chunk and the connection is dropped.
                if (wake.wait_for(lock, answer.interval, [this] { return stopping; }) ||
                    std::chrono::steady_clock::now() >= until) {
                    return false;
                }
                // Unlocked before writing so a slow client does not hold the mutex that other
                // handlers and the destructor need.
                lock.unlock();
                return sink.write(" ", 1);
            });
    }
};

CIMTestServer::CIMTestServer() : state_(std::make_shared<State>())
{
    State* const s = state_.get();
    // The clock count alone could repeat for two servers made in one tick; the per-process counter
    // keeps their folders apart.
    static int count = 0;
    s->ownFolder = std::filesystem::temp_directory_path() /
                   ("cimtestserver-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                    "-" + std::to_string(++count));
    std::filesystem::create_directory(s->ownFolder);
    // Replaces the folder's permissions with owner read, write and search, so other users cannot
    // list or read the challenge files.
    std::filesystem::permissions(s->ownFolder, std::filesystem::perms::owner_all);
    s->authenticationFolder = s->ownFolder.generic_u8string();
    // A high keep-alive limit keeps a test's requests on one connection, and so on one client
    // port, which the authentication step relies on.
    s->server.set_keep_alive_max_count(1000);
    s->server.set_tcp_nodelay(true);
    s->server.Post("/cimom",
                   [s](const httplib::Request& request, httplib::Response& reply) { s->handle(request, reply); });
    // As the CIM server does: a request of no CIM operation gets 400 Bad Request without a length,
    // on a connection held open, so a client that waits for its end waits until the server stops.
    s->server.Options(R"(.*)", [s](const httplib::Request& request, httplib::Response& reply) {
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            s->records.push_back(s->record(request));
        }
        reply.status = 400;
        // The provider waits until the server stops and then returns false, so no body is ever
        // sent and the client sees the status line and nothing after it.
        reply.set_content_provider("text/html", [s](std::size_t, httplib::DataSink&) {
            std::unique_lock<std::mutex> lock(s->mutex);
            s->wake.wait(lock, [s] { return s->stopping; });
            return false;
        });
    });
    // Binding on the constructor's thread fixes port_ before any test uses it.
    port_ = s->server.bind_to_any_port("127.0.0.1");
    s->thread = std::thread([s] { s->server.listen_after_bind(); });
    // The socket listens from bind on; stop() only ends a loop that has started.
    while (!s->server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

CIMTestServer::~CIMTestServer()
{
    {
        // Stopping is set under the mutex so that no waiter can check the flag and then miss the
        // notify that follows.
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
    }
    // Wakes stalled handlers, trickles and held OPTIONS replies first, so their threads can finish
    // while server.stop() and join run.
    state_->wake.notify_all();
    state_->server.stop();
    state_->thread.join();
    std::error_code ec;
    // Errors are collected in ec rather than thrown, since a destructor must not throw.
    std::filesystem::remove_all(state_->ownFolder, ec);
}

void CIMTestServer::script(const std::vector<Answer>& answers)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Replaces any answers left from an earlier script rather than adding to them.
    state_->answers.assign(answers.begin(), answers.end());
}

CIMTestServer::Answer CIMTestServer::error(CIMStatusCode code, const std::string& description)
{
    Answer a;
    a.kind = Answer::Error;
    a.code = code;
    a.description = description;
    return a;
}

CIMTestServer::Answer CIMTestServer::stall(std::chrono::milliseconds time)
{
    Answer a;
    a.kind = Answer::Stall;
    a.stall = time;
    return a;
}

CIMTestServer::Answer CIMTestServer::raw(int httpStatus, const std::string& body)
{
    Answer a;
    a.kind = Answer::Raw;
    a.httpStatus = httpStatus;
    a.body = body;
    return a;
}

CIMTestServer::Answer CIMTestServer::trickle(std::chrono::milliseconds interval, std::chrono::milliseconds time)
{
    Answer a;
    a.kind = Answer::Trickle;
    a.interval = interval;
    a.stall = time;
    return a;
}

CIMTestServer::Answer CIMTestServer::flood(std::size_t bytes)
{
    Answer a;
    a.kind = Answer::Flood;
    a.floodBytes = bytes;
    return a;
}

void CIMTestServer::requireLocalAuthentication(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->authenticationFolder = folder;
}

void CIMTestServer::challengeWith(const std::string& path)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->challengePath = path;
}

std::vector<std::pair<std::string, std::string>> CIMTestServer::challenges() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->challenges;
}

void CIMTestServer::useAsLocalServer() const
{
    setTestEnvironment("QV_CIMSERVER_PORT", std::to_string(port_).c_str());
    // Always the server's own folder, not one passed to requireLocalAuthentication, so a test that
    // moves the challenges elsewhere sends the client to look where they are not.
    setTestEnvironment("QV_CIMSERVER_LOCALAUTH_DIR", state_->ownFolder.generic_u8string().c_str());
}

std::string CIMTestServer::authenticationFolder() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->authenticationFolder;
}

void setTestEnvironment(const char* name, const char* value)
{
#if defined(_WIN32)
    // _putenv_s with an empty value removes the variable, so a null value removes it on Windows as
    // unsetenv does elsewhere.
    _putenv_s(name, value == nullptr ? "" : value);
#else
    if (value == nullptr) {
        unsetenv(name);
    } else {
        setenv(name, value, 1);
    }
#endif
}

std::vector<RecordedRequest> CIMTestServer::requests() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : state_->records) {
        // A POST refused for authentication is kept in records but left out here; OPTIONS never
        // appears, as it is not a POST.
        if (r.httpMethod == "POST" && r.authenticated) {
            out.push_back(r);
        }
    }
    return out;
}

std::vector<RecordedRequest> CIMTestServer::allRequests() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->records;
}

} // namespace Pegasus

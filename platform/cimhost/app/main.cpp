// cimhost: answers one CIM request from loaded provider libraries and prints the result.
#include <cimhost/CimHost.h>
#include <cimhost/Format.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Help text printed to standard output by --help and to standard error after any error found while
// parsing the command line. The indication waits and --answer-limit described here are carried out
// in run and through the ServerBehaviour passed to serveAs.
constexpr char kUsage[] =
    "usage: cimhost --classes FILE... [--provider NAME=LIBRARY]... [--namespace NS]\n"
    "               [--format text|xml] [--traces] [--server-model MODEL] [--answer-limit MS]\n"
    "               REQUEST ...\n"
    "requests:\n"
    "  enumerate-instances CLASS [--properties P1,P2]\n"
    "  enumerate-instance-names CLASS\n"
    "  get-instance CLASS KEY=VALUE... [--properties P1,P2]\n"
    "  invoke-method CLASS METHOD [KEY=VALUE...] [--arg NAME[:TYPE]=VALUE]...\n"
    "  modify-instance CLASS KEY=VALUE... --set NAME=VALUE... [--properties P1,P2]\n"
    "  associators | associator-names CLASS KEY=VALUE... [--assoc-class C] [--result-class C]\n"
    "                                 [--role R] [--result-role R] [--properties P1,P2]\n"
    "  references | reference-names CLASS KEY=VALUE... [--result-class C] [--role R]\n"
    "  enable-indications CLASS [--seconds N]   (prints what is delivered meanwhile)\n"
    "  disable-indications CLASS\n"
    "  watch-indications CLASS [--seconds N]    (as a CIM server serves a subscription: activates\n"
    "                                            the filter, then enables; prints what is delivered)\n"
    "--properties with an empty list asks for no properties; without it, for all.\n"
    "--server-model: the CIM server whose order of enabling, up-calls and deliveries is kept:\n"
    "  pegasus (the default; providers in a process of their own), pegasus-inprocess, sfcb, plain.\n"
    "--answer-limit: how long a call the model holds back waits before it fails (default 20000).\n"
    "The indication requests wait --seconds N (default 2), and at least until the threads the\n"
    "providers started for the enable have ended.\n"
    "--classes may be given several times; each file adds its classes and fixtures.\n";

// A separate exception type, so that main can tell bad command-line input from other failures.
// Both kinds exit with status 2, but only errors raised inside parse are followed by the usage
// text.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Holds the whole command line after parse has read it. positional[0] is always the class name,
// because parse refuses a command line without one. For invoke-method, positional[1] is the method
// name and the KEY=VALUE items begin after it.
struct Options {
    std::vector<std::string> classFiles;
    std::vector<std::pair<std::string, std::string>> providers;
    std::string nameSpace = "root/cimv2";
    bool xml = false;
    bool traces = false;
    std::string request;
    std::vector<std::string> positional;
    // Left unset unless --properties is given. A later --properties replaces an earlier one
    // instead of adding to it.
    cimhost::PropertyList properties;
    std::vector<std::string> args;
    std::vector<std::string> sets;
    std::string assocClass, resultClass, role, resultRole;
    // Limited to 0..3600 by parseNumber. It is used only by the two indication requests that wait.
    unsigned seconds = 2;
    // Starts from ServerBehaviour's defaults: the Pegasus model and a 20000 ms answer limit.
    // --server-model and --answer-limit each change one field.
    cimhost::ServerBehaviour server;
};

// How long the indication requests wait at most for the threads the providers started for the
// enable.
constexpr std::chrono::minutes kEnableThreadsLimit{2};

// Reads a decimal number that must fill the whole text and be at most `max`. For example, "90"
// gives 90, while "90s" fails because `end` stops at 's'. An empty text, a text that starts with
// '-', or a value above `max` also throws UsageError.
unsigned long parseNumber(const std::string& option, const std::string& text, unsigned long max)
{
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || text[0] == '-' || *end != '\0' || v > max) {
        throw UsageError(option + " takes 0 to " + std::to_string(max) + ", not '" + text + "'");
    }
    return v;
}

// Splits at commas and drops empty items, so "a,,b," gives {a, b}. An empty text or "," gives no
// names, which the usage text treats as asking for no properties.
std::vector<std::string> splitList(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        const size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!item.empty()) {
            out.push_back(item);
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return out;
}

// Options that take a value read it through `next`, which also advances `i`. Scalar options keep
// their last occurrence, while --classes, --provider, --set and --arg collect every one. The first
// argument that is not an option becomes the request, and the rest become positional. Only
// arguments starting with "--" count as unknown options, so a single-dash argument other than -h
// is taken as positional.
Options parse(int argc, char** argv)
{
    Options o;
    // Throws when the option is the last argument, so argv is never read past argc.
    auto next = [&](int& i) -> std::string {
        if (i + 1 >= argc) {
            throw UsageError(std::string(argv[i]) + " needs a value");
        }
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--classes") {
            o.classFiles.push_back(next(i));
        } else if (a == "--provider") {
            const std::string spec = next(i);
            const size_t eq = spec.find('=');
            // The text is split at the first '=', so the library path may itself contain '='.
            // "=lib" and "name=" are both refused.
            if (eq == std::string::npos || eq == 0 || eq + 1 == spec.size()) {
                throw UsageError("--provider takes NAME=LIBRARY, not '" + spec + "'");
            }
            o.providers.emplace_back(spec.substr(0, eq), spec.substr(eq + 1));
        } else if (a == "--namespace") {
            o.nameSpace = next(i);
        } else if (a == "--format") {
            const std::string f = next(i);
            if (f != "text" && f != "xml") {
                throw UsageError("--format is text or xml, not '" + f + "'");
            }
            o.xml = f == "xml";
        } else if (a == "--traces") {
            o.traces = true;
        } else if (a == "--properties") {
            o.properties = splitList(next(i));
        } else if (a == "--set") {
            o.sets.push_back(next(i));
        } else if (a == "--arg") {
            o.args.push_back(next(i));
        } else if (a == "--assoc-class") {
            o.assocClass = next(i);
        } else if (a == "--result-class") {
            o.resultClass = next(i);
        } else if (a == "--role") {
            o.role = next(i);
        } else if (a == "--result-role") {
            o.resultRole = next(i);
        } else if (a == "--seconds") {
            o.seconds = static_cast<unsigned>(parseNumber(a, next(i), 3600));
        } else if (a == "--server-model") {
            const std::string name = next(i);
            const std::optional<cimhost::ServerModel> model = cimhost::serverModelNamed(name);
            if (!model) {
                throw UsageError("--server-model is pegasus, pegasus-inprocess, sfcb or plain, not '" + name + "'");
            }
            o.server.model = *model;
        } else if (a == "--answer-limit") {
            o.server.answerLimit = std::chrono::milliseconds(parseNumber(a, next(i), 3600000));
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            throw UsageError("unknown option " + a);
        } else if (o.request.empty()) {
            o.request = a;
        } else {
            o.positional.push_back(a);
        }
    }
    if (o.classFiles.empty()) {
        throw UsageError("--classes FILE is required");
    }
    if (o.request.empty()) {
        throw UsageError("no request given");
    }
    // This check runs before the request name is known to be valid, so "cimhost --classes f bogus"
    // reports that bogus needs a class name.
    if (o.positional.empty()) {
        throw UsageError(o.request + " needs a class name");
    }
    return o;
}

// The request path: the class and the KEY=VALUE arguments from `first` on, typed by the class.
cimhost::ObjectPathData requestPath(const cimhost::CimHost& host, const Options& o, size_t first)
{
    // Each KEY=VALUE is split at the first '=', so a value may contain '=' or be empty ("Name=" is
    // accepted). The value's type comes from the class's declaration of that key, through the
    // registry.
    cimhost::ObjectPathData path;
    path.nameSpace = o.nameSpace;
    path.className = o.positional[0];
    for (size_t i = first; i < o.positional.size(); ++i) {
        const std::string& kv = o.positional[i];
        const size_t eq = kv.find('=');
        if (eq == std::string::npos || eq == 0) {
            throw UsageError("a key is given as NAME=VALUE, not '" + kv + "'");
        }
        const std::string name = kv.substr(0, eq);
        // The const_cast is needed because classes() is declared only as a non-const member.
        path.keys.push_back(
            {name, const_cast<cimhost::CimHost&>(host).classes().parseValue(path.className, name, kv.substr(eq + 1))});
    }
    return path;
}

// Each --arg is typed on its own, through a fresh registry that holds one class with one property.
// An argument without ":TYPE" is a string, so "--arg Name=abc" gives Name = "abc". A colon before
// the '=' separates the type name, which typeFromName must recognise or UsageError is thrown.
std::vector<cimhost::NamedValue> methodArgs(const Options& o)
{
    std::vector<cimhost::NamedValue> out;
    for (const std::string& spec : o.args) {
        const size_t eq = spec.find('=');
        if (eq == std::string::npos || eq == 0) {
            throw UsageError("--arg takes NAME[:TYPE]=VALUE, not '" + spec + "'");
        }
        std::string name = spec.substr(0, eq);
        std::string type = "string";
        const size_t colon = name.find(':');
        if (colon != std::string::npos) {
            type = name.substr(colon + 1);
            name.resize(colon);
        }
        // Typed through a one-property class of its own.
        cimhost::ClassRegistry scratch;
        const std::optional<CMPIType> code = cimhost::typeFromName(type);
        if (!code) {
            throw UsageError("unknown type " + type + " in --arg " + spec);
        }
        cimhost::ClassDef arg;
        arg.name = "Arg";
        arg.association = true; // the class of a reference argument too
        arg.properties.push_back({name, *code, false, ""});
        scratch.add(arg);
        out.push_back({name, scratch.parseValue("Arg", name, spec.substr(eq + 1))});
    }
    return out;
}

// Gives the NAME attribute of the XML IMETHODRESPONSE. Every request not listed here, including
// the three indication requests, is named "Indications".
const char* operationName(const std::string& request)
{
    if (request == "enumerate-instances")
        return "EnumerateInstances";
    if (request == "enumerate-instance-names")
        return "EnumerateInstanceNames";
    if (request == "get-instance")
        return "GetInstance";
    if (request == "invoke-method")
        return "InvokeMethod";
    if (request == "modify-instance")
        return "ModifyInstance";
    if (request == "associators")
        return "Associators";
    if (request == "associator-names")
        return "AssociatorNames";
    if (request == "references")
        return "References";
    if (request == "reference-names")
        return "ReferenceNames";
    return "Indications";
}

// The output is built as one string and written with a single flush. In XML, a failure becomes an
// ERROR element and the results are left out. Out arguments are placed after IRETURNVALUE. In text
// mode a failure prints nothing here, because main reports it on standard error.
void print(const Options& o, const cimhost::Response& r,
           const std::vector<std::pair<std::string, cimhost::InstanceData>>& indications)
{
    std::string out;
    if (o.xml) {
        out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">\n"
               "<MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\"><SIMPLERSP>\n<IMETHODRESPONSE NAME=\"";
        out += operationName(o.request);
        out += "\">\n";
        if (!r.ok()) {
            out += "<ERROR CODE=\"" + std::to_string(static_cast<int>(r.rc)) + "\" DESCRIPTION=\"" +
                   cimhost::xmlEscape(r.message) + "\"/>\n";
        } else {
            out += "<IRETURNVALUE>\n";
            for (const auto& i : r.instances) {
                out += cimhost::instanceXml(i);
            }
            for (const auto& n : r.names) {
                out += cimhost::instanceNameXml(n) + "\n";
            }
            for (const auto& d : r.data) {
                out += "<VALUE>" + cimhost::xmlEscape(cimhost::valueText(d)) + "</VALUE>\n";
            }
            for (const auto& ind : indications) {
                out += cimhost::instanceXml(ind.second);
            }
            out += "</IRETURNVALUE>\n";
            for (const auto& a : r.outArgs) {
                out += "<PARAMVALUE NAME=\"" + cimhost::xmlEscape(a.name) + "\"><VALUE>" +
                       cimhost::xmlEscape(cimhost::valueText(a.value)) + "</VALUE></PARAMVALUE>\n";
            }
        }
        out += "</IMETHODRESPONSE>\n</SIMPLERSP></MESSAGE>\n</CIM>\n";
    } else {
        // Texts from providers reach a terminal: control characters are written as escapes.
        for (const auto& i : r.instances) {
            out += cimhost::instanceText(i) + "\n";
        }
        for (const auto& n : r.names) {
            out += cimhost::terminalText(n.toString()) + "\n";
        }
        for (const auto& d : r.data) {
            out += "return value = " + cimhost::terminalText(cimhost::valueText(d)) + "\n";
        }
        for (const auto& a : r.outArgs) {
            out += "out " + cimhost::terminalText(a.name) + " = " + cimhost::terminalText(cimhost::valueText(a.value)) +
                   "\n";
        }
        // In text mode indications are printed even when the request failed; in XML they appear
        // only inside a successful IRETURNVALUE.
        for (const auto& ind : indications) {
            out +=
                "indication in " + cimhost::terminalText(ind.first) + ":\n" + cimhost::instanceText(ind.second) + "\n";
        }
    }
    std::cout << out << std::flush;
}

// Sends each request to its CimHost call. Only the two indication requests fill `indications`. A
// request name that matches nothing throws UsageError, which happens after the host has loaded
// classes and providers.
cimhost::Response run(cimhost::CimHost& host, const Options& o,
                      std::vector<std::pair<std::string, cimhost::InstanceData>>& indications)
{
    const std::string& rq = o.request;
    if (rq == "enumerate-instances") {
        return host.enumerateInstances(requestPath(host, o, 1), o.properties);
    }
    if (rq == "enumerate-instance-names") {
        return host.enumerateInstanceNames(requestPath(host, o, 1));
    }
    if (rq == "get-instance") {
        // answerGetInstance answers as a server would, so an undeclared key, or a success that
        // returns no instance, becomes CMPI_RC_ERR_NOT_FOUND.
        return host.answerGetInstance(requestPath(host, o, 1), o.properties);
    }
    if (rq == "invoke-method") {
        if (o.positional.size() < 2) {
            throw UsageError("invoke-method needs a class and a method name");
        }
        // Keys start at positional[2], because positional[1] holds the method name.
        return host.invokeMethod(requestPath(host, o, 2), o.positional[1], methodArgs(o));
    }
    if (rq == "modify-instance") {
        // The modified instance: the request's keys and the --set values, typed by the class.
        cimhost::InstanceData instance;
        instance.path = requestPath(host, o, 1);
        // The key values are copied in as the first properties, and each --set adds one more
        // property after them.
        instance.properties = instance.path.keys;
        for (const std::string& spec : o.sets) {
            const size_t eq = spec.find('=');
            if (eq == std::string::npos || eq == 0) {
                throw UsageError("--set takes NAME=VALUE, not '" + spec + "'");
            }
            const std::string name = spec.substr(0, eq);
            instance.properties.push_back(
                {name, host.classes().parseValue(instance.path.className, name, spec.substr(eq + 1))});
        }
        return host.modifyInstance(instance.path, instance, o.properties);
    }
    if (rq == "associators") {
        return host.associators(requestPath(host, o, 1), o.assocClass, o.resultClass, o.role, o.resultRole,
                                o.properties);
    }
    if (rq == "associator-names") {
        return host.associatorNames(requestPath(host, o, 1), o.assocClass, o.resultClass, o.role, o.resultRole);
    }
    if (rq == "references") {
        return host.references(requestPath(host, o, 1), o.resultClass, o.role, o.properties);
    }
    if (rq == "reference-names") {
        return host.referenceNames(requestPath(host, o, 1), o.resultClass, o.role);
    }
    // Enabling comes before activating the filter here, the reverse of watch-indications. If the
    // activation fails, indications are disabled again before the failure is returned.
    if (rq == "enable-indications") {
        const cimhost::ObjectPathData path = requestPath(host, o, 1);
        cimhost::Response r = host.enableIndications(path.className);
        if (!r.ok()) {
            return r;
        }
        r = host.activateFilter(path, true);
        if (!r.ok()) {
            host.disableIndications(path.className);
            return r;
        }
        std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
        // The bool that awaitEnableThreads returns is not checked. After at most two minutes the
        // request goes on to shut down and collect regardless.
        host.awaitEnableThreads(kEnableThreadsLimit);
        cimhost::Response off = host.deActivateFilter(path, true);
        cimhost::Response disabled = host.disableIndications(path.className);
        indications = host.deliveredIndications();
        // If both shutdown calls fail, the deActivateFilter failure is the one reported.
        return !off.ok() ? off : disabled;
    }
    if (rq == "watch-indications") {
        // A subscription's order: the first filter is activated, then indications are enabled;
        // at its end they are disabled and the last filter deactivated.
        const cimhost::ObjectPathData path = requestPath(host, o, 1);
        cimhost::Response r = host.activateFilter(path, true);
        if (!r.ok()) {
            return r;
        }
        r = host.enableIndications(path.className);
        // If enabling fails, the wait is skipped, but the filter activated above is still
        // deactivated below.
        if (r.ok()) {
            std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
            host.awaitEnableThreads(kEnableThreadsLimit);
            r = host.disableIndications(path.className);
        }
        cimhost::Response off = host.deActivateFilter(path, true);
        indications = host.deliveredIndications();
        // An enable or disable failure is reported in preference to a deActivateFilter failure.
        return !r.ok() ? r : off;
    }
    if (rq == "disable-indications") {
        // Any keys after the class are still parsed and typed, but only the class name is used.
        return host.disableIndications(requestPath(host, o, 1).className);
    }
    throw UsageError("unknown request " + rq);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    try {
        options = parse(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "cimhost: " << e.what() << "\n" << kUsage;
        return 2;
    }
    try {
        // Tracing and the server model are set before any class file or provider library is
        // loaded, so they are already in effect while the provider factories run. Class files are
        // loaded before the providers.
        cimhost::CimHost host;
        host.echoTraces(options.traces);
        host.serveAs(options.server);
        for (const std::string& file : options.classFiles) {
            host.loadClasses(file);
        }
        for (const auto& p : options.providers) {
            host.loadProvider(p.first, p.second);
        }
        std::vector<std::pair<std::string, cimhost::InstanceData>> indications;
        const cimhost::Response r = run(host, options, indications);
        // Output is printed even for a failed request. Exit status is 0 on success, 1 when the
        // provider returned a non-OK status, and 2 for usage errors or any exception, such as one
        // thrown while loading classes or providers.
        print(options, r, indications);
        if (!r.ok()) {
            std::cerr << "cimhost: " << options.request << " failed: " << cimhost::statusName(r.rc)
                      << (r.hasMessage ? ": " + cimhost::terminalText(r.message) : std::string()) << "\n";
            return 1;
        }
        return 0;
    } catch (const UsageError& e) {
        std::cerr << "cimhost: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "cimhost: " << e.what() << "\n";
        return 2;
    }
}

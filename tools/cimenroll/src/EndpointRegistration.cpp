// The registration of one management server: its certificate, an indication filter, a CIM-XML
// handler whose destination is the server's listener, the subscription joining them, and the
// call that announces this endpoint.
#include "CIMEnrollCommand.h"

#include <Pegasus/Common/Constants.h>
#include <Pegasus/Common/FileSystem.h>
#include <Pegasus/Common/HostAddress.h>
#include <Pegasus/Common/System.h>

#include <string>

namespace Pegasus {

namespace {

// The filter, handler and subscription are created in this namespace and the registration method
// is invoked there; the filter's query also uses it as its source namespace.
const CIMNamespaceName registrationNamespace("root/qvorq");
const CIMName registrationClass("Qvo_EndpointRegistration");
// The certificate is added through the certificate class in this namespace, not the registration
// namespace.
const CIMNamespaceName certificateNamespace("root/PG_InterOp");
const CIMName addCertificateMethod("addCertificate");
const CIMName generateIndicationMethod("generateIndication");
const char* const certificateUser = "Administrator";
// Passed unchanged as the certificateType parameter of addCertificate.
const Uint16 certificateType = 4;
// Appended after scheme, host and port to form the handler's Destination.
const char* const listenerPath = "/CIMListener/Qvo_EndPointRegistration";
// Only this exact port text selects https; any other port text, including "06990", gives http.
const char* const httpsPort = "6990";

const char* const certificateBegin = "-----BEGIN CERTIFICATE-----";
const char* const certificateEnd = "-----END CERTIFICATE-----";

std::string utf8(const String& s)
{
    return s.getCString().str();
}

// The PEM CERTIFICATE blocks of a text, each followed by a line end; nothing else of the text
// (a private key in the same file in particular) is kept. A block whose body holds another
// PEM boundary is not a certificate block.
std::string certificateBlocks(const std::string& text)
{
    // Example: for a file holding a private key followed by two certificates, the key is skipped
    // because each search starts at a BEGIN CERTIFICATE marker. The result is the two blocks, each
    // followed by exactly one '\n', whatever line end the file had.
    std::string blocks;
    std::string::size_type from = 0;
    while (true) {
        std::string::size_type const begin = text.find(certificateBegin, from);
        if (begin == std::string::npos) {
            break;
        }
        std::string::size_type const bodyStart = begin + std::string(certificateBegin).size();
        std::string::size_type const end = text.find(certificateEnd, bodyStart);
        // An unterminated last block ends the scan; the complete blocks found before it are still
        // returned.
        if (end == std::string::npos) {
            break;
        }
        std::string::size_type const blockEnd = end + std::string(certificateEnd).size();
        // A body containing "-----" holds some other PEM boundary, so that span is dropped and the
        // scan resumes after its END marker.
        if (text.substr(bodyStart, end - bodyStart).find("-----") == std::string::npos) {
            blocks += text.substr(begin, blockEnd - begin);
            blocks += '\n';
        }
        // The next search starts after this END, so the blocks never overlap.
        from = blockEnd;
    }
    return blocks;
}

// A port of the management server's listener: decimal digits only, 1 to 65535.
bool isValidPort(const String& port)
{
    if (port.size() == 0) {
        return false;
    }
    unsigned long value = 0;
    for (Uint32 i = 0; i < port.size(); ++i) {
        const Char16 c = port[i];
        if (c < u'0' || c > u'9') {
            return false;
        }
        // The check after each digit keeps value small: "70000" fails at its fifth digit, so a
        // long run of digits cannot overflow. Leading zeros pass, so "00080" is accepted as 80.
        value = value * 10 + (c - u'0');
        if (value > 65535) {
            return false;
        }
    }
    // "0" and "000" get here with value 0 and are refused.
    return value >= 1;
}

CIMProperty stringProperty(const char* name, const String& value)
{
    return CIMProperty(CIMName(name), CIMValue(value));
}

// SystemCreationClassName, SystemName, CreationClassName and Name, the keys of a filter and a
// handler.
Array<CIMKeyBinding> systemKeys(const CIMName& className, const String& name)
{
    // Names an instance by the same four values that systemInstance gives the instance it builds.
    return Array<CIMKeyBinding>{
        CIMKeyBinding(CIMName("SystemCreationClassName"), System::getSystemCreationClassName(), CIMKeyBinding::STRING),
        CIMKeyBinding(CIMName("SystemName"), System::getFullyQualifiedHostName(), CIMKeyBinding::STRING),
        CIMKeyBinding(CIMName("CreationClassName"), className.getString(), CIMKeyBinding::STRING),
        CIMKeyBinding(CIMName("Name"), name, CIMKeyBinding::STRING)};
}

CIMInstance systemInstance(const CIMName& className, const String& name)
{
    CIMInstance instance(className);
    instance.addProperty(stringProperty("SystemCreationClassName", System::getSystemCreationClassName()));
    instance.addProperty(stringProperty("SystemName", System::getFullyQualifiedHostName()));
    instance.addProperty(stringProperty("CreationClassName", className.getString()));
    instance.addProperty(stringProperty("Name", name));
    return instance;
}

// Creates an instance; on "already exists" returns the given path instead.
template <class F>
CIMObjectPath createOrReuse(F&& create, const CIMObjectPath& existing)
{
    // Any other CIM error, and any exception that is not a CIMException, passes to the caller.
    try {
        return create();
    } catch (const CIMException& e) {
        if (e.getCode() != CIM_ERR_ALREADY_EXISTS) {
            throw;
        }
        return existing;
    }
}

} // namespace

// Checks the server address, the endpoint address and the port; for the first that fails it writes
// a "Not registered" line and returns. Otherwise it adds the certificate, sets up the subscription
// and invokes generateIndication. Client errors are thrown to the caller, not reported here.
void CIMEnrollCommand::_registerEntry(CIMClient& client, std::ostream& out, const String& serverAddress,
                                      const String& port, const String& endpointAddress, const String& certificatePath)
{
    out << "Registering the agent with ServerAddr " << utf8(serverAddress) << ", Port " << utf8(port)
        << " and CertFilePath " << utf8(certificatePath) << std::endl;
    HostAddress server;
    // The server address is refused both when setHostAddress rejects it and when the result is not
    // valid; the endpoint check below looks only at isValid.
    if (!server.setHostAddress(serverAddress) || !server.isValid()) {
        out << "Not registered, invalid host name : " << utf8(serverAddress) << std::endl << std::endl;
        return;
    }
    HostAddress endpoint;
    endpoint.setHostAddress(endpointAddress);
    if (!endpoint.isValid()) {
        out << "Not registered invalid end point IP: " << utf8(endpointAddress) << std::endl << std::endl;
        return;
    }
    if (!isValidPort(port)) {
        out << "Not registered, invalid port : " << utf8(port) << std::endl << std::endl;
        return;
    }

    // The returned certificate text, not the file path, goes to generateIndication below, so the
    // registration gets the same extracted blocks that the certificate store got.
    const String certificate = _addCertificate(client, certificatePath, out);
    _registerSubscription(client, serverAddress, port, _verbose, out);

    // The key is a fixed Identifier value, the same for every server.
    const CIMObjectPath registration(String(), registrationNamespace, registrationClass,
                                     Array<CIMKeyBinding>{CIMKeyBinding(
                                         CIMName("Identifier"), String("InvokeMethodContext"), CIMKeyBinding::STRING)});
    // IndicationFilterName carries the server address, which is also the Name key of the filter
    // created for that server.
    const Array<CIMParamValue> in{CIMParamValue(String("IndicationFilterName"), CIMValue(serverAddress), true),
                                  CIMParamValue(String("CertificateContents"), CIMValue(certificate), true),
                                  CIMParamValue(String("EndPointIP"), CIMValue(endpointAddress), true)};
    Array<CIMParamValue> outParameters;
    client.invokeMethod(registrationNamespace, registration, generateIndicationMethod, in, outParameters);
    if (_verbose) {
        out << std::endl;
    }
}

// Existence and readability are checked first so that each case gets its own exception; a load
// that still fails is reported as unreadable.
Buffer CIMEnrollCommand::_loadFile(const String& path)
{
    if (!FileSystem::exists(path)) {
        throw NoSuchFile(path);
    }
    if (!FileSystem::canRead(path)) {
        throw FileNotReadable(path);
    }
    Buffer content;
    if (!FileSystem::loadFileToMemory(content, path)) {
        throw FileNotReadable(path);
    }
    return content;
}

String CIMEnrollCommand::_addCertificate(CIMClient& client, const String& certificatePath, std::ostream& out)
{
    const Buffer content = _loadFile(certificatePath);
    // The text up to its first NUL byte; of it only the certificates are sent.
    std::string const blocks = certificateBlocks(std::string(content.getData()));
    // This exception leaves execute, so the entries after this one are not registered either.
    if (blocks.empty()) {
        throw Exception(String("No PEM certificate in file: ") + certificatePath);
    }
    const String certificate(blocks.c_str());

    const CIMObjectPath certificateClass(String(), certificateNamespace, PEGASUS_CLASSNAME_CERTIFICATE);
    const Array<CIMParamValue> in{CIMParamValue(String("certificateContents"), CIMValue(certificate), true),
                                  CIMParamValue(String("userName"), CIMValue(String(certificateUser)), true),
                                  CIMParamValue(String("certificateType"), CIMValue(certificateType), true)};
    Array<CIMParamValue> outParameters;
    try {
        // A certificate that already exists is not an error, so running the command again for the
        // same server goes on to the subscription.
        client.invokeMethod(certificateNamespace, certificateClass, addCertificateMethod, in, outParameters);
    } catch (const CIMException& e) {
        if (e.getCode() != CIM_ERR_ALREADY_EXISTS) {
            throw;
        }
        if (_verbose) {
            out << "Certificate already exists, use cimtrust command if you wish to remove it." << std::endl;
        }
    }
    return certificate;
}

void CIMEnrollCommand::_registerSubscription(CIMClient& client, const String& serverAddress, const String& port,
                                             Boolean verbose, std::ostream& out)
{
    const String query = String("SELECT * FROM ") + registrationClass.getString() + String(" WHERE Identifier = \"") +
                         serverAddress + String("\"");
    // The filter and the handler are both keyed by the server address, so running again for the
    // same server reuses the existing ones instead of failing.
    const CIMObjectPath filterPath = createOrReuse([&] { return _createFilterInstance(client, serverAddress, query); },
                                                   _buildFilterPath(serverAddress));

    const String host =
        HostAddress::isValidIPV6Address(serverAddress) ? String("[") + serverAddress + String("]") : serverAddress;
    String scheme("http");
    if (port == String(httpsPort)) {
        scheme = String("https");
        out << "Setting port to https" << std::endl;
    }
    out << "Calling _createHandlerInstance method" << std::endl;
    const String destination = scheme + String("://") + host + String(":") + port + String(listenerPath);
    const CIMObjectPath handlerPath = createOrReuse(
        [&] { return _createHandlerInstance(client, serverAddress, destination); }, _buildHandlerPath(serverAddress));

    // The subscription is keyed by the two paths; one that already exists counts as success, as
    // the certificate does.
    try {
        _createSubscriptionInstance(client, filterPath, handlerPath);
    } catch (const CIMException& e) {
        if (e.getCode() != CIM_ERR_ALREADY_EXISTS) {
            throw;
        }
        if (verbose) {
            out << "Subscription already exists, use cimsubscribe command if you wish to remove it." << std::endl;
        }
    }
}

CIMObjectPath CIMEnrollCommand::_createFilterInstance(CIMClient& client, const String& serverAddress,
                                                      const String& query)
{
    // The Name key is the server address, which ties this filter to that server.
    CIMInstance filter = systemInstance(PEGASUS_CLASSNAME_INDFILTER, serverAddress);
    filter.addProperty(stringProperty("Query", query));
    filter.addProperty(stringProperty("QueryLanguage", String("WQL")));
    filter.addProperty(stringProperty("SourceNamespace", registrationNamespace.getString()));
    return client.createInstance(registrationNamespace, filter);
}

CIMObjectPath CIMEnrollCommand::_createHandlerInstance(CIMClient& client, const String& serverAddress,
                                                       const String& destination)
{
    CIMInstance handler = systemInstance(PEGASUS_CLASSNAME_INDHANDLER_CIMXML, serverAddress);
    handler.addProperty(stringProperty("Destination", destination));
    return client.createInstance(registrationNamespace, handler);
}

CIMObjectPath CIMEnrollCommand::_createSubscriptionInstance(CIMClient& client, const CIMObjectPath& filterPath,
                                                            const CIMObjectPath& handlerPath)
{
    CIMInstance subscription(PEGASUS_CLASSNAME_INDSUBSCRIPTION);
    // Each reference property names the class it points to, here the filter class and the CIM-XML
    // handler class.
    subscription.addProperty(CIMProperty(CIMName("Filter"), CIMValue(filterPath), 0, PEGASUS_CLASSNAME_INDFILTER));
    subscription.addProperty(
        CIMProperty(CIMName("Handler"), CIMValue(handlerPath), 0, PEGASUS_CLASSNAME_INDHANDLER_CIMXML));
    subscription.addProperty(CIMProperty(CIMName("SubscriptionState"), CIMValue(Uint16(2))));
    return client.createInstance(registrationNamespace, subscription);
}

// Holds only the class and the keys, with no host or namespace; createOrReuse returns this path
// when the create reports the instance already exists, and it then becomes the subscription's
// Filter reference.
CIMObjectPath CIMEnrollCommand::_buildFilterPath(const String& serverAddress)
{
    return CIMObjectPath(String(), CIMNamespaceName(), PEGASUS_CLASSNAME_INDFILTER,
                         systemKeys(PEGASUS_CLASSNAME_INDFILTER, serverAddress));
}

// Built the same way as the filter path, and used as the subscription's Handler reference when the
// handler already exists.
CIMObjectPath CIMEnrollCommand::_buildHandlerPath(const String& serverAddress)
{
    return CIMObjectPath(String(), CIMNamespaceName(), PEGASUS_CLASSNAME_INDHANDLER_CIMXML,
                         systemKeys(PEGASUS_CLASSNAME_INDHANDLER_CIMXML, serverAddress));
}

} // namespace Pegasus

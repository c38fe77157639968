#include "CIMMessages.h"

#include "XmlReaderSupport.h"

#include <Pegasus/Client/CIMClient.h>
#include <Pegasus/Common/XmlWriter.h>

#include <charconv>
#include <cstdio>

namespace Pegasus {
namespace cimxml {

namespace {

const char* const messageStart = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                                 "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">\n";

std::string start(const std::string& messageId)
{
    return std::string(messageStart) + "<MESSAGE ID=\"" + messageId + "\" PROTOCOLVERSION=\"1.0\">\n<SIMPLEREQ>\n";
}

const char* const messageEnd = "</SIMPLEREQ>\n</MESSAGE>\n</CIM>\n";

// Header text: UTF-8 bytes outside letters, digits and -_.~/:=, as %XX.
std::string escapeHeader(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::string("-_.~/:=,").find(char(c)) != std::string::npos;
        if (plain) {
            out += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string utf8(const String& s)
{
    return s.getCString().str();
}

const char* paramType(const CIMValue& value)
{
    return value.getType() == CIMTYPE_REFERENCE ? "reference" : cimTypeToString(value.getType());
}

// The response element of the message, after the checks that every response passes.
pugi::xml_node responseElement(const pugi::xml_document& document, const std::string& messageId, const char* element,
                               const String& methodName)
{
    using namespace xmlread;
    pugi::xml_node const cim = document.child("CIM");
    if (!cim) {
        fail("no CIM element");
    }
    pugi::xml_node const message = cim.child("MESSAGE");
    if (!message || std::string(required(message, "ID")) != messageId) {
        fail("no MESSAGE element with the request's ID");
    }
    pugi::xml_node const response = message.child("SIMPLERSP").child(element);
    if (!response) {
        fail(std::string("no SIMPLERSP/") + element + " element");
    }
    if (!String::equalNoCase(text(required(response, "NAME")), methodName)) {
        fail(std::string("the response names another method than ") + utf8(methodName));
    }
    return response;
}

// The status codes of DSP0200 that CIMStatusCode names.
bool isKnownStatus(unsigned value)
{
    return (value >= CIM_ERR_FAILED && value <= CIM_ERR_METHOD_NOT_FOUND) ||
           (value >= CIM_ERR_NAMESPACE_NOT_EMPTY && value <= CIM_ERR_SERVER_IS_SHUTTING_DOWN);
}

// An ERROR element as CIMException with the server's code and its description as the message,
// as the server wrote it (a CIM server begins it with the code's name); without a description the
// message is the code's name. A code this client does not know is CIM_ERR_FAILED, with the code
// before the server's text.
[[noreturn]] void throwError(const pugi::xml_node& error)
{
    using namespace xmlread;
    std::string const code = required(error, "CODE");
    unsigned value = 0;
    std::from_chars_result const r = std::from_chars(code.data(), code.data() + code.size(), value);
    if (r.ec != std::errc() || r.ptr != code.data() + code.size() || value == 0) {
        fail("ERROR CODE \"" + code + "\" is not a status code");
    }
    String description = text(error.attribute("DESCRIPTION").value());
    if (!isKnownStatus(value)) {
        const String known = String(("status code " + code).c_str());
        description = description.size() == 0 ? known : known + String(": ") + description;
        throw CIMException(CIM_ERR_FAILED, description);
    }
    const CIMStatusCode status = static_cast<CIMStatusCode>(value);
    throw CIMException(status, description.size() == 0 ? String(cimStatusCodeToString(status)) : description);
}

// The forms of a parameter value that DSP0201 allows and this client does not model.
bool isUnmodelledParameterForm(const std::string& element)
{
    return element == "VALUE.REFARRAY" || element == "CLASSNAME" || element == "INSTANCENAME" || element == "CLASS" ||
           element == "INSTANCE" || element == "VALUE.NAMEDINSTANCE";
}

// A value of a PARAMVALUE or RETURNVALUE element (null when it holds none); false for a form
// this client does not model (an element of isUnmodelledParameterForm, a PARAMTYPE that is no
// CIM type: an embedded object), which the caller skips.
bool paramValue(const pugi::xml_node& node, xmlread::TextBudget& budget, CIMValue& value)
{
    using namespace xmlread;
    CIMType type = CIMTYPE_STRING;
    if (node.attribute("PARAMTYPE")) {
        std::string const name = node.attribute("PARAMTYPE").value();
        if (name == "reference") {
            type = CIMTYPE_REFERENCE;
        } else if (!cimTypeFromString(name.c_str(), type)) {
            return false;
        }
    }
    bool modelled = true;
    value = CIMValue(type, false);
    forEachElement(node, [&](const pugi::xml_node& child) {
        std::string const name = child.name();
        if (name == "VALUE.REFERENCE") {
            value = CIMValue(readReference(child, 0, &budget));
        } else if (name == "VALUE.ARRAY") {
            value = readArray(type, child);
        } else if (name == "VALUE") {
            std::vector<CIMValue::Element> one{element(type, child)};
            value = makeValue(type, false, std::move(one));
        } else if (isUnmodelledParameterForm(name)) {
            modelled = false;
        } else {
            fail("unexpected " + name + " element" + where(node));
        }
    });
    return modelled;
}

// Parses the body and runs read on the response element, with a budget for the text of
// reference keys of four times the body's size, so that reading takes time and memory linear in
// the body; ERROR answers become CIMException, everything else that is wrong
// CIMClientResponseException.
template <class F>
void readResponse(const std::string& body, const std::string& messageId, const char* element, const String& methodName,
                  F&& read)
{
    pugi::xml_node error;
    try {
        pugi::xml_document document;
        pugi::xml_parse_result const parsed = document.load_buffer(
            body.data(), body.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
        if (!parsed) {
            xmlread::fail(std::string("not well-formed XML: ") + parsed.description());
        }
        pugi::xml_node const response = responseElement(document, messageId, element, methodName);
        if (pugi::xml_node const e = response.child("ERROR")) {
            throwError(e);
        }
        xmlread::TextBudget budget{4 * body.size()};
        read(response, budget);
    } catch (const CIMException&) {
        throw;
    } catch (const Exception& e) {
        throw CIMClientResponseException(String("malformed CIM-XML response: ") + e.getMessage());
    }
}

} // namespace

Request createInstanceRequest(const std::string& messageId, const CIMNamespaceName& nameSpace,
                              const CIMInstance& newInstance)
{
    Buffer body;
    body.str() = start(messageId) + "<IMETHODCALL NAME=\"CreateInstance\">\n";
    XmlWriter::appendLocalNamespacePathElement(body, nameSpace);
    body.str() += "\n<IPARAMVALUE NAME=\"NewInstance\">\n";
    XmlWriter::appendInstanceElement(body, newInstance, false, false);
    body.str() += "\n</IPARAMVALUE>\n</IMETHODCALL>\n";
    body.str() += messageEnd;
    return Request{"CreateInstance", escapeHeader(utf8(nameSpace.getString())), body.str()};
}

Request invokeMethodRequest(const std::string& messageId, const CIMNamespaceName& nameSpace,
                            const CIMObjectPath& instanceName, const CIMName& methodName,
                            const Array<CIMParamValue>& inParameters)
{
    std::string const method = utf8(methodName.getString());
    Buffer body;
    body.str() = start(messageId) + "<METHODCALL NAME=\"" + method + "\">\n";
    const bool onClass = instanceName.getKeyBindings().size() == 0;
    body.str() += onClass ? "<LOCALCLASSPATH>" : "<LOCALINSTANCEPATH>";
    XmlWriter::appendLocalNamespacePathElement(body, nameSpace);
    if (onClass) {
        body.str() += "<CLASSNAME NAME=\"" + utf8(instanceName.getClassName().getString()) + "\"/></LOCALCLASSPATH>\n";
    } else {
        XmlWriter::appendInstanceNameElement(body, instanceName);
        body.str() += "</LOCALINSTANCEPATH>\n";
    }
    for (const CIMParamValue& p : inParameters.items()) {
        // Parameter names are CIM names (InvalidNameException otherwise), so they need no escapes.
        const CIMName name(p.getParameterName());
        body.str() += "<PARAMVALUE NAME=\"" + utf8(name.getString()) + "\"";
        if (p.isTyped()) {
            body.str() += std::string(" PARAMTYPE=\"") + paramType(p.getValue()) + "\"";
        }
        body.str() += ">";
        XmlWriter::appendValueElement(body, p.getValue());
        body.str() += "</PARAMVALUE>\n";
    }
    body.str() += "</METHODCALL>\n";
    body.str() += messageEnd;

    CIMObjectPath local = instanceName;
    local.setHost(String());
    local.setNameSpace(CIMNamespaceName());
    std::string const object = utf8(nameSpace.getString()) + ":" + utf8(local.toString());
    return Request{method, escapeHeader(object), body.str()};
}

CIMObjectPath readCreateInstanceResponse(const std::string& body, const std::string& messageId)
{
    CIMObjectPath path;
    readResponse(body, messageId, "IMETHODRESPONSE", String("CreateInstance"),
                 [&](const pugi::xml_node& response, xmlread::TextBudget& budget) {
                     pugi::xml_node const name = response.child("IRETURNVALUE").child("INSTANCENAME");
                     if (!name) {
                         xmlread::fail("no IRETURNVALUE/INSTANCENAME element");
                     }
                     xmlread::readPath(name, path, 0, &budget);
                 });
    return path;
}

CIMValue readInvokeMethodResponse(const std::string& body, const std::string& messageId, const CIMName& methodName,
                                  Array<CIMParamValue>& outParameters)
{
    CIMValue result;
    Array<CIMParamValue> out;
    readResponse(body, messageId, "METHODRESPONSE", methodName.getString(),
                 [&](const pugi::xml_node& response, xmlread::TextBudget& budget) {
                     xmlread::forEachElement(response, [&](const pugi::xml_node& child) {
                         std::string const name = child.name();
                         CIMValue value;
                         if (name == "RETURNVALUE") {
                             if (paramValue(child, budget, value)) {
                                 result = value;
                             }
                         } else if (name == "PARAMVALUE") {
                             String const parameter = xmlread::text(xmlread::required(child, "NAME"));
                             if (paramValue(child, budget, value)) {
                                 out.append(CIMParamValue(parameter, value));
                             }
                         } else {
                             xmlread::fail("unexpected " + name + " element in METHODRESPONSE element");
                         }
                     });
                 });
    outParameters = out;
    return result;
}

} // namespace cimxml
} // namespace Pegasus

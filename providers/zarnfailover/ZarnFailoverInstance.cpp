/*
 * Builds one CMPI indication instance for a changed computer-system UUID. It makes an object path
 * in the indication namespace carrying the local host name, makes the instance from it, and then
 * fills in the instance's properties. Every broker object made along the way is held in a
 * BrokerObject, so it is released on each return. Only the instance is taken out and handed to the
 * caller. A failure to make the indication's path, the instance or the alerting element's path
 * traces a failure and returns null.
 */
#include "ZarnFailoverInstance.h"

#include "ZarnFailoverIndication.h"

#include <providercommon/Road.h>
#include <providercommon/Trace.h>
#include <rqcommon/Strings.h>
#include <rqlocale/Locale.h>
#include <cmpizarnfailover/Classes.h>

#include <qv/winsock.h>

#include <cwchar>

namespace RQ {
namespace ZarnFailoverAdapterComposite {

// Shared through the header; both the indication's path and the alerting element's path are made
// in it.
const char* const IndicationNamespace = "root/qvorq";

namespace {

using Indication = Classes::QvoLMR_ZarnFailoverAdapter;

constexpr char kFile[] = "ZarnFailoverIndication";
constexpr char kFunction[] = "RQ::ZarnFailoverAdapterComposite::createZarnFailoverAdapterIndicationInstance";

// The positions the trace reports with each message of the build, after those of its TraceLines
// base.
struct BuildLines : TraceLines {
    int pathFailed;
    int instanceFailed;
    int buffer;
    int dateTime;
    int elementFailed;
    int elementCreated;
    int insideMessage;
    int exitingMessage;
};
constexpr BuildLines kBuildLines{{320, 385}, 326, 333, 340, 346, 352, 355, 366, 384};

// The prefix of the identifier. With elementType "X" and eventText "Y", the identifier is
// "ZarnFailover:XY".
constexpr char kIdentifierPrefix[] = "ZarnFailover:";
constexpr char kMessageId[] = "10826";
constexpr char kSystemClass[] = "QvoRQ_ComputerSystem";
constexpr char kOwningEntity[] = "QVO";
constexpr char kProviderName[] = "ZarnFailoverAdapterProvider";
constexpr char kMessageName[] = "MSGID_ZarnFailover";
constexpr unsigned kResourceLibrary = 1;
constexpr std::uint16_t kPerceivedSeverity = 3;
constexpr std::uint16_t kAlertingElementFormat = 2;
constexpr std::uint16_t kAlertType = 3;
// The keys of the alerting element's path.
constexpr char kCreationClassNameKey[] = "CreationClassName";
constexpr char kTagKey[] = "Tag";
// The host-name buffer, zero-filled, and the localized text buffer, terminator included.
constexpr int kHostNameRoom = 1024;
constexpr std::size_t kMessageRoom = 512;

// The Winsock host name; empty when it cannot be read.
std::string hostName()
{
    WSADATA data;
    // A failed startup returns an empty name without calling WSACleanup. The path host and
    // SystemName are then empty.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        return std::string();
    }
    char buffer[kHostNameRoom] = {};
    std::string name;
    if (gethostname(buffer, kHostNameRoom) == 0) {
        // A name that fills all 1024 bytes may come back unterminated, so its last byte is cut.
        buffer[kHostNameRoom - 1] = '\0';
        name = buffer;
    }
    WSACleanup();
    return name;
}

// The localized message, at most 511 wide characters.
std::string messageText()
{
    std::wstring const library = Locale::getResourceLibrary(kResourceLibrary, Locale::getLanguageId());
    std::wstring text;
    {
        ResourceString resource(library, make_wstring(kMessageName));
        text = resource.text();
    }
    wchar_t buffer[kMessageRoom] = {};
    // Copies at most 511 characters into the zero-filled buffer. A 600-character text becomes its
    // first 511; a shorter text is kept whole.
    std::wcsncpy(buffer, text.c_str(), kMessageRoom - 1);
    return make_string(std::wstring(buffer));
}

// Traces the failure and leaves the trace without its exit message; the holders release what was
// made so far.
CMPIInstance* giveUp(InnerTrace& trace, int line, const char* text)
{
    trace.message(line, text, TraceLevelFailure);
    trace.leaveUntraced();
    return nullptr;
}

void addStringKey(CMPIObjectPath* path, const char* name, const std::string& value)
{
    // The key's value points into `value`'s characters, so the string must live until the call
    // returns.
    path->ft->addKey(path, name, reinterpret_cast<const CMPIValue*>(value.c_str()), CMPI_chars);
}

} // namespace

CMPIInstance* createZarnFailoverAdapterIndicationInstance(const CMPIBroker* broker, const std::string& className,
                                                          const std::string& elementType, const std::string& eventText,
                                                          const std::string& uuid)
{
    InnerTrace trace(ZarnFailoverLogComponent, kFile, kFunction, kBuildLines);
    std::string const host = hostName();
    CMPIStatus status{CMPI_RC_OK, nullptr};
    BrokerObject<CMPIObjectPath> path(
        broker->eft->newObjectPath(broker, IndicationNamespace, className.c_str(), &status));
    if (!isUsable(path.get())) {
        return giveUp(trace, kBuildLines.pathFailed, "Failed to create ObjectPath");
    }
    // The path gets the namespace again and the host name read above, which may be empty.
    path.get()->ft->setNameSpace(path.get(), IndicationNamespace);
    path.get()->ft->setHostname(path.get(), host.c_str());
    BrokerObject<CMPIInstance> made(broker->eft->newInstance(broker, path.get(), &status));
    CMPIInstance* const instance = made.get();
    if (!isUsable(instance)) {
        return giveUp(trace, kBuildLines.instanceFailed, "instance is NULL");
    }

    // The same text serves as both IndicationIdentifier and EventID.
    std::string const identifier = kIdentifierPrefix + elementType + eventText;
    setProperty(instance, Indication::IndicationIdentifier, identifier);
    setProperty(instance, Indication::EventID, identifier);
    traceVariable(ZarnFailoverLogComponent, kFunction, kFile, kBuildLines.buffer, "buffer", identifier);

    {
        BrokerObject<CMPIDateTime> now(broker->eft->newDateTime(broker, &status));
        std::string nowText;
        if (isUsable(now.get())) {
            // The date-time's text is used only for the trace; the properties take the date-time
            // object itself.
            BrokerObject<CMPIString> text(now.get()->ft->getStringFormat(now.get(), nullptr));
            nowText = textOf(text.get());
        }
        traceVariable(ZarnFailoverLogComponent, kFunction, kFile, kBuildLines.dateTime, "mydatetime", nowText);
        setProperty(instance, Indication::IndicationTime, now.get());
        setProperty(instance, Indication::EventTime, now.get());
    }

    // The alerting element's path takes its own class name as CreationClassName and the UUID as
    // Tag. Its string form becomes AlertingManagedElement.
    BrokerObject<CMPIObjectPath> element(
        broker->eft->newObjectPath(broker, IndicationNamespace, Indication::ClassName, &status));
    if (!isUsable(element.get())) {
        return giveUp(trace, kBuildLines.elementFailed, "Failed to create ObjectPath for Alerting Managed Element");
    }
    trace.message(kBuildLines.elementCreated, "AME created");
    element.get()->ft->setHostname(element.get(), host.c_str());
    addStringKey(element.get(), kCreationClassNameKey, Indication::ClassName);
    addStringKey(element.get(), kTagKey, uuid);
    {
        BrokerObject<CMPIString> text(element.get()->ft->toString(element.get(), nullptr));
        setProperty(instance, Indication::AlertingManagedElement, textOf(text.get()));
    }

    // No correlated indications: an empty string array, which the instance keeps a copy of.
    BrokerObject<CMPIArray> none(broker->eft->newArray(broker, 0, CMPI_string, &status));
    // When the array cannot be made, CorrelatedIndications is left unset and the build goes on.
    if (isUsable(none.get())) {
        CMPIValue value;
        value.array = none.get();
        instance->ft->setProperty(instance, Indication::CorrelatedIndications.name, &value, CMPI_stringA);
    }

    trace.message(kBuildLines.insideMessage, "Inside Message");
    // One localized text serves as both Description and Message.
    std::string const message = messageText();
    setProperty(instance, Indication::PerceivedSeverity, kPerceivedSeverity);
    setProperty(instance, Indication::Description, message);
    setProperty(instance, Indication::Message, message);
    setProperty(instance, Indication::MessageID, kMessageId);
    setProperty(instance, Indication::AlertingElementFormat, kAlertingElementFormat);
    setProperty(instance, Indication::AlertType, kAlertType);
    setProperty(instance, Indication::SystemCreationClassName, kSystemClass);
    setProperty(instance, Indication::SystemName, host);
    setProperty(instance, Indication::UniqueSystemID, uuid);
    setProperty(instance, Indication::OwningEntity, kOwningEntity);
    setProperty(instance, Indication::ProviderName, kProviderName);
    trace.message(kBuildLines.exitingMessage, "Exiting");
    // Only the instance leaves its holder. Every other broker object is released when its holder
    // goes out of scope here.
    return made.take();
}

} // namespace ZarnFailoverAdapterComposite
} // namespace RQ

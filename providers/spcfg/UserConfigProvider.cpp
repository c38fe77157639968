// SPUserConfigProvider: the instance and method interfaces of Qvox_MgmtHwAccount.
#include "UserConfig.h"
#include "UserConfigProviderLines.h"

#include <instrenvelope/Instrumentation.h>
#include <providercommon/Road.h>
#include <providercommon/Tables.h>

#include <cmpispcfg/Classes.h>

#include <cstring>
#include <exception>

RQ_DEFINE_PROVIDER(SPUserConfigProvider)

namespace RQ {
namespace SPConfigComposite {

namespace {

using Account = Classes::Qvox_MgmtHwAccount;
using NodeLexicon::Properties;
namespace Lines = UserConfigProviderLines;

// Source-unit name given to every EntryTrace in this file.
constexpr char kFile[] = "UserConfigProvider";

// The broker is fetched on each call from the provider's broker holder.
const CMPIBroker* broker()
{
    return ProviderBroker::SPUserConfigProvider().get();
}

// A CMPI_RC_ERR_FAILED status carrying the text, made through the provider's broker.
CMPIStatus failure(const char* text)
{
    return statusWithMessage(broker(), CMPI_RC_ERR_FAILED, text);
}

// The status of a modify. Each read reports its outcome into it until a step records a failure;
// a later failure replaces an earlier one.
class ModifyStatus {
public:
    // Once failed_ is set, reads no longer overwrite the status. Example: a read error after a
    // refused UserID write leaves the UserID failure in place.
    void observe(const CMPIStatus& read)
    {
        if (!failed_) {
            status_ = read;
        }
    }
    // A later fail replaces an earlier one. With both a refused UserID write and an Authority of
    // 7, the caller sees the Authority text.
    void fail(const char* text)
    {
        status_ = failure(text);
        failed_ = true;
    }
    const CMPIStatus& get() const { return status_; }

private:
    // Starts as success, so a modify that reads and writes nothing returns OK.
    CMPIStatus status_{CMPI_RC_OK, nullptr};
    bool failed_ = false;
};

// Done means the node took the value, Refused means setProperty returned false, and Threw means it
// raised an exception.
enum class Write { Done, Refused, Threw };

// One node write of a modify. A write the node refuses, or one that throws, records the failure.
template <typename Value>
Write writeNode(Instrumentation& node, Properties id, const Value& value, ModifyStatus& status, const char* failedText,
                const EntryTrace& trace, int threwLine, const char* threwText)
{
    // Both a false setProperty and an exception fall through to record failedText. The exception's
    // message goes only to the trace, not into the status.
    Write outcome = Write::Refused;
    try {
        if (node.setProperty(id, value)) {
            return Write::Done;
        }
    } catch (const std::exception& e) {
        trace(threwLine, threwText + std::string(e.what()));
        outcome = Write::Threw;
    }
    status.fail(failedText);
    return outcome;
}

// An integer property of the modified instance, cut to its low 16 bits; nothing when the read
// failed (its outcome observed either way), the value is null or no integer.
std::optional<std::uint16_t> readLow16(const CMPIInstance* modified, const char* name, ModifyStatus& status)
{
    CMPIStatus read{CMPI_RC_OK, nullptr};
    const CMPIData data = modified->ft->getProperty(modified, name, &read);
    status.observe(read);
    // A read that is not OK yields nothing, even if the data holds a value.
    const std::optional<std::uint64_t> bits = read.rc == CMPI_RC_OK ? integerBitsOf(data) : std::nullopt;
    if (!bits) {
        return std::nullopt;
    }
    // Example: 65538 becomes 2, and a signed -1, sign-extended by integerBitsOf, becomes 65535.
    return static_cast<std::uint16_t>(*bits & 0xFFFF);
}

} // namespace

CMPIStatus SPUserConfigProviderEnumInstanceNames(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                                 const CMPIObjectPath* reference)
{
    using L = Lines::EnumInstanceNames;
    const EntryTrace trace("RQ::SPConfigComposite::SPUserConfigProviderEnumInstanceNames", kFile);
    trace(L::Entry, "EnumInstanceNames: entry");
    // The builder's 0/1 result is dropped. Any failure is carried in the status, and the paths
    // made before it are still handed.
    const CMPIStatus status = handAll<ObjectPathList>(result, [&](CMPIStatus* out, ObjectPathList& paths) {
        MgmtHwAccountCMPIObjectPaths(broker(), context, reference, out, paths);
    });
    trace(L::Exit, "EnumInstanceNames: exit");
    return status;
}

CMPIStatus SPUserConfigProviderEnumInstances(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                             const CMPIObjectPath* reference, const char** properties)
{
    using L = Lines::EnumInstances;
    const EntryTrace trace("RQ::SPConfigComposite::SPUserConfigProviderEnumInstances", kFile);
    trace(L::Entry, "EnumInstances: entry");
    // As with names, instances made before a failure are handed, and the failure comes back in the
    // status.
    const CMPIStatus status = handAll<InstanceList>(result, [&](CMPIStatus* out, InstanceList& instances) {
        MgmtHwAccountCMPIInstances(broker(), context, reference, properties, out, instances);
    });
    trace(L::Exit, "EnumInstances: exiting");
    return status;
}

CMPIStatus SPUserConfigProviderGetInstance(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                           const CMPIObjectPath* path, const char** properties)
{
    using L = Lines::GetInstance;
    const EntryTrace trace("RQ::SPConfigComposite::SPUserConfigProviderGetInstance", kFile);
    trace(L::Entry, "SPUserConfigProviderGetInstance: entry");
    CMPIStatus status{CMPI_RC_OK, nullptr};
    // When all goes well, the read status of the Name key becomes the returned status.
    const CMPIString* name = nameKeyOf(path, &status);
    if (name == nullptr) {
        trace(L::NameMissing, "SPUserConfigProviderGetInstance: name == NULL");
        return failure("Could not get Name in SPUserConfigProviderGetInstance");
    }
    // The status may hold a failure from the path walk inside the get even when an instance comes
    // back, because the get searches whatever paths were made.
    CMPIInstance* instance = MgmtHwAccountGetCMPIInstance(broker(), context, path, properties, &status, name);
    if (instance == nullptr) {
        trace(L::NoInstance, "SPUserConfigProviderGetInstance: ci is NULL");
        return failure("Could not create instance SPUserConfigProviderGetInstance");
    }
    // Completion is signalled only on success. The failure returns above hand nothing and signal
    // nothing.
    result->ft->returnInstance(result, instance);
    result->ft->returnDone(result);
    trace(L::Exit, "SPUserConfigProviderGetInstance: exiting");
    return status;
}

CMPIStatus SPUserConfigProviderModifyInstance(CMPIInstanceMI*, const CMPIContext*, const CMPIResult* result,
                                              const CMPIObjectPath* path, const CMPIInstance* modified, const char**)
{
    using L = Lines::ModifyInstance;
    const EntryTrace trace("RQ::SPConfigComposite::SPUserConfigProviderModifyInstance", kFile);
    trace(L::Entry, "ModifyInstance: entry");
    ModifyStatus status;
    // Every exit after this point signals completion, even after a failure, and returns whatever
    // ModifyStatus holds.
    const auto finish = [&] {
        result->ft->returnDone(result);
        trace(L::Exit, "ModifyInstance: exiting");
        return status.get();
    };

    trace(L::CallingGetKey, "ModifyInstance: calling CMGetKey");
    CMPIStatus read{CMPI_RC_OK, nullptr};
    const CMPIString* key = nameKeyOf(path, &read);
    status.observe(read);
    if (key == nullptr) {
        trace(L::NameMissing, "ModifyInstance: name == NULL");
        status.fail("Could not get Name in SPUserConfigProviderModifyInstance");
        return finish();
    }
    trace(L::CallingKeyText, "ModifyInstance: calling keyNameString");
    const char* keyChars = key->ft->getCharPtr(key, &read);
    status.observe(read);
    // A null character pointer is treated as an empty key.
    std::string const keyText = keyChars != nullptr ? keyChars : "";
    trace(L::KeyText, "ModifyInstance: keyNameString = " + keyText);

    Instrumentation node;
    try {
        node.selectNode(NodeLexicon::NodeType::BMCUser);
        trace(L::Iterating, "ModifyInstance: iterating for matching instance");
        // Walks the account-kind nodes in cursor order and stops at the first one described as a
        // BMC user with the requested served name. Without a match the loop runs past the end,
        // leaving node false for the check below.
        for (; node; ++node) {
            trace(L::InsideLoop, "ModifyInstance: inside loop, calling getNodeDescription");
            std::string const description = node.getNodeDescription();
            std::string name;
            node.getProperty(Properties::Name, name);
            if (description == BmcUserDescription && cimText(name) == keyText) {
                trace(L::Matching, "ModifyInstance: got matching instance - exiting while loop");
                break;
            }
        }
    } catch (const std::exception& e) {
        // The exception message from the walk is appended to the shared walk failure text.
        status.fail((UserWalkFailedText + std::string(e.what())).c_str());
        return finish();
    }
    if (!node) {
        trace(L::NoNode, "ModifyInstance: zero instance");
        status.fail("Could not find corresponding BMCUser node: SPUserConfigProviderModifyInstance");
        return finish();
    }

    // UserID
    trace(L::CallingUserIdRead, "ModifyInstance: instrumentation node found - calling CMGetProperty for UserID");
    const CMPIData userId = modified->ft->getProperty(modified, Account::UserID.name, &read);
    status.observe(read);
    // UserID is written only when the property reads OK, is a non-null string that passes
    // isUsable, and yields characters. Otherwise the write is skipped, and only a failed read's
    // own status reaches the result.
    if (read.rc == CMPI_RC_OK && (userId.state & CMPI_nullValue) == 0 && userId.type == CMPI_string &&
        isUsable(userId.value.string)) {
        trace(L::CallingCharsPtr, "ModifyInstance: calling CMGetCharsPtr");
        const char* chars = userId.value.string->ft->getCharPtr(userId.value.string, &read);
        status.observe(read);
        std::string const text = chars != nullptr ? chars : "";
        trace(L::ReturnedCharsPtr, "ModifyInstance: returned from CMGetCharsPtr" + text);
        if (read.rc == CMPI_RC_OK && chars != nullptr) {
            trace(L::TextTaken, "ModifyInstance: rc.rc == OK");
            trace(L::WritingUserId, "ModifyInstance: calling instrumentation.setProperty for Name");
            if (writeNode(node, Properties::UserID, text, status,
                          "Could not set UserID in SPUserConfigProviderModifyInstance", trace, L::UserIdThrew,
                          "ModifyInstanc: Exception caught for setProperty(Name). Exception msg: ") == Write::Refused) {
                trace(L::UserIdRefused, "ModifyInstance: setProperty failed for Name");
            }
        }
    }

    // EnabledState: 2 enables the user, any other state disables it.
    if (const std::optional<std::uint16_t> state = readLow16(modified, Account::EnabledState.name, status)) {
        // Steps continue after an earlier one failed, and no write is undone. Example:
        // EnabledState 3 or 0 writes node status 16, 2 writes 1, and a null or non-integer value
        // writes nothing.
        const unsigned nodeStatus = *state == 2 ? 1u : 16u;
        if (writeNode(node, Properties::Status, nodeStatus, status,
                      "Could not set Status in SPUserConfigProviderModifyInstance", trace, L::StatusThrew,
                      "ModifyInstanc: Exception caught for setProperty(Status). Exception msg: ") == Write::Refused) {
            trace(L::StatusRefused, "ModifyInstance: setProperty failed for Status");
        }
    }

    // Authority: only 3, 4 and 5 can be set.
    trace(L::Authority, "ModifyInstance: Authority");
    trace(L::CallingAuthorityRead, "ModifyInstance: calling CMGetProperty Authority");
    // Authority 2, which instances can show, cannot be written. Like 0, 1 or 6, it falls to the
    // default branch and records a failure without touching the node.
    if (const std::optional<std::uint16_t> authority = readLow16(modified, Account::Authority.name, status)) {
        trace(L::CallingSwitch, "ModifyInstance: calling switch case");
        switch (*authority) {
        case 3:
        case 4:
        case 5: {
            const Write written =
                writeNode(node, Properties::Authority, unsigned{*authority}, status,
                          "Could not set Authority in SPUserConfigProviderModifyInstance", trace, L::AuthorityThrew,
                          "ModifyInstanc: Exception caught for setProperty(Authority). Exception msg: ");
            // A write that threw was already traced inside writeNode, so only Done and Refused are
            // traced here.
            if (written == Write::Done) {
                trace(L::AuthorityWritten, "ModifyInstance: setProperty() successful for Authority");
            } else if (written == Write::Refused) {
                trace(L::AuthorityRefused,
                      "ModifyInstance: setProperty called for Authority and failed...........................");
            }
            break;
        }
        default:
            trace(L::AuthorityDefault, "ModifyInstance: switch case: default");
            status.fail("Setting requested Authority is not supported by IPMI: In SPUserConfigProviderModifyInstance");
            trace(L::AuthorityZero, "ModifyInstance: 0 == authority");
            break;
        }
    }
    // The returned status is the last failure recorded, or else the status of the last read.
    return finish();
}

CMPIStatus SPUserConfigProviderInvokeMethod(CMPIMethodMI*, const CMPIContext*, const CMPIResult* result,
                                            const CMPIObjectPath* path, const char* method, const CMPIArgs* in,
                                            CMPIArgs* out)
{
    using L = Lines::InvokeMethod;
    const EntryTrace trace("RQ::SPConfigComposite::SPUserConfigProviderInvokeMethod", kFile);
    trace(L::Entry, "SPUserConfigProviderInvokeMethod: entering");
    CMPIStatus status{CMPI_RC_OK, nullptr};
    // A null or differently named method fails before the path is read. The comparison is exact
    // and case-sensitive.
    if (method == nullptr || std::strcmp(method, Account::Method_RequestStateChange) != 0) {
        trace(L::OtherMethod, "SPUserConfigProviderInvokeMethod: Method name is different than RequestStateChange");
        return failure("Only RequestStateChange method is supported");
    }
    const CMPIString* name = nameKeyOf(path, &status);
    if (name == nullptr) {
        trace(L::NameMissing, "SPUserConfigProviderInvokeMethod: name == NULL");
        trace(L::WorkerFailedExit, "InvokeMethod: exiting");
        return failure("Could not get Name in SPUserConfigProviderInvokeMethod");
    }
    // The worker fails when no account under the BMC parent carries the name, the state is not 2
    // or 3, a write is refused, or the walk throws. All of these return the same failure text.
    if (RequestStateChangeMethod(textOf(name), method, in, out) != 0) {
        trace(L::WorkerFailed, "SPUserConfigProviderInvokeMethod: RequestStateChangeMethod() failed");
        trace(L::WorkerFailedExit, "InvokeMethod: exiting");
        return failure("RequestStateChangeMethod Failed");
    }
    CMPIValue returnValue;
    // The method's uint32 return value is the rc that the Name key read left in status, which is
    // CMPI_RC_OK (0) when that read succeeded.
    returnValue.uint32 = static_cast<CMPIUint32>(status.rc);
    result->ft->returnData(result, &returnValue, CMPI_uint32);
    result->ft->returnDone(result);
    trace(L::Exit, "InvokeMethod: exiting");
    return status;
}

} // namespace SPConfigComposite
} // namespace RQ

using SPUserConfigProviderNotSupported = RQ::NotSupportedWithMessage<RQ::ProviderBroker::SPUserConfigProvider>;

RQ_INSTANCE_MI_WITH_STUB(SPUserConfigProvider, SPUserConfigProviderNotSupported,
                         RQ::Instance::EnumInstanceNames{RQ::SPConfigComposite::SPUserConfigProviderEnumInstanceNames},
                         RQ::Instance::EnumInstances{RQ::SPConfigComposite::SPUserConfigProviderEnumInstances},
                         RQ::Instance::GetInstance{RQ::SPConfigComposite::SPUserConfigProviderGetInstance},
                         RQ::Instance::ModifyInstance{RQ::SPConfigComposite::SPUserConfigProviderModifyInstance})
RQ_METHOD_MI(SPUserConfigProvider, RQ::Method::InvokeMethod{RQ::SPConfigComposite::SPUserConfigProviderInvokeMethod})

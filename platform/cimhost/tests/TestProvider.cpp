// TestProvider: widgets, their parts and alerts, served through every CMPI interface kind.
//
//   Test_Widget      instances "alpha", "beta", "gamma" (instance interface), methods Echo,
//                    CountParts, SumWeights, Nested and Describe (method interface)
//   Test_WidgetPart  associates each widget with every Test_Part (association interface); the
//                    parts come from the CIM server by up-calls
//   Test_Alert       one indication delivered from a thread of the provider's own when a filter
//                    is activated (indication interface)
//   Test_EagerAlert  provider EagerProvider: an up-call and a delivery made inside
//                    enableIndications, each traced with its status
//   Test_GatedAlert  provider GatedProvider: a delivery made inside enableIndications (a test
//                    that holds deliveries keeps the enable running), then the trace
//                    "gated enable returns"
//   Test_RefusedAlert provider RefusingProvider: enableIndications prepares the context of a
//                    thread, gives it back and refuses (CMPI_RC_ERR_ACCESS_DENIED
//                    "subscription refused")
//   Test_ThreadAlert provider ThreadProvider: enableIndications starts a thread that up-calls and
//                    delivers, each traced with its status; cleanup joins it
//
// Only the CMPI declarations are used, as in a provider built for any CIM server.
#include <cmpi/CmpiMacros.h>

#include <cstring>
#include <string>

namespace {

// The broker handed in by whichever factory ran last; every helper and broker up-call in this file
// reads it, so nothing here may call through it before a factory has run.
const CMPIBroker* gBroker = nullptr;

// The component name on every trace; the tests check that it reads "TestProvider".
constexpr const char* kComponent = "TestProvider";
constexpr const char* kWidgetClass = "Test_Widget";
constexpr const char* kPartClass = "Test_Part";
constexpr const char* kAssocClass = "Test_WidgetPart";
constexpr const char* kAlertClass = "Test_Alert";

// Tags end at the first null or after three entries, whichever comes first. Parts always has two
// bytes, and a zero counts as a value rather than an end: beta's parts come out as {3, 0}.
struct WidgetSpec {
    const char* name;
    CMPIUint32 size;
    const char* tags[3];
    CMPIUint8 parts[2];
};

// Enumeration hands widgets out in this order, and the tests index by position: instances[0] is
// alpha and names[2] is gamma.
constexpr WidgetSpec kWidgets[] = {
    {"alpha", 10, {"red", "small", nullptr}, {1, 2}},
    {"beta", 20, {"blue", nullptr, nullptr}, {3, 0}},
    {"gamma", 30, {nullptr, nullptr, nullptr}, {0, 0}},
};

// The status pointer is null, so an unsuccessful trace goes unnoticed and never changes a provider
// answer.
void trace(CMPILevel level, const std::string& text)
{
    CMTraceMessage(gBroker, level, kComponent, text.c_str(), nullptr);
}

// Traces at warning level and returns CMPI_RC_ERR_FAILED with the same text. Enumerating callers
// return this from inside their loop without CMReturnDone, so the result already handed out stays
// incomplete.
CMPIStatus failed(const char* text)
{
    trace(CMPI_LEV_WARNING, text);
    return cmpiStatusWithChars(gBroker, CMPI_RC_ERR_FAILED, text);
}

// The namespace of the given path, with its status ignored; widget paths, part paths and
// association paths are all built in it.
const char* nameSpaceOf(const CMPIObjectPath* op)
{
    return cmpiChars(CMGetNameSpace(op, nullptr));
}

// A null list means every property. A list holding only its terminator means none, although
// makeWidget still sets the Name key. For example, {"Size"} yields exactly Name and Size.
bool wanted(const char** properties, const char* name)
{
    if (properties == nullptr) {
        return true;
    }
    for (const char** p = properties; *p != nullptr; ++p) {
        if (std::strcmp(*p, name) == 0) {
            return true;
        }
    }
    return false;
}

// One widget instance, or null when the broker fails to make a piece of it.
CMPIInstance* makeWidget(const CMPIObjectPath* ref, const WidgetSpec& spec, const char** properties)
{
    // One status is reused across every broker call below, so each check sees only the call just
    // made.
    CMPIStatus st = cmpiStatus(CMPI_RC_OK);
    CMPIObjectPath* op = CMNewObjectPath(gBroker, nameSpaceOf(ref), kWidgetClass, &st);
    if (op == nullptr || st.rc != CMPI_RC_OK) {
        return nullptr;
    }
    // The key goes on the path before the instance is made from it, so the instance's own path
    // carries Name; enumInstanceNames hands out that path.
    CMAddKey(op, "Name", spec.name, CMPI_chars);
    CMPIInstance* inst = CMNewInstance(gBroker, op, &st);
    if (inst == nullptr || st.rc != CMPI_RC_OK) {
        return nullptr;
    }
    // Name is the key, so it is set whatever the property list asks for.
    CMSetProperty(inst, "Name", spec.name, CMPI_chars);
    if (wanted(properties, "Size")) {
        CMSetProperty(inst, "Size", &spec.size, CMPI_uint32);
    }
    if (wanted(properties, "Enabled")) {
        // Derived from size: alpha (10) gives false, while beta (20) and gamma (30) give true.
        const CMPIBoolean enabled = spec.size > 10 ? 1 : 0;
        CMSetProperty(inst, "Enabled", &enabled, CMPI_boolean);
    }
    if (wanted(properties, "Tags")) {
        // Counts tags up to the first null: alpha gives 2, beta 1 and gamma 0. For gamma that
        // makes an empty string array, not a missing property.
        CMPICount count = 0;
        while (count < 3 && spec.tags[count] != nullptr) {
            ++count;
        }
        // Each widget makes one string array here and one byte array below, in that order. The
        // fault tests count these calls against that order.
        CMPIArray* tags = CMNewArray(gBroker, count, CMPI_string, &st);
        if (tags == nullptr || st.rc != CMPI_RC_OK) {
            return nullptr;
        }
        for (CMPICount i = 0; i < count; ++i) {
            CMPIString* tag = CMNewString(gBroker, spec.tags[i], &st);
            if (tag == nullptr || st.rc != CMPI_RC_OK) {
                return nullptr;
            }
            // CMPI passes string array elements as a pointer to the CMPIString pointer, hence
            // &tag.
            CMSetArrayElementAt(tags, i, &tag, CMPI_string);
        }
        CMSetProperty(inst, "Tags", &tags, CMPI_stringA);
    }
    if (wanted(properties, "Parts")) {
        // Always two elements, so trailing zeros are reported as values.
        CMPIArray* parts = CMNewArray(gBroker, 2, CMPI_uint8, &st);
        if (parts == nullptr || st.rc != CMPI_RC_OK) {
            return nullptr;
        }
        for (CMPICount i = 0; i < 2; ++i) {
            CMSetArrayElementAt(parts, i, &spec.parts[i], CMPI_uint8);
        }
        CMSetProperty(inst, "Parts", &parts, CMPI_uint8A);
    }
    if (wanted(properties, "Created")) {
        // A fixed timestamp literal, the same for every widget; the tests compare against the same
        // text.
        CMPIDateTime* created = CMNewDateTimeFromChars(gBroker, "20240131120000.000000+000", &st);
        if (created == nullptr || st.rc != CMPI_RC_OK) {
            return nullptr;
        }
        CMSetProperty(inst, "Created", &created, CMPI_dateTime);
    }
    return inst;
}

// Exact, case-sensitive match on the widget name; null for any name not listed in kWidgets.
const WidgetSpec* widgetNamed(const char* name)
{
    for (const WidgetSpec& w : kWidgets) {
        if (std::strcmp(w.name, name) == 0) {
            return &w;
        }
    }
    return nullptr;
}

// ---- Instance interface ---------------------------------------------------------------------

CMPIStatus cleanupInstance(CMPIInstanceMI*, const CMPIContext*, CMPIBoolean)
{
    // Nothing to release: the widget data and function tables are static.
    CMReturn(CMPI_RC_OK);
}

// Builds each full widget and hands only its path. If a build fails, the paths already handed stay
// in the result and no Done follows.
CMPIStatus enumInstanceNames(CMPIInstanceMI*, const CMPIContext*, const CMPIResult* rslt, const CMPIObjectPath* ref)
{
    trace(CMPI_LEV_INFO, "enumInstanceNames");
    for (const WidgetSpec& w : kWidgets) {
        CMPIInstance* inst = makeWidget(ref, w, nullptr);
        if (inst == nullptr) {
            return failed("cannot build Test_Widget");
        }
        // The path belongs to the instance; its status is not checked.
        CMPIObjectPath* path = CMGetObjectPath(inst, nullptr);
        CMReturnObjectPath(rslt, path);
    }
    CMReturnDone(rslt);
    CMReturn(CMPI_RC_OK);
}

CMPIStatus enumInstances(CMPIInstanceMI*, const CMPIContext*, const CMPIResult* rslt, const CMPIObjectPath* ref,
                         const char** properties)
{
    // One trace per call, whatever the outcome; the tests expect exactly one, with this text.
    trace(CMPI_LEV_INFO, "enumInstances");
    for (const WidgetSpec& w : kWidgets) {
        CMPIInstance* inst = makeWidget(ref, w, properties);
        if (inst == nullptr) {
            return failed("cannot build Test_Widget");
        }
        CMReturnInstance(rslt, inst);
    }
    CMReturnDone(rslt);
    CMReturn(CMPI_RC_OK);
}

CMPIStatus getInstance(CMPIInstanceMI*, const CMPIContext*, const CMPIResult* rslt, const CMPIObjectPath* ref,
                       const char** properties)
{
    // A path without keys gets Done before the failure status. The caller therefore sees a
    // completed, empty result together with a failed status and one warning trace.
    if (CMGetKeyCount(ref, nullptr) == 0) {
        CMReturnDone(rslt);
        return failed("At least one key should be passed");
    }
    CMPIStatus st = cmpiStatus(CMPI_RC_OK);
    const CMPIData key = CMGetKey(ref, "Name", &st);
    // A missing or non-string Name gives CMPI_RC_ERR_INVALID_PARAMETER with no Done and no trace,
    // because CMReturnWithChars returns directly.
    if (st.rc != CMPI_RC_OK || key.type != CMPI_string) {
        CMReturnWithChars(gBroker, CMPI_RC_ERR_INVALID_PARAMETER, "key Name is missing");
    }
    // Like a provider that finds nothing and says so only by handing nothing back.
    if (std::strcmp(cmpiChars(key.value.string), "ghost") == 0) {
        CMReturnDone(rslt);
        CMReturn(CMPI_RC_OK);
    }
    // Any other unknown name, such as "delta", is answered with CMPI_RC_ERR_NOT_FOUND and no Done.
    const WidgetSpec* w = widgetNamed(cmpiChars(key.value.string));
    if (w == nullptr) {
        CMReturnWithChars(gBroker, CMPI_RC_ERR_NOT_FOUND, "no such widget");
    }
    // The caller's property list goes through, so getInstance trims properties the same way
    // enumInstances does.
    CMPIInstance* inst = makeWidget(ref, *w, properties);
    if (inst == nullptr) {
        return failed("cannot build Test_Widget");
    }
    CMReturnInstance(rslt, inst);
    CMReturnDone(rslt);
    CMReturn(CMPI_RC_OK);
}

// Fills the create slot of the table; the modify, delete and query slots below likewise answer
// CMPI_RC_ERR_NOT_SUPPORTED.
CMPIStatus notSupported(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*,
                        const CMPIInstance*)
{
    CMReturn(CMPI_RC_ERR_NOT_SUPPORTED);
}

CMPIStatus modifyNotSupported(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*,
                              const CMPIInstance*, const char**)
{
    CMReturn(CMPI_RC_ERR_NOT_SUPPORTED);
}

CMPIStatus deleteNotSupported(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*)
{
    CMReturn(CMPI_RC_ERR_NOT_SUPPORTED);
}

CMPIStatus queryNotSupported(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*, const char*,
                             const char*)
{
    CMReturn(CMPI_RC_ERR_NOT_SUPPORTED);
}

// Positional initialisation: the order must follow the CMPIInstanceMIFT fields (versions, name,
// cleanup, enumInstanceNames, enumInstances, getInstance, create, modify, delete, execQuery).
const CMPIInstanceMIFT kInstanceFT = {
    CMPIVersion200, CMPIVersion200, "instanceTestProvider", cleanupInstance,    enumInstanceNames, enumInstances,
    getInstance,    notSupported,   modifyNotSupported,     deleteNotSupported, queryNotSupported,
};
// The handle is null because every piece of state lives in file-scope variables rather than in the
// interface.
CMPIInstanceMI gInstanceMI = {nullptr, &kInstanceFT};

// ---- Method interface -----------------------------------------------------------------------

CMPIStatus cleanupMethod(CMPIMethodMI*, const CMPIContext*, CMPIBoolean)
{
    CMReturn(CMPI_RC_OK);
}

// A keyless Test_Part class path in the widget's namespace, so an up-call with it enumerates every
// part the broker knows there.
CMPIObjectPath* partsPath(const CMPIObjectPath* ref, CMPIStatus* st)
{
    return CMNewObjectPath(gBroker, nameSpaceOf(ref), kPartClass, st);
}

// Dispatches on the method name with strcmp. Every branch that succeeds leaves a uint32 in result,
// which goes out as the single return value followed by Done.
CMPIStatus invokeMethod(CMPIMethodMI*, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* ref,
                        const char* method, const CMPIArgs* in, CMPIArgs* out)
{
    CMPIStatus st = cmpiStatus(CMPI_RC_OK);
    // Stays 0 for Describe, whose answer travels in the out argument instead.
    CMPIUint32 result = 0;
    if (std::strcmp(method, "Echo") == 0) {
        const CMPIData text = CMGetArg(in, "Text", &st);
        if (st.rc != CMPI_RC_OK || text.type != CMPI_string) {
            CMReturnWithChars(gBroker, CMPI_RC_ERR_INVALID_PARAMETER, "Text is missing");
        }
        // The same string object is echoed back as the out argument, and the return value is its
        // length: "hello" gives 5.
        CMAddArg(out, "Text", &text.value.string, CMPI_string);
        result = static_cast<CMPIUint32>(std::strlen(cmpiChars(text.value.string)));
    } else if (std::strcmp(method, "CountParts") == 0 || std::strcmp(method, "SumWeights") == 0) {
        CMPIObjectPath* parts = partsPath(ref, &st);
        if (parts == nullptr) {
            return failed("cannot make the Test_Part path");
        }
        // CountParts counts the references an instance-name enumeration yields. SumWeights adds
        // the uint16 Weight of each enumerated instance. Anything of another type adds 0.
        const bool names = std::strcmp(method, "CountParts") == 0;
        CMPIEnumeration* en =
            names ? CBEnumInstanceNames(gBroker, ctx, parts, &st) : CBEnumInstances(gBroker, ctx, parts, nullptr, &st);
        if (en == nullptr) {
            return st; // the broker's status, unchanged
        }
        // Runs until CMHasNext reports no further item. The statuses of CMHasNext and CMGetNext
        // are overwritten each round and not checked.
        while (CMHasNext(en, &st) != 0) {
            const CMPIData item = CMGetNext(en, &st);
            if (names) {
                result += item.type == CMPI_ref ? 1 : 0;
            } else {
                const CMPIData weight = CMGetProperty(item.value.inst, "Weight", &st);
                result += weight.type == CMPI_uint16 ? weight.value.uint16 : 0;
            }
        }
    } else if (std::strcmp(method, "Nested") == 0) {
        // The second call overwrites st, so success is judged only by the two pointers.
        CMPIArgs* nestedIn = CMNewArgs(gBroker, &st);
        CMPIArgs* nestedOut = CMNewArgs(gBroker, &st);
        if (nestedIn == nullptr || nestedOut == nullptr) {
            return failed("cannot make arguments");
        }
        CMAddArg(nestedIn, "Text", "nested", CMPI_chars);
        // Calls Echo on the same widget through the broker, which routes back into this provider.
        // "nested" has 6 characters, so Echo returns 6 and the result is 600.
        const CMPIData r = CBInvokeMethod(gBroker, ctx, ref, "Echo", nestedIn, nestedOut, &st);
        if (st.rc != CMPI_RC_OK) {
            return st;
        }
        // A return value of any type other than uint32 gives 0.
        result = r.type == CMPI_uint32 ? r.value.uint32 * 100 : 0;
    } else if (std::strcmp(method, "Describe") == 0) {
        // Always describes alpha with every property, whatever widget the call was made on. The
        // text is the broker's rendering of that instance.
        CMPIInstance* inst = makeWidget(ref, kWidgets[0], nullptr);
        if (inst == nullptr) {
            return failed("cannot build Test_Widget");
        }
        CMPIString* text = CDToString(gBroker, inst, &st);
        CMAddArg(out, "Text", &text, CMPI_string);
    } else {
        // Unknown names return before any data, so the result gets neither a value nor Done.
        CMReturnWithChars(gBroker, CMPI_RC_ERR_METHOD_NOT_FOUND, "Unknown method");
    }
    CMReturnData(rslt, &result, CMPI_uint32);
    CMReturnDone(rslt);
    CMReturn(CMPI_RC_OK);
}

// Method table: versions, name, cleanup, invokeMethod.
const CMPIMethodMIFT kMethodFT = {CMPIVersion200, CMPIVersion200, "methodTestProvider", cleanupMethod, invokeMethod};
CMPIMethodMI gMethodMI = {nullptr, &kMethodFT};

// ---- Association interface ------------------------------------------------------------------

CMPIStatus cleanupAssociation(CMPIAssociationMI*, const CMPIContext*, CMPIBoolean)
{
    CMReturn(CMPI_RC_OK);
}

// Hands the parts of a widget (or the association instances to them) to the result.
CMPIStatus handParts(const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* ref, bool objects,
                     bool links, const char** properties)
{
    CMPIStatus st = cmpiStatus(CMPI_RC_OK);
    // Only a Test_Widget source has parts. Any other source class gets an empty, completed result
    // and a success status.
    if (std::strcmp(cmpiChars(CMGetClassName(ref, nullptr)), kWidgetClass) != 0) {
        CMReturnDone(rslt);
        CMReturn(CMPI_RC_OK);
    }
    CMPIObjectPath* parts = partsPath(ref, &st);
    if (parts == nullptr) {
        return failed("cannot make the Test_Part path");
    }
    // Only associators needs whole part instances. The other three calls need just the part paths,
    // either to hand them out or to key the association.
    CMPIEnumeration* en = objects && !links ? CBEnumInstances(gBroker, ctx, parts, properties, &st)
                                            : CBEnumInstanceNames(gBroker, ctx, parts, &st);
    if (en == nullptr) {
        return st;
    }
    // The flags map as follows. associators gives part instances, associatorNames gives part
    // paths, references gives Test_WidgetPart instances, and referenceNames gives Test_WidgetPart
    // paths. The role and result-class arguments are never consulted.
    while (CMHasNext(en, &st) != 0) {
        const CMPIData item = CMGetNext(en, &st);
        if (!links) {
            if (objects) {
                CMReturnInstance(rslt, item.value.inst);
            } else {
                CMReturnObjectPath(rslt, item.value.ref);
            }
            continue;
        }
        // One association path per part, keyed by the widget path and the part path. The tests
        // expect exactly these two keys.
        CMPIObjectPath* assoc = CMNewObjectPath(gBroker, nameSpaceOf(ref), kAssocClass, &st);
        if (assoc == nullptr) {
            return failed("cannot make the Test_WidgetPart path");
        }
        // Reference values are passed as the address of the object path pointer, as the CMPI value
        // union requires.
        CMAddKey(assoc, "Widget", &ref, CMPI_ref);
        CMAddKey(assoc, "Part", &item.value.ref, CMPI_ref);
        if (objects) {
            CMPIInstance* inst = CMNewInstance(gBroker, assoc, &st);
            if (inst == nullptr) {
                return failed("cannot make the Test_WidgetPart instance");
            }
            // The instance repeats both keys as properties, so its Widget property prints as the
            // widget's own path.
            CMSetProperty(inst, "Widget", &ref, CMPI_ref);
            CMSetProperty(inst, "Part", &item.value.ref, CMPI_ref);
            CMReturnInstance(rslt, inst);
        } else {
            CMReturnObjectPath(rslt, assoc);
        }
    }
    CMReturnDone(rslt);
    CMReturn(CMPI_RC_OK);
}

CMPIStatus associators(CMPIAssociationMI*, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* ref,
                       const char*, const char*, const char*, const char*, const char** properties)
{
    // Part instances, trimmed by the caller's property list.
    return handParts(ctx, rslt, ref, true, false, properties);
}

CMPIStatus associatorNames(CMPIAssociationMI*, const CMPIContext* ctx, const CMPIResult* rslt,
                           const CMPIObjectPath* ref, const char*, const char*, const char*, const char*)
{
    // Part paths only.
    return handParts(ctx, rslt, ref, false, false, nullptr);
}

CMPIStatus references(CMPIAssociationMI*, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* ref,
                      const char*, const char*, const char** properties)
{
    // Association instances.
    return handParts(ctx, rslt, ref, true, true, properties);
}

CMPIStatus referenceNames(CMPIAssociationMI*, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* ref,
                          const char*, const char*)
{
    // Association paths only.
    return handParts(ctx, rslt, ref, false, true, nullptr);
}

// Positional: versions, name, cleanup, associators, associatorNames, references, referenceNames.
const CMPIAssociationMIFT kAssociationFT = {
    CMPIVersion200, CMPIVersion200, "associationTestProvider", cleanupAssociation, associators, associatorNames,
    references,     referenceNames,
};
CMPIAssociationMI gAssociationMI = {nullptr, &kAssociationFT};

// ---- Indication interface -------------------------------------------------------------------

struct AlertJob {
    // The context prepared on the activating thread; the delivery thread attaches with it and
    // detaches from it.
    CMPIContext* context = nullptr;
    // Held as a std::string copy, so it stays valid after activateFilter has returned.
    std::string nameSpace;
    // Starts as success, so deActivateFilter answers success when no thread has run.
    CMPIStatus delivered = cmpiStatus(CMPI_RC_OK);
};

AlertJob gJob;
// Non-null from a successful activation until deActivateFilter joins the thread.
CMPI_THREAD_TYPE gThread = nullptr;
// Set by enableIndications and cleared by disableIndications; activateFilter refuses while it is
// false.
bool gEnabled = false;

// Attaches, builds a Test_Alert in the filter's namespace, delivers it and stores the delivery
// status in the job. It then releases what it made and detaches last.
CMPI_THREAD_RETURN CMPI_THREAD_CDECL deliverAlert(void* parm)
{
    AlertJob* job = static_cast<AlertJob*>(parm);
    CBAttachThread(gBroker, job->context);
    CMPIStatus st = cmpiStatus(CMPI_RC_OK);
    CMPIObjectPath* op = CMNewObjectPath(gBroker, job->nameSpace.c_str(), kAlertClass, &st);
    // The alert is made only when the path was made; otherwise the failing status is kept.
    CMPIInstance* alert = op != nullptr ? CMNewInstance(gBroker, op, &st) : nullptr;
    if (alert != nullptr) {
        CMSetProperty(alert, "Message", "widget alpha is hot", CMPI_chars);
        job->delivered = CBDeliverIndication(gBroker, job->context, job->nameSpace.c_str(), alert);
        CMRelease(alert);
    } else {
        // When the alert cannot be built, the status of the failing broker call becomes the job's
        // result, which deActivateFilter then reports.
        job->delivered = st;
    }
    // What the thread got from the broker goes back before it detaches.
    if (op != nullptr) {
        CMRelease(op);
    }
    CBDetachThread(gBroker, job->context);
    return nullptr;
}

CMPIStatus cleanupIndication(CMPIIndicationMI*, const CMPIContext*, CMPIBoolean)
{
    CMReturn(CMPI_RC_OK);
}

// Every filter is authorised.
CMPIStatus authorizeFilter(CMPIIndicationMI*, const CMPIContext*, const CMPISelectExp*, const char*,
                           const CMPIObjectPath*, const char*)
{
    CMReturn(CMPI_RC_OK);
}

// Polling is not offered.
CMPIStatus mustPoll(CMPIIndicationMI*, const CMPIContext*, const CMPISelectExp*, const char*, const CMPIObjectPath*)
{
    CMReturn(CMPI_RC_ERR_NOT_SUPPORTED);
}

// Only Test_Alert filters are taken. For those, a thread is started to deliver one alert while the
// call returns at once.
CMPIStatus activateFilter(CMPIIndicationMI*, const CMPIContext* ctx, const CMPISelectExp*, const char* className,
                          const CMPIObjectPath* op, CMPIBoolean)
{
    // Any other class, a superclass included, gets CMPI_RC_ERR_NOT_SUPPORTED with no message.
    if (std::strcmp(className, kAlertClass) != 0) {
        CMReturn(CMPI_RC_ERR_NOT_SUPPORTED);
    }
    // Refuses both before enableIndications and while an earlier thread is still unjoined; both
    // cases share this message.
    if (!gEnabled || gThread != nullptr) {
        CMReturnWithChars(gBroker, CMPI_RC_ERR_FAILED, "indications are not enabled");
    }
    // The context is prepared here, on the calling thread, from the caller's context; the new
    // thread only attaches with it.
    gJob.context = CBPrepareAttachThread(gBroker, ctx);
    gJob.nameSpace = nameSpaceOf(op);
    // The job is a global, so its address outlives this call; the thread is joined in
    // deActivateFilter.
    gThread = gBroker->xft->newThread(deliverAlert, &gJob, 0);
    // If the thread cannot be started, gThread stays null, so a later activation may try again.
    CMReturn(gThread != nullptr ? CMPI_RC_OK : CMPI_RC_ERR_FAILED);
}

CMPIStatus deActivateFilter(CMPIIndicationMI*, const CMPIContext*, const CMPISelectExp*, const char*,
                            const CMPIObjectPath*, CMPIBoolean)
{
    // Joining first guarantees that delivered holds the thread's final status. Resetting the
    // handle then lets the next activation start a thread.
    if (gThread != nullptr) {
        gBroker->xft->joinThread(gThread, nullptr);
        gThread = nullptr;
    }
    // The deactivation reports the delivery's status, so a failed delivery surfaces here.
    return gJob.delivered;
}

// Only sets the flag and traces; nothing is delivered until a filter is activated.
CMPIStatus enableIndications(CMPIIndicationMI*, const CMPIContext*)
{
    gEnabled = true;
    trace(CMPI_LEV_INFO, "indications enabled");
    CMReturn(CMPI_RC_OK);
}

// An unjoined delivery thread is left alone here; only deActivateFilter joins it.
CMPIStatus disableIndications(CMPIIndicationMI*, const CMPIContext*)
{
    gEnabled = false;
    trace(CMPI_LEV_INFO, "indications disabled");
    CMReturn(CMPI_RC_OK);
}

// Positional: versions, name, cleanup, authorizeFilter, mustPoll, activate, deactivate, enable,
// disable.
const CMPIIndicationMIFT kIndicationFT = {
    CMPIVersion200, CMPIVersion200, "IndicationTestProvider", cleanupIndication, authorizeFilter,
    mustPoll,       activateFilter, deActivateFilter,         enableIndications, disableIndications,
};
CMPIIndicationMI gIndicationMI = {nullptr, &kIndicationFT};

// ---- EagerProvider: an indication provider that does its work inside enableIndications ----------

// Where the eager provider's work inside enableIndications went: a broker trace each, "up-call: 0"
// or "up-call: 1 <message>", and the same for "delivery".
void traceOutcome(const char* step, const CMPIStatus& status)
{
    // The return code is printed as a number, and the message follows only when the status has
    // one.
    std::string text = std::string(step) + ": " + std::to_string(static_cast<int>(status.rc));
    if (status.msg != nullptr) {
        text += std::string(" ") + CMGetCharsPtr(status.msg, nullptr);
    }
    trace(CMPI_LEV_INFO, text);
}

// Both the up-call and the delivery run on the thread of the enable call, using its own context,
// in the fixed namespace "root/test". Each outcome is traced, and the call returns success
// whatever they were.
CMPIStatus eagerEnable(CMPIIndicationMI*, const CMPIContext* ctx)
{
    CMPIStatus st = cmpiStatus(CMPI_RC_OK);
    CMPIObjectPath* parts = CMNewObjectPath(gBroker, "root/test", "Test_Part", &st);
    // The enumeration is not kept; only its status is traced. Because st is shared, a failure to
    // make the path shows up in this trace too, unless the enumeration overwrites it.
    CBEnumInstances(gBroker, ctx, parts, nullptr, &st);
    traceOutcome("up-call", st);
    CMPIObjectPath* op = CMNewObjectPath(gBroker, "root/test", "Test_EagerAlert", &st);
    CMPIInstance* alert = CMNewInstance(gBroker, op, &st);
    CMSetProperty(alert, "Message", "delivered inside enableIndications", CMPI_chars);
    // The delivery's status is traced directly rather than kept.
    traceOutcome("delivery", CBDeliverIndication(gBroker, ctx, "root/test", alert));
    CMReturn(CMPI_RC_OK);
}

// Serves both the activate and the deactivate slot, taking every filter and doing nothing.
CMPIStatus eagerFilter(CMPIIndicationMI*, const CMPIContext*, const CMPISelectExp*, const char*, const CMPIObjectPath*,
                       CMPIBoolean)
{
    CMReturn(CMPI_RC_OK);
}

// The table of an indication provider that takes every filter and is told apart by what it does
// to enable, disable and clean up.
constexpr CMPIIndicationMIFT enablingTable(const char* name, decltype(&cleanupIndication) cleanup,
                                           decltype(&eagerEnable) enable, decltype(&disableIndications) disable)
{
    // Authorisation, polling and both filter slots are the same for every provider made this way;
    // only the name, cleanup, enable and disable differ.
    return {CMPIVersion200, CMPIVersion200, name,        cleanup, authorizeFilter,
            mustPoll,       eagerFilter,    eagerFilter, enable,  disable};
}

// Eager: does its work inside enable and disables like the main indication interface.
const CMPIIndicationMIFT kEagerFT =
    enablingTable("IndicationEagerProvider", cleanupIndication, eagerEnable, disableIndications);
CMPIIndicationMI gEagerMI = {nullptr, &kEagerFT};

// ---- Providers whose enableIndications is held, refuses, or leaves work to a thread -----------

// An indication of the class with a message, or null when the broker makes none.
CMPIInstance* newAlert(const char* className, const char* message)
{
    // Both statuses are ignored, so any failure shows only as a null result. The path is released
    // here, and only the instance goes back.
    CMPIObjectPath* op = CMNewObjectPath(gBroker, "root/test", className, nullptr);
    CMPIInstance* alert = op != nullptr ? CMNewInstance(gBroker, op, nullptr) : nullptr;
    if (alert != nullptr) {
        CMSetProperty(alert, "Message", message, CMPI_chars);
    }
    if (op != nullptr) {
        CMRelease(op);
    }
    return alert;
}

CMPIStatus gatedEnable(CMPIIndicationMI*, const CMPIContext* ctx)
{
    // The delivery status is discarded. The trace follows only once the delivery call has
    // returned.
    CBDeliverIndication(gBroker, ctx, "root/test", newAlert("Test_GatedAlert", "delivered inside enableIndications"));
    trace(CMPI_LEV_INFO, "gated enable returns");
    CMReturn(CMPI_RC_OK);
}

CMPIStatus refusingEnable(CMPIIndicationMI*, const CMPIContext* ctx)
{
    // The thread context is prepared and released at once, so the refusal leaves no prepared
    // context behind.
    CMPIContext* threadContext = CBPrepareAttachThread(gBroker, ctx);
    if (threadContext != nullptr) {
        CMRelease(threadContext);
    }
    // Refuses with CMPI_RC_ERR_ACCESS_DENIED and the message "subscription refused".
    CMReturnWithChars(gBroker, CMPI_RC_ERR_ACCESS_DENIED, "subscription refused");
}

// Holds the single thread started by threadEnable until joinEnableThread clears it.
CMPI_THREAD_TYPE gEnableThread = nullptr;

// The parameter is the context prepared by threadEnable. Attaching precedes every broker call, and
// detaching comes after the last release.
CMPI_THREAD_RETURN CMPI_THREAD_CDECL enableThreadWork(void* parm)
{
    CMPIContext* ctx = static_cast<CMPIContext*>(parm);
    CBAttachThread(gBroker, ctx);
    CMPIStatus st = cmpiStatus(CMPI_RC_OK);
    CMPIObjectPath* parts = CMNewObjectPath(gBroker, "root/test", "Test_Part", &st);
    // With no path there is no up-call, and st keeps the path's failing status for the trace that
    // follows.
    CMPIEnumeration* found = parts != nullptr ? CBEnumInstances(gBroker, ctx, parts, nullptr, &st) : nullptr;
    traceOutcome("up-call", st);
    CMPIInstance* alert = newAlert("Test_ThreadAlert", "delivered by the enable's thread");
    // Delivers even when newAlert returned null, and traces whatever status the broker gives.
    traceOutcome("delivery", CBDeliverIndication(gBroker, ctx, "root/test", alert));
    // What the thread got from the broker goes back before it detaches.
    if (found != nullptr) {
        // Released in the reverse order of creation: enumeration, then alert, then path.
        CMRelease(found);
    }
    if (alert != nullptr) {
        CMRelease(alert);
    }
    if (parts != nullptr) {
        CMRelease(parts);
    }
    CBDetachThread(gBroker, ctx);
    return nullptr;
}

// Does nothing without a thread; afterwards the handle is null, so calling it twice is harmless.
void joinEnableThread()
{
    if (gEnableThread != nullptr) {
        gBroker->xft->joinThread(gEnableThread, nullptr);
        gEnableThread = nullptr;
    }
}

// Joins any earlier thread first, so a second enable never loses an unjoined handle. It returns as
// soon as the new thread starts, before that thread has done its work.
CMPIStatus threadEnable(CMPIIndicationMI*, const CMPIContext* ctx)
{
    joinEnableThread();
    // Prepared on the enabling thread from its context, and handed to the new thread, which
    // attaches with it.
    CMPIContext* threadContext = CBPrepareAttachThread(gBroker, ctx);
    gEnableThread = gBroker->xft->newThread(enableThreadWork, threadContext, 0);
    // If the thread cannot start, the answer is CMPI_RC_ERR_FAILED without a message.
    CMReturn(gEnableThread != nullptr ? CMPI_RC_OK : CMPI_RC_ERR_FAILED);
}

// Joins, so no thread of this provider is still running its code once cleanup has returned.
CMPIStatus threadCleanup(CMPIIndicationMI*, const CMPIContext*, CMPIBoolean)
{
    joinEnableThread();
    CMReturn(CMPI_RC_OK);
}

// Nothing to undo: disabling does not touch any thread.
CMPIStatus acceptDisable(CMPIIndicationMI*, const CMPIContext*)
{
    CMReturn(CMPI_RC_OK);
}

// Gated: the plain cleanup and enable-time delivery, with a disable that only accepts.
const CMPIIndicationMIFT kGatedFT =
    enablingTable("IndicationGatedProvider", cleanupIndication, gatedEnable, acceptDisable);
CMPIIndicationMI gGatedMI = {nullptr, &kGatedFT};
// Refusing: the plain cleanup, the refusing enable and a disable that only accepts.
const CMPIIndicationMIFT kRefusingFT =
    enablingTable("IndicationRefusingProvider", cleanupIndication, refusingEnable, acceptDisable);
CMPIIndicationMI gRefusingMI = {nullptr, &kRefusingFT};
// Thread: a cleanup that joins, an enable that starts a thread, and a disable that only accepts.
const CMPIIndicationMIFT kThreadFT =
    enablingTable("IndicationThreadProvider", threadCleanup, threadEnable, acceptDisable);
CMPIIndicationMI gThreadMI = {nullptr, &kThreadFT};

// What a factory does: keeps the broker and hands out the interface.
template <class MI>
MI* handedOut(const CMPIBroker* mb, MI& mi)
{
    // Each factory overwrites the shared broker pointer. The interfaces are static, so asking
    // again returns the same object.
    gBroker = mb;
    return &mi;
}

} // namespace

// The host finds each factory by the name "<provider>_Create_<kind>MI"; the context and status
// arguments are not used.
CMPI_EXTERN_C CMPIIndicationMI* GatedProvider_Create_IndicationMI(const CMPIBroker* mb, const CMPIContext*, CMPIStatus*)
{
    return handedOut(mb, gGatedMI);
}

CMPI_EXTERN_C CMPIIndicationMI* RefusingProvider_Create_IndicationMI(const CMPIBroker* mb, const CMPIContext*,
                                                                     CMPIStatus*)
{
    return handedOut(mb, gRefusingMI);
}

CMPI_EXTERN_C CMPIIndicationMI* ThreadProvider_Create_IndicationMI(const CMPIBroker* mb, const CMPIContext*,
                                                                   CMPIStatus*)
{
    return handedOut(mb, gThreadMI);
}

CMPI_EXTERN_C CMPIIndicationMI* EagerProvider_Create_IndicationMI(const CMPIBroker* mb, const CMPIContext*, CMPIStatus*)
{
    return handedOut(mb, gEagerMI);
}

// TestProvider exports instance, method, association and indication factories, but no property
// factory.
CMPI_EXTERN_C CMPIInstanceMI* TestProvider_Create_InstanceMI(const CMPIBroker* mb, const CMPIContext*, CMPIStatus*)
{
    return handedOut(mb, gInstanceMI);
}

CMPI_EXTERN_C CMPIMethodMI* TestProvider_Create_MethodMI(const CMPIBroker* mb, const CMPIContext*, CMPIStatus*)
{
    return handedOut(mb, gMethodMI);
}

CMPI_EXTERN_C CMPIAssociationMI* TestProvider_Create_AssociationMI(const CMPIBroker* mb, const CMPIContext*,
                                                                   CMPIStatus*)
{
    return handedOut(mb, gAssociationMI);
}

CMPI_EXTERN_C CMPIIndicationMI* TestProvider_Create_IndicationMI(const CMPIBroker* mb, const CMPIContext*, CMPIStatus*)
{
    return handedOut(mb, gIndicationMI);
}

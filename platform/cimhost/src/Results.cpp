// What providers hand results to and what up-calls give back: results, enumerations and
// select expressions.
#include "ObjectKinds.h"

namespace cimhost::detail {

namespace {

CMPIEnumeration* enumClone(const CMPIEnumeration* en, CMPIStatus* rc)
{
    EnumerationObj* o = self<EnumerationObj>(en, &kEnumerationFT);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    if (o == nullptr) {
        return nullptr;
    }
    // The clone is made in the host's current arena with its own copy of the items, so stepping
    // one enumeration does not move the other.
    Arena& made = currentArena(o->arena->host());
    return handedOut(made, newEnumerationObject(made, o->items, o->flagged));
}
CMPIData enumNext(const CMPIEnumeration* en, CMPIStatus* rc)
{
    EnumerationObj* o = self<EnumerationObj>(en, &kEnumerationFT);
    if (o == nullptr) {
        return notFoundData(rc, CMPI_RC_ERR_INVALID_HANDLE);
    }
    // An exhausted enumeration reports NOT_FOUND before the failure injection is consulted, so
    // failAt counts only calls that still had an item to give.
    if (o->next >= o->items.size()) {
        return notFoundData(rc, CMPI_RC_ERR_NOT_FOUND);
    }
    HostImpl& host = o->arena->host();
    if (host.shouldFail(BrokerOp::EnumerationNext)) {
        setStatus(rc, currentArena(host), CMPI_RC_ERR_FAILED, kInjectedFailure);
        // An injected failure returns before the cursor moves, so the next call yields the same
        // item.
        return emptyData(static_cast<CMPIValueState>(CMPI_nullValue));
    }
    setStatus(rc, CMPI_RC_OK);
    CMPIData element = dataFromValue(currentArena(host), o->items[o->next++]);
    if (o->flagged) {
        // When flagged, every element gets the null bit added to its state while its value is
        // still filled.
        element.state = static_cast<CMPIValueState>(element.state | CMPI_nullValue);
    }
    return element;
}
CMPIBoolean enumHasNext(const CMPIEnumeration* en, CMPIStatus* rc)
{
    EnumerationObj* o = self<EnumerationObj>(en, &kEnumerationFT);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    // A foreign handle reports INVALID_HANDLE and false.
    return o != nullptr && o->next < o->items.size() ? 1 : 0;
}
CMPIArray* enumToArray(const CMPIEnumeration* en, CMPIStatus* rc)
{
    EnumerationObj* o = self<EnumerationObj>(en, &kEnumerationFT);
    if (o == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    // The element type is taken from the first item, so an empty enumeration becomes an empty
    // instance array; all items are copied whatever the cursor position.
    const CMPIType type = o->items.empty() ? static_cast<CMPIType>(CMPI_instance) : o->items.front().type;
    return newArrayObject(currentArena(o->arena->host()), type, o->items);
}

ResultObj* resultSelf(const CMPIResult* r)
{
    return self<ResultObj>(r, &kResultFT);
}

void noteItem(ResultObj& o, Response::Item item)
{
    // Counts items arriving after a Done: instance, done, instance leaves afterDone at 1; callers
    // hold the result's mutex.
    if (o.sink->doneCount > 0 && item != Response::Item::Done) {
        ++o.sink->afterDone;
    }
    o.sink->sequence.push_back(item);
}

CMPIResult* resultClone(const CMPIResult*, CMPIStatus* rc)
{
    // Result objects cannot be cloned; callers get NOT_SUPPORTED and nullptr.
    setStatus(rc, CMPI_RC_ERR_NOT_SUPPORTED);
    return nullptr;
}

CMPIStatus resultData(const CMPIResult* r, const CMPIValue* value, CMPIType type)
{
    ResultObj* o = resultSelf(r);
    if (o == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_HANDLE);
    }
    CMPIrc rc = CMPI_RC_OK;
    // Conversion runs before locking, and on any conversion error nothing is recorded.
    Value v = valueFromCmpi(value, type, rc);
    if (rc != CMPI_RC_OK) {
        return cmpiStatusCode(rc);
    }
    std::lock_guard<std::mutex> lock(o->mutex);
    o->sink->data.push_back(std::move(v));
    noteItem(*o, Response::Item::Data);
    return okStatus();
}

CMPIStatus resultInstance(const CMPIResult* r, const CMPIInstance* inst)
{
    ResultObj* o = resultSelf(r);
    const InstanceData* data = instanceData(inst);
    if (o == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_HANDLE);
    }
    if (data == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_PARAMETER);
    }
    InstanceData copy;
    // The stored path is rebuilt from the class keys rather than taken from the instance as
    // passed.
    copy.path = o->arena->host().pathOfInstance(*data);
    copy.properties = data->properties;
    std::lock_guard<std::mutex> lock(o->mutex);
    o->sink->instances.push_back(std::move(copy));
    noteItem(*o, Response::Item::Instance);
    return okStatus();
}

CMPIStatus resultObjectPath(const CMPIResult* r, const CMPIObjectPath* op)
{
    ResultObj* o = resultSelf(r);
    const ObjectPathData* data = objectPathData(op);
    if (o == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_HANDLE);
    }
    if (data == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_PARAMETER);
    }
    std::lock_guard<std::mutex> lock(o->mutex);
    o->sink->names.push_back(*data);
    noteItem(*o, Response::Item::ObjectPath);
    return okStatus();
}

CMPIStatus resultDone(const CMPIResult* r)
{
    ResultObj* o = resultSelf(r);
    if (o == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_HANDLE);
    }
    std::lock_guard<std::mutex> lock(o->mutex);
    // doneCount rises before noteItem, so this Done is not counted as coming after a Done, but any
    // later item is.
    ++o->sink->doneCount;
    noteItem(*o, Response::Item::Done);
    return okStatus();
}

CMPIStatus resultError(const CMPIResult* r, const CMPIError*)
{
    ResultObj* o = resultSelf(r);
    if (o == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_HANDLE);
    }
    std::lock_guard<std::mutex> lock(o->mutex);
    // The error object is ignored; only an Error item is recorded in the sequence.
    noteItem(*o, Response::Item::Error);
    return okStatus();
}

CMPISelectExp* seClone(const CMPISelectExp* se, CMPIStatus* rc)
{
    SelectExpObj* o = self<SelectExpObj>(se, &kSelectExpFT);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    if (o == nullptr) {
        return nullptr;
    }
    Arena& made = currentArena(o->arena->host());
    return handedOut(made, newSelectExpObject(made, o->query, o->language));
}
// The host does not evaluate queries: every instance matches.
CMPIBoolean seEvaluate(const CMPISelectExp*, const CMPIInstance*, CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_OK);
    return 1;
}
CMPIString* seString(const CMPISelectExp* se, CMPIStatus* rc)
{
    SelectExpObj* o = self<SelectExpObj>(se, &kSelectExpFT);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    // Each call makes a new string object in the host's current arena.
    return o == nullptr ? nullptr : newStringObject(currentArena(o->arena->host()), o->query);
}
CMPISelectCond* seCond(const CMPISelectExp*, CMPIStatus* rc)
{
    // Fills both condition slots of the table (disjunctive and conjunctive form), which are not
    // supported.
    setStatus(rc, CMPI_RC_ERR_NOT_SUPPORTED);
    return nullptr;
}
CMPIBoolean seEvaluateAccessor(const CMPISelectExp*, CMPIAccessor*, void*, CMPIStatus* rc)
{
    // As with seEvaluate, every accessor-based evaluation succeeds and matches.
    setStatus(rc, CMPI_RC_OK);
    return 1;
}

} // namespace

// Entries follow the CMPI function-table order: version, release, then the kind's own functions.
const CMPIEnumerationFT kEnumerationFT = {
    CMPIVersion200, releaseObject<EnumerationObj, CMPIEnumeration>, enumClone, enumNext, enumHasNext, enumToArray};

const CMPIResultFT kResultFT = {CMPIVersion200, releaseObject<ResultObj, CMPIResult>,
                                resultClone,    resultData,
                                resultInstance, resultObjectPath,
                                resultDone,     resultError};

const CMPISelectExpFT kSelectExpFT = {
    CMPIVersion200,    releaseObject<SelectExpObj, CMPISelectExp>, seClone, seEvaluate, seString, seCond, seCond,
    seEvaluateAccessor};

CMPIEnumeration* newEnumerationObject(Arena& arena, std::vector<Value> items, bool flagged)
{
    EnumerationObj* o = makeObject<EnumerationObj>(arena, &kEnumerationFT);
    o->items = std::move(items);
    o->flagged = flagged;
    return &o->cmpi;
}

CMPISelectExp* newSelectExpObject(Arena& arena, std::string query, std::string language)
{
    SelectExpObj* o = makeObject<SelectExpObj>(arena, &kSelectExpFT);
    o->query = std::move(query);
    o->language = std::move(language);
    return &o->cmpi;
}

// The result keeps only a pointer to sink, so the Response must stay alive as long as providers
// may use this result.
CMPIResult* newResultObject(Arena& arena, Response& sink)
{
    ResultObj* o = makeObject<ResultObj>(arena, &kResultFT);
    o->sink = &sink;
    return &o->cmpi;
}

std::string selectExpQuery(const CMPISelectExp* se)
{
    SelectExpObj* o = self<SelectExpObj>(se, &kSelectExpFT);
    // A null or foreign select expression yields an empty query.
    return o == nullptr ? std::string() : o->query;
}

} // namespace cimhost::detail

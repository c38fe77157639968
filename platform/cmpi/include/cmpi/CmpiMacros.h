/*
 * Small helpers over the CMPI function tables: status records, null tests and the usual calls
 * spelled short. Each one is a plain call through the object's or broker's function table.
 */
#ifndef CMPI_CMPIMACROS_H
#define CMPI_CMPIMACROS_H

#include <cmpi/CmpiFunctions.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A status record with a code and no message. */
static inline CMPIStatus cmpiStatus(CMPIrc rc)
{
    /* Both members are set, so the record never carries an uninitialised message pointer; msg is
       NULL, the same result the message-building variant gives when it lacks a broker or text. */
    CMPIStatus st;
    st.rc = rc;
    st.msg = NULL;
    return st;
}

/* A status record with a code and a message made by the broker (none without a broker). */
static inline CMPIStatus cmpiStatusWithChars(const CMPIBroker* mb, CMPIrc rc, const char* text)
{
    CMPIStatus st;
    st.rc = rc;
    /* A message is made only when both broker and text are given; for example,
       cmpiStatusWithChars(NULL, CMPI_RC_ERR_FAILED, "x") yields rc 1 with msg NULL. The NULL
       status argument means a failed newString goes unreported, and msg is whatever newString
       returned. */
    st.msg = (mb != NULL && text != NULL) ? mb->eft->newString(mb, text, NULL) : NULL;
    return st;
}

/* The characters of a broker string, or "" for none. */
static inline const char* cmpiChars(const CMPIString* s)
{
    /* A NULL string object and a NULL pointer from getCharPtr both end as "", so callers always
       get a non-NULL pointer and need no test of their own. */
    const char* text = (s != NULL) ? s->ft->getCharPtr(s, NULL) : NULL;
    return text != NULL ? text : "";
}

/* Expands to a return statement, so it ends the enclosing function, which must return CMPIStatus. */
#define CMReturn(rc) return cmpiStatus(rc)
#define CMReturnWithChars(mb, rc, chars) return cmpiStatusWithChars((mb), (rc), (chars))
/* The do/while(0) lets the macro stand as one statement, even before an else. A NULL status
   pointer is skipped, so callers may pass NULL when they want no status. st is evaluated up to
   three times, so it must have no side effects. */
#define CMSetStatus(st, rcp)                                                                                           \
    do {                                                                                                               \
        if ((st) != NULL) {                                                                                            \
            (st)->rc = (rcp);                                                                                          \
            (st)->msg = NULL;                                                                                          \
        }                                                                                                              \
    } while (0)
/* mb, rcp and chars are evaluated only when st is non-NULL. The whole record, message included,
   then comes from cmpiStatusWithChars. */
#define CMSetStatusWithChars(mb, st, rcp, chars)                                                                       \
    do {                                                                                                               \
        if ((st) != NULL) {                                                                                            \
            *(st) = cmpiStatusWithChars((mb), (rcp), (chars));                                                         \
        }                                                                                                              \
    } while (0)

/* The || short-circuits, so hdl is read only from a non-NULL object. */
#define CMIsNullObject(o) ((o) == NULL || (o)->hdl == NULL)
/* State bits combine, so one value can be both null and key: a state of
   CMPI_nullValue|CMPI_keyValue (0x300) makes this test and CMIsKeyValue both true. */
#define CMIsNullValue(v) (((v).state & CMPI_nullValue) != 0)
#define CMIsKeyValue(v) (((v).state & CMPI_keyValue) != 0)
/* CMPI_ARRAY is bit 13 (0x2000) added to the element type. For example, CMPI_uint32A is 0x20A0 and
   passes, while CMPI_uint32 (0xA0) does not. */
#define CMIsArray(v) (((v).type & CMPI_ARRAY) != 0)

/* Unlike cmpiChars, this has no NULL test, so s must point to a string. s is evaluated twice, once
   to reach the function table and once as argument, and the same holds for the object argument of
   every call macro below. */
#define CMGetCharsPtr(s, rc) ((s)->ft->getCharPtr((s), (rc)))
#define CMRelease(o) ((o)->ft->release((o)))
#define CMClone(o, rc) ((o)->ft->clone((o), (rc)))

/* Broker factories and services. */
#define CMNewInstance(mb, op, rc) ((mb)->eft->newInstance((mb), (op), (rc)))
/* Factories go through the broker's eft table, while the up-calls further down go through its bft
   table. */
#define CMNewObjectPath(mb, ns, cn, rc) ((mb)->eft->newObjectPath((mb), (ns), (cn), (rc)))
#define CMNewString(mb, s, rc) ((mb)->eft->newString((mb), (s), (rc)))
#define CMNewArgs(mb, rc) ((mb)->eft->newArgs((mb), (rc)))
#define CMNewArray(mb, n, t, rc) ((mb)->eft->newArray((mb), (n), (t), (rc)))
#define CMNewDateTime(mb, rc) ((mb)->eft->newDateTime((mb), (rc)))
#define CMNewDateTimeFromBinary(mb, t, i, rc) ((mb)->eft->newDateTimeFromBinary((mb), (t), (i), (rc)))
#define CMNewDateTimeFromChars(mb, s, rc) ((mb)->eft->newDateTimeFromChars((mb), (s), (rc)))
#define CMTraceMessage(mb, level, component, text, string)                                                             \
    ((mb)->eft->trace((mb), (level), (component), (text), (string)))
/* The cast to const void* lets any object kind be passed without a conversion warning. */
#define CDToString(mb, o, rc) ((mb)->eft->toString((mb), (const void*)(o), (rc)))

/* Up-calls. */
#define CBEnumInstances(mb, ctx, op, props, rc) ((mb)->bft->enumerateInstances((mb), (ctx), (op), (props), (rc)))
#define CBEnumInstanceNames(mb, ctx, op, rc) ((mb)->bft->enumerateInstanceNames((mb), (ctx), (op), (rc)))
#define CBGetInstance(mb, ctx, op, props, rc) ((mb)->bft->getInstance((mb), (ctx), (op), (props), (rc)))
#define CBInvokeMethod(mb, ctx, op, method, in, out, rc)                                                               \
    ((mb)->bft->invokeMethod((mb), (ctx), (op), (method), (in), (out), (rc)))
#define CBDeliverIndication(mb, ctx, ns, ind) ((mb)->bft->deliverIndication((mb), (ctx), (ns), (ind)))
/* A context for another thread is prepared in the calling thread, then attached and later detached
   in the new thread. */
#define CBPrepareAttachThread(mb, ctx) ((mb)->bft->prepareAttachThread((mb), (ctx)))
#define CBAttachThread(mb, ctx) ((mb)->bft->attachThread((mb), (ctx)))
#define CBDetachThread(mb, ctx) ((mb)->bft->detachThread((mb), (ctx)))

/* Results. */
#define CMReturnInstance(r, i) ((r)->ft->returnInstance((r), (i)))
#define CMReturnObjectPath(r, o) ((r)->ft->returnObjectPath((r), (o)))
/* v is cast without any check, so t alone tells the result how to read it, and a mismatch is not
   caught here. */
#define CMReturnData(r, v, t) ((r)->ft->returnData((r), (const CMPIValue*)(v), (t)))
#define CMReturnDone(r) ((r)->ft->returnDone((r)))

/* Instances, object paths, args, arrays, enumerations, contexts. A value of type CMPI_chars is
 * passed as the character pointer itself; every other value as the address of its CMPIValue. */
#define CMSetProperty(i, n, v, t) ((i)->ft->setProperty((i), (n), (const CMPIValue*)(v), (t)))
#define CMGetProperty(i, n, rc) ((i)->ft->getProperty((i), (n), (rc)))
#define CMGetPropertyCount(i, rc) ((i)->ft->getPropertyCount((i), (rc)))
#define CMGetObjectPath(i, rc) ((i)->ft->getObjectPath((i), (rc)))
#define CMSetPropertyFilter(i, p, k) ((i)->ft->setPropertyFilter((i), (p), (k)))
#define CMAddKey(op, n, v, t) ((op)->ft->addKey((op), (n), (const CMPIValue*)(v), (t)))
#define CMGetKey(op, n, rc) ((op)->ft->getKey((op), (n), (rc)))
#define CMGetKeyAt(op, i, n, rc) ((op)->ft->getKeyAt((op), (i), (n), (rc)))
#define CMGetKeyCount(op, rc) ((op)->ft->getKeyCount((op), (rc)))
#define CMGetClassName(op, rc) ((op)->ft->getClassName((op), (rc)))
#define CMGetNameSpace(op, rc) ((op)->ft->getNameSpace((op), (rc)))
#define CMGetHostname(op, rc) ((op)->ft->getHostname((op), (rc)))
#define CMSetHostname(op, hn) ((op)->ft->setHostname((op), (hn)))
#define CMAddArg(a, n, v, t) ((a)->ft->addArg((a), (n), (const CMPIValue*)(v), (t)))
#define CMGetArg(a, n, rc) ((a)->ft->getArg((a), (n), (rc)))
#define CMGetArgCount(a, rc) ((a)->ft->getArgCount((a), (rc)))
/* The array length is read through the table member getSize, whose name differs from this macro's. */
#define CMGetArrayCount(a, rc) ((a)->ft->getSize((a), (rc)))
#define CMGetArrayElementAt(a, n, rc) ((a)->ft->getElementAt((a), (n), (rc)))
#define CMSetArrayElementAt(a, n, v, t) ((a)->ft->setElementAt((a), (n), (const CMPIValue*)(v), (t)))
/* Enumerations are walked by testing CMHasNext before each CMGetNext. */
#define CMGetNext(e, rc) ((e)->ft->getNext((e), (rc)))
#define CMHasNext(e, rc) ((e)->ft->hasNext((e), (rc)))
/* Entries are looked up by name, such as the CMPIPrincipal or CMPIInvocationFlags names declared
   in CmpiTypes.h. */
#define CMGetContextEntry(c, n, rc) ((c)->ft->getEntry((c), (n), (rc)))
/* A date/time object gives its value either as a string or in binary form, and these two macros
   choose which. */
#define CMGetStringFormat(d, rc) ((d)->ft->getStringFormat((d), (rc)))
#define CMGetBinaryFormat(d, rc) ((d)->ft->getBinaryFormat((d), (rc)))

#ifdef __cplusplus
}
#endif

#endif

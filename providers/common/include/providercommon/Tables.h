// Interface tables filled by name. Every entry of a CMPI function table has a slot type of its own
// (RQ::Instance::GetInstance, RQ::Indication::ActivateFilter, ...), so a table is declared as a
// set of named entries in any order:
//     RQ_INSTANCE_MI(P, RQ::Instance::EnumInstanceNames{names}, RQ::Instance::EnumInstances{all},
//                    RQ::Instance::GetInstance{get})
// A missing cleanup is Provider_Cleanup; any other missing entry is the stub of the table's stub
// policy: RQ::NotSupportedStub ({7, no message}) unless the declaration names another one, such as
// RQ::NotSupportedWithMessage<RQ::ProviderBroker::P> ({7, "CMPI_ERR_NOT_SUPPORTED"} through P's
// broker). The build refuses an entry given positionally (a bare function), an entry given twice
// and an entry of another kind's table; two entries of the same signature (enumInstances and
// getInstance, activateFilter and deActivateFilter, enableIndications and disableIndications)
// therefore cannot trade places unnoticed.
#ifndef PROVIDERCOMMON_TABLES_H
#define PROVIDERCOMMON_TABLES_H

#include <providercommon/Interface.h>

#include <type_traits>

namespace RQ {

#define RQ_TABLE_SLOT(Kind, Slot, field)                                                                               \
    struct Slot {                                                                                                      \
        using Function = decltype(CMPI##Kind##MIFT::field);                                                            \
        Function function;                                                                                             \
    }

namespace Instance {
RQ_TABLE_SLOT(Instance, Cleanup, cleanup);
RQ_TABLE_SLOT(Instance, EnumInstanceNames, enumerateInstanceNames);
RQ_TABLE_SLOT(Instance, EnumInstances, enumerateInstances);
RQ_TABLE_SLOT(Instance, GetInstance, getInstance);
RQ_TABLE_SLOT(Instance, CreateInstance, createInstance);
RQ_TABLE_SLOT(Instance, ModifyInstance, modifyInstance);
RQ_TABLE_SLOT(Instance, DeleteInstance, deleteInstance);
RQ_TABLE_SLOT(Instance, ExecQuery, execQuery);
} // namespace Instance

namespace Method {
RQ_TABLE_SLOT(Method, Cleanup, cleanup);
RQ_TABLE_SLOT(Method, InvokeMethod, invokeMethod);
} // namespace Method

namespace Association {
RQ_TABLE_SLOT(Association, Cleanup, cleanup);
RQ_TABLE_SLOT(Association, Associators, associators);
RQ_TABLE_SLOT(Association, AssociatorNames, associatorNames);
RQ_TABLE_SLOT(Association, References, references);
RQ_TABLE_SLOT(Association, ReferenceNames, referenceNames);
} // namespace Association

namespace Indication {
RQ_TABLE_SLOT(Indication, Cleanup, cleanup);
RQ_TABLE_SLOT(Indication, AuthorizeFilter, authorizeFilter);
RQ_TABLE_SLOT(Indication, MustPoll, mustPoll);
RQ_TABLE_SLOT(Indication, ActivateFilter, activateFilter);
RQ_TABLE_SLOT(Indication, DeActivateFilter, deActivateFilter);
RQ_TABLE_SLOT(Indication, EnableIndications, enableIndications);
RQ_TABLE_SLOT(Indication, DisableIndications, disableIndications);
} // namespace Indication

#undef RQ_TABLE_SLOT

// Stub policies: what a missing entry does.
struct NotSupportedStub {
    template <typename MI, typename... Args>
    static CMPIStatus call(MI*, Args...)
    {
        return CMPIStatus{CMPI_RC_ERR_NOT_SUPPORTED, nullptr};
    }
};

// {7, "CMPI_ERR_NOT_SUPPORTED"}, the message made through the broker of the handle given.
template <BrokerHandle& (*Handle)()>
struct NotSupportedWithMessage {
    template <typename MI, typename... Args>
    static CMPIStatus call(MI*, Args...);
};

struct CleanupStub {
    template <typename MI>
    static CMPIStatus call(MI*, const CMPIContext*, CMPIBoolean)
    {
        return CMPIStatus{CMPI_RC_OK, nullptr};
    }
};

namespace tables {

template <typename T, typename... Slots>
constexpr bool isOneOf = (std::is_same_v<T, Slots> || ...);

template <typename T, typename... Given>
constexpr int countOf = (0 + ... + (std::is_same_v<T, Given> ? 1 : 0));

// The function of slot S among the entries given, else the stub's.
template <typename S, typename Stub, typename... Given>
constexpr typename S::Function pick(const Given&... given)
{
    typename S::Function function = &Stub::call;
    (
        [&](const auto& entry) {
            if constexpr (std::is_same_v<std::decay_t<decltype(entry)>, S>) {
                function = entry.function;
            }
        }(given),
        ...);
    return function;
}

// Every entry given is a slot of this kind, and none is given twice.
template <typename... Slots>
struct Kind {
    template <typename... Given>
    static constexpr void check()
    {
        static_assert((isOneOf<Given, Slots...> && ...),
                      "every interface entry is named by a slot of this table's kind, e.g. "
                      "RQ::Instance::GetInstance{function}");
        static_assert(((countOf<Given, Given...> == 1) && ...), "an interface entry is given twice");
    }
};

} // namespace tables

template <typename Stub, typename... Given>
constexpr CMPIInstanceMIFT instanceTable(const char* name, const Given&... given)
{
    using namespace Instance;
    tables::Kind<Cleanup, EnumInstanceNames, EnumInstances, GetInstance, CreateInstance, ModifyInstance, DeleteInstance,
                 ExecQuery>::check<Given...>();
    return CMPIInstanceMIFT{InterfaceVersion,
                            InterfaceVersion,
                            name,
                            tables::pick<Cleanup, CleanupStub>(given...),
                            tables::pick<EnumInstanceNames, Stub>(given...),
                            tables::pick<EnumInstances, Stub>(given...),
                            tables::pick<GetInstance, Stub>(given...),
                            tables::pick<CreateInstance, Stub>(given...),
                            tables::pick<ModifyInstance, Stub>(given...),
                            tables::pick<DeleteInstance, Stub>(given...),
                            tables::pick<ExecQuery, Stub>(given...)};
}

template <typename Stub, typename... Given>
constexpr CMPIMethodMIFT methodTable(const char* name, const Given&... given)
{
    using namespace Method;
    tables::Kind<Cleanup, InvokeMethod>::check<Given...>();
    return CMPIMethodMIFT{InterfaceVersion, InterfaceVersion, name, tables::pick<Cleanup, CleanupStub>(given...),
                          tables::pick<InvokeMethod, Stub>(given...)};
}

template <typename Stub, typename... Given>
constexpr CMPIAssociationMIFT associationTable(const char* name, const Given&... given)
{
    using namespace Association;
    tables::Kind<Cleanup, Associators, AssociatorNames, References, ReferenceNames>::check<Given...>();
    return CMPIAssociationMIFT{InterfaceVersion,
                               InterfaceVersion,
                               name,
                               tables::pick<Cleanup, CleanupStub>(given...),
                               tables::pick<Associators, Stub>(given...),
                               tables::pick<AssociatorNames, Stub>(given...),
                               tables::pick<References, Stub>(given...),
                               tables::pick<ReferenceNames, Stub>(given...)};
}

template <typename Stub, typename... Given>
constexpr CMPIIndicationMIFT indicationTable(const char* name, const Given&... given)
{
    using namespace Indication;
    tables::Kind<Cleanup, AuthorizeFilter, MustPoll, ActivateFilter, DeActivateFilter, EnableIndications,
                 DisableIndications>::check<Given...>();
    return CMPIIndicationMIFT{InterfaceVersion,
                              InterfaceVersion,
                              name,
                              tables::pick<Cleanup, CleanupStub>(given...),
                              tables::pick<AuthorizeFilter, Stub>(given...),
                              tables::pick<MustPoll, Stub>(given...),
                              tables::pick<ActivateFilter, Stub>(given...),
                              tables::pick<DeActivateFilter, Stub>(given...),
                              tables::pick<EnableIndications, Stub>(given...),
                              tables::pick<DisableIndications, Stub>(given...)};
}

template <BrokerHandle& (*Handle)()>
template <typename MI, typename... Args>
CMPIStatus NotSupportedWithMessage<Handle>::call(MI*, Args...)
{
    return statusWithMessage(Handle().get(), CMPI_RC_ERR_NOT_SUPPORTED, "CMPI_ERR_NOT_SUPPORTED");
}

} // namespace RQ

// The interface object of kind K with its table (made by RQ::<kind>Table with the stub policy and
// the named entries), and its factory export.
#define RQ_PROVIDER_MI(P, K, kind, namePrefix, Stub, ...)                                                              \
    static constexpr CMPI##K##MIFT P##_##K##MIFT = ::RQ::kind##Table<Stub>(namePrefix #P, ##__VA_ARGS__);              \
    static CMPI##K##MI P##_##K##MI = {nullptr, &P##_##K##MIFT};                                                        \
    QV_C_EXPORT CMPI##K##MI* P##_Create_##K##MI(const CMPIBroker* broker, const CMPIContext*, CMPIStatus*)             \
    {                                                                                                                  \
        ::RQ::ProviderBroker::P().set(broker);                                                                         \
        return &P##_##K##MI;                                                                                           \
    }

// Tables whose missing entries are {7, no message}.
#define RQ_INSTANCE_MI(P, ...) RQ_INSTANCE_MI_WITH_STUB(P, ::RQ::NotSupportedStub, ##__VA_ARGS__)
#define RQ_METHOD_MI(P, ...) RQ_METHOD_MI_WITH_STUB(P, ::RQ::NotSupportedStub, ##__VA_ARGS__)
#define RQ_ASSOCIATION_MI(P, ...) RQ_ASSOCIATION_MI_WITH_STUB(P, ::RQ::NotSupportedStub, ##__VA_ARGS__)
#define RQ_INDICATION_MI(P, ...) RQ_INDICATION_MI_WITH_STUB(P, ::RQ::NotSupportedStub, ##__VA_ARGS__)

// Tables whose missing entries are the stub policy given.
#define RQ_INSTANCE_MI_WITH_STUB(P, Stub, ...) RQ_PROVIDER_MI(P, Instance, instance, "instance", Stub, ##__VA_ARGS__)
#define RQ_METHOD_MI_WITH_STUB(P, Stub, ...) RQ_PROVIDER_MI(P, Method, method, "method", Stub, ##__VA_ARGS__)
#define RQ_ASSOCIATION_MI_WITH_STUB(P, Stub, ...)                                                                      \
    RQ_PROVIDER_MI(P, Association, association, "association", Stub, ##__VA_ARGS__)
#define RQ_INDICATION_MI_WITH_STUB(P, Stub, ...)                                                                       \
    RQ_PROVIDER_MI(P, Indication, indication, "Indication", Stub, ##__VA_ARGS__)

#endif

// Interface tables the build must refuse; each case is compiled on its own (one macro set) and
// the test passes when the compiler rejects it.
#include <providercommon/Interface.h>

RQ_DEFINE_PROVIDER(Mistaken)

namespace {

CMPIStatus enumInstances(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*, const char**)
{
    return CMPIStatus{CMPI_RC_OK, nullptr};
}

CMPIStatus getInstance(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*, const char**)
{
    return CMPIStatus{CMPI_RC_OK, nullptr};
}

} // namespace

#if defined(QV_MISTAKE_POSITIONAL)
// Entries in table order without their names: a swap of these two would go unnoticed.
RQ_INSTANCE_MI(Mistaken, getInstance, enumInstances)
#elif defined(QV_MISTAKE_TWICE)
RQ_INSTANCE_MI(Mistaken, RQ::Instance::EnumInstances{enumInstances}, RQ::Instance::EnumInstances{getInstance})
#elif defined(QV_MISTAKE_OTHER_KIND)
RQ_INSTANCE_MI(Mistaken, RQ::Association::References{nullptr})
#else
RQ_INSTANCE_MI(Mistaken, RQ::Instance::EnumInstances{enumInstances}, RQ::Instance::GetInstance{getInstance})
#endif

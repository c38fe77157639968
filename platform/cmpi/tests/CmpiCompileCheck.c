/* The declarations are C: a provider written in C includes them unchanged. */
#include <cmpi/CmpiMacros.h>

int cmpiCompileCheckC(void);

int cmpiCompileCheckC(void)
{
    CMPIStatus st = cmpiStatus(CMPI_RC_ERR_NOT_SUPPORTED);
    return (int)st.rc;
}

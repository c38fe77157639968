// The agent's product information.
#ifndef RQPRODUCT_PRODUCT_H
#define RQPRODUCT_PRODUCT_H

#include <qv/export.h>

#include <string>

#if defined(RQPRODUCT_BUILD)
#define RQPRODUCT_API QV_DLL_EXPORT
#else
#define RQPRODUCT_API QV_DLL_IMPORT
#endif

namespace RQ {

class RQPRODUCT_API Product {
public:
    // The unique identifier of this system: the setting QV_PRODUCT_UID when given, else the
    // machine's own identifier (Linux: /etc/machine-id; Windows: the MachineGuid value of the
    // Cryptography registry key); empty when there is none.
    static std::wstring getUid();
};

} // namespace RQ

#endif

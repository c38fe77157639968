/*
 * Selects export when building the mutable-node library, import otherwise.
 */
#ifndef IC_MNODEAPI_H
#define IC_MNODEAPI_H

#include <qv/export.h>

#if defined(MNODELIB_BUILD)
#define MNODELIB_API QV_DLL_EXPORT
#else
#define MNODELIB_API QV_DLL_IMPORT
#endif

#endif

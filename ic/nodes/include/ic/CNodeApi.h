/*
 * Selects export when building the node library, import otherwise.
 */
#ifndef IC_CNODEAPI_H
#define IC_CNODEAPI_H

#include <qv/export.h>

#if defined(CNODELIB_BUILD)
#define CNODELIB_API QV_DLL_EXPORT
#else
#define CNODELIB_API QV_DLL_IMPORT
#endif

#endif

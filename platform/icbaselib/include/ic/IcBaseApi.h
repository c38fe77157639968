/*
 * Marks icbaselib's API for export when ICBASELIB_BUILD is defined, import otherwise.
 */
#ifndef IC_ICBASEAPI_H
#define IC_ICBASEAPI_H

#include <qv/export.h>

#if defined(ICBASELIB_BUILD)
#define ICBASELIB_API QV_DLL_EXPORT
#else
#define ICBASELIB_API QV_DLL_IMPORT
#endif

#endif

/*
 * Defines CIMSTORE_API as the export attribute while the library itself is built (CIMSTORE_BUILD
 * defined) and as the import attribute everywhere else.
 */
#ifndef CIMSTORE_API_H
#define CIMSTORE_API_H

#include <qv/export.h>

#if defined(CIMSTORE_BUILD)
#define CIMSTORE_API QV_DLL_EXPORT
#else
#define CIMSTORE_API QV_DLL_IMPORT
#endif

#endif

/*
 * Exports the library's symbols when RQCOMMON_BUILD is defined, and imports them otherwise.
 */
#ifndef RQCOMMON_API_H
#define RQCOMMON_API_H

#include <qv/export.h>

#if defined(RQCOMMON_BUILD)
#define RQCOMMON_API QV_DLL_EXPORT
#else
#define RQCOMMON_API QV_DLL_IMPORT
#endif

#endif

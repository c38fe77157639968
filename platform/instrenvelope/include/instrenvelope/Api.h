/*
 * Chooses how INSTRENVELOPE_API marks the library's exported names: export while the library
 * itself is built (INSTRENVELOPE_BUILD defined), import for code that uses it.
 */
#ifndef INSTRENVELOPE_API_H
#define INSTRENVELOPE_API_H

#include <qv/export.h>

#if defined(INSTRENVELOPE_BUILD)
#define INSTRENVELOPE_API QV_DLL_EXPORT
#else
#define INSTRENVELOPE_API QV_DLL_IMPORT
#endif

#endif

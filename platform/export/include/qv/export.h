// Symbol export for the agent's shared libraries.
//
// Libraries build with hidden visibility; what a library offers to others is marked with the
// library's own API macro, defined in its public header from these two:
//
//   #if defined(MYLIB_BUILD)
//   #define MYLIB_API QV_DLL_EXPORT
//   #else
//   #define MYLIB_API QV_DLL_IMPORT
//   #endif
#ifndef QV_EXPORT_H
#define QV_EXPORT_H

#if defined(_WIN32)
#define QV_DLL_EXPORT __declspec(dllexport)
#define QV_DLL_IMPORT __declspec(dllimport)
#else
#define QV_DLL_EXPORT __attribute__((visibility("default")))
#define QV_DLL_IMPORT __attribute__((visibility("default")))
#endif

// C entry points looked up by name (factory exports, OpenFP): undecorated and exported.
#if defined(__cplusplus)
#define QV_C_EXPORT extern "C" QV_DLL_EXPORT
#else
#define QV_C_EXPORT QV_DLL_EXPORT
#endif

#endif

// The one door to the Windows API. In the Windows form this is the real <windows.h> (with the
// Installer headers); on Linux the same names map onto the agent's stand-in, which offers the
// subset that the system calls.
#ifndef QV_WIN32_H
#define QV_WIN32_H

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <msi.h>
#include <msiquery.h>
#define QV_WIN32_REAL 1
#else
#include <qv/win32_standin.h>
#define QV_WIN32_REAL 0
#endif

#endif

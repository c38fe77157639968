// The Windows API door for owners and access lists (security descriptors, SIDs), kept apart from
// <qv/win32.h>: these headers bring in COM's names (such as the macro "interface"). Windows form
// only; the Linux form judges owners and modes instead.
#ifndef QV_WIN32_SECURITY_H
#define QV_WIN32_SECURITY_H

#include <qv/win32.h>

#if defined(_WIN32)
#include <aclapi.h>
#include <sddl.h>
#endif

#endif

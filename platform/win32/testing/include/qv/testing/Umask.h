// Rights tests under several umasks (Linux): the umask set for one scope, and the umasks the
// tests run under.
#ifndef QV_TESTING_UMASK_H
#define QV_TESTING_UMASK_H

#if !defined(_WIN32)

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace qv::testing {

// Sets the process's umask for one scope.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(saved_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t saved_;
};

// Umasks that would leave a new file wider than the one it stands for (000), closed to writes by
// others (022), or the owner's alone (077).
inline constexpr mode_t kUmasks[] = {0, 022, 077};

// "umask_022": a test name's part.
inline std::string umaskName(mode_t mask)
{
    char name[16];
    std::snprintf(name, sizeof name, "umask_%03o", static_cast<unsigned>(mask));
    return name;
}

} // namespace qv::testing

#endif

#endif

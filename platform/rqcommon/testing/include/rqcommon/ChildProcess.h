// Test support: runs a function in a child process (a copy of the calling process) that the
// test can kill at any moment and wait for.
#ifndef RQCOMMON_TESTING_CHILDPROCESS_H
#define RQCOMMON_TESTING_CHILDPROCESS_H

#include <functional>

namespace RQ {
namespace testing {

class ChildProcess {
public:
    // Whether this platform can copy the running process.
    static bool supported();

    // Starts the child, which runs body and exits with 0 (1 when body throws).
    explicit ChildProcess(const std::function<void()>& body);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Ends the child at once, wherever it is.
    void kill();
    // The exit code, or minus the signal that ended the child.
    int wait();

private:
    long id_ = -1;
};

} // namespace testing
} // namespace RQ

#endif

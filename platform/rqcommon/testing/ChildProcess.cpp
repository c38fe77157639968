/*
 * Runs a function in a forked copy of the process. The child exits with 0, or with 1 if the
 * function throws, and the parent keeps its process id. kill sends SIGKILL, and wait reaps the
 * child and forgets its id. The destructor kills and reaps any child still tracked, so a test
 * cannot leave one running. Windows reports no support, and its constructor throws.
 */
#include <rqcommon/ChildProcess.h>

#include <cstdio>
#include <stdexcept>

#if !defined(_WIN32)
#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace RQ {
namespace testing {

#if defined(_WIN32)

bool ChildProcess::supported()
{
    return false;
}

ChildProcess::ChildProcess(const std::function<void()>&)
{
    throw std::runtime_error("child processes that copy the caller are not available on Windows");
}

ChildProcess::~ChildProcess() = default;
void ChildProcess::kill() {}
int ChildProcess::wait()
{
    return -1;
}

#else

bool ChildProcess::supported()
{
    return true;
}

ChildProcess::ChildProcess(const std::function<void()>& body)
{
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    // The child never returns from here: _exit ends it without running the copied process's atexit
    // handlers or static destructors.
    if (pid == 0) {
        int code = 0;
        try {
            body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child process failed: %s\n", e.what());
            code = 1;
        } catch (...) {
            std::fprintf(stderr, "child process failed\n");
            code = 1;
        }
        ::_exit(code);
    }
    id_ = pid;
}

ChildProcess::~ChildProcess()
{
    // After wait, id_ is -1, so a child that has already been reaped is not killed or waited for a
    // second time.
    if (id_ > 0) {
        kill();
        wait();
    }
}

void ChildProcess::kill()
{
    if (id_ > 0) {
        ::kill(static_cast<pid_t>(id_), SIGKILL);
    }
}

int ChildProcess::wait()
{
    if (id_ <= 0) {
        return -1;
    }
    int status = 0;
    while (::waitpid(static_cast<pid_t>(id_), &status, 0) < 0) {
    }
    // Clearing the id makes a second wait return -1 and makes kill do nothing.
    id_ = -1;
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // A child ended by SIGKILL gives -9. A normal exit gives its exit code.
    return WIFSIGNALED(status) ? -WTERMSIG(status) : -1;
}

#endif

} // namespace testing
} // namespace RQ

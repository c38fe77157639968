// Test hooks of the file replacement (qv/replacefile.h): a look at the temporary file once it has
// its owner and rights and before any byte goes in, writes that fail part way, and the calls that
// make a replacement durable, in the order they are made.
#ifndef QV_TESTING_REPLACEFILE_H
#define QV_TESTING_REPLACEFILE_H

#include <qv/replacefile.h>

#include <cstddef>
#include <functional>

namespace qv::testing {

// The calls that make a replacement durable.
enum class DurableStep {
    // The new file flushed to disk (fsync / FlushFileBuffers).
    FlushNewFile,
    // The new file renamed over the target (rename / MoveFileEx).
    Rename,
    // The folder flushed (Linux: fsync of the folder; Windows: the move written through).
    FlushFolder,
};

struct ReplacementHook {
    // Called with the temporary file's path once it has its owner and rights, before any byte is
    // written. False stops the replacement there: it fails as on a full disk (no temporary file to
    // be had) and removes the temporary file.
    std::function<bool(const FilePath& temporary)> created;
    // The replacement's writes fail once this many bytes were written.
    std::size_t failWritesAfter = static_cast<std::size_t>(-1);
    // Told of each durable step as the system is asked for it, with the path it acts on: the new
    // file for the flush and the rename, the folder for the folder's flush.
    std::function<void(DurableStep step, const FilePath& path)> durable;
};

// The hook applies to every replacement made until it is cleared.
void setReplacementHook(const ReplacementHook& hook);
void clearReplacementHook();

// Sets the hook for one scope.
class ScopedReplacementHook {
public:
    explicit ScopedReplacementHook(const ReplacementHook& hook) { setReplacementHook(hook); }
    ~ScopedReplacementHook() { clearReplacementHook(); }
    ScopedReplacementHook(const ScopedReplacementHook&) = delete;
    ScopedReplacementHook& operator=(const ScopedReplacementHook&) = delete;
};

} // namespace qv::testing

#endif

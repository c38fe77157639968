// Concurrent reads, changes and copies of one node. Run under ThreadSanitizer, any unguarded
// access is reported; without it, the checks below catch torn values.
#include <ic/CompositeNode.h>
#include <ic/ICException.h>
#include <ic/MutableNode.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Iterations each task runs, enough for the threads' loops to overlap many times.
const int rounds = 2000;

// Long texts, so that a torn copy cannot pass for a whole one.
std::string const descriptions[] = {std::string(200, 'a'), std::string(300, 'b')};

// A read counts as whole only if it equals one of the two written texts or the empty initial
// value. Anything else counts as torn.
bool isWritten(const std::string& text)
{
    return text.empty() || text == descriptions[0] || text == descriptions[1];
}

// Starts one thread per task. Each thread bumps ready and spins until every thread has started, so
// the loops overlap instead of running one after another. Each task is called with rounds 0
// through rounds - 1. Threads hold task and tasks by reference, which is sound because all threads
// are joined before the function returns.
void runTogether(const std::vector<std::function<void(int)>>& tasks)
{
    std::atomic<int> ready(0);
    std::vector<std::thread> threads;
    for (const auto& task : tasks) {
        threads.emplace_back([&ready, &task, &tasks] {
            ++ready;
            while (ready.load() < static_cast<int>(tasks.size())) {
                std::this_thread::yield();
            }
            for (int i = 0; i < rounds; ++i) {
                task(i);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
}

TEST(NodeConcurrencyTest, ReadsChangesAndCopiesOfOneNodeAreGuarded)
{
    // The composite wraps this same node, so the last task reaches the node through the composite
    // while the others use it directly.
    IC::MutableNode node(1, 2, {1}, 3, 4);
    IC::CompositeNode composite({&node}, 5, 6, {}, 7, 8);
    std::atomic<int> torn(0);

    runTogether({
        [&](int i) {
            // i % 87 keeps statuses within 0 to 86, so every call here is accepted.
            node.setStatus(static_cast<unsigned>(i % 87));
            node.setDescription(descriptions[i % 2]);
            node.setPath(descriptions[(i + 1) % 2]);
            node.setParent(descriptions[i % 2]);
        },
        [&](int i) {
            node.setProperty(static_cast<unsigned>(i % 5), IC::PropertyValue::makeText(descriptions[i % 2]));
            node.addMI(static_cast<unsigned>(i % 3));
            node.delMI(static_cast<unsigned>((i + 1) % 3));
        },
        [&](int i) {
            try {
                // The value is always 87 or more, so every call throws, and the catch keeps the
                // task running.
                node.setStatus(87 + static_cast<unsigned>(i));
            } catch (IC::NodeInvalidStatus const&) {
            }
            // A status above LargestStatus or a description that is not whole means a write was
            // torn or a refused value was kept.
            if (node.getStatus() > IC::MutableNode::LargestStatus || !isWritten(node.getDescription())) {
                ++torn;
            }
            IC::PropertyValue value;
            if (node.getProperty(static_cast<unsigned>(i % 5), value).getStatus() == 0 && !isWritten(value.getText())) {
                ++torn;
            }
        },
        [&](int i) {
            // Copy construction and assignment both read the node while other threads write to it.
            IC::MutableNode copy(node);
            IC::MutableNode assigned(0, 0, {}, 0, 0);
            assigned = node;
            if (!isWritten(copy.getDescription()) || !isWritten(assigned.getPath())) {
                ++torn;
            }
            for (auto const& entry : node.getProperties()) {
                if (!isWritten(entry.second.getText())) {
                    ++torn;
                }
            }
            (void)node.getMIIds();
            (void)static_cast<std::string>(node);
            (void)i;
        },
        [&](int i) {
            if (composite.getStatus() > IC::MutableNode::LargestStatus || !isWritten(composite.getDescription())) {
                ++torn;
            }
            (void)composite.getProperties();
            // No child holds key 10 or 11, since the other tasks use keys 0 to 4, so these writes
            // land in the composite's own map.
            composite.setProperty(static_cast<unsigned>(10 + i % 2), IC::PropertyValue::makeUnsigned(1));
            IC::PropertyValue value;
            (void)composite.getProperty(static_cast<unsigned>(i % 5), value);
        },
    });
    EXPECT_EQ(torn.load(), 0);
}

// The test completes only if assignments in both directions, run at once alongside copying, never
// block each other. Whichever assignment runs last copies one node into the other, so the
// descriptions end equal.
TEST(NodeConcurrencyTest, CrossAssignmentsDoNotDeadlock)
{
    IC::MutableNode a(1, 1, {1}, 1, 1);
    IC::MutableNode b(2, 2, {2}, 2, 2);
    a.setDescription(descriptions[0]);
    b.setDescription(descriptions[1]);
    runTogether({[&](int) { a = b; }, [&](int) { b = a; }, [&](int) { (void)IC::MutableNode(a); }});
    EXPECT_EQ(a.getDescription(), b.getDescription());
}

// Whoever sees another thread's change done may destroy the node at once: the other thread no
// longer touches the node once its change has let go of the node's mutex.
TEST(NodeConcurrencyTest, ANodeMayBeDestroyedAsSoonAsAnotherThreadsChangeIsSeen)
{
    // Repeats the race many times. Each round, the main thread deletes the node as soon as it sees
    // the MI, while the changer thread may still be returning from addMI.
    for (int round = 0; round < 200; ++round) {
        auto* node = new IC::MutableNode(1, 2, {}, 3, 4);
        std::thread changer([node] { node->addMI(7); });
        // Polls until the change made by addMI is visible.
        while (node->getMIIds().empty()) {
            std::this_thread::yield();
        }
        delete node;
        changer.join();
    }
}

} // namespace

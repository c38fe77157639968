// Challenge files and the folders above them as the client judges them on Linux: owners (root,
// the user, another user), modes, sticky folders, links in the middle of the folder's path, and
// the bytes of the text. Each case is read by this process and, when the suite runs as root, by a
// child process that has become another user, for whom root's folders are not its own.
#if !defined(_WIN32)

#include "../../src/LocalAuthentication.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Pegasus {
namespace {

namespace fs = std::filesystem;

// The user that a child process becomes, and another user who owns what a case gives away; made
// up, no account needs to exist.
const uid_t kReader = 23456;
const uid_t kAnotherUser = 12345;

enum class Owner { Reader, Root, AnotherUser };

// The folders, files and links of one case, under a folder of their own in the system's temporary
// folder (root's and sticky, as /tmp is). The challenge file is `challenge` in the folder that the
// client's setting names, "localauth" unless a case says otherwise.
class Tree {
public:
    explicit Tree(uid_t reader) : reader_(reader)
    {
        static int count = 0;
        base_ = fs::temp_directory_path() /
                ("challenge-files-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        fs::remove_all(base_);
        fs::create_directory(base_);
        // Whatever the umask, the reader may pass through.
        fs::permissions(base_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
    }
    ~Tree()
    {
        std::error_code ignored;
        fs::remove_all(base_, ignored);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    std::string path(const std::string& relative) const { return (base_ / relative).string(); }

    // Each gives false when this process cannot give the entry its owner.
    // Folders made on the way are this process's, and open to pass through.
    bool folder(const std::string& relative, mode_t mode, Owner owner = Owner::Reader) const
    {
        fs::path made = base_;
        for (const fs::path& step : fs::path(relative)) {
            made /= step;
            if (fs::create_directory(made) && ::chmod(made.c_str(), 0755) != 0) {
                return false;
            }
        }
        return ::chmod(path(relative).c_str(), mode) == 0 && own(relative, owner);
    }
    bool file(const std::string& relative, const std::string& text, mode_t mode = 0400,
              Owner owner = Owner::Reader) const
    {
        std::ofstream(base_ / relative, std::ios::binary) << text;
        return ::chmod(path(relative).c_str(), mode) == 0 && own(relative, owner);
    }
    bool link(const std::string& relative, const std::string& target, Owner owner = Owner::Reader) const
    {
        return ::symlink(target.c_str(), path(relative).c_str()) == 0 && own(relative, owner);
    }

    // The folder setting and the folder the server names, relative to the tree.
    std::string setting = "localauth";

private:
    bool own(const std::string& relative, Owner owner) const
    {
        uid_t const uid = owner == Owner::Root ? 0 : owner == Owner::AnotherUser ? kAnotherUser : reader_;
        if (uid == ::geteuid()) {
            return true;
        }
        return ::lchown(path(relative).c_str(), uid, uid) == 0;
    }

    uid_t reader_;
    fs::path base_;
};

// What a reader got: the text, or no answer.
struct Reading {
    bool answered = false;
    std::string text;
};

Reading readHere(const std::string& folder, const std::string& file)
{
    Reading r;
    r.answered = localauth::readChallenge(folder, file, r.text);
    return r;
}

enum class ChildRun { Read, CannotBecomeTheUser, Failed };

// The reading of a child process that has become kReader.
ChildRun readAsAnotherUser(const std::string& folder, const std::string& file, Reading& reading)
{
    int channel[2];
    if (::pipe(channel) != 0) {
        return ChildRun::Failed;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string out = "!";
        if (::setgroups(0, nullptr) == 0 && ::setgid(kReader) == 0 && ::setuid(kReader) == 0 &&
            ::geteuid() == kReader) {
            std::string text;
            out = localauth::readChallenge(folder, file, text) ? "1" + text : "0";
        }
        const ssize_t put = ::write(channel[1], out.data(), out.size());
        ::_exit(put == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    std::string got;
    char buffer[512];
    ssize_t n = 0;
    while (child > 0 && ((n = ::read(channel[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))) {
        got.append(buffer, static_cast<std::size_t>(n > 0 ? n : 0));
    }
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        got.empty()) {
        return ChildRun::Failed;
    }
    if (got[0] == '!') {
        return ChildRun::CannotBecomeTheUser;
    }
    reading.answered = got[0] == '1';
    reading.text = got.substr(1);
    return ChildRun::Read;
}

enum class Reader { ThisProcess, AnotherUser };

void PrintTo(Reader r, std::ostream* out)
{
    *out << (r == Reader::AnotherUser ? "another user" : "this process");
}

struct FolderCase {
    const char* name;
    // Makes the tree: the setting's folder and the challenge file in it; false when this process
    // cannot make it.
    std::function<bool(Tree&)> make;
    bool answered;
};

void PrintTo(const FolderCase& c, std::ostream* out)
{
    *out << c.name;
}

class ChallengeFileTest : public ::testing::TestWithParam<std::tuple<FolderCase, Reader>> {};

TEST_P(ChallengeFileTest, IsAnsweredOnlyFromATrustedPlace)
{
    const FolderCase& c = std::get<0>(GetParam());
    const bool anotherUser = std::get<1>(GetParam()) == Reader::AnotherUser;
    if (anotherUser && ::geteuid() != 0) {
        GTEST_SKIP() << "only a suite that runs as root can read as another user; this one runs as uid "
                     << ::geteuid();
    }
    Tree tree(anotherUser ? kReader : ::geteuid());
    if (!c.make(tree)) {
        GTEST_SKIP() << "cannot be made here: it needs files of other users";
    }
    std::string const folder = tree.path(tree.setting);
    std::string const file = folder + "/challenge";
    Reading reading;
    if (anotherUser) {
        const ChildRun run = readAsAnotherUser(folder, file, reading);
        if (run == ChildRun::CannotBecomeTheUser) {
            GTEST_SKIP() << "this system lets no process become uid " << kReader;
        }
        ASSERT_EQ(run, ChildRun::Read) << "the child process failed";
    } else {
        reading = readHere(folder, file);
    }
    EXPECT_EQ(reading.answered, c.answered);
    if (c.answered) {
        EXPECT_EQ(reading.text, "TEXT");
    }
}

// The challenge file as the CIM server makes it, for the reader, in the folder "localauth".
bool challenge(Tree& t, mode_t mode = 0400, Owner owner = Owner::Reader)
{
    return t.file(t.setting + "/challenge", "TEXT\n", mode, owner);
}

const mode_t kOpen = 0755;
const mode_t kStickyAllMayWrite = 01777;

// A folder setting "via/localauth" where "via" is a link (of the owner given) to `target`, and
// the challenge file in "<where the link leads>/localauth".
bool throughALink(Tree& t, const std::string& target, const std::string& resolved, Owner linkOwner = Owner::Reader)
{
    t.setting = resolved + "/localauth";
    if (!t.folder(t.setting, kOpen) || !challenge(t)) {
        return false;
    }
    t.setting = "via/localauth";
    return t.link("via", target, linkOwner);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChallengeFileTest,
    ::testing::Combine(
        ::testing::Values(
            // Root's folders are trusted as the user's own are.
            FolderCase{"AFolderOfRoot", [](Tree& t) { return t.folder("localauth", kOpen, Owner::Root) && challenge(t); },
                       true},
            FolderCase{"AFolderOfTheUser", [](Tree& t) { return t.folder("localauth", 0700) && challenge(t); }, true},
            FolderCase{"AFolderOfAnotherUser",
                       [](Tree& t) { return t.folder("localauth", kOpen, Owner::AnotherUser) && challenge(t); }, false},
            // Others may add to a sticky folder but not replace what is there: only when its owner
            // is root or the user.
            FolderCase{"AStickyFolderOfRoot",
                       [](Tree& t) { return t.folder("localauth", kStickyAllMayWrite, Owner::Root) && challenge(t); },
                       true},
            FolderCase{"AStickyFolderOfTheUser",
                       [](Tree& t) { return t.folder("localauth", kStickyAllMayWrite) && challenge(t); }, true},
            FolderCase{"AStickyFolderOfAnotherUser",
                       [](Tree& t) {
                           return t.folder("localauth", kStickyAllMayWrite, Owner::AnotherUser) && challenge(t);
                       },
                       false},
            // The file: the user's, and nobody else's to read or write.
            FolderCase{"AFileTheUserMayReadAndWrite",
                       [](Tree& t) { return t.folder("localauth", kOpen) && challenge(t, 0600); }, true},
            FolderCase{"AFileReadableByItsGroup",
                       [](Tree& t) { return t.folder("localauth", kOpen) && challenge(t, 0440); }, false},
            FolderCase{"AFileWritableByItsGroup",
                       [](Tree& t) { return t.folder("localauth", kOpen) && challenge(t, 0620); }, false},
            FolderCase{"AFileReadableByOthers",
                       [](Tree& t) { return t.folder("localauth", kOpen) && challenge(t, 0404); }, false},
            FolderCase{"AFileOfAnotherUser",
                       [](Tree& t) { return t.folder("localauth", kOpen) && challenge(t, 0400, Owner::AnotherUser); },
                       false},
            // A link in the middle of the folder's path: the path it leads to is walked in its
            // place, step by step and in order, each step checked.
            FolderCase{"ALinkInThePathToAFolderBesideIt", [](Tree& t) { return throughALink(t, "real", "real"); },
                       true},
            FolderCase{"ALinkInThePathToAFolderTwoStepsDown",
                       [](Tree& t) { return throughALink(t, "real/inner", "real/inner"); }, true},
            FolderCase{"ALinkInThePathToAFullPath",
                       [](Tree& t) { return throughALink(t, t.path("real"), "real"); }, true},
            FolderCase{"ALinkInThePathUpAndDownAgain",
                       [](Tree& t) { return throughALink(t, "./real/../real/inner", "real/inner"); }, true},
            FolderCase{"ALinkOfRootInThePath",
                       [](Tree& t) { return throughALink(t, "real", "real", Owner::Root); }, true},
            FolderCase{"ALinkOfAnotherUserInThePath",
                       [](Tree& t) { return throughALink(t, "real", "real", Owner::AnotherUser); }, false},
            FolderCase{"ALinkInThePathThroughAFolderOthersMayWrite",
                       [](Tree& t) {
                           return throughALink(t, "open/inner", "open/inner") && t.folder("open", 0777);
                       },
                       false},
            FolderCase{"ALinkInThePathThroughAFolderOfAnotherUser",
                       [](Tree& t) {
                           return throughALink(t, "theirs/inner", "theirs/inner") &&
                                  t.folder("theirs", kOpen, Owner::AnotherUser);
                       },
                       false}),
        ::testing::Values(Reader::ThisProcess, Reader::AnotherUser)),
    [](const ::testing::TestParamInfo<std::tuple<FolderCase, Reader>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Reader::AnotherUser ? "_AsAnotherUser" : "_AsThisProcess");
    });

struct TextCase {
    const char* name;
    std::string bytes;
    bool answered;
    std::string text{}; // what the answer carries, when there is one
};

void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << c.name;
}

class ChallengeTextTest : public ::testing::TestWithParam<TextCase> {};

// The text goes into a request header: its line ends are left out, and a text with any other
// control byte (0x00 to 0x1F, 0x7F) or a double quote is not sent at all.
TEST_P(ChallengeTextTest, IsSentOnlyWithoutControlBytes)
{
    Tree tree(::geteuid());
    ASSERT_TRUE(tree.folder("localauth", kOpen));
    ASSERT_TRUE(tree.file("localauth/challenge", GetParam().bytes));
    const Reading reading = readHere(tree.path("localauth"), tree.path("localauth/challenge"));
    EXPECT_EQ(reading.answered, GetParam().answered);
    if (GetParam().answered) {
        EXPECT_EQ(reading.text, GetParam().text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ChallengeTextTest,
    ::testing::Values(TextCase{"Letters", "f00dCafe", true, "f00dCafe"},
                      TextCase{"LineEndsLeftOut", "ab\r\ncd\n\r", true, "abcd"},
                      TextCase{"BytesAboveAscii", "caf\xc3\xa9\xff", true, "caf\xc3\xa9\xff"},
                      TextCase{"Blanks", "a b ~", true, "a b ~"},
                      TextCase{"ANul", std::string("ab\0cd", 5), false},
                      TextCase{"AStartOfHeading", "ab\x01", false},
                      TextCase{"ATab", "a\tb", false},
                      TextCase{"AnEscapeSequence", "a\x1b[2Jb", false},
                      TextCase{"AUnitSeparator", "\x1f" "ab", false},
                      TextCase{"ADelete", "ab\x7f", false},
                      TextCase{"AQuote", "a\"b", false}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Pegasus

#endif

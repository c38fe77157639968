/*
 * Runs ConfigureServer end to end in a scratch root and checks what it leaves behind. SetUp writes
 * the OpenSSL config, the certificate details template and the shared property file, and sets the
 * agent root registry value. installFakeOpenSsl copies a fake openssl program into cimom bin and
 * tells it, through two environment variables, which mode to use and which record file to write.
 * After each run the tests read the setup's log, that record of child runs, the keystore files and
 * PATH. One suite uses the system's own openssl whenever PATH has one.
 */
#include "ProviderDir.h"
#include "ServerSetup.h"
#include "SetupFixture.h"

#include <qv/testing/ReplaceFile.h>
#include <qv/win32_setup_testing.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <utility>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace cimsrvsetup::testing {
namespace {

// Answers for the signing request's two questions, in the order of openssl.cnf below.
const char* const kDetailsTemplate = "DE\n%HelmarAgentServerName%\n";
// Holds only a distinguished name section, so the request asks for country and then common name.
// The answers in kDetailsTemplate therefore become C=DE and CN=server, which
// MakesKeyAndCertificate reads back as CN=...,C=DE.
const char* const kOpenSslConfig = "[ req ]\n"
                                   "distinguished_name = req_dn\n"
                                   "[ req_dn ]\n"
                                   "countryName = Country Name\n"
                                   "commonName = Common Name\n";
// Server name given to every ConfigureServer call; the tests expect it to replace the template's
// token, giving DE, a newline, srv01.example and a newline.
const char* const kServer = "srv01.example";
// Seconds in a day, 86400, used with -checkend to test the 500-day validity; for example 499 days
// is 43113600 seconds.
const unsigned long kDay = 24 * 60 * 60;

// Base of the fixture-based tests below: each starts from the same root layout, registry value and
// template files.
class ServerSetupTest : public SetupFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because rootPath, scratch and setEnv rely on what it prepares.
        SetupFixture::SetUp();
        writeFile(binDir() / "wmisrv_certdetails.txt", kDetailsTemplate);
        writeFile(binDir() / "openssl.cnf", kOpenSslConfig);
        fs::create_directories(scratch() / "common" / "qvo" / "zul" / "cimom" / "data");
        // The shared file starts with a providerDir that names another folder, so a later value of
        // D:\Agent\cimom\bin shows that the setup took the agent root from the registry value.
        writeFile(sharedFile(), "providerDir=C:\\Program Files\\QVO\\Helmar\\cimom\\bin\n");
        // ASSERT_TRUE only ends SetUp early on failure; TearDown still removes the value.
        ASSERT_TRUE(qv::win32::testing::setMachineValue(kAgentRootKey, kAgentRootValue, L"D:\\Agent"));
    }
    void TearDown() override
    {
        // Removed before the base TearDown so the machine value is cleaned up along with the rest
        // of the scratch state.
        qv::win32::testing::removeMachineValue(kAgentRootKey, kAgentRootValue);
        SetupFixture::TearDown();
    }

    // The setup is expected to make cimom bin, cimom data keystore and log under the root, while
    // the shared property file sits under scratch, outside the root.
    fs::path binDir() const { return rootPath() / "cimom" / "bin"; }
    fs::path keystore() const { return rootPath() / "cimom" / "data" / "keystore"; }
    fs::path sharedFile() const { return scratch() / "common" / "qvo" / "zul" / "cimom" / "data" / "wmia.properties"; }
    // The fake program appends to this file; when it does not exist, no child was started.
    fs::path record() const { return scratch() / "openssl-runs.txt"; }
    std::string log() const { return readFile(rootPath() / "log" / "cimsrvsetup.log"); }
    // A path under the root as the setup writes it in its log lines.
    std::string under(const std::string& tail) const { return root() + tail; }

    // The stand-in OpenSSL program (built next to this test) as the agent's openssl.
    void installFakeOpenSsl(const char* mode)
    {
        // moduleFileName gives this test executable's path, and the fake is looked for in the same
        // folder. overwrite_existing lets a test install a second mode between runs, as
        // KeyIsRemoved does.
        fs::path const self(qv::win32::moduleFileName());
        fs::copy_file(self.parent_path() / qv::win32::programFileName("cimsrvsetup_fake_openssl"),
                      binDir() / qv::win32::programFileName("openssl"), fs::copy_options::overwrite_existing);
        // Both variables are set through setEnv, which the fixture restores at TearDown (see
        // UnsetVariablesStayUnset), so modes do not carry over into later tests.
        setEnv("QV_FAKE_OPENSSL_MODE", mode);
        setEnv("QV_FAKE_OPENSSL_RECORD", nativeString(record()));
    }

    // The stand-in's runs: the arguments of each, then "cwd:" and, for a request, "stdin:".
    std::vector<std::vector<std::string>> runs() const
    {
        // Starts with one open run. Each "end" line closes it and opens the next, so the last
        // vector is always the one opened after the final end, and pop_back drops it. For example,
        // lines a, end, b, end give [[a],[b],[]] and then [[a],[b]]. An empty record gives no
        // runs.
        std::vector<std::vector<std::string>> result(1);
        std::istringstream in(readFile(record()));
        std::string line;
        while (std::getline(in, line)) {
            if (line == "end") {
                result.emplace_back();
            } else {
                result.back().push_back(line);
            }
        }
        result.pop_back();
        return result;
    }

    std::string args(const std::vector<std::string>& run) const
    {
        std::string text;
        for (const std::string& line : run) {
            // rfind at position 0 is a prefix test. Only arg: lines count, each without its
            // four-character prefix and joined by single spaces. For example arg:genrsa, arg:-out
            // and cwd:/x give "genrsa -out".
            if (line.rfind("arg:", 0) == 0) {
                text += (text.empty() ? "" : " ") + line.substr(4);
            }
        }
        return text;
    }

    // Expectations are written with backslashes and converted here, so one string serves Windows
    // and other hosts.
    std::string native(const std::string& windowsPath) const { return qv::win32::nativePath(windowsPath); }

    // Wine takes a file's access list and reports success, but keeps the default one: there the
    // owner-only check cannot see the setup's work. A scratch file restricted here tells.
    bool accessListsKept() const
    {
        // The probe is written under scratch, not under the root, so it never shows up among the
        // keystore files the tests check.
        std::string const probe = nativeString(scratch() / "access-probe");
        writeFile(probe, "probe");
        qv::win32::ErrorCode error = 0;
        return qv::win32::restrictToOwnerAndAdministrators(probe, false, error) &&
               qv::win32::testing::isOwnerAndAdministratorsOnly(probe);
    }
};

// The stand-in writes nothing: every missing output is logged, and the run goes on to the end.
TEST_F(ServerSetupTest, MissingOutputsAreLoggedAndTheRunGoesOn)
{
    // Mode "nothing" makes each child exit without writing a file, so every step fails. The
    // ordered log lines show the run still goes on to delete the request and close the log.
    installFakeOpenSsl("nothing");
    ConfigureServer(root(), kServer);
    EXPECT_TRUE(containsInOrder(
        log(),
        {
            "Successfully created keystore directory\n",
            "Successfully created truststore directory\n",
            "Successfully created indication directory!\n",
            "compile version 1\n",
            "Successfully set working directory to: ",
            "OLD PATH\n",
            "Setting path to:\n",
            "Setting path succeeded\n",
            "Updating wmia.properties file\n",
            "Updated wmia.properties file.\n",
            "\nUsing cmdline buffer of 1024\n",
            "Error: could not create server key: " + under("\\cimom\\data\\keystore\\wmicimserver.key") + "\n",
            "Error: could not create server key(2): ..\\data\\keystore\\wmicimserver.key\n",
            "Error: could not create certificate signing request: " + under("\\cimom\\data\\keystore\\server.csr") +
                "\n",
            "NOT setting stdinput to NULL\n",
            "Error: could not create server certificate: " + under("\\cimom\\data\\keystore\\wmicimserver.cert") + "\n",
            "Error in deleting server.csr 2 \n",
            "configureServer: closing logfile\n",
        }));
    EXPECT_EQ(log().find("Successfully created server"), std::string::npos);
    // Four runs, not three: the key step is tried at the absolute path and then at
    // ..\data\keystore relative to bin, which matches the two key error lines above.
    EXPECT_EQ(runs().size(), 4u);
    // The details template was expanded for the request.
    EXPECT_EQ(readFile(binDir() / "wmisrv_certdetails.txt"), std::string("DE\n") + kServer + "\n");
    // providerDir is rewritten to the agent root from the registry plus \cimom\bin.
    EXPECT_EQ(readFile(sharedFile()), "providerDir=D:\\Agent\\cimom\\bin\n");
}

// Each argument reaches the program whole, whatever the root holds; nothing is run by a shell.
TEST_F(ServerSetupTest, CommandsReachTheProgramAsArgumentVectors)
{
    // Mode "write" makes each step write its output, so all three succeed on the first try and the
    // record holds exactly three runs.
    installFakeOpenSsl("write");
    ConfigureServer(root(), kServer);
    std::string const key = native(under("\\cimom\\data\\keystore\\wmicimserver.key"));
    std::string const request = native(under("\\cimom\\data\\keystore\\server.csr"));
    std::string const certificate = native(under("\\cimom\\data\\keystore\\wmicimserver.cert"));
    std::string const config = native(under("\\cimom\\bin\\openssl.cnf"));
    const auto r = runs();
    // On failure the raw record is printed to help diagnose it.
    ASSERT_EQ(r.size(), 3u) << readFile(record());
    // The 2048-bit key, -nodes and -sha256 belong to the normal, non-compatible mode;
    // CompatibilityTest covers the other set.
    EXPECT_EQ(args(r[0]), "genrsa -out " + key + " 2048");
    EXPECT_EQ(args(r[1]), "req -nodes -sha256 -config " + config + " -new -key " + key + " -out " + request);
    EXPECT_EQ(args(r[2]),
              "x509 -in " + request + " -out " + certificate + " -req -sha256 -signkey " + key + " -days 500");
    // The request's answers come on its stdin, already expanded from the template.
    EXPECT_TRUE(containsInOrder(readFile(record()), {"stdin:DE\n" + std::string(kServer) + "\n"}));
    // Every child must start in cimom bin, which is what makes the relative ..\data\keystore paths
    // resolve to the keystore.
    for (const auto& run : r) {
        EXPECT_NE(std::find(run.begin(), run.end(), "cwd:" + nativeString(binDir())), run.end()) << args(run);
    }
    // A file named injected in either folder would mean some text of the root was executed instead
    // of being passed as an argument.
    EXPECT_FALSE(fs::exists(scratch() / "injected"));
    EXPECT_FALSE(fs::exists(binDir() / "injected"));
    EXPECT_TRUE(containsInOrder(log(), {"Successfully created server private key\n",
                                        "Successfully created certificate signing request\n",
                                        "Successfully created server certificate\n"}));
    // The request is deleted once the certificate has been made.
    EXPECT_FALSE(fs::exists(request));
    // The key and its store are for the owner, SYSTEM and the administrators alone.
    if (accessListsKept()) {
        EXPECT_TRUE(qv::win32::testing::isOwnerAndAdministratorsOnly(nativeString(keystore())));
        EXPECT_TRUE(qv::win32::testing::isOwnerAndAdministratorsOnly(key));
    }
}

// One PATH scenario: the starting value and a compact pattern for the result, expanded in
// ExtendsPathWithoutAnEmptyEntry.
struct PathCase {
    const char* name;
    const char* before; // nullptr: PATH is not set
    const char* after;  // B stands for the cimom bin directory, R for the root, ':' for the separator
};

class PathTest : public ServerSetupTest, public ::testing::WithParamInterface<PathCase> {};

// On Linux an empty entry of PATH is the working directory: none is added. The Windows form
// ends the added entries with ';', as the installer always wrote them.
const PathCase kPathCases[] = {
    {"appended", "/usr/bin", "/usr/bin:B:R"},
    {"unset", nullptr, "B:R"},
    {"empty", "", "B:R"},
};

TEST_P(PathTest, ExtendsPathWithoutAnEmptyEntry)
{
    const PathCase& c = GetParam();
    installFakeOpenSsl("nothing");
    // Unsetting PATH differs from setting it to ""; both must end without a leading separator.
    if (c.before == nullptr) {
        ASSERT_TRUE(qv::win32::testing::unsetEnvironment("PATH"));
    } else {
        setEnv("PATH", c.before);
    }
    ConfigureServer(root(), kServer);
    // The form is detected from the program file name: only where programs end in .exe are ';'
    // separators and a trailing ';' expected.
    const bool windowsForm = qv::win32::programFileName("openssl") == "openssl.exe";
    std::string expected;
    // Expands the pattern one letter at a time and copies any other character as it stands. For
    // example, "/usr/bin:B:R" on Linux gives /usr/bin, then the cimom bin path, then the root, all
    // joined by ':'.
    for (const char* p = c.after; *p != '\0'; ++p) {
        expected += *p == 'B'   ? native(under("\\cimom\\bin"))
                    : *p == 'R' ? native(root())
                    : *p == ':' ? std::string(windowsForm ? ";" : ":")
                                : std::string(1, *p);
    }
    if (windowsForm) {
        expected += ";";
    }
    std::string path;
    ASSERT_TRUE(qv::win32::getEnvironment("PATH", path));
    EXPECT_EQ(path, expected);
}

// The name field becomes the instance suffix, such as
// Cases/PathTest.ExtendsPathWithoutAnEmptyEntry/unset.
INSTANTIATE_TEST_SUITE_P(Cases, PathTest, ::testing::ValuesIn(kPathCases),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// A run in which the fake makes the key but no certificate, either at the absolute path or only at
// the relative one.
struct KeyCase {
    const char* name;
    const char* mode; // the stand-in's mode: only the key is made
    bool relative;    // the key was made at its path relative to the working directory
};

class KeyWithoutCertificateTest : public ServerSetupTest, public ::testing::WithParamInterface<KeyCase> {};

// Mode and path form must agree: "relative-key" makes the key only at ..\data\keystore, so the
// removal line names that relative path.
const KeyCase kKeyCases[] = {
    {"absolute", "key", false},
    {"relative", "relative-key", true},
};

// A key whose certificate could not be made would stop every later run at "already exist": it is
// removed, and the next run makes both.
TEST_P(KeyWithoutCertificateTest, KeyIsRemoved)
{
    const KeyCase& c = GetParam();
    installFakeOpenSsl(c.mode);
    ConfigureServer(root(), kServer);
    // The expected path is the form the key was made at, as logged; only the relative case logs it
    // with a leading ..\.
    std::string const key = c.relative ? std::string("..\\data\\keystore\\wmicimserver.key")
                                       : under("\\cimom\\data\\keystore\\wmicimserver.key");
    EXPECT_TRUE(containsInOrder(
        log(), {"Successfully created server private key\n", "Error: could not create server certificate: ",
                "No server certificate was made: removed the server private key " + key + "\n"}));
    // Checked in the keystore itself, because both path forms name the same file.
    EXPECT_FALSE(fs::exists(keystore() / "wmicimserver.key"));

    // Reinstalls the fake in mode write over the same root, so the second run sees only what the
    // first one left.
    installFakeOpenSsl("write");
    ConfigureServer(root(), kServer);
    EXPECT_EQ(log().find("already exist"), std::string::npos) << log();
    EXPECT_TRUE(fs::exists(keystore() / "wmicimserver.key"));
    EXPECT_TRUE(fs::exists(keystore() / "wmicimserver.cert"));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyWithoutCertificateTest, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// A step whose program fails is an error even when it left its output file.
TEST_F(ServerSetupTest, FailedExitStatusIsAnError)
{
    // Mode "fail" ends each child with status 1. A step is judged by its exit status, so no
    // "Successfully created server" line appears, and neither key nor certificate may remain.
    installFakeOpenSsl("fail");
    ConfigureServer(root(), kServer);
    // The error line names the program and its first arguments, then the exit status.
    EXPECT_TRUE(containsInOrder(log(), {
                                           "Error: command " + qv::win32::programFileName("openssl") + " genrsa -out ",
                                           " exited with status 1\n",
                                           "Error: could not create server key: ",
                                           "Error: could not create certificate signing request: ",
                                           "Error: could not create server certificate: ",
                                       }));
    EXPECT_EQ(log().find("Successfully created server"), std::string::npos);
    EXPECT_FALSE(fs::exists(keystore() / "wmicimserver.key"));
    EXPECT_FALSE(fs::exists(keystore() / "wmicimserver.cert"));
}

// The key can be made only at its path relative to the working directory: the request and the
// certificate then use the relative paths too.
TEST_F(ServerSetupTest, KeyOnlyAtTheRelativePath)
{
    // Mode "relative" makes the first key attempt fail, so r[0] is the absolute attempt and r[1]
    // to r[3] use paths relative to the working directory.
    installFakeOpenSsl("relative");
    ConfigureServer(root(), kServer);
    const auto r = runs();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(args(r[1]), "genrsa -out " + native("..\\data\\keystore\\wmicimserver.key") + " 2048");
    // -config names openssl.cnf with no folder; this works because the children run in cimom bin,
    // where SetUp wrote it.
    EXPECT_EQ(args(r[2]), "req -nodes -sha256 -config openssl.cnf -new -key " +
                              native("..\\data\\keystore\\wmicimserver.key") + " -out " +
                              native("..\\data\\keystore\\server.csr"));
    EXPECT_EQ(args(r[3]), "x509 -in " + native("..\\data\\keystore\\server.csr") + " -out " +
                              native("..\\data\\keystore\\wmicimserver.cert") + " -req -sha256 -signkey " +
                              native("..\\data\\keystore\\wmicimserver.key") + " -days 500");
    EXPECT_TRUE(containsInOrder(
        log(), {"Error: could not create server key: ", "Successfully created server private key\n",
                "Successfully created certificate signing request\n", "Successfully created server certificate\n"}));
    EXPECT_TRUE(fs::exists(keystore() / "wmicimserver.cert"));
    EXPECT_FALSE(fs::exists(keystore() / "server.csr"));
}

// A certificate alone, with no key file beside it, is enough to skip all three children.
TEST_F(ServerSetupTest, ExistingCertificateRunsNoChild)
{
    installFakeOpenSsl("write");
    writeFile(keystore() / "wmicimserver.cert", "kept");
    ConfigureServer(root(), kServer);
    // No record file means the fake was never started.
    EXPECT_FALSE(fs::exists(record()));
    EXPECT_TRUE(containsInOrder(
        log(),
        {"compile version 1\n",
         "Certificate and key file already exist and will not be overwritten\nUpdated wmia.properties file.\n"}));
    EXPECT_EQ(log().find("Updating wmia.properties file"), std::string::npos);
    EXPECT_EQ(readFile(sharedFile()), "providerDir=D:\\Agent\\cimom\\bin\n");
    EXPECT_EQ(readFile(keystore() / "wmicimserver.cert"), "kept");
    // The skip does not make the missing key either.
    EXPECT_FALSE(fs::exists(keystore() / "wmicimserver.key"));
}

// One way the shared property file can be made impossible to update, together with the log line
// expected for it.
struct StuckPropertyFileCase {
    const char* name;
    // Puts what cannot be updated at the shared file's name; false where this system cannot.
    bool (*plant)(const fs::path& shared, const fs::path& scratch);
    const char* line; // the log line; <P> stands for the shared file's name as logged, <full> a full disk
};

// gtest finds this by argument lookup when it prints a parameter, so only the case name is
// printed.
void PrintTo(const StuckPropertyFileCase& c, std::ostream* out)
{
    *out << c.name;
}

// Clears any replacement hook a case set, before the base TearDown, so the hook cannot act on
// later tests.
class StuckPropertyFileTest : public ServerSetupTest, public ::testing::WithParamInterface<StuckPropertyFileCase> {
protected:
    void TearDown() override
    {
        qv::testing::clearReplacementHook();
        ServerSetupTest::TearDown();
    }
};

// Deletes the regular file SetUp wrote and then runs make, whose result becomes plant's result;
// fs::remove just returns false if nothing is there.
bool replaceWith(const fs::path& shared, const std::function<bool()>& make)
{
    fs::remove(shared);
    return make();
}

const StuckPropertyFileCase kStuckPropertyFileCases[] = {
    {"folder",
     [](const fs::path& shared, const fs::path&) {
         // A directory takes the file's name.
         return replaceWith(shared, [&] { return fs::create_directory(shared); });
     },
     "The property file <P> cannot be updated: cannot read it: not a regular file\n"},
#if !defined(_WIN32)
    {"fifo",
     [](const fs::path& shared, const fs::path&) {
         // A FIFO with mode 0600; mkfifo returns 0 on success.
         return replaceWith(shared, [&] { return ::mkfifo(shared.c_str(), 0600) == 0; });
     },
     "The property file <P> cannot be updated: cannot read it: not a regular file\n"},
    {"link_to_nothing",
     [](const fs::path& shared, const fs::path& scratch) {
         return replaceWith(shared, [&] {
             // A dangling link: its target under scratch is never created.
             fs::create_symlink(scratch / "missing.properties", shared);
             return true;
         });
     },
     "The link <P> names no regular file (2)\n"},
    {"link_loop",
     [](const fs::path& shared, const fs::path&) {
         return replaceWith(shared, [&] {
             // A link that names itself, so following it loops.
             fs::create_symlink(shared, shared);
             return true;
         });
     },
     "The link <P> names no regular file (40)\n"},
#endif
    {"no_new_file_to_be_had",
     [](const fs::path&, const fs::path&) {
         // The file is left alone; instead the hook makes every attempt to create a new file
         // beside it fail.
         qv::testing::ReplacementHook hook;
         hook.created = [](const qv::FilePath&) { return false; };
         qv::testing::setReplacementHook(hook);
         return true;
     },
     "The property file <P> cannot be updated: cannot write it: cannot make a new file beside it: <full>\n"},
};

// A shared property file that cannot be updated says so, and why, before the line that closes
// the update; the file stays as it was.
TEST_P(StuckPropertyFileTest, IsLoggedWithTheReason)
{
    const StuckPropertyFileCase& c = GetParam();
    installFakeOpenSsl("write");
    writeFile(keystore() / "wmicimserver.cert", "kept");
    // A plant that returns false ends the case here.
    ASSERT_TRUE(c.plant(sharedFile(), scratch()));
    std::string line = c.line;
    // Fills the placeholders. <P> becomes the scratch common folder in native form followed by the
    // backslash tail the setup logs, and <full> becomes kDiskFull. Only the first occurrence of
    // each token is replaced.
    for (const auto& [token, value] :
         {std::pair<std::string, std::string>{"<P>", nativeString(scratch() / "common") + "\\qvo\\zul\\cimom\\data\\"
                                                                                          "wmia.properties"},
          {"<full>", kDiskFull}}) {
        std::size_t const at = line.find(token);
        if (at != std::string::npos) {
            line.replace(at, token.size(), value);
        }
    }
    ConfigureServer(root(), kServer);
    // Each case starts from an existing certificate, so no child runs and the property update is
    // the only work left.
    EXPECT_TRUE(containsInOrder(log(), {"Certificate and key file already exist and will not be overwritten\n",
                                        line + "Updated wmia.properties file.\n"}));
    // The data folder must hold exactly one entry: what was planted, with no new file left beside
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator(sharedFile().parent_path()), fs::directory_iterator()), 1);
    // symlink_status does not follow links, so the content is compared only when a regular file is
    // still there, as in the hook case.
    if (fs::is_regular_file(fs::symlink_status(sharedFile()))) {
        EXPECT_EQ(readFile(sharedFile()), "providerDir=C:\\Program Files\\QVO\\Helmar\\cimom\\bin\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StuckPropertyFileTest, ::testing::ValuesIn(kStuckPropertyFileCases),
                         [](const ::testing::TestParamInfo<StuckPropertyFileCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ServerSetupTest, RefusedServerNameMakesNothing)
{
    installFakeOpenSsl("write");
    ConfigureServer(root(), "srv\nO=Evil");
    // The log holds nothing but the refusal: no child ran and the template was not expanded.
    EXPECT_EQ(log(), "Server name refused: it holds control characters\n");
    EXPECT_FALSE(fs::exists(record()));
    EXPECT_EQ(readFile(binDir() / "wmisrv_certdetails.txt"), kDetailsTemplate);
}

TEST_F(ServerSetupTest, DirectoryThatCannotBeMadeEndsTheRun)
{
    installFakeOpenSsl("write");
    // A file of the folder's name counts as the folder; the next one cannot be made in it.
    writeFile(rootPath() / "cimom" / "data", "a file where a folder belongs");
    ConfigureServer(root(), kServer);
    // The run stops at the first folder it cannot make; the log shows only that error, and the
    // version line never appears.
    EXPECT_EQ(log(), "Error in creating " + under("\\cimom\\data\\keystore") + " directory: 3\n");
    EXPECT_EQ(log().find("compile version 1"), std::string::npos);
    EXPECT_FALSE(fs::exists(record()));
}

// Every path under the root must fit 259 characters; a longer root makes nothing.
TEST_F(ServerSetupTest, RootTooLongMakesNothing)
{
    installFakeOpenSsl("write");
    // Pads the root with 'r' characters. For example, a 40-character root gets 220 of them, and
    // with the separator the new root is 261 characters long before any tail is added.
    fs::path const longRoot = rootPath() / std::string(260 - root().size(), 'r');
    // The template is put in place so that a missing input cannot be the reason nothing happens.
    writeFile(longRoot / "cimom" / "bin" / "wmisrv_certdetails.txt", kDetailsTemplate);
    ConfigureServer(nativeString(longRoot), kServer);
    // Not even the log folder is made, so the length check comes before the log is opened.
    EXPECT_FALSE(fs::exists(longRoot / "log"));
    EXPECT_FALSE(fs::exists(longRoot / "cimom" / "data"));
    EXPECT_FALSE(fs::exists(record()));
}

TEST_F(ServerSetupTest, LongPathIsNotLoggedButExtended)
{
    installFakeOpenSsl("nothing");
    std::string path;
    qv::win32::getEnvironment("PATH", path);
    // Brings PATH to exactly 3000 characters: one for the separator and padding for the rest. For
    // example, a PATH of 100 characters gets 2899 p's.
    path += qv::win32::pathListSeparator() + std::string(3000 - path.size() - 1, 'p');
    setEnv("PATH", path);
    ConfigureServer(root(), kServer);
    // Above the logging limit only the notice is logged and the value is not, yet PATH is still
    // extended.
    EXPECT_TRUE(containsInOrder(log(), {"OLD PATH\nPath exceeds logging limit\nSetting path succeeded\n"}));
    EXPECT_EQ(log().find("Setting path to:"), std::string::npos);
    std::string extended;
    qv::win32::getEnvironment("PATH", extended);
    // The old PATH must be a prefix of the new one: the entries are added at its end.
    EXPECT_EQ(extended.substr(0, path.size()), path);
    EXPECT_GT(extended.size(), path.size());
}

// One agent property file's content, whether it should turn compatibility on, and log fragments
// expected in order.
struct CompatibilityCase {
    const char* name;
    const char* properties; // nullptr: no agent property file
    bool compatible;
    std::vector<std::string> logLines;
};

class CompatibilityTest : public ServerSetupTest, public ::testing::WithParamInterface<CompatibilityCase> {};

// The cases show the reader's rules: blanks around the key, '=' and the value are ignored, and
// comments and empty lines are skipped. The value true is case-sensitive. A line without '=' or
// with a longer key ends reading, and once true, a later false does not undo it.
const CompatibilityCase kCompatibilityCases[] = {
    {"no_file", nullptr, false, {"\nUsing cmdline buffer of 1024\n"}},
    {"true_with_blanks",
     "# comment\n\n  sslBackwardCompatibility  =   true  \n",
     true,
     {"Open wmia.properties file in read mode .Open wmia.properties file in read mode SUCCESS .",
      "Property sslBackwardCompatibility is now set to TRUE.",
      "Completed reading wmia.properties file closing file.Completed reading wmia.properties file. File close "
      "completed."}},
    {"capitals_are_false",
     "sslBackwardCompatibility=TRUE\n",
     false,
     {"Property sslBackwardCompatibility is now set to FALSE !!!."}},
    {"no_equals_stops_reading",
     "sslBackwardCompatibility true\nsslBackwardCompatibility=true\n",
     false,
     {"Completed reading wmia.properties file closing file."}},
    {"longer_key_stops_reading",
     "sslBackwardCompatibilityX=true\nsslBackwardCompatibility=true\n",
     false,
     {"Completed reading wmia.properties file closing file."}},
    {"later_false_keeps_true",
     "sslBackwardCompatibility=true\nsslBackwardCompatibility=false\n",
     true,
     {"now set to TRUE.", "now set to FALSE !!!."}},
};

TEST_P(CompatibilityTest, ChoosesTheOpenSslOptions)
{
    const CompatibilityCase& c = GetParam();
    if (c.properties != nullptr) {
        // Written under the root's cimom data, not to the shared file under scratch; this is the
        // file that is read for the switch.
        writeFile(rootPath() / "cimom" / "data" / "wmia.properties", c.properties);
    }
    installFakeOpenSsl("write");
    ConfigureServer(root(), kServer);
    const auto r = runs();
    ASSERT_EQ(r.size(), 3u);
    // The key size is genrsa's last argument: 1024 when compatible, otherwise 2048.
    EXPECT_EQ(args(r[0]).substr(args(r[0]).rfind(' ') + 1), c.compatible ? "1024" : "2048");
    // Compatible mode drops -nodes and -sha256 from the request and -sha256 from the signing.
    EXPECT_EQ(args(r[1]).rfind(c.compatible ? "req -config " : "req -nodes -sha256 -config ", 0), 0u) << args(r[1]);
    EXPECT_NE(args(r[2]).find(c.compatible ? " -req -signkey " : " -req -sha256 -signkey "), std::string::npos)
        << args(r[2]);
    EXPECT_TRUE(containsInOrder(log(), c.logLines));
    // In the false cases TRUE must never be logged, not even before reading stopped.
    if (!c.compatible) {
        EXPECT_EQ(log().find("now set to TRUE"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CompatibilityTest, ::testing::ValuesIn(kCompatibilityCases),
                         [](const ::testing::TestParamInfo<CompatibilityCase>& info) {
                             return std::string(info.param.name);
                         });

// With the real OpenSSL program: key, request and certificate are made and fit together.
class RealOpenSslTest : public ServerSetupTest, public ::testing::WithParamInterface<bool> {
protected:
    // Splits PATH at this system's separator and looks for openssl in those folders; when none is
    // found, GTEST_SKIP in SetUp skips the test body.
    void SetUp() override
    {
        ServerSetupTest::SetUp();
        std::string path;
        qv::win32::getEnvironment("PATH", path);
        std::vector<std::string> directories;
        std::istringstream in(path);
        std::string entry;
        while (std::getline(in, entry, qv::win32::pathListSeparator())) {
            directories.push_back(entry);
        }
        openssl_ = qv::win32::findProgram(qv::win32::programFileName("openssl"), directories);
        if (openssl_.empty()) {
            GTEST_SKIP() << "no OpenSSL program of this system on PATH";
        }
    }

    // Runs the real program on a file of the keystore; its -out text.
    std::string inspect(std::vector<std::string> arguments)
    {
        std::string const out = nativeString(scratch() / "inspect.txt");
        arguments.push_back("-out");
        arguments.push_back(out);
        qv::win32::ProcessRun const run = qv::win32::runProcess(openssl_, arguments, nativeString(keystore()), nullptr);
        EXPECT_EQ(run.outcome, qv::win32::ProcessRun::Ended);
        EXPECT_EQ(run.exitCode, 0u);
        return readFile(out);
    }

    // With -checkend N, openssl exits 0 if the certificate is still valid N seconds from now and 1
    // if it expires within that time; the exit code is returned as is.
    unsigned long validFor(unsigned long seconds)
    {
        return qv::win32::runProcess(
                   openssl_, {"x509", "-in", "wmicimserver.cert", "-noout", "-checkend", std::to_string(seconds)},
                   nativeString(keystore()), nullptr)
            .exitCode;
    }

    // Path of the program found on PATH; when it is empty, the test was skipped.
    std::string openssl_;
};

TEST_P(RealOpenSslTest, MakesKeyAndCertificate)
{
    const bool compatible = GetParam();
    if (compatible) {
        // With this file, the expected key has 1024 bits.
        writeFile(rootPath() / "cimom" / "data" / "wmia.properties", "sslBackwardCompatibility = true\n");
    }
    ConfigureServer(root(), kServer);
    EXPECT_TRUE(containsInOrder(
        log(), {"Successfully created server private key\n", "Successfully created certificate signing request\n",
                "Successfully created server certificate\n", "configureServer: closing logfile\n"}));
    EXPECT_FALSE(fs::exists(keystore() / "server.csr"));
    ASSERT_TRUE(fs::exists(keystore() / "wmicimserver.cert"));

    // The key and the certificate must report the same modulus, which shows the certificate was
    // made for this key.
    std::string const keyModulus = inspect({"rsa", "-in", "wmicimserver.key", "-noout", "-modulus"});
    EXPECT_EQ(keyModulus.rfind("Modulus=", 0), 0u);
    EXPECT_EQ(inspect({"x509", "-in", "wmicimserver.cert", "-noout", "-modulus"}), keyModulus);
    std::string const bits = compatible ? "(1024 bit" : "(2048 bit";
    EXPECT_NE(inspect({"rsa", "-in", "wmicimserver.key", "-noout", "-text"}).find(bits), std::string::npos);
    // RFC2253 lists the most specific name first, so CN comes before C.
    EXPECT_EQ(inspect({"x509", "-in", "wmicimserver.cert", "-noout", "-subject", "-nameopt", "RFC2253"}),
              std::string("subject=CN=") + kServer + ",C=DE\n");
    // With -days 500 the certificate is still valid 499 days from now and has expired by 501.
    EXPECT_EQ(validFor(499 * kDay), 0u);
    EXPECT_EQ(validFor(501 * kDay), 1u);
    EXPECT_TRUE(qv::win32::testing::isOwnerAndAdministratorsOnly(nativeString(keystore() / "wmicimserver.key")));

    // A second run keeps what the first made.
    std::string const certificate = readFile(keystore() / "wmicimserver.cert");
    // The same root is run again without removing anything.
    ConfigureServer(root(), kServer);
    EXPECT_TRUE(containsInOrder(log(), {"Certificate and key file already exist and will not be overwritten\n"}));
    EXPECT_EQ(readFile(keystore() / "wmicimserver.cert"), certificate);
}

// false and true name the instances Normal and Compatible.
INSTANTIATE_TEST_SUITE_P(Modes, RealOpenSslTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Compatible" : "Normal");
                         });

// The fixture leaves the environment as it found it: a variable that was unset (PATH too) is
// unset again, not set to "".
TEST(SetupFixtureTest, UnsetVariablesStayUnset)
{
    // A bare fixture subclass. TestBody must be defined to create it, and the using declarations
    // make the protected SetUp, TearDown and setEnv callable from here.
    struct Probe : SetupFixture {
        void TestBody() override {}
        using SetupFixture::setEnv;
        using SetupFixture::SetUp;
        using SetupFixture::TearDown;
    };
    // PATH is saved before it is removed, so it can be put back at the end.
    std::string path;
    const bool pathSet = qv::win32::getEnvironment("PATH", path);
    ASSERT_TRUE(qv::win32::testing::unsetEnvironment("PATH"));
    ASSERT_TRUE(qv::win32::testing::unsetEnvironment("QV_FAKE_OPENSSL_MODE"));
    {
        Probe probe;
        probe.SetUp();
        Probe::setEnv("PATH", "/set/by/a/test");
        Probe::setEnv("QV_FAKE_OPENSSL_MODE", "write");
        probe.TearDown();
    }
    std::string value;
    // Both results are taken before PATH is restored and checked only afterwards, so a failing
    // expectation still leaves PATH as it was.
    const bool pathAfter = qv::win32::getEnvironment("PATH", value);
    const bool modeAfter = qv::win32::getEnvironment("QV_FAKE_OPENSSL_MODE", value);
    if (pathSet) {
        Probe::setEnv("PATH", path);
    }
    EXPECT_FALSE(pathAfter);
    EXPECT_FALSE(modeAfter);
}

TEST(GetServerNameTest, HostName)
{
    char buffer[256];
    // Filled with 'x' first, so an unwritten buffer shows up in the checks below; a result
    // containing winsock would mean the error text was returned instead of a name.
    std::memset(buffer, 'x', sizeof buffer);
    GetServerName(buffer, sizeof buffer);
    EXPECT_GT(std::strlen(buffer), 0u);
    EXPECT_EQ(std::string(buffer).find("winsock"), std::string::npos) << buffer;
}

TEST(GetServerNameTest, ErrorTextIsCutToTheBuffer)
{
    // Where the socket library cannot be made to fail, the test is skipped rather than passing
    // without checking anything.
    if (!qv::win32::testing::failSocketStartup(10091)) {
        GTEST_SKIP() << "the system's socket library cannot be made to fail";
    }
    char small[8];
    std::memset(small, 'x', sizeof small);
    GetServerName(small, sizeof small);
    // Reset to 0 before the checks, so a failing expectation still leaves socket startup working
    // for later tests.
    qv::win32::testing::failSocketStartup(0);
    // The error text is cut to fit the eight bytes: seven letters and a terminator. All eight
    // bytes are compared, so the '\0' must be in the last one.
    EXPECT_EQ(std::string(small, sizeof small), std::string("winsock\0", 8));
}

// A line of the agent's property file holds at most 1023 characters, its line end not counted: a
// setting of exactly 1023 characters is read, one character more makes a line that holds no
// setting, and the end of a longer comment is not read as a line of its own.
std::string const kSetting1023 = "sslBackwardCompatibility=true" + std::string(1023 - 29, 'x');
// The key and "=true" take 29 characters, and 994 x's bring the line to 1023. The CRLF form and
// the unterminated last line show the line end is not counted; kLines1024 adds one more x.
std::string const kLines1023 = kSetting1023 + "\n";
std::string const kLines1023CrLf = kSetting1023 + "\r\n";
std::string const kLines1023AtEnd = kSetting1023;
std::string const kLines1024 = kSetting1023 + "x\n";
// '#' and 1022 spaces fill the 1023-character limit by themselves, so the setting text starts past
// it.
std::string const kLongComment = "#" + std::string(1022, ' ') + "sslBackwardCompatibility=true\n";

// Only c_str pointers are stored, so the namespace-scope strings above must, and do, outlive these
// cases.
const CompatibilityCase kLineLengthCases[] = {
    {"line_of_1023_characters", kLines1023.c_str(), true, {"Property sslBackwardCompatibility is now set to TRUE."}},
    {"line_of_1023_characters_crlf",
     kLines1023CrLf.c_str(),
     true,
     {"Property sslBackwardCompatibility is now set to TRUE."}},
    {"last_line_of_1023_characters",
     kLines1023AtEnd.c_str(),
     true,
     {"Property sslBackwardCompatibility is now set to TRUE."}},
    {"line_of_1024_characters", kLines1024.c_str(), false, {"Completed reading wmia.properties file closing file."}},
    {"end_of_a_long_comment", kLongComment.c_str(), false, {"Completed reading wmia.properties file closing file."}},
};

// The LineLengths prefix keeps these names apart from the Cases instances of the same suite.
INSTANTIATE_TEST_SUITE_P(LineLengths, CompatibilityTest, ::testing::ValuesIn(kLineLengthCases),
                         [](const ::testing::TestParamInfo<CompatibilityCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace cimsrvsetup::testing

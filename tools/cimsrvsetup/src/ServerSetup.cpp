/*
 * Prepares a CIM server under an agent root. ConfigureServer runs one Setup, which checks the
 * root's length, opens the setup log, expands the certificate-details template and creates the
 * cimom directories. When a key or certificate already exists, it only updates the provider
 * directory; otherwise it runs OpenSSL to make a private key, a signing request and a self-signed
 * certificate. Each run goes through RunProcess with the bin directory as working directory, the
 * request and certificate runs reading the expanded details file. A sslBackwardCompatibility line
 * in the root's property file picks the OpenSSL options before the key is made.
 */
#include "ServerSetup.h"

#include "ProviderDir.h"
#include "SetupLog.h"
#include "TemplateFile.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace cimsrvsetup {

namespace {

using qv::win32::ErrorCode;

// run refuses a root whose absolute certificate path is longer than this many characters.
std::size_t const kMaxPathLength = 259;
// PATH, old and new, is written to the log only when shorter than this; a longer old value gets a
// one-line note instead.
std::size_t const kMaxLoggedPath = 2048;
// The line buffer of readBackwardCompatibility holds this many characters plus the NUL, so a line
// of exactly this length without '\n' was cut.
std::size_t const kPropertyLineLength = 1023;

// Relative to the root: ExpandTemplateFile rewrites this file in place, and run later opens the
// same file as standard input for the request and certificate runs.
const char* const kTemplate = "cimom\\bin\\wmisrv_certdetails.txt";
// Opened relative to the root, after run has tried to create the log directory.
const char* const kLogName = "log\\cimsrvsetup.log";
// The directories under the root, created in this order.
const char* const kCimomDirectories[] = {"\\cimom", "\\cimom\\data", "\\cimom\\data\\keystore",
                                         "\\cimom\\data\\truststore", "\\cimom\\data\\indication"};
// The one directory restricted to its owner and administrators, as it holds the private key.
const char* const kKeystore = "\\cimom\\data\\keystore";
// Matched case-sensitively at the start of a trimmed property line.
const char* const kSslBackwardCompatibility = "sslBackwardCompatibility";

// Where the key, request, certificate and configuration are, absolute or relative to the
// working directory.
struct KeyPaths {
    std::string certificate;
    std::string key;
    std::string request;
    std::string configuration;
};

// Each path is the root plus a fixed tail; for example, root C:\A gives
// C:\A\cimom\data\keystore\wmicimserver.key as the key.
KeyPaths absolutePaths(const std::string& root)
{
    return {root + "\\cimom\\data\\keystore\\wmicimserver.cert", root + "\\cimom\\data\\keystore\\wmicimserver.key",
            root + "\\cimom\\data\\keystore\\server.csr", root + "\\cimom\\bin\\openssl.cnf"};
}

// Relative to the bin directory, which run makes the working directory of this process and of each
// OpenSSL run; makeKey falls back to these when the absolute key cannot be made.
const KeyPaths kRelativePaths = {"..\\data\\keystore\\wmicimserver.cert", "..\\data\\keystore\\wmicimserver.key",
                                 "..\\data\\keystore\\server.csr", "openssl.cnf"};

// request opens the req arguments, signing goes into the x509 arguments after -out, and keyLength
// is genrsa's last argument.
struct OpenSslOptions {
    std::vector<std::string> request;
    std::vector<std::string> signing;
    int keyLength;
};

// The default; a true result from readBackwardCompatibility selects kBackwardCompatible instead,
// which drops -nodes and -sha256 and uses a 1024-bit key.
const OpenSslOptions kNormal = {{"req", "-nodes", "-sha256"}, {"-req", "-sha256"}, 2048};
const OpenSslOptions kBackwardCompatible = {{"req"}, {"-req"}, 1024};

// The six ASCII white-space characters, with no locale lookup.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Keeps empty entries: "a;;b" gives a, an empty entry and b, and "a;" gives a and an empty entry,
// because the loop runs once more when start reaches the size; an empty value gives one empty
// entry.
std::vector<std::string> splitPath(const std::string& value, char separator)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find(separator, start);
        if (end == std::string::npos) {
            end = value.size();
        }
        entries.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

// Created or already there; otherwise logged.
bool makeDirectory(const std::string& path)
{
    ErrorCode error = 0;
    if (qv::win32::createDirectory(path, error) == qv::win32::DirectoryResult::Failed) {
        LogMessage("Error in creating %s directory: %d\n", path.c_str(), static_cast<int>(error));
        return false;
    }
    return true;
}

// Limits access to the path to its owner and administrators, with directory choosing the directory
// form; a failure is logged with its error code and returns false.
bool restrict(const std::string& path, bool directory)
{
    ErrorCode error = 0;
    if (!qv::win32::restrictToOwnerAndAdministrators(path, directory, error)) {
        LogMessage("Error in restricting access to %s: %d\n", path.c_str(), static_cast<int>(error));
        return false;
    }
    return true;
}

enum class Probe { Present, Absent, Failed };

// Maps probeFile's code: 0 is Present and kErrorFileNotFound is Absent. Any other code is Failed
// and, when a format is given, is logged with that code as its one argument.
Probe probe(const std::string& path, const char* failureFormat)
{
    const ErrorCode error = qv::win32::probeFile(path);
    if (error == 0) {
        return Probe::Present;
    }
    if (error == qv::win32::kErrorFileNotFound) {
        return Probe::Absent;
    }
    if (failureFormat != nullptr) {
        LogMessage(failureFormat, static_cast<int>(error));
    }
    return Probe::Failed;
}

// Failures count as not present and are not logged.
bool present(const std::string& path)
{
    return probe(path, nullptr) == Probe::Present;
}

// Reads the rest of a line that did not fit in the line buffer; true when it held nothing but the
// line end (LF or CR LF), so that the line was whole.
bool restOfLineIsEmpty(std::FILE* file)
{
    std::size_t characters = 0;
    bool lastWasReturn = false;
    // Stops at the '\n' or at end of file; a rest of "\r" counts one character with lastWasReturn
    // set, which still counts as empty.
    for (int c = std::getc(file); c != EOF && c != '\n'; c = std::getc(file)) {
        ++characters;
        lastWasReturn = c == '\r';
    }
    return characters == (lastWasReturn ? 1u : 0u);
}

// True when the agent's property file asks for the backward-compatible OpenSSL options. A line
// holds at most kPropertyLineLength characters (its line end not counted); a longer one holds no
// setting, so that the end of a long comment is never read as a line of its own.
bool readBackwardCompatibility(const std::string& propertyFile)
{
    bool flag = false;
    ErrorCode error = 0;
    // A missing or unreachable file leaves the normal options.
    if (!qv::win32::pathExists(propertyFile, error)) {
        return flag;
    }
    std::FILE* file = nullptr;
    try {
        file = qv::win32::openFile(propertyFile, "r");
        LogMessage("Open wmia.properties file in read mode .");
        if (file == nullptr) {
            return flag;
        }
        LogMessage("Open wmia.properties file in read mode SUCCESS .");
        char line[kPropertyLineLength + 1];
        bool reading = true;
        while (reading && std::fgets(line, sizeof line, file) != nullptr) {
            std::size_t const length = std::strlen(line);
            // Worked example: a 1023-character line followed by CR LF fills the buffer without
            // '\n', and its rest is "\r", so the line is parsed. A 1030-character line leaves
            // seven characters, which are consumed, and the line is skipped.
            if (length == kPropertyLineLength && line[length - 1] != '\n' && !restOfLineIsEmpty(file)) {
                continue;
            }
            // Stop ends the scan at once; False is only logged, so flag changes only on a True
            // line.
            switch (ParseCompatibilityLine(line)) {
            case CompatibilityLine::Skip: break;
            case CompatibilityLine::Stop: reading = false; break;
            case CompatibilityLine::True:
                flag = true;
                LogMessage("Property sslBackwardCompatibility is now set to TRUE.");
                break;
            case CompatibilityLine::False:
                LogMessage("Property sslBackwardCompatibility is now set to FALSE !!!.");
                break;
            }
        }
        // A read error becomes an exception, so the catch below logs it and closes the file, and
        // the flag found so far is still returned.
        if (std::ferror(file)) {
            throw std::runtime_error("read error");
        }
        LogMessage("Completed reading wmia.properties file closing file.");
        std::fclose(file);
        file = nullptr;
        LogMessage("Completed reading wmia.properties file. File close completed.");
    } catch (...) {
        LogMessage("Reading wmia.properties failed using NIST STRICT mode .\n");
        if (file != nullptr) {
            std::fclose(file);
        }
    }
    return flag;
}

// A step's output: made when the program ended with status 0 and left the file. A failed run's
// partial output is removed, so that it is never taken for a made file.
bool outputMade(unsigned long exitCode, const Command& command, const std::string& output)
{
    // The output is deleted even when the process may have left none; the deletion's error is
    // ignored.
    if (exitCode != 0) {
        LogMessage("Error: command %s exited with status %lu\n", command.text().c_str(), exitCode);
        ErrorCode ignored = 0;
        qv::win32::deleteFile(output, ignored);
        return false;
    }
    // An exit status of 0 alone is not enough: the file must also exist.
    return present(output);
}

// Extends PATH by the cimom bin directory and the root, with the system's separator; no entry
// it adds is empty.
std::string extendPath(const std::string& root)
{
    LogMessage("OLD PATH\n");
    std::string old;
    // set is false when PATH is not defined; then the new value holds only the added entries.
    const bool set = qv::win32::getEnvironment("PATH", old);
    if (set && old.size() < kMaxLoggedPath) {
        LogText(old);
        LogMessage("\n\n");
    } else {
        LogMessage("Path exceeds logging limit\n");
    }
    const char separator = qv::win32::pathListSeparator();
    // Example with ';' as separator: root C:\A gives the native forms of C:\A\cimom\bin and C:\A
    // joined by ';', followed by what pathListEnd returns.
    std::string const added = qv::win32::nativePath(root + "\\cimom\\bin") + separator + qv::win32::nativePath(root) +
                              qv::win32::pathListEnd();
    // An empty PATH is treated like an unset one, so the value never starts with a separator.
    std::string const value = set && !old.empty() ? old + separator + added : added;
    if (value.size() < kMaxLoggedPath) {
        LogMessage("Setting path to:\n");
        LogText(value);
        LogMessage("\n");
    }
    ErrorCode error = 0;
    if (qv::win32::setEnvironment("PATH", value, error)) {
        LogMessage("Setting path succeeded\n");
    } else {
        LogMessage("Setting path failed %d\n", static_cast<int>(error));
    }
    // Returned even when setting failed, because run searches these entries for OpenSSL itself.
    return value;
}

// Converts into the caller's store and returns it, so the reference is valid only until the next
// call with the same store.
const std::string& native(const std::string& path, std::string& store)
{
    store = qv::win32::nativePath(path);
    return store;
}

// One configuration attempt: run is its only entry, and it fills binDirectory_, program_, paths_
// and options_ before the step methods read them.
class Setup {
public:
    Setup(const std::string& root, const std::string& serverName) : root_(root), serverName_(serverName) {}
    void run();

private:
    bool makeDirectories();
    bool makeKey();
    bool makeRequestAndCertificate();
    void removeKeyWithoutCertificate();
    Command keyCommand() const;
    Command requestCommand() const;
    Command certificateCommand() const;
    bool runStep(const Command& command, const qv::win32::InputFile* input, const char* failureFormat,
                 unsigned long& exitCode);

    std::string root_;
    std::string serverName_;
    // Ends in a backslash; it is the working directory of each OpenSSL run and the base of the
    // relative paths.
    std::string binDirectory_;
    // The OpenSSL program's path as found by run, or its name under the bin directory when the
    // search found nothing.
    std::string program_;
    // Absolute paths from absolutePaths, or kRelativePaths once makeKey's retry succeeded.
    KeyPaths paths_;
    OpenSslOptions options_ = kNormal;
    // The expanded certificate-details file, given as standard input to the request and
    // certificate runs.
    qv::win32::InputFile details_;
    // The key made by this run, until a certificate was made with it.
    bool keyWithoutCertificate_ = false;
};

// Builds "genrsa -out <key> <bits>" from the current key path, so makeKey must rebuild it after
// changing that path.
Command Setup::keyCommand() const
{
    return {program_, {"genrsa", "-out", qv::win32::nativePath(paths_.key), std::to_string(options_.keyLength)}};
}

// With kNormal this gives: req -nodes -sha256 -config <cnf> -new -key <key> -out <csr>.
Command Setup::requestCommand() const
{
    Command c{program_, options_.request};
    for (const std::string& a :
         {std::string("-config"), qv::win32::nativePath(paths_.configuration), std::string("-new"), std::string("-key"),
          qv::win32::nativePath(paths_.key), std::string("-out"), qv::win32::nativePath(paths_.request)}) {
        c.arguments.push_back(a);
    }
    return c;
}

// With kNormal this gives: x509 -in <csr> -out <cert> -req -sha256 -signkey <key> -days 500; the
// signing options sit between -out and -signkey.
Command Setup::certificateCommand() const
{
    Command c{
        program_,
        {"x509", "-in", qv::win32::nativePath(paths_.request), "-out", qv::win32::nativePath(paths_.certificate)}};
    c.arguments.insert(c.arguments.end(), options_.signing.begin(), options_.signing.end());
    for (const std::string& a :
         {std::string("-signkey"), qv::win32::nativePath(paths_.key), std::string("-days"), std::string("500")}) {
        c.arguments.push_back(a);
    }
    return c;
}

// False only when the process could not be started or watched, logging failureFormat with the
// command text and error code; a nonzero exit still returns true and is judged by outputMade.
bool Setup::runStep(const Command& command, const qv::win32::InputFile* input, const char* failureFormat,
                    unsigned long& exitCode)
{
    ErrorCode error = 0;
    if (!RunProcess(command, binDirectory_, input, exitCode, error)) {
        LogMessage(failureFormat, command.text().c_str(), static_cast<int>(error));
        return false;
    }
    return true;
}

// Stops at the first directory that cannot be made or, for the keystore, restricted, so the later
// directories are not made.
bool Setup::makeDirectories()
{
    for (const char* directory : kCimomDirectories) {
        std::string const path = root_ + directory;
        if (!makeDirectory(path)) {
            return false;
        }
        if (std::string(directory) == kKeystore) {
            if (!restrict(path, true)) {
                return false;
            }
            LogMessage("Successfully created keystore directory\n");
        } else if (std::string(directory) == "\\cimom\\data\\truststore") {
            LogMessage("Successfully created truststore directory\n");
        } else if (std::string(directory) == "\\cimom\\data\\indication") {
            LogMessage("Successfully created indication directory!\n");
        }
    }
    return true;
}

// Tries the absolute key path first, then retries with the key relative to the bin directory. Only
// a successful retry switches every path to kRelativePaths. A failed retry is logged and still
// returns true, so false means only that a process could not be started or watched.
bool Setup::makeKey()
{
    unsigned long exitCode = 0;
    Command command = keyCommand();
    if (!runStep(command, nullptr, "Error in executing process for command : %s, %d \n", exitCode)) {
        return false;
    }
    if (outputMade(exitCode, command, paths_.key)) {
        // Marks the key as this run's until a certificate is made, so that
        // removeKeyWithoutCertificate can delete it.
        keyWithoutCertificate_ = true;
        restrict(paths_.key, false);
        LogMessage("Successfully created server private key\n");
        return true;
    }
    LogMessage("Error: could not create server key: %s\n", paths_.key.c_str());
    // Only the key path changes here, so the retry writes the relative key while the other paths
    // stay absolute.
    paths_.key = kRelativePaths.key;
    command = keyCommand();
    if (!runStep(command, nullptr, "Error in executing process for command(2) : %s, %d \n", exitCode)) {
        return false;
    }
    if (outputMade(exitCode, command, paths_.key)) {
        keyWithoutCertificate_ = true;
        restrict(paths_.key, false);
        LogMessage("Successfully created server private key\n");
        // From here on, the request, certificate and configuration are also relative to the
        // working directory.
        paths_ = kRelativePaths;
    } else {
        LogMessage("Error: could not create server key(2): %s\n", paths_.key.c_str());
    }
    return true;
}

// The request and the certificate; false when a run could not be started or watched.
bool Setup::makeRequestAndCertificate()
{
    unsigned long exitCode = 0;
    const Command request = requestCommand();
    if (!runStep(request, &details_, "Error in executing process for command : %s, %d \n", exitCode)) {
        return false;
    }
    // A failed request is only logged; the certificate run follows regardless.
    if (outputMade(exitCode, request, paths_.request)) {
        LogMessage("Successfully created certificate signing request\n");
    } else {
        LogMessage("Error: could not create certificate signing request: %s\n", paths_.request.c_str());
    }

    LogMessage("NOT setting stdinput to NULL\n");
    const Command certificateRun = certificateCommand();
    if (!runStep(certificateRun, &details_, "Error in executing process for command : %s, %d \n", exitCode)) {
        return false;
    }
    if (outputMade(exitCode, certificateRun, paths_.certificate)) {
        // The key now has its certificate and is kept.
        keyWithoutCertificate_ = false;
        LogMessage("Successfully created server certificate\n");
    } else {
        LogMessage("Error: could not create server certificate: %s\n", paths_.certificate.c_str());
    }
    return true;
}

// A key left without a certificate would stop every later run at "already exist": the key this
// run made goes, so that the next run makes both.
void Setup::removeKeyWithoutCertificate()
{
    if (!keyWithoutCertificate_) {
        return;
    }
    keyWithoutCertificate_ = false;
    // The relative key path is relative to the children's working directory.
    std::string const key = paths_.key == kRelativePaths.key ? binDirectory_ + paths_.key : paths_.key;
    ErrorCode error = 0;
    if (qv::win32::deleteFile(key, error)) {
        LogMessage("No server certificate was made: removed the server private key %s\n", paths_.key.c_str());
    } else {
        LogMessage("Error in removing the server private key %s: %d\n", paths_.key.c_str(), static_cast<int>(error));
    }
}

// Each early return keeps whatever was done so far; the log is closed by ConfigureServer, not
// here.
void Setup::run()
{
    std::string const logDirectory = root_ + "\\log";
    // The longest path made under the root is the certificate's.
    if (absolutePaths(root_).certificate.size() > kMaxPathLength) {
        // The log is not open yet, so this goes to the debugger output and standard error.
        LogMessage("Root directory is too long: %s\n", root_.c_str());
        return;
    }
    ErrorCode error = 0;
    // The log cannot be open yet, so a failure is printed on standard output, and the run still
    // tries to open the log.
    if (qv::win32::createDirectory(logDirectory, error) == qv::win32::DirectoryResult::Failed) {
        std::printf("Error in creating %s directory: %d\n", logDirectory.c_str(), static_cast<int>(error));
    }
    OpenLogFile(root_, kLogName);
    // Checked before the server name goes into the template.
    if (RefuseServerName(serverName_)) {
        return;
    }
    ExpandTemplateFile(root_, kTemplate, serverName_);

    if (!makeDirectories()) {
        return;
    }
    LogMessage("compile version 1\n");

    paths_ = absolutePaths(root_);
    // Any probe error other than not-found ends the run, so a file that cannot be inspected is
    // never overwritten.
    const Probe certificate = probe(paths_.certificate, "ConfigureServer: Error in wmicimserver.cert file : %d \n");
    if (certificate == Probe::Failed) {
        return;
    }
    const Probe key = probe(paths_.key, "ConfigureServer: Error in wmicimserver.key file : %d \n");
    if (key == Probe::Failed) {
        return;
    }
    // Either file alone is enough to keep both and skip OpenSSL; only the provider directory is
    // updated.
    if (certificate == Probe::Present || key == Probe::Present) {
        LogMessage("Certificate and key file already exist and will not be overwritten\n");
        UpdateProviderDir();
        LogMessage("Updated wmia.properties file.\n");
        return;
    }

    std::string store;
    // The second call runs only when the first succeeded, and both share store; a failure is only
    // logged and the run goes on.
    if (!qv::win32::setEnvironment("OPENSSL_CONF", native(paths_.configuration, store), error) ||
        !qv::win32::setEnvironment("RANDFILE", native(root_ + "\\cimom\\data\\ssl.rnd", store), error)) {
        LogMessage("Error in setting the OpenSSL environment: %d\n", static_cast<int>(error));
    }

    // Without the details file, the request and certificate runs have no input, so the run ends
    // before any key is made.
    details_ = qv::win32::InputFile::open(root_ + "\\cimom\\bin\\wmisrv_certdetails.txt", error);
    if (!details_.isOpen()) {
        LogMessage("Error in input file : %d \n", static_cast<int>(error));
        return;
    }

    binDirectory_ = root_ + "\\cimom\\bin\\";
    std::string current;
    // A failure here is not logged and the run goes on; RunProcess still gets binDirectory_ as the
    // working directory.
    if (qv::win32::setCurrentDirectory(binDirectory_) && qv::win32::getCurrentDirectory(current)) {
        LogMessage("Successfully set working directory to: %s\n", current.c_str());
    }

    std::string const path = extendPath(root_);
    // The bin directory is searched first, then each entry of the new PATH in order, empty entries
    // included.
    std::vector<std::string> searched = {binDirectory_};
    for (const std::string& entry : splitPath(path, qv::win32::pathListSeparator())) {
        searched.push_back(entry);
    }
    program_ = qv::win32::findProgram(qv::win32::programFileName("openssl"), searched);
    if (program_.empty()) {
        // Not found: the start fails and is logged as any failed start.
        program_ = binDirectory_ + qv::win32::programFileName("openssl");
    }

    LogMessage("Updating wmia.properties file\n");
    UpdateProviderDir();
    LogMessage("Updated wmia.properties file.\n");

    // A missing property file, or one with no true setting, keeps kNormal.
    const bool compatible = readBackwardCompatibility(root_ + "\\cimom\\data\\wmia.properties");
    options_ = compatible ? kBackwardCompatible : kNormal;
    LogMessage("\nUsing cmdline buffer of 1024\n");

    if (!makeKey()) {
        return;
    }

    // The key is removed whether or not both processes could be started, before that result is
    // checked.
    const bool ran = makeRequestAndCertificate();
    removeKeyWithoutCertificate();
    if (!ran) {
        return;
    }
    // The request serves only to sign the certificate, so it is deleted afterwards at the path
    // paths_ now holds.
    if (!qv::win32::deleteFile(paths_.request, error)) {
        LogMessage("Error in deleting server.csr %d \n", static_cast<int>(error));
    }
    details_.close();
    if (IsLogOpen()) {
        LogMessage("configureServer: closing logfile\n");
    }
}

} // namespace

// The log shows the program's file name rather than its full path, followed by each argument after
// one space.
std::string Command::text() const
{
    std::string line = qv::win32::programFileName("openssl");
    for (const std::string& a : arguments) {
        line += ' ';
        line += a;
    }
    return line;
}

// error is written in every case; exitCode is written only when the process ended.
bool RunProcess(const Command& command, const std::string& workingDirectory, const qv::win32::InputFile* standardInput,
                unsigned long& exitCode, ErrorCode& error)
{
    qv::win32::ProcessRun const run =
        qv::win32::runProcess(command.program, command.arguments, workingDirectory, standardInput);
    error = run.error;
    switch (run.outcome) {
    case qv::win32::ProcessRun::NotStarted:
        LogMessage("Error in creating process for command %s: %d \n", command.text().c_str(), static_cast<int>(error));
        return false;
    case qv::win32::ProcessRun::NotWatched:
        LogMessage("Error in getexitcodeprocess1 : %d \n", static_cast<int>(error));
        return false;
    case qv::win32::ProcessRun::Ended: break;
    }
    exitCode = run.exitCode;
    return true;
}

// Worked examples: " sslBackwardCompatibility = true " gives True; "sslBackwardCompatibility=TRUE"
// gives False, since "true" is matched case-sensitively; "sslBackwardCompatibility=trueish" gives
// True, since only four characters are compared; "sslBackwardCompatibilityX=1" gives Stop; blank
// lines and lines starting with '#' give Skip.
CompatibilityLine ParseCompatibilityLine(const std::string& line)
{
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (end > begin && isSpace(line[end - 1])) {
        --end;
    }
    while (begin < end && isSpace(line[begin])) {
        ++begin;
    }
    if (begin == end || line[begin] == '#') {
        return CompatibilityLine::Skip;
    }
    std::string const key = kSslBackwardCompatibility;
    if (line.compare(begin, key.size(), key) != 0 || end - begin < key.size()) {
        return CompatibilityLine::Skip;
    }
    std::size_t pos = begin + key.size();
    while (pos < end && isSpace(line[pos])) {
        ++pos;
    }
    // The prefix matched but no '=' follows it, and the scan ends there.
    if (pos == end || line[pos] != '=') {
        return CompatibilityLine::Stop;
    }
    ++pos;
    while (pos < end && isSpace(line[pos])) {
        ++pos;
    }
    return line.compare(pos, 4, "true") == 0 && end - pos >= 4 ? CompatibilityLine::True : CompatibilityLine::False;
}

void ConfigureServer(const std::string& root, const std::string& serverName)
{
    {
        Setup setup(root, serverName);
        setup.run();
    }
    CloseLogFile();
}

// A null buffer or a non-positive size returns at once and leaves the buffer untouched; otherwise
// it is emptied first, so an early return leaves an empty string.
void GetServerName(char* buffer, int size)
{
    if (buffer == nullptr || size <= 0) {
        return;
    }
    buffer[0] = '\0';
    std::size_t const capacity = static_cast<std::size_t>(size);
    unsigned low = 0;
    unsigned high = 0;
    const int rc = qv::win32::startSocketLibrary(low, high);
    if (rc != 0) {
        std::snprintf(buffer, capacity, "winsock init error %d", rc);
        return;
    }
    int error = 0;
    // Only version 2.2 of the socket library is accepted; any other version it reports becomes an
    // error text.
    if (low != 2 || high != 2) {
        std::snprintf(buffer, capacity, "winsock %u.%u not supported", low, high);
    } else if (!qv::win32::hostName(buffer, size, error)) {
        std::snprintf(buffer, capacity, "gethostname returned %d", error);
    }
    // Reached only after a successful start, because a failed start returns above.
    qv::win32::stopSocketLibrary();
}

} // namespace cimsrvsetup

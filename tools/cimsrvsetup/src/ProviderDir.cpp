/*
 * Finds the shared property file under the common program files folder, follows a link in its
 * place to the file at its end, reads that file's providerDir list, replaces the entry naming the
 * old agent bin folder with the current agent's bin folder, and writes the list back.
 * UpdateProviderDir runs these steps in that order. The agent bin folder comes from the machine's
 * Root registry value or, when that is missing or empty, from the program files folder. Reading
 * and writing catch their exceptions, so a failure comes back as false or as a fallback list.
 */
#include "ProviderDir.h"
#include "SetupLog.h"

#include <wmicmn/PropertyFile.h>

#include <qv/win32_setup.h>

#include <cstdio>
#include <exception>

namespace cimsrvsetup {

const wchar_t* const kAgentRootKey = L"Software\\QVO\\Helmar\\Platform\\CurrentVersion";
const wchar_t* const kAgentRootValue = L"Root";

namespace {

const wchar_t* const kProviderDirKey = L"providerDir";
// Compared against a lowercased copy of each entry, so it must stay all lowercase.
const wchar_t* const kOldAgentBinDir = L"\\qvo\\helmar\\cimom\\bin";
const wchar_t* const kSharedPropertyFile = L"qvo\\zul\\cimom\\data\\wmia.properties";
const wchar_t* const kDefaultAgentBinDir = L"QVO\\Helmar\\cimom\\bin";
// Byte limit handed to readMachineValue for the Root value.
const unsigned kRootValueBytes = 1024;
std::size_t const kEnvironmentLength = 1023;
std::size_t const kModulePathLength = 260;

// True for a trailing '\' or '/', false for an empty path.
bool endsWithSeparator(const std::wstring& path)
{
    return !path.empty() && (path.back() == L'\\' || path.back() == L'/');
}

std::wstring withBackslash(std::wstring path)
{
    // "C:\a" becomes "C:\a\", "C:/a/" stays as it is, and an empty path becomes "\".
    if (!endsWithSeparator(path)) {
        path += L'\\';
    }
    return path;
}

// An environment variable, at most 1023 characters of it; when it is missing or empty, the
// shell's folder of the same meaning.
std::wstring folderVariable(const char* name, qv::win32::ShellFolder folder)
{
    std::string value;
    if (qv::win32::getEnvironment(name, value) && !value.empty()) {
        return qv::win32::widen(value.substr(0, kEnvironmentLength));
    }
    return qv::win32::shellFolder(folder);
}

} // namespace

// Skips each run of ';' and ' ' before an entry, then takes text up to the next ';'; " ;a b; ;c "
// gives "a b" and "c ", and empty text gives an empty list.
DirList SplitList(const std::wstring& text)
{
    DirList list;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == L';' || text[pos] == L' ')) {
            ++pos;
        }
        if (pos == text.size()) {
            break;
        }
        std::size_t const end = text.find(L';', pos);
        std::size_t const stop = end == std::wstring::npos ? text.size() : end;
        list.push_back(text.substr(pos, stop - pos));
        pos = stop;
    }
    return list;
}

DirList ReadProviderDir(const std::wstring& propertyFilePath)
{
    std::wstring value;
    try {
        WMIA::PropertyFile file{WMIA::File::Path(propertyFilePath)};
        file.open(WMIA::PropertyFile::Read);
        value = file.getValue(kProviderDirKey);
        file.close();
    } catch (...) {
        // Any failure to open or read counts the same as a missing key.
        value.clear();
    }
    if (value.empty()) {
        // With no value, this module's own folder becomes the only entry.
        value = GetModuleDir();
    }
    // Cuts at the first embedded NUL before splitting.
    return SplitList(value.substr(0, value.find(L'\0')));
}

bool WriteProviderDir(const std::wstring& propertyFilePath, const DirList& list)
{
    // Joined with ';' and no spaces; an empty list writes an empty value.
    std::wstring joined;
    for (const std::wstring& entry : list) {
        if (!joined.empty()) {
            joined += L';';
        }
        joined += entry;
    }
    std::printf("Updating providerDir = %s\n", qv::win32::narrow(joined).c_str());
    try {
        WMIA::PropertyFile file{WMIA::File::Path(propertyFilePath)};
        file.open(WMIA::PropertyFile::ReadWrite);
        file.setValue(kProviderDirKey, joined);
        file.close();
        return true;
    } catch (const std::exception& e) {
        LogMessage("The property file %s cannot be updated: %s\n", qv::win32::narrow(propertyFilePath).c_str(),
                   e.what());
    } catch (...) {
        LogMessage("The property file %s cannot be updated\n", qv::win32::narrow(propertyFilePath).c_str());
    }
    return false;
}

bool ReplaceOldAgentEntry(DirList& list, const std::wstring& newEntry)
{
    // Only the first match is replaced, and the result tells whether one was found; only ASCII A–Z
    // is lowered, so "C:\QVO\Helmar\cimom\bin" matches.
    for (std::wstring& entry : list) {
        std::wstring lowered = entry;
        for (wchar_t& c : lowered) {
            if (c >= L'A' && c <= L'Z') {
                c = static_cast<wchar_t>(c - L'A' + L'a');
            }
        }
        if (lowered.find(kOldAgentBinDir) != std::wstring::npos) {
            entry = newEntry;
            return true;
        }
    }
    return false;
}

std::wstring SharedPropertyFilePath()
{
    std::wstring const folder = folderVariable("CommonProgramFiles", qv::win32::ShellFolder::CommonProgramFiles);
    // An empty folder gives an empty path, which makes UpdateProviderDir return false.
    return folder.empty() ? std::wstring() : withBackslash(folder) + kSharedPropertyFile;
}

bool UpdateProviderDir()
{
    std::wstring const name = SharedPropertyFilePath();
    if (name.empty()) {
        return false;
    }
    // A link in the file's place (kept by an administrator) stays: the file at its end is updated.
    // That end's name must pass through the wide path unchanged, or another file would be written.
    std::string target;
    qv::win32::ErrorCode error = 0;
    // Converting the target to wide and back must reproduce it byte for byte.
    if (!qv::win32::finalPath(qv::win32::narrow(name), target, error) ||
        qv::win32::narrow(qv::win32::widen(target)) != target) {
        LogMessage("The link %s names no regular file (%d)\n", qv::win32::narrow(name).c_str(),
                   static_cast<int>(error));
        return false;
    }
    std::wstring const path = qv::win32::widen(target);
    DirList list = ReadProviderDir(path);
    // The result is ignored: without an old entry the list is written back as it was read.
    ReplaceOldAgentEntry(list, GetAgentBinDir());
    return WriteProviderDir(path, list);
}

std::wstring GetModuleDir()
{
    // Cut to 260 characters before the last '\' or '/' is sought; "C:\x\setup.dll" gives "C:\x\",
    // and a name without a separator gives "\".
    std::wstring const fileName = qv::win32::moduleFileName().substr(0, kModulePathLength);
    std::printf("fileName is %s\n", qv::win32::narrow(fileName).c_str());
    std::size_t const slash = fileName.find_last_of(L"\\/");
    std::wstring directory = slash == std::wstring::npos ? std::wstring() : fileName.substr(0, slash + 1);
    return withBackslash(directory);
}

std::wstring GetAgentBinDir()
{
    std::wstring root;
    // A failed read or an empty Root falls back to the program files folder.
    if (!qv::win32::readMachineValue(kAgentRootKey, kAgentRootValue, kRootValueBytes, root) || root.empty()) {
        return GetDefaultAgentBinDir();
    }
    // A Root of "D:\Agent" gives "D:\Agent\cimom\bin".
    return withBackslash(root) + L"cimom\\bin";
}

std::wstring GetDefaultAgentBinDir()
{
    // A ProgramFiles of "C:\Program Files" gives "C:\Program Files\QVO\Helmar\cimom\bin".
    return withBackslash(folderVariable("ProgramFiles", qv::win32::ShellFolder::ProgramFiles)) + kDefaultAgentBinDir;
}

} // namespace cimsrvsetup

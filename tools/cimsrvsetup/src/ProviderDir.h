// The providerDir entry of the CIM server's shared property file: the old agent's provider
// directory replaced by the current agent's one.
#ifndef CIMSRVSETUP_PROVIDERDIR_H
#define CIMSRVSETUP_PROVIDERDIR_H

#include <string>
#include <vector>

namespace cimsrvsetup {

using DirList = std::vector<std::wstring>;

// Entries between ';' separators: blanks and ';' before an entry are skipped; an entry keeps its
// inner and trailing blanks; no entry is empty.
DirList SplitList(const std::wstring& text);

// The entries of providerDir in the property file; the host executable's directory when the
// file cannot be read or has no value.
DirList ReadProviderDir(const std::wstring& propertyFilePath);
// Joins the entries with ';' and writes them as providerDir; false when writing fails.
bool WriteProviderDir(const std::wstring& propertyFilePath, const DirList& list);

// Replaces the first entry that names the old agent's cimom bin directory (ASCII case ignored)
// by newEntry; true when one was replaced.
bool ReplaceOldAgentEntry(DirList& list, const std::wstring& newEntry);

// The shared property file: "<CommonProgramFiles>\qvo\zul\cimom\data\wmia.properties"; empty
// when the system names no common program files folder.
std::wstring SharedPropertyFilePath();
// Reads providerDir from the shared property file, replaces the old agent's entry and writes
// the list back; false when writing failed. When the shared file's name is a link, the file at
// the end of its links is updated and the link stays; a link that ends in no regular file is
// logged and nothing is written.
bool UpdateProviderDir();

// Directory of the host process's executable, ending in a folder separator.
std::wstring GetModuleDir();
// The current agent's bin directory: "<registry Root>\cimom\bin", else the default.
std::wstring GetAgentBinDir();
// "<ProgramFiles>\QVO\Helmar\cimom\bin".
std::wstring GetDefaultAgentBinDir();

// The registry key and value that hold the agent's installation root (under HKEY_LOCAL_MACHINE).
extern const wchar_t* const kAgentRootKey;
extern const wchar_t* const kAgentRootValue;

} // namespace cimsrvsetup

#endif

// Replacing a whole file in one step, as editors and package managers do: the new contents go
// into a temporary file beside the old one, made under a name of its own (created exclusively,
// never through a link planted there) and given the old file's owner and rights before any byte
// goes in; the temporary file is flushed to disk, renamed over the old one, and the folder is
// flushed after. A reader, a power loss or a kill mid-write finds the old contents or the new,
// never a mix and never an empty file.
//
// Temporary files are named "<file>.~new." followed by six letters or digits.
#ifndef QV_REPLACEFILE_H
#define QV_REPLACEFILE_H

#include <algorithm>
#include <cstddef>
#include <string>

namespace qv {

// A path as the system takes it: wide characters in the Windows form, bytes on Linux.
#if defined(_WIN32)
using FilePath = std::wstring;
#else
using FilePath = std::string;
#endif

// The length of what a temporary file's name adds to the name of the file it replaces.
constexpr std::size_t kTemporarySuffixLength = 12;

// True when `name` is `stem` followed by ".~new." and six ASCII letters or digits, the form of
// the temporary files that replace the file named `stem`. Any other name (another file's
// temporary file, a name one character away from the form) gives false.
template <class Char>
bool isTemporaryOf(const std::basic_string<Char>& name, const std::basic_string<Char>& stem)
{
    static constexpr Char mark[] = {'.', '~', 'n', 'e', 'w', '.', 0};
    if (name.size() != stem.size() + kTemporarySuffixLength || name.compare(0, stem.size(), stem) != 0 ||
        name.compare(stem.size(), 6, mark) != 0) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size() + 6), name.end(), [](Char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// True when the path's last characters have the form of a temporary file of some file.
template <class Char>
bool hasTemporaryForm(const std::basic_string<Char>& path)
{
    return path.size() > kTemporarySuffixLength &&
           isTemporaryOf(path, path.substr(0, path.size() - kTemporarySuffixLength));
}

// How the new file takes the owner of the file it replaces (Linux: owner and group).
enum class OwnerRule {
    // Kept, or nothing is written (a process that may not give files away fails unless the file
    // is its own already).
    Required,
    // Kept where the process may; otherwise the new file is the writer's, with the old group where
    // the writer belongs to it.
    WhereAllowed,
};

// Gives a file this process has just made (open as `handle`: a descriptor on Linux, a HANDLE in
// the Windows form) the owner and rights of `model`, before anything is written into it. Linux:
// owner and group (by the rule), then the mode. Windows: the access list (and whether it
// inherits), then the owner and group where the process may. False with the reason when a part
// that must be kept cannot be set.
bool giveRightsOf(const FilePath& model, const FilePath& made, void* handle, OwnerRule rule, std::string& reason);

// One replacement of one file.
class FileReplacement {
public:
    FileReplacement() = default;
    // A replacement that was not committed removes its temporary file.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Makes the temporary file beside `target`. When `removeLeftovers`, temporary files of
    // `target` left by writers that died first are removed (only names of the temporary form of
    // that very file; a link there is removed itself): the caller must know that no other writer
    // of `target` is at work. When a regular file has the target's name, the temporary file
    // takes its owner and rights (giveRightsOf). Otherwise (nothing there, or a link, a FIFO or a
    // device, which the rename replaces itself and never follows) Linux makes the new file with
    // `newFileMode` less the umask and Windows gives it the folder's inherited access list. A
    // folder at the target's name is refused. False with the reason.
    bool create(const FilePath& target, OwnerRule rule, bool removeLeftovers, unsigned newFileMode,
                std::string& reason);
    // Appends the bytes to the temporary file.
    bool write(const void* bytes, std::size_t size, std::string& reason);
    // Flushes the temporary file to disk, renames it over the target in one step, and flushes the
    // folder. False with the reason; the target is then as it was and the temporary file is gone.
    bool commit(std::string& reason);
    // Removes the temporary file (nothing when there is none).
    void abandon();

    // The temporary file's path (empty before create).
    const FilePath& temporary() const { return temporary_; }
    // The system's code for the last failure of commit (errno on Linux, the Windows error code in
    // the Windows form); 0 when that failure had none.
    unsigned long error() const { return error_; }

private:
    // Creates temporary_ exclusively with the permission bits `mode` (Linux); `taken` when the
    // name was taken.
    bool makeTemporary(unsigned mode, bool& taken, std::string& reason);
    void* nativeHandle() const;

    FilePath target_;
    FilePath temporary_;
    std::size_t written_ = 0;
    unsigned long error_ = 0;
    std::size_t failWritesAfter_ = static_cast<std::size_t>(-1);
#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// The whole replacement in one call: create (OwnerRule and leftovers as given), write, commit.
bool replaceFileContents(const FilePath& target, const std::string& bytes, OwnerRule rule, bool removeLeftovers,
                         unsigned newFileMode, std::string& reason);

} // namespace qv

#endif

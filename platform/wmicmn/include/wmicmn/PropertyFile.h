// The CIM server's property files: lines "key = value", comments ('#') and blank lines.
#ifndef WMICMN_PROPERTYFILE_H
#define WMICMN_PROPERTYFILE_H

#include <cstddef>
#include <stdexcept>
#include <string>

namespace WMIA {

namespace File {

// A file's path, kept as given.
class Path {
public:
    explicit Path(const std::wstring& path) : path_(path) {}
    const std::wstring& str() const { return path_; }

private:
    std::wstring path_;
};

} // namespace File

// A failure of a property file operation.
class PropertyFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PropertyFile {
public:
    // Open modes: read the file, or read it (if it exists) and write values back.
    static const int Read = 1;
    static const int ReadWrite = 3;

    explicit PropertyFile(const File::Path& path);

    // Reads the file: a regular file (not a link) of at most kMaxFileBytes bytes. ReadWrite also
    // accepts a file that does not exist yet. Throws PropertyFileError, with the reason in what(),
    // when the file cannot be read or the mode is unknown.
    void open(int mode);
    // The value of the key's first line; empty when no line has the key. Throws when not open.
    std::wstring getValue(const std::wstring& key) const;
    // Sets the key's first line to "key=value" (or adds that line) and writes the file at once
    // through a new file moved onto it (qv/replacefile.h), made with the file's owner and access
    // (owner, group and mode; access list) before any byte and flushed before the move. Every
    // other byte stays as it was, line ends included. Throws, with the reason in what(), when not
    // open for writing or writing fails; the file is then as it was.
    void setValue(const std::wstring& key, const std::wstring& value);
    void close();

    // The key and value of one line; false for a comment, a blank line or a line without '='.
    static bool parseLine(const std::wstring& line, std::wstring& key, std::wstring& value);

    static const std::size_t kMaxFileBytes = 1024 * 1024;

private:
    // Where the key's first line is in the file's bytes: its text, without its line end.
    bool findLine(const std::wstring& key, std::size_t& begin, std::size_t& end) const;

    File::Path path_;
    int mode_ = 0;
    std::string content_;
};

} // namespace WMIA

#endif

// The CIM server's property files: lines "key = value", comments ('#') and blank lines.
#ifndef WMICMN_PROPERTYFILE_H
#define WMICMN_PROPERTYFILE_H

#include <stdexcept>
#include <string>
#include <vector>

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

    // Reads the file. ReadWrite also accepts a file that does not exist yet. Throws
    // PropertyFileError when the file cannot be read or the mode is unknown.
    void open(int mode);
    // The value of the key's first line; empty when no line has the key. Throws when not open.
    std::wstring getValue(const std::wstring& key) const;
    // Sets the key's first line to the value (or adds a line) and writes the file at once, whole,
    // through a new file moved onto it. Throws when not open for writing or writing fails.
    void setValue(const std::wstring& key, const std::wstring& value);
    void close();

    // The key and value of one line; false for a comment, a blank line or a line without '='.
    static bool parseLine(const std::wstring& line, std::wstring& key, std::wstring& value);

private:
    File::Path path_;
    int mode_ = 0;
    std::vector<std::wstring> lines_;
};

} // namespace WMIA

#endif

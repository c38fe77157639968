#include <wmicmn/PropertyFile.h>

#include <qv/replacefile.h>
#include <qv/win32_setup.h>

#include <cstdio>
#include <memory>
#include <string>

namespace WMIA {

namespace {

bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

std::wstring trim(const std::wstring& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Why a file could not be opened for reading, for the caller's log.
std::string openFailure(qv::win32::ErrorCode error)
{
    if (error == qv::win32::kErrorNotRegularFile) {
        return "cannot read it: not a regular file";
    }
    return "cannot read it (system error " + std::to_string(error) + ")";
}

// A property file made anew is readable by everyone (less the umask), as the server's files are.
const unsigned kNewFileMode = 0666;

} // namespace

PropertyFile::PropertyFile(const File::Path& path) : path_(path) {}

bool PropertyFile::parseLine(const std::wstring& line, std::wstring& key, std::wstring& value)
{
    std::wstring const text = trim(line);
    if (text.empty() || text[0] == L'#') {
        return false;
    }
    std::size_t const equals = text.find(L'=');
    if (equals == std::wstring::npos) {
        return false;
    }
    key = trim(text.substr(0, equals));
    value = trim(text.substr(equals + 1));
    return true;
}

void PropertyFile::open(int mode)
{
    if (mode != Read && mode != ReadWrite) {
        throw PropertyFileError("unknown open mode");
    }
    content_.clear();
    qv::win32::ErrorCode error = 0;
    FilePtr file(qv::win32::openRegularFile(qv::win32::narrow(path_.str()), "rb", error));
    if (!file) {
        if (mode != ReadWrite || error != qv::win32::kErrorFileNotFound) {
            throw PropertyFileError(openFailure(error));
        }
    } else {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
            if (content_.size() + n > kMaxFileBytes) {
                throw PropertyFileError("cannot read it: larger than " + std::to_string(kMaxFileBytes) + " bytes");
            }
            content_.append(buffer, n);
        }
        if (std::ferror(file.get())) {
            throw PropertyFileError("cannot read it: a read failed part way");
        }
    }
    mode_ = mode;
}

bool PropertyFile::findLine(const std::wstring& key, std::size_t& begin, std::size_t& end) const
{
    std::size_t start = 0;
    while (start < content_.size()) {
        std::size_t next = content_.find('\n', start);
        std::size_t stop = next == std::string::npos ? content_.size() : next;
        next = next == std::string::npos ? content_.size() : next + 1;
        if (stop > start && content_[stop - 1] == '\r') {
            --stop;
        }
        std::wstring k;
        std::wstring v;
        if (parseLine(qv::win32::widen(content_.substr(start, stop - start)), k, v) && k == key) {
            begin = start;
            end = stop;
            return true;
        }
        start = next;
    }
    return false;
}

std::wstring PropertyFile::getValue(const std::wstring& key) const
{
    if (mode_ == 0) {
        throw PropertyFileError("the property file is not open");
    }
    std::size_t begin = 0;
    std::size_t end = 0;
    if (!findLine(key, begin, end)) {
        return std::wstring();
    }
    std::wstring k;
    std::wstring v;
    parseLine(qv::win32::widen(content_.substr(begin, end - begin)), k, v);
    return v;
}

void PropertyFile::setValue(const std::wstring& key, const std::wstring& value)
{
    if (mode_ != ReadWrite) {
        throw PropertyFileError("the property file is not open for writing");
    }
    // One line a key: a line break in a key or value would add lines of its own to the file.
    if ((key + value).find_first_of(L"\r\n") != std::wstring::npos) {
        throw PropertyFileError("a property key or value holds a line break");
    }
    std::string const newLine = qv::win32::narrow(key + L"=" + value);
    std::string content = content_;
    std::size_t begin = 0;
    std::size_t end = 0;
    if (findLine(key, begin, end)) {
        content.replace(begin, end - begin, newLine);
    } else {
        // A new last line ends as the file's first line does.
        std::size_t const firstEnd = content.find('\n');
        std::string const lineEnd = firstEnd != std::string::npos && firstEnd > 0 && content[firstEnd - 1] == '\r'
                                        ? std::string("\r\n")
                                        : std::string("\n");
        if (!content.empty() && content.back() != '\n') {
            content += lineEnd;
        }
        content += newLine + lineEnd;
    }

    // The new file has the old one's owner, group and rights before any byte goes in, and takes
    // its place in one step; temporary files of this file that a run which died left are removed
    // first (the setup runs one at a time).
    std::string reason;
    if (!qv::replaceFileContents(qv::win32::replacementPath(qv::win32::narrow(path_.str())), content,
                                 qv::OwnerRule::Required, true, kNewFileMode, reason)) {
        throw PropertyFileError("cannot write it: " + reason);
    }
    content_ = content;
}

void PropertyFile::close()
{
    mode_ = 0;
    content_.clear();
}

} // namespace WMIA

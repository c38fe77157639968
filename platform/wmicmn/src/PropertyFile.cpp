#include <wmicmn/PropertyFile.h>

#include <qv/win32_setup.h>

#include <cstdio>
#include <memory>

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
    lines_.clear();
    // A property file is small: what is not a regular file, or is larger than this, is not read.
    constexpr std::size_t maximumPropertyFile = 4u * 1024u * 1024u;
    std::string content;
    std::string reason;
    const qv::ReadResult read = qv::win32::readWholeFile(path_.str(), maximumPropertyFile, content, reason);
    if (read == qv::ReadResult::Refused || read == qv::ReadResult::CannotOpen ||
        (read == qv::ReadResult::Missing && mode != ReadWrite)) {
        throw PropertyFileError("cannot read the property file");
    }
    if (read == qv::ReadResult::Read) {
        std::size_t start = 0;
        while (start < content.size()) {
            std::size_t end = content.find('\n', start);
            if (end == std::string::npos) {
                end = content.size();
            }
            std::string line = content.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines_.push_back(qv::win32::widen(line));
            start = end + 1;
        }
    }
    mode_ = mode;
}

std::wstring PropertyFile::getValue(const std::wstring& key) const
{
    if (mode_ == 0) {
        throw PropertyFileError("the property file is not open");
    }
    for (const std::wstring& line : lines_) {
        std::wstring k;
        std::wstring v;
        if (parseLine(line, k, v) && k == key) {
            return v;
        }
    }
    return std::wstring();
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
    std::wstring const newLine = key + L"=" + value;
    bool replaced = false;
    for (std::wstring& line : lines_) {
        std::wstring k;
        std::wstring v;
        if (parseLine(line, k, v) && k == key) {
            line = newLine;
            replaced = true;
            break;
        }
    }
    if (!replaced) {
        lines_.push_back(newLine);
    }

    std::string const path = qv::win32::narrow(path_.str());
    std::string const temporary = path + ".new";
    {
        FilePtr out(qv::win32::openFile(temporary, "wb"));
        if (!out) {
            throw PropertyFileError("cannot write the property file");
        }
        bool written = true;
        for (const std::wstring& line : lines_) {
            std::string const text = qv::win32::narrow(line) + "\n";
            written = written && std::fwrite(text.data(), 1, text.size(), out.get()) == text.size();
        }
        if (std::fclose(out.release()) != 0 || !written) {
            qv::win32::ErrorCode ignored = 0;
            qv::win32::deleteFile(temporary, ignored);
            throw PropertyFileError("cannot write the property file");
        }
    }
    qv::win32::ErrorCode error = 0;
    if (!qv::win32::replaceFile(temporary, path, error)) {
        qv::win32::deleteFile(temporary, error);
        throw PropertyFileError("cannot replace the property file");
    }
}

void PropertyFile::close()
{
    mode_ = 0;
    lines_.clear();
}

} // namespace WMIA

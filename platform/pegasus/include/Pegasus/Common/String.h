// Text of 16-bit characters (UTF-16 code units), as CIM names and values carry it.
#ifndef PEGASUS_COMMON_STRING_H
#define PEGASUS_COMMON_STRING_H

#include <Pegasus/Common/Config.h>

#include <iosfwd>
#include <string>

namespace Pegasus {

// A NUL-terminated UTF-8 copy of a String.
class PEGASUS_COMMON_API CString {
public:
    CString() = default;
    explicit CString(std::string text) : text_(std::move(text)) {}
    operator const char*() const { return text_.c_str(); }
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

class PEGASUS_COMMON_API String {
public:
    static const String EMPTY;

    String() = default;
    // From UTF-8 text (up to its NUL); an ill-formed sequence becomes U+FFFD.
    String(const char* text);
    String(const char* text, Uint32 size);
    String(const Char16* text);
    String(const Char16* text, Uint32 size);

    Uint32 size() const { return static_cast<Uint32>(data_.size()); }
    // The characters followed by a NUL.
    const Char16* getChar16Data() const { return data_.c_str(); }
    Char16 operator[](Uint32 index) const;
    Char16& operator[](Uint32 index);

    void reserveCapacity(Uint32 capacity) { data_.reserve(capacity); }
    void clear() { data_.clear(); }
    String& append(Char16 c)
    {
        data_.push_back(c);
        return *this;
    }
    String& append(const Char16* text, Uint32 size)
    {
        data_.append(text, size);
        return *this;
    }
    String& append(const String& text)
    {
        data_.append(text.data_);
        return *this;
    }
    void remove(Uint32 index, Uint32 size = PEG_NOT_FOUND);
    String subString(Uint32 index, Uint32 length = PEG_NOT_FOUND) const;
    Uint32 find(Char16 c, Uint32 index = 0) const;
    void toLower();

    // UTF-8; an unpaired surrogate becomes U+FFFD.
    CString getCString() const;

    static int compare(const String& a, const String& b);
    // Compares with ASCII letters folded to lower case.
    static int compareNoCase(const String& a, const String& b);
    static Boolean equal(const String& a, const String& b) { return a.data_ == b.data_; }
    static Boolean equalNoCase(const String& a, const String& b) { return compareNoCase(a, b) == 0; }

    const std::u16string& u16() const { return data_; }

private:
    std::u16string data_;
};

PEGASUS_COMMON_API Boolean operator==(const String& a, const String& b);
PEGASUS_COMMON_API Boolean operator!=(const String& a, const String& b);
PEGASUS_COMMON_API Boolean operator<(const String& a, const String& b);
PEGASUS_COMMON_API String operator+(const String& a, const String& b);

} // namespace Pegasus

#endif

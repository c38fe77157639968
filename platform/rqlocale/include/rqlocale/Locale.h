// The agent's localization library: the language in use, the resource library of each language
// and the texts it holds.
#ifndef RQLOCALE_LOCALE_H
#define RQLOCALE_LOCALE_H

#include <qv/export.h>

#include <string>

#if defined(RQLOCALE_BUILD)
#define RQLOCALE_API QV_DLL_EXPORT
#else
#define RQLOCALE_API QV_DLL_IMPORT
#endif

namespace RQ {

class RQLOCALE_API Locale {
public:
    // The language in use: the setting QV_LANGUAGE when given, else "en".
    static std::string getLanguageId();
    // The resource library `library` of a language: the file "qvres<library>_<language>.txt" in
    // the folder QV_RESOURCE_DIR. Empty when the setting is not an absolute folder (then the texts
    // built into this library answer); never a file of the working directory.
    static std::wstring getResourceLibrary(unsigned library, const std::string& language);
};

// One text of a resource library. A library file holds "NAME=text" lines (UTF-8); a name it does
// not hold, a line longer than 4096 bytes, or a library that cannot be read (missing, or anything
// but a regular file; only its first MiB is read) gives the built-in English text of the name,
// and a name without one gives the name itself.
class RQLOCALE_API ResourceString {
public:
    ResourceString(const std::wstring& library, const std::wstring& name);
    ~ResourceString();
    ResourceString(const ResourceString&) = delete;
    ResourceString& operator=(const ResourceString&) = delete;

    const wchar_t* c_str() const { return text_.c_str(); }
    const std::wstring& text() const { return text_; }

private:
    std::wstring text_;
};

} // namespace RQ

#endif

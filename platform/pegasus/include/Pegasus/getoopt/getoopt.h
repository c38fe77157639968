// The command-line option parser: one-letter flags ("-f value", "-fvalue", "-vx" grouped) and
// long flags ("--help"), declared by a flag specification such as "f:l:v" (a letter followed by
// the designator ':' takes a value).
#ifndef PEGASUS_GETOOPT_GETOOPT_H
#define PEGASUS_GETOOPT_GETOOPT_H

#include <Pegasus/Common/Array.h>
#include <Pegasus/Common/String.h>

namespace Pegasus {

// One item of a parsed command line.
class PEGASUS_COMMON_API Optarg {
public:
    enum opttype { FLAG, LONGFLAG, REGULAR };

    Optarg() = default;
    Optarg(const String& name, opttype type, const String& value) : name_(name), type_(type), value_(value) {}

    // The flag letter or long flag name; empty for a regular argument.
    const String& getName() const { return name_; }
    const String& getopt() const { return name_; }
    opttype getType() const { return type_; }
    Boolean isFlag() const { return type_ == FLAG; }
    Boolean isLongFlag() const { return type_ == LONGFLAG; }
    // The flag's value, or the text of a regular argument.
    const String& Value() const { return value_; }

private:
    String name_;
    opttype type_ = REGULAR;
    String value_;
};

class PEGASUS_COMMON_API getoopt {
public:
    enum argtype { NOARG, MUSTHAVEARG };

    explicit getoopt(const char* flagspec = nullptr, char designator = ':');

    Boolean addFlagspec(const String& flagspec);
    Boolean addLongFlagspec(const String& name, argtype type);

    // Parses argv[1] to argv[argc-1]; false when it found errors (getErrorStrings).
    Boolean parse(Uint32 argc, char** argv);
    Boolean hasErrors() const { return errors_.size() != 0; }
    const Array<String>& getErrorStrings() const { return errors_; }

    Uint32 size() const { return items_.size(); }
    const Optarg& operator[](Uint32 index) const { return items_[index]; }
    // How often the flag letter or long flag occurs.
    Uint32 isSet(char flag) const;
    Uint32 isSet(const String& longFlag) const;

private:
    struct Spec {
        String name;
        Boolean isLong;
        argtype type;
    };
    const Spec* find(const String& name, Boolean isLong) const;

    char designator_;
    Array<Spec> specs_;
    Array<Optarg> items_;
    Array<String> errors_;
};

} // namespace Pegasus

#endif

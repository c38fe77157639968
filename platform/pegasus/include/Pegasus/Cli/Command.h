// The base of the command-line programs and the exceptions of their command-line checks.
#ifndef PEGASUS_CLI_COMMAND_H
#define PEGASUS_CLI_COMMAND_H

#include <Pegasus/Common/Exception.h>

#include <ostream>

namespace Pegasus {

class PEGASUS_COMMON_API Command {
public:
    static const Uint32 RC_SUCCESS = 0;
    static const Uint32 RC_ERROR = 1;

    virtual ~Command();
    // Parses and checks the command line; throws the CommandFormatException family.
    virtual void setCommand(Uint32 argc, char* argv[]) = 0;
    // Carries out the command; returns the exit code.
    virtual Uint32 execute(std::ostream& outPrintWriter, std::ostream& errPrintWriter) = 0;

    const String& getUsage() const { return usage_; }

protected:
    void setUsage(const String& usage) { usage_ = usage; }

private:
    String usage_;
};

class PEGASUS_COMMON_API CommandException : public Exception {
public:
    explicit CommandException(const String& message);
};

// A command line that breaks the command's syntax.
class PEGASUS_COMMON_API CommandFormatException : public CommandException {
public:
    explicit CommandFormatException(const String& message);
};

// An option that is not allowed where it stands: a flag letter or a long option's name.
class PEGASUS_COMMON_API UnexpectedOptionException : public CommandFormatException {
public:
    explicit UnexpectedOptionException(char option);
    explicit UnexpectedOptionException(const String& longOption);
};

class PEGASUS_COMMON_API UnexpectedArgumentException : public CommandFormatException {
public:
    explicit UnexpectedArgumentException(const String& argument);
};

class PEGASUS_COMMON_API DuplicateOptionException : public CommandFormatException {
public:
    explicit DuplicateOptionException(char option);
};

class PEGASUS_COMMON_API MissingOptionException : public CommandFormatException {
public:
    explicit MissingOptionException(char option);
};

} // namespace Pegasus

#endif

/*
 * Defines the command-line exception types and the getoopt option parser. getoopt gathers option
 * specs from a short-flag string, in which a letter followed by the designator takes a value, and
 * from long names. parse then walks argv once, appending flags, long flags and plain words to
 * items_ and problems to errors_. isSet counts matching items afterwards. parse clears both lists
 * first, so results reflect only the latest call, and specs have to be added before it runs.
 */
#include <Pegasus/Cli/Command.h>
#include <Pegasus/getoopt/getoopt.h>

#include <cstring>

namespace Pegasus {

namespace {

// Builds "-x" from an option letter, so each message shows the flag as typed.
String flagText(char option)
{
    const char text[] = {'-', option, '\0'};
    return String(text);
}

} // namespace

Command::~Command() = default;

CommandException::CommandException(const String& message) : Exception(message) {}

CommandFormatException::CommandFormatException(const String& message) : CommandException(message) {}

// The message is prefixed to the flag text; option 'v' gives "Unexpected option: -v".
UnexpectedOptionException::UnexpectedOptionException(char option)
    : CommandFormatException(String("Unexpected option: ") + flagText(option))
{
}

// The "--" is added here, so longOption is passed without dashes.
UnexpectedOptionException::UnexpectedOptionException(const String& longOption)
    : CommandFormatException(String("Unexpected option: --") + longOption)
{
}

UnexpectedArgumentException::UnexpectedArgumentException(const String& argument)
    : CommandFormatException(String("Unexpected argument: ") + argument)
{
}

DuplicateOptionException::DuplicateOptionException(char option)
    : CommandFormatException(String("Duplicate option: ") + flagText(option))
{
}

MissingOptionException::MissingOptionException(char option)
    : CommandFormatException(String("Missing required option: ") + flagText(option))
{
}

// getoopt ------------------------------------------------------------------------------------

getoopt::getoopt(const char* flagspec, char designator) : designator_(designator)
{
    // A null spec leaves specs_ empty; options can still be added afterwards.
    if (flagspec != nullptr) {
        addFlagspec(String(flagspec));
    }
}

Boolean getoopt::addFlagspec(const String& flagspec)
{
    for (Uint32 i = 0; i < flagspec.size(); ++i) {
        const Char16 c = flagspec[i];
        // The designator, '-', a space or control character, or a non-ASCII character rejects the
        // spec; letters appended before the bad one stay in specs_.
        if (c == Char16(designator_) || c == u'-' || c > 0x7F || c <= 0x20) {
            return false;
        }
        // With designator ':', the spec "ab:c" gives a and c without values and b with a required
        // one; the ++i below skips the designator.
        const Boolean takesValue = i + 1 < flagspec.size() && flagspec[i + 1] == Char16(designator_);
        specs_.append(Spec{String(&c, 1), false, takesValue ? MUSTHAVEARG : NOARG});
        if (takesValue) {
            ++i;
        }
    }
    return true;
}

Boolean getoopt::addLongFlagspec(const String& name, argtype type)
{
    // Rejecting an empty name means a bare "--" can never match a spec and is always reported as
    // unknown.
    if (name.size() == 0) {
        return false;
    }
    specs_.append(Spec{name, true, type});
    return true;
}

const getoopt::Spec* getoopt::find(const String& name, Boolean isLong) const
{
    // The first match wins, so a name added twice keeps the argument type of its first spec.
    for (const Spec& spec : specs_.items()) {
        if (spec.isLong == isLong && spec.name == name) {
            return &spec;
        }
    }
    return nullptr;
}

Boolean getoopt::parse(Uint32 argc, char** argv)
{
    items_.clear();
    errors_.clear();
    // argv[0], the program name, is skipped; a null entry is read as an empty word and becomes a
    // regular item.
    for (Uint32 i = 1; i < argc; ++i) {
        const char* const arg = argv[i] == nullptr ? "" : argv[i];
        // A word not starting with '-', or a lone "-", is a plain argument.
        if (arg[0] != '-' || arg[1] == '\0') {
            items_.append(Optarg(String(), Optarg::REGULAR, String(arg)));
            continue;
        }
        if (arg[1] == '-') {
            // The whole rest of the word is the name, so "--name=value" is looked up as
            // "name=value"; long options take values only from the next word.
            const String name(arg + 2);
            const Spec* const spec = find(name, true);
            if (spec == nullptr) {
                errors_.append(String("Unknown option: ") + String(arg));
            } else if (spec->type == MUSTHAVEARG) {
                if (i + 1 >= argc) {
                    errors_.append(String("Missing value for option: ") + String(arg));
                } else {
                    // The value word is consumed here, so it is not parsed as an option itself.
                    items_.append(Optarg(name, Optarg::LONGFLAG, String(argv[++i])));
                }
            } else {
                items_.append(Optarg(name, Optarg::LONGFLAG, String()));
            }
            continue;
        }
        // One or more flag letters; a letter that takes a value takes the rest of the word or
        // the next word.
        for (const char* p = arg + 1; *p != '\0'; ++p) {
            const char letter[] = {*p, '\0'};
            const Spec* const spec = find(String(letter), false);
            if (spec == nullptr) {
                errors_.append(String("Unknown option: -") + String(letter));
                // An unknown letter stops the scan of this word; later words are still parsed.
                break;
            }
            // Valueless flags can be grouped: "-ab" gives a and b.
            if (spec->type == NOARG) {
                items_.append(Optarg(spec->name, Optarg::FLAG, String()));
                continue;
            }
            // If b takes a value, "-bfoo" gives "foo" and "-b foo" consumes the next word; either
            // way the rest of this word is not scanned for letters.
            if (p[1] != '\0') {
                items_.append(Optarg(spec->name, Optarg::FLAG, String(p + 1)));
            } else if (i + 1 < argc && argv[i + 1] != nullptr) {
                items_.append(Optarg(spec->name, Optarg::FLAG, String(argv[++i])));
            } else {
                errors_.append(String("Missing value for option: -") + String(letter));
            }
            break;
        }
    }
    // True only if this call recorded no error, since errors_ was cleared at the start.
    return !hasErrors();
}

Uint32 getoopt::isSet(char flag) const
{
    const char letter[] = {flag, '\0'};
    const String name(letter);
    Uint32 count = 0;
    for (const Optarg& item : items_.items()) {
        // Repeats are counted, so "-v -v" gives 2 and a flag given once gives 1, which also reads
        // as true.
        count += item.isFlag() && item.getName() == name ? 1 : 0;
    }
    return count;
}

Uint32 getoopt::isSet(const String& longFlag) const
{
    Uint32 count = 0;
    for (const Optarg& item : items_.items()) {
        count += item.isLongFlag() && item.getName() == longFlag ? 1 : 0;
    }
    return count;
}

} // namespace Pegasus

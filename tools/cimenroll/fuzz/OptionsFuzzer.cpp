// The option parser and its checks over any command line (the input split at NUL bytes into
// arguments): setCommand either accepts it or throws the CommandFormatException family.
#include "CIMEnrollCommand.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> words{"cimenroll"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);

    Pegasus::CIMEnrollCommand command;
    try {
        command.setCommand(static_cast<Pegasus::Uint32>(words.size()), argv.data());
    } catch (const Pegasus::CommandFormatException&) {
    }
    return 0;
}

// fplist <folder>: loads every functional plug-in of the folder through the framework's loader
// and prints one line for each: library, node kind, version description ("-" when it has none).
#include <ic/CompositeFP.h>
#include <icframework/PlugInLoader.h>

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: fplist <plug-in folder>\n";
        return 2;
    }
    try {
        IC::InstrumentationControl framework;
        IC::PlugInLoader const loader(&framework);
        int status = 0;
        unsigned id = 0;
        for (std::string const& path : IC::findPlugIns(argv[1])) {
            std::string const name = IC::plugInName(path);
            try {
                auto const loaded = loader.load(path, ++id);
                auto const* composite = dynamic_cast<IC::CompositeFP const*>(loaded->opened().plugIn);
                auto const description = IC::readVersionDescription(path);
                std::cout << name << '\t';
                if (composite != nullptr && loaded->initialized().getStatus() == 0) {
                    std::cout << composite->getNodeKind();
                } else {
                    std::cout << '-';
                }
                std::cout << '\t' << description.value_or("-") << '\n';
            } catch (IC::PlugInLoadError const& e) {
                std::cerr << name << ": " << e.what() << '\n';
                status = 1;
            }
        }
        return status;
    } catch (std::exception const& e) {
        std::cerr << "fplist: " << e.what() << '\n';
        return 1;
    }
}

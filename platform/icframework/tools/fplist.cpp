// fplist <folder>: loads every functional plug-in of the folder through the framework's loader
// and prints one line for each: library, node kind, version description ("-" when it has none).
#include <ic/CompositeFP.h>
#include <icframework/PlugInLoader.h>

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    // A wrong argument count exits with 2, which keeps it apart from status 1, the code for
    // plug-ins that failed to load.
    if (argc != 2) {
        std::cerr << "usage: fplist <plug-in folder>\n";
        return 2;
    }
    try {
        IC::InstrumentationControl framework;
        IC::PlugInLoader const loader(&framework);
        int status = 0;
        // Incremented before each load, so the first plug-in gets id 1 and every load in the run
        // gets a distinct id.
        unsigned id = 0;
        for (const std::string& path : IC::findPlugIns(argv[1])) {
            std::string const name = IC::plugInName(path);
            try {
                const auto loaded = loader.load(path, ++id);
                const auto* composite = dynamic_cast<const IC::CompositeFP*>(loaded->opened().plugIn);
                const auto description = IC::readVersionDescription(path);
                std::cout << name << '\t';
                // The node kind is printed only for a CompositeFP whose initialization status is
                // 0; any other plug-in still gets its line, with "-" in that column.
                if (composite != nullptr && loaded->initialized().getStatus() == 0) {
                    std::cout << composite->getNodeKind();
                } else {
                    std::cout << '-';
                }
                std::cout << '\t' << description.value_or("-") << '\n';
            } catch (const IC::PlugInLoadError& e) {
                std::cerr << name << ": " << e.what() << '\n';
                status = 1;
            }
        }
        return status;
    } catch (const std::exception& e) {
        std::cerr << "fplist: " << e.what() << '\n';
        return 1;
    }
}

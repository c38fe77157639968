// bluelight_run: loads cmpibluelight into the CIM host with the upstream QvoRQ_BlueLight
// instances, lists the identification lights, sets the alarm state of the first one with
// SetAlarmState and shows the light nodes' AlarmState before and after, all in one process (the
// tree keeps written values for the life of the process only).
//   bluelight_run CLASSES UPSTREAM PROVIDER [STATE]
#include <cimhost/CimHost.h>
#include <cimhost/Format.h>
#include <instrenvelope/Instrumentation.h>

#include <exception>
#include <iostream>
#include <string>

namespace {

// Must match the namespace and class the provider serves, or the provider builds nothing for the
// request.
constexpr char kNamespace[] = "root/qvose";
constexpr char kClass[] = "Qvox_MgmtHwSystemIdentificationLight";

// Walks every BlueLight node with one cursor; a node whose AlarmState cannot be read prints "none"
// instead of 0.
void printLightNodes(const char* when)
{
    RQ::Instrumentation cursor;
    for (cursor.selectNode(RQ::NodeLexicon::BlueLight); cursor; ++cursor) {
        unsigned state = 0;
        std::string const shown =
            cursor.getProperty(RQ::NodeLexicon::AlarmState, state) ? std::to_string(state) : std::string("none");
        std::cout << "light node " << cursor.getPathToNode() << " (" << cursor.getNodeDescription() << "): AlarmState "
                  << when << " = " << shown << "\n";
    }
}

// True on any failed response, after printing the status name and, when there is one, the message;
// callers turn true into exit code 1.
bool failed(const cimhost::Response& r, const char* request)
{
    if (r.ok()) {
        return false;
    }
    std::cerr << "bluelight_run: " << request << " failed: " << cimhost::statusName(r.rc)
              << (r.hasMessage ? ": " + r.message : std::string()) << "\n";
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // A wrong number of arguments exits with 2, keeping it apart from the 1 used for every failure
    // at run time.
    if (argc < 4 || argc > 5) {
        std::cerr << "usage: bluelight_run CLASSES UPSTREAM PROVIDER [STATE]\n";
        return 2;
    }
    try {
        // STATE defaults to 3; text that is not a number makes std::stoul throw, which the handler
        // below reports with exit 1, and the cast keeps only the low 16 bits, so 65539 becomes 3.
        const CMPIUint16 requested = static_cast<CMPIUint16>(argc == 5 ? std::stoul(argv[4]) : 3);
        cimhost::CimHost host;
        // Both class files are loaded before the provider, so the served class and QvoRQ_BlueLight
        // are known when the provider is loaded.
        host.loadClasses(argv[1]);
        host.loadClasses(argv[2]);
        host.loadProvider("CompositeBlueLightProvider", argv[3]);

        cimhost::ObjectPathData classPath;
        classPath.nameSpace = kNamespace;
        classPath.className = kClass;
        std::cout << "== enumerate-instances " << kClass << "\n";
        cimhost::Response const lights = host.enumerateInstances(classPath);
        if (failed(lights, "enumerate-instances")) {
            return 1;
        }
        for (const cimhost::InstanceData& light : lights.instances) {
            std::cout << cimhost::instanceText(light) << "\n";
        }
        // The instances are printed first, so an empty but successful enumeration still shows it
        // returned nothing before exiting with 1.
        if (lights.instances.empty()) {
            std::cerr << "bluelight_run: no identification light to set\n";
            return 1;
        }

        // The path of an enumerated instance carries all its keys, DeviceID included, which the
        // method needs to find its light.
        const cimhost::ObjectPathData& first = lights.instances.front().path;
        std::cout << "== invoke-method " << first.toString() << " SetAlarmState RequestedAlarmState=" << requested
                  << "\n";
        // Both readings happen in this process, because written values last only as long as the
        // process.
        printLightNodes("before");
        cimhost::Response const set =
            host.invokeMethod(first, "SetAlarmState", {{"RequestedAlarmState", cimhost::Value::ofUint16(requested)}});
        // The return value is printed even when the call failed, because the provider sends it on
        // failure too.
        for (const cimhost::Value& value : set.data) {
            std::cout << "return value = " << cimhost::valueText(value) << "\n";
        }
        printLightNodes("after");
        return failed(set, "SetAlarmState") ? 1 : 0;
    } catch (const std::exception& e) {
        std::cerr << "bluelight_run: " << e.what() << "\n";
        return 1;
    }
}

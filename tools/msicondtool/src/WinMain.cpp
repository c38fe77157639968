// msicondtool: conditions the cached installer package of an installed agent release for an
// upgrade. Started by the agent's installer with the product code as its only argument.
#include "PackageEdits.h"

#include <qv/win32.h>

#include <cstring>
#include <string>

namespace {

// Exit codes.
const int kDone = 0;
const int kNotAPackage = 2;
const int kFailed = 1603; // ERROR_INSTALL_FAILURE

// The product code buffer holds 63 characters and a terminator; a product code is 38.
std::size_t const kProductCodeSize = 64;
DWORD const kPackagePathSize = 260;
const char* const kLocalPackage = "LocalPackage"; // the product's cached installer package

const char* const kNotAPackageText =
    "You need to specify a valid MSI package.\n\n(And make sure the database isn't open.)";
const char* const kNotAPackageCaption = "Error";

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    // The command line after the program name, unchanged. A longer text is no product code
    // that the installer knows.
    const char* const arguments = commandLine != nullptr ? commandLine : "";
    char productCode[kProductCodeSize] = {};
    if (std::strlen(arguments) >= kProductCodeSize) {
        return kFailed;
    }
    std::strcpy(productCode, arguments);

    char packagePath[kPackagePathSize] = {};
    DWORD size = kPackagePathSize;
    if (MsiGetProductInfoA(productCode, kLocalPackage, packagePath, &size) != ERROR_SUCCESS || packagePath[0] == '\0') {
        return kFailed;
    }

    if (MsiVerifyPackageA(packagePath) != ERROR_SUCCESS) {
        MessageBoxA(nullptr, kNotAPackageText, kNotAPackageCaption, MB_OK | MB_ICONERROR);
        return kNotAPackage;
    }

    return msicond::applyEdits(packagePath, msicond::packageEdits(productCode)) ? kDone : kFailed;
}

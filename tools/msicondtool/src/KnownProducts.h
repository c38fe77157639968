// The product codes and names that the conditioning program knows, in one place.
#ifndef MSICONDTOOL_KNOWNPRODUCTS_H
#define MSICONDTOOL_KNOWNPRODUCTS_H

#include <array>

namespace msicond {

// Releases of the agent whose installed package gets the short form of the edits (compared
// exactly, case-sensitive, with the product code as it was passed).
constexpr std::array<const char*, 7> kShortFormProducts = {
    "{6A1C3D20-8B4E-4F17-9C2A-01D5E7A3B410}", "{6A1C3D20-8B4E-4F17-9C2A-01D5E7A3B420}",
    "{6A1C3D20-8B4E-4F17-9C2A-01D5E7A3B430}", "{9E27B0C4-51F3-4D8A-B6E2-7C3F90A1D501}",
    "{9E27B0C4-51F3-4D8A-B6E2-7C3F90A1D502}", "{D40F8E61-2C7B-4A95-83E1-5B6A0C9F2E61}",
    "{D40F8E61-2C7B-4A95-83E1-5B6A0C9F2E62}",
};

// Suffix of the actions that the long form switches on: Windows Installer names the actions of
// a merged module with a dot and the module's GUID written with underscores.
constexpr const char* kMergedActionSuffix = ".3F5B9C72_1E4D_4A86_B0C3_8D27E6F1A954";

} // namespace msicond

#endif

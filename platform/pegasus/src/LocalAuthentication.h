// The CIM server's "Local" authentication scheme, client side: the calling user's name, the
// server's local-authentication folder, and the reading of a challenge file the server names.
#ifndef PEGASUS_SRC_LOCALAUTHENTICATION_H
#define PEGASUS_SRC_LOCALAUTHENTICATION_H

#include <cstddef>
#include <string>

namespace Pegasus {
namespace localauth {

// The most bytes a challenge file may hold.
constexpr std::size_t maxChallengeBytes = 4096;

// The name of the user this process runs as (UTF-8); empty when it cannot be told.
std::string userName();

// The folder in which the CIM server writes its challenge files: QV_CIMSERVER_LOCALAUTH_DIR, or
// the server's default ("/var/opt/tog-pegasus/cache/localauth"; "/tmp" in the Windows form).
std::string folder();

// The text of the challenge file at path (lines joined without their line ends), when path holds
// no control character and names a file directly in folder that is made as the CIM server makes
// a challenge file (a regular file of one link, not a link, that only the calling user or
// administrators own and that no one else may change; on Linux the user's own, readable by the
// user alone), in a folder that only administrators or the user could have made or changed
// along its whole path, and that holds at most maxChallengeBytes and no other control character
// or double quote. False otherwise, and for any path outside folder: the text goes back to
// whoever listens on the CIM port.
bool readChallenge(const std::string& folder, const std::string& path, std::string& text);

#if defined(_WIN32)
// Windows form: whether an object with this owner (a SID) and access list (an ACL; null: none)
// can have been made and changed by none but the administrators, SYSTEM, the installer service
// and the calling user. Others may read it; a folder (folder set) may also let them add new
// entries, which cannot replace those there.
bool accessTrusted(void* owner, const void* dacl, bool folder);
#endif

} // namespace localauth
} // namespace Pegasus

#endif

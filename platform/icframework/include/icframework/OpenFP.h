// The one export of every functional plug-in library.
#ifndef ICFRAMEWORK_OPENFP_H
#define ICFRAMEWORK_OPENFP_H

namespace IC {
class Error;
class FunctionalPlugIn;
} // namespace IC

extern "C" {
// Hands out the module's plug-in object and its success value; false when it did.
typedef bool OpenFPFunction(IC::FunctionalPlugIn** plugIn, const IC::Error** result);
}

#endif

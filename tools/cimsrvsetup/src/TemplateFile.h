// The certificate details template: its placeholders replaced in place.
#ifndef CIMSRVSETUP_TEMPLATEFILE_H
#define CIMSRVSETUP_TEMPLATEFILE_H

#include <cstddef>
#include <string>
#include <vector>

namespace cimsrvsetup {

struct Placeholder {
    const char* name;
    std::string value;
};

// What one piece of the template becomes, in the order it is written: text of the template (the
// text before a '%', or an unmatched '%' with its name), a placeholder's value, or the rest of
// the piece copied unchanged.
struct Chunk {
    enum Kind { Text, Value, Rest };
    Kind kind;
    std::string text;
};

// The template is read in pieces of at most this many characters, each ending at a line feed or
// at the limit.
std::size_t const kPieceLength = 2047;

// The chunks of one piece. A name between two '%' that equals a placeholder's name, ignoring
// ASCII case, is replaced by its value (the placeholders are tried in their order); any other
// text is copied unchanged.
std::vector<Chunk> ExpandPiece(const std::string& piece, const std::vector<Placeholder>& placeholders);

// A server name may reach the certificate request's answers: one with control characters
// (which would end an answer and start the next) is refused.
bool IsAcceptableServerName(const std::string& serverName);
// Logs the refusal and returns true when the server name is not acceptable.
bool RefuseServerName(const std::string& serverName);

// Replaces the placeholders of the template "<root with forward slashes>/<relativePath>" in
// place: the expansion goes to a new file beside it ("<template>.~new." and six letters or digits)
// made with the template's owner and rights, which replaces the template in one step once it is
// wholly written and flushed. True when the template was replaced; every failure is logged and
// keeps the template as it was.
bool ExpandTemplateFile(const std::string& root, const std::string& relativePath, const std::string& serverName);

} // namespace cimsrvsetup

#endif

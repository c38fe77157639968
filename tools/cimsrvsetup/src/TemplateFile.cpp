#include "TemplateFile.h"

#include "SetupLog.h"

#include <qv/replacefile.h>
#include <qv/win32_setup.h>

#include <cstdio>

namespace cimsrvsetup {

namespace {

// How the new file's name is logged: the template's name and the form of the temporary names.
const char* const kTemporaryForm = ".~new.XXXXXX";
// A template made anew would be readable by everyone, less the umask (it always exists here).
const unsigned kNewFileMode = 0666;

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(const std::string& text, std::size_t begin, std::size_t length, const char* name)
{
    std::string const n = name;
    if (n.size() != length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (lowerAscii(text[begin + i]) != lowerAscii(n[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<Chunk> ExpandPiece(const std::string& piece, const std::vector<Placeholder>& placeholders)
{
    std::vector<Chunk> chunks;
    std::size_t pos = 0;
    while (pos < piece.size()) {
        std::size_t const open = piece.find('%', pos);
        if (open == std::string::npos) {
            chunks.push_back({Chunk::Rest, piece.substr(pos)});
            break;
        }
        if (open > pos) {
            chunks.push_back({Chunk::Text, piece.substr(pos, open - pos)});
        }
        std::size_t const close = piece.find('%', open + 1);
        if (close == std::string::npos) {
            chunks.push_back({Chunk::Rest, piece.substr(open)});
            break;
        }
        const Placeholder* match = nullptr;
        for (const Placeholder& p : placeholders) {
            if (equalsIgnoringCase(piece, open + 1, close - open - 1, p.name)) {
                match = &p;
                break;
            }
        }
        if (match != nullptr) {
            chunks.push_back({Chunk::Value, match->value});
            pos = close + 1;
        } else {
            // The closing '%' may open the next placeholder.
            chunks.push_back({Chunk::Text, piece.substr(open, close - open)});
            pos = close;
        }
    }
    return chunks;
}

bool IsAcceptableServerName(const std::string& serverName)
{
    for (const char c : serverName) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            return false;
        }
    }
    return true;
}

bool RefuseServerName(const std::string& serverName)
{
    if (IsAcceptableServerName(serverName)) {
        return false;
    }
    LogMessage("Server name refused: it holds control characters\n");
    return true;
}

bool ExpandTemplateFile(const std::string& root, const std::string& relativePath, const std::string& serverName)
{
    if (RefuseServerName(serverName)) {
        return false;
    }
    std::string longRoot = qv::win32::longPathName(root);
    if (longRoot.empty()) {
        longRoot = root;
    }
    const std::vector<Placeholder> placeholders = {
        {"HelmarAgentRoot", ForwardSlashes(root)},
        {"HelmarAgentRootLong", longRoot},
        {"HelmarAgentServerName", serverName},
    };
    std::string const templatePath = ForwardSlashes(root) + "/" + relativePath;

    qv::win32::ErrorCode error = 0;
    if (!qv::win32::pathExists(templatePath, error)) {
        LogMessage("Could not find %s (%d)\n", templatePath.c_str(), static_cast<int>(error));
        return false;
    }
    std::FILE* const in = qv::win32::openRegularFile(templatePath, "r", error);
    if (in == nullptr) {
        LogMessage("Could not open \"%s\" for input\n", templatePath.c_str());
        return false;
    }
    // The expansion goes into a new file of a name of its own beside the template, made with the
    // template's owner and rights before any byte, and takes the template's place in one step.
    qv::FileReplacement out;
    std::string reason;
    if (!out.create(qv::win32::replacementPath(templatePath), qv::OwnerRule::Required, true, kNewFileMode, reason)) {
        LogMessage("Could not open \"%s\" for output\n", (templatePath + kTemporaryForm).c_str());
        LogMessage("%s\n", reason.c_str());
        std::fclose(in);
        return false;
    }

    bool complete = true;
    char buffer[kPieceLength + 1];
    while (complete && std::fgets(buffer, sizeof buffer, in) != nullptr) {
        for (const Chunk& chunk : ExpandPiece(buffer, placeholders)) {
            std::string const bytes = qv::win32::textFileBytes(chunk.text);
            if (out.write(bytes.data(), bytes.size(), reason)) {
                continue;
            }
            complete = false;
            if (chunk.kind == Chunk::Text) {
                LogMessage("fwrite(\"%.*s\") failed\n", static_cast<int>(chunk.text.size()), chunk.text.c_str());
                break;
            }
            LogMessage("fputs(\"%s\") failed\n", chunk.text.c_str());
            if (chunk.kind == Chunk::Value) {
                break;
            }
        }
    }
    if (complete && std::ferror(in)) {
        LogMessage("Could not read \"%s\"\n", templatePath.c_str());
        complete = false;
    }
    std::fclose(in);
    if (!complete) {
        // Nothing of a failed expansion stays behind; the template is as it was.
        out.abandon();
        return false;
    }

    // The new file's name as the template's is spelt: the template's path and the name's own end.
    std::string temporaryPath = templatePath;
    const qv::FilePath& made = out.temporary();
    for (std::size_t i = made.size() - qv::kTemporarySuffixLength; i < made.size(); ++i) {
        temporaryPath += static_cast<char>(made[i]);
    }
    qv::win32::setNormalAttributes(templatePath);
    if (!out.commit(reason)) {
        LogMessage("MoveFile(\"%s\", \"%s\") returned %d\n", temporaryPath.c_str(), templatePath.c_str(),
                   static_cast<int>(qv::win32::commitError(out)));
        LogMessage("%s\n", reason.c_str());
        return false;
    }
    return true;
}

} // namespace cimsrvsetup

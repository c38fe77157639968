// The edits that condition an installed agent package for an upgrade: the rows written into
// InstallExecuteSequence, Property and PreserveFile, and the writing of them.
#ifndef MSICONDTOOL_PACKAGEEDITS_H
#define MSICONDTOOL_PACKAGEEDITS_H

#include <string>
#include <vector>

namespace msicond {

// The rows written through one view, every field as a string, in the view's column order.
struct TableEdit {
    const char* query;
    std::vector<std::vector<std::string>> rows;
};

// True when the product code selects the short form (one of the seven listed releases).
bool isShortForm(const std::string& productCode);

// The three edits of the package of this product, in the order they are written.
std::vector<TableEdit> packageEdits(const std::string& productCode);

// Writes the edits into the package at packagePath, opened in direct mode, and commits them.
// Commits nothing and returns false when opening the package or any Installer call fails.
bool applyEdits(const char* packagePath, const std::vector<TableEdit>& edits);

} // namespace msicond

#endif

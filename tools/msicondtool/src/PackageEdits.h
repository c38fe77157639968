// The edits that condition an installed agent package for an upgrade: the rows written into
// InstallExecuteSequence, Property and PreserveFile, and the writing of them.
#ifndef MSICONDTOOL_PACKAGEEDITS_H
#define MSICONDTOOL_PACKAGEEDITS_H

#include <string>
#include <vector>

namespace msicond
{

// The rows written through one view, every field as a string, in the view's column order.
struct TableEdit
{
    char const* query;
    std::vector<std::vector<std::string>> rows;
};

// True when the product code selects the short form (one of the seven listed releases).
bool isShortForm(std::string const& productCode);

// The three edits of the package of this product, in the order they are written.
std::vector<TableEdit> packageEdits(std::string const& productCode);

// Writes the edits into the package at packagePath, opened in direct mode, and commits them.
// Commits nothing and returns false when opening the package or any Installer call fails.
bool applyEdits(char const* packagePath, std::vector<TableEdit> const& edits);

} // namespace msicond

#endif

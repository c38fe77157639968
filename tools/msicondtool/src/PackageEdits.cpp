/*
 * Builds and writes the upgrade edits for an installed agent's cached package. packageEdits turns
 * the fixed tables into three TableEdits for the sequence, property and preserve-file tables,
 * shaped by whether the product code is in the short-form list. applyEdits opens the package in
 * direct mode and hands each edit to assignRows. It commits only after every edit succeeds. Handle
 * closes Installer handles on each early return.
 */
#include "PackageEdits.h"

#include "KnownProducts.h"

#include <qv/win32.h>

#include <algorithm>

namespace msicond {

namespace {

// Each query's column order fixes the field order of its rows: field i of a row goes into record
// field i+1, which lines up with the query's i-th selected column.
const char* const kSequenceQuery = "SELECT `Action`, `Condition`,`Sequence` FROM `InstallExecuteSequence`";
const char* const kPropertyQuery = "SELECT `Property`, `Value` FROM `Property`";
const char* const kPreserveFileQuery =
    "SELECT `FileKey`, `Component_`, `SourceName`, `DestName`, `SourceFolder`, `DestFolder`, `Options` "
    "FROM `PreserveFile`";

// Written only in the long form, as the single semicolon-separated value of the
// SecureCustomProperties property.
const char* const kSecureCustomProperties =
    "COMPANYNAME;COREPACKAGES;ZUL_CORE_PKG;INSTALLDIR;ISFOUNDNEWERPRODUCTVERSION;ISSHOWMSILOG;"
    "MOFCOMPR_UPGRADE;KT_UPGRADE;RESTOREPRESERVEDFILES;ROLLBACKPRESERVEDFILES;KWEL_UPGRADE;"
    "RUNNING_5203_UPGRADE;RUNNING_52031_UPGRADE;RUNNING_5X_UPGRADE;RUNNING_6X_UPGRADE;"
    "SUBSCRIPTIONRESTORE;SUPPORTDIR;UPGRADE621;UPGRADEPRODUCTCODE;USERNAME";

struct SequenceRow {
    const char* action;
    // In the long form the action name becomes, for example, "SavePreservedFiles" followed by
    // kMergedActionSuffix; in the short form every name stays bare.
    bool suffixed; // carries the merged-module suffix in the long form
    const char* condition;
    const char* sequence;
};

// The cleanup actions are switched off, the install-location and file-saving actions on.
const SequenceRow kSequenceRows[] = {
    {"CleanupLeftovers", false, "0", "6457"},
    {"CleanupHelmarLeftovers", false, "0", "6552"},
    {"SetUpgradeInstallLocation", true, "1", "421"},
    {"SavePreservedFiles", true, "1", "994"},
};

struct PreserveRow {
    const char* fileKey;
    const char* sourceName;
    const char* sourceFolder;
    const char* destFolder;
    const char* options;
};

// Agent data and configuration files kept over an upgrade. The short form writes the last row
// only. Bracketed texts are the package's own property references.
const PreserveRow kPreserveRows[] = {
    {"crlstore", "*.*", "[QVO_ZUL]zul\\cimom\\data\\crlstore\\", "", "0"},
    {"trustore", "*.*", "[QVO_ZUL]zul\\cimom\\data\\truststore\\", "", "0"},
    {"logs", "*.*", "[QVO_ZUL]zul\\cimom\\logs\\", "", "0"},
    {"qvoktcim2snmp", "cim2snmp.cfg", "[INSTALLDIR]cimom\\data\\", "", "0"},
    {"qvoktSnmpConsumer", "SnmpConsumer.cfg", "[INSTALLDIR]cimom\\data\\", "", "0"},
    {"vintra_config", "vintra_config.cfg", "[INSTALLDIR]cimom\\data\\", "", "0"},
    {"LSIFileKey1", "Job_*.*", "[INSTALLDIR]cimom\\data\\", "", "1"},
    {"LSIFileKey2", "pool_*.*", "[INSTALLDIR]cimom\\data\\", "", "1"},
    {"LSIFileKey3", "setting_*.*", "[INSTALLDIR]cimom\\data\\", "", "1"},
    {"LSIFileKey4", "repository.xml", "[ProgramFilesFolder]..\\LSI\\MR_SMIS_Provider",
     "[ProgramFilesFolder]LSI\\MR_SMIS_Provider", "1"},
    {"ARISTOSFileKey1", "passFile", "[QVO_ZUL]zul\\cimom\\logs\\", "", "0"},
    {"ARISTOSFileKey2", "ctlr.conf", "[QVO_ZUL]zul\\cimom\\logs\\", "", "0"},
    {"sslcert", "sslcert.dat", "[QVO_ZUL]zul\\cimom\\data\\", "", "0"},
};

// Component_ and DestName are always written as empty strings; the seven values match the seven
// columns of kPreserveFileQuery.
std::vector<std::string> preserveFields(const PreserveRow& row)
{
    // FileKey, Component_, SourceName, DestName, SourceFolder, DestFolder, Options.
    return {row.fileKey, "", row.sourceName, "", row.sourceFolder, row.destFolder, row.options};
}

// An Installer handle, closed when it goes out of scope unless closed before.
class Handle {
public:
    Handle() = default;
    explicit Handle(MSIHANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }

    MSIHANDLE get() const { return handle_; }
    MSIHANDLE* out() { return &handle_; }
    // A handle of 0 counts as closed successfully. Resetting to 0 keeps the destructor from
    // closing the same handle a second time.
    bool close()
    {
        UINT const result = handle_ != 0 ? MsiCloseHandle(handle_) : ERROR_SUCCESS;
        handle_ = 0;
        return result == ERROR_SUCCESS;
    }

private:
    MSIHANDLE handle_ = 0;
};

// Assigns each row through one view: the row with the same primary key is updated, else the
// row is inserted. Values reach the package only through records.
bool assignRows(MSIHANDLE database, const TableEdit& edit)
{
    Handle view;
    if (MsiDatabaseOpenViewA(database, edit.query, view.out()) != ERROR_SUCCESS ||
        MsiViewExecute(view.get(), 0) != ERROR_SUCCESS) {
        return false;
    }
    for (const auto& fields : edit.rows) {
        // The record has as many fields as the row has values. Installer record fields are
        // numbered from 1, hence i + 1 below.
        Handle record(MsiCreateRecord(static_cast<UINT>(fields.size())));
        if (record.get() == 0) {
            return false;
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (MsiRecordSetStringA(record.get(), static_cast<UINT>(i + 1), fields[i].c_str()) != ERROR_SUCCESS) {
                return false;
            }
        }
        // Each row's record is closed before the next row is built, and a failed close fails the
        // whole edit like a failed assign.
        if (MsiViewModify(view.get(), MSIMODIFY_ASSIGN, record.get()) != ERROR_SUCCESS || !record.close()) {
            return false;
        }
    }
    // The view is closed here rather than left to the destructor, so that a failing close is
    // reported as false.
    return MsiViewClose(view.get()) == ERROR_SUCCESS && view.close();
}

} // namespace

bool isShortForm(const std::string& productCode)
{
    // The comparison is exact and case-sensitive, so the same code in lower case selects the long
    // form.
    return std::any_of(kShortFormProducts.begin(), kShortFormProducts.end(),
                       [&](const char* listed) { return productCode == listed; });
}

std::vector<TableEdit> packageEdits(const std::string& productCode)
{
    const bool shortForm = isShortForm(productCode);
    TableEdit sequence{kSequenceQuery, {}};
    for (const auto& row : kSequenceRows) {
        std::string action = row.action;
        if (row.suffixed && !shortForm) {
            action += kMergedActionSuffix;
        }
        sequence.rows.push_back({action, row.condition, row.sequence});
    }

    // Both forms set UPGRADEPRODUCTCODE to the product code exactly as it was passed.
    TableEdit property{kPropertyQuery, {{"UPGRADEPRODUCTCODE", productCode}}};
    TableEdit preserve{kPreserveFileQuery, {}};
    if (shortForm) {
        // The short form keeps only the last table row, the sslcert entry.
        preserve.rows.push_back(preserveFields(kPreserveRows[std::size(kPreserveRows) - 1]));
    } else {
        property.rows.push_back({"SecureCustomProperties", kSecureCustomProperties});
        for (const auto& row : kPreserveRows) {
            preserve.rows.push_back(preserveFields(row));
        }
    }
    // applyEdits writes these in this order: sequence, then property, then preserve.
    return {sequence, property, preserve};
}

bool applyEdits(const char* packagePath, const std::vector<TableEdit>& edits)
{
    Handle database;
    if (MsiOpenDatabaseA(packagePath, MSIDBOPEN_DIRECT, database.out()) != ERROR_SUCCESS) {
        return false;
    }
    for (const auto& edit : edits) {
        if (!assignRows(database.get(), edit)) {
            return false; // closing the database without a commit drops every edit
        }
    }
    // The commit comes before the close. If the commit fails, the destructor closes the database
    // without committing.
    return MsiDatabaseCommit(database.get()) == ERROR_SUCCESS && database.close();
}

} // namespace msicond

#!/usr/bin/env bash
# msicondtool against Wine's Windows Installer: each case installs the small agent package
# (agent.wxs, with a PreserveFile table shaped like MoveFile added by msibuild) with msiexec, so
# that the Installer registers the product and caches its package, runs msicondtool.exe with a
# product code, and reads the cached package's tables back with msiinfo.
#   msicondtool_wine_test.sh MSICONDTOOL_EXE
# Environment (set by the build): QV_WINE_ARCH, QV_WINEPREFIX, QV_WINE_RUN, QV_BINARY_DIR.
set -euo pipefail
tool=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$QV_BINARY_DIR/msicondtool-test
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# Wine hands a Windows exit code to Linux in eight bits: 1603 arrives as 1603 & 255 = 67.
exit_failed=$((1603 & 255))
exit_not_a_package=2

# The form list and the merged-module suffix are the program's own choice; read them from it.
known=$here/../src/KnownProducts.h
short_code=$(grep -o '"{[0-9A-F-]*}"' "$known" | head -1 | tr -d '"')
suffix=$(sed -n 's/.*kMergedActionSuffix = "\([^"]*\)".*/\1/p' "$known")
[ -n "$short_code" ] && [ -n "$suffix" ] || { echo "cannot read the known products"; exit 1; }

failures=0
fail() { echo "FAIL [$case_name]: $*"; failures=$((failures + 1)); }

wine_run() { "$QV_WINE_RUN" "$QV_WINE_ARCH" "$@"; }

# make_package CODE [no-preserve]: builds the agent package of product CODE; prints its path.
make_package() {
  local code=$1 msi=$work/$1.msi
  echo "agent file" > readme.txt
  wixl -D ProductCode="$code" -o "$msi" "$here/agent.wxs" >&2
  if [ "${2:-}" != no-preserve ]; then
    msibuild "$msi" -q 'CREATE TABLE `PreserveFile` (`FileKey` CHAR(72) NOT NULL, `Component_` CHAR(72), `SourceName` CHAR(255) LOCALIZABLE, `DestName` CHAR(255) LOCALIZABLE, `SourceFolder` CHAR(72), `DestFolder` CHAR(72), `Options` SHORT NOT NULL PRIMARY KEY `FileKey`)' >&2
    # Rows of an earlier release: sslcert is overwritten, keptfile stays as it is.
    msibuild "$msi" -q "INSERT INTO \`PreserveFile\` (\`FileKey\`, \`Component_\`, \`SourceName\`, \`SourceFolder\`, \`Options\`) VALUES ('sslcert', 'Main', 'old.dat', '[INSTALLDIR]old\\', 1)" >&2
    msibuild "$msi" -q "INSERT INTO \`PreserveFile\` (\`FileKey\`, \`Component_\`, \`SourceName\`, \`SourceFolder\`, \`Options\`) VALUES ('keptfile', 'Main', 'kept.cfg', '[INSTALLDIR]', 0)" >&2
  fi
  echo "$msi"
}

# The Installer's registry key of a product: its code with each group written backwards, the
# last eight bytes with their two hex digits swapped.
product_key() {
  local g=${1//[\{\}-]/} key="" i
  for i in 7 6 5 4 3 2 1 0 11 10 9 8 15 14 13 12 17 16 19 18 21 20 23 22 25 24 27 26 29 28 31 30; do
    key+=${g:i:1}
  done
  echo "$key"
}

# install CODE [no-preserve]: installs the package of CODE with msiexec; prints the Linux path of
# the cached package that the Installer registered as the product's LocalPackage.
install() {
  local msi local_package
  msi=$(make_package "$@")
  wine_run msiexec /i "Z:${msi//\//\\}" /qn >&2
  local_package=$(wine_run reg query \
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products\\$(product_key "$1")\\InstallProperties" \
    /v LocalPackage | tr -d '\r' | sed -n 's/^ *LocalPackage *REG_SZ *//p')
  [ -n "$local_package" ] || { echo "product $1 is not registered" >&2; return 1; }
  wine_run winepath -u "$local_package" | tr -d '\r'
}

# run_tool [ARGS...]: runs msicondtool.exe; prints its exit code. A message box must not block it.
run_tool() {
  local rc=0
  timeout 120 "$QV_WINE_RUN" "$QV_WINE_ARCH" "$tool" "$@" || rc=$?
  echo "$rc"
}

# rows PACKAGE TABLE: the table's rows, sorted, without the three header lines of the export.
rows() { msiinfo export "$1" "$2" | tr -d '\r\0' | tail -n +4 | sort; }

# dump PACKAGE: every table of the package, for comparing two packages.
dump() {
  local t
  for t in $(msiinfo tables "$1" | sort); do
    echo "== $t"
    rows "$1" "$t"
  done
}

# expect_rows PACKAGE TABLE EXPECTED: the table holds exactly the rows of EXPECTED, in any order.
expect_rows() {
  local expected actual
  expected=$(echo "$3" | sort)
  actual=$(rows "$1" "$2")
  if [ "$expected" != "$actual" ]; then
    fail "$2 rows differ"
    diff <(echo "$expected") <(echo "$actual") || true
  fi
}

expect_code() { [ "$1" = "$2" ] || fail "exit code $1, expected $2"; }

secure_properties="COMPANYNAME;COREPACKAGES;ZUL_CORE_PKG;INSTALLDIR;ISFOUNDNEWERPRODUCTVERSION;ISSHOWMSILOG;MOFCOMPR_UPGRADE;KT_UPGRADE;RESTOREPRESERVEDFILES;ROLLBACKPRESERVEDFILES;KWEL_UPGRADE;RUNNING_5203_UPGRADE;RUNNING_52031_UPGRADE;RUNNING_5X_UPGRADE;RUNNING_6X_UPGRADE;SUBSCRIPTIONRESTORE;SUPPORTDIR;UPGRADE621;UPGRADEPRODUCTCODE;USERNAME"

# The package's own sequence rows besides the four actions.
other_sequence_rows() { rows "$1" InstallExecuteSequence | grep -v -E '^(CleanupLeftovers|CleanupHelmarLeftovers|SetUpgradeInstallLocation|SavePreservedFiles)'; }

long_preserve_rows() {
  cat <<'ROWS'
crlstore		*.*		[QVO_ZUL]zul\cimom\data\crlstore\		0
trustore		*.*		[QVO_ZUL]zul\cimom\data\truststore\		0
logs		*.*		[QVO_ZUL]zul\cimom\logs\		0
qvoktcim2snmp		cim2snmp.cfg		[INSTALLDIR]cimom\data\		0
qvoktSnmpConsumer		SnmpConsumer.cfg		[INSTALLDIR]cimom\data\		0
vintra_config		vintra_config.cfg		[INSTALLDIR]cimom\data\		0
LSIFileKey1		Job_*.*		[INSTALLDIR]cimom\data\		1
LSIFileKey2		pool_*.*		[INSTALLDIR]cimom\data\		1
LSIFileKey3		setting_*.*		[INSTALLDIR]cimom\data\		1
LSIFileKey4		repository.xml		[ProgramFilesFolder]..\LSI\MR_SMIS_Provider	[ProgramFilesFolder]LSI\MR_SMIS_Provider	1
ARISTOSFileKey1		passFile		[QVO_ZUL]zul\cimom\logs\		0
ARISTOSFileKey2		ctlr.conf		[QVO_ZUL]zul\cimom\logs\		0
ROWS
}
sslcert_row=$'sslcert\t\tsslcert.dat\t\t[QVO_ZUL]zul\\cimom\\data\\\t\t0'
kept_row=$'keptfile\tMain\tkept.cfg\t\t[INSTALLDIR]\t\t0'

# check_form NAME CODE ACTION_SUFFIX SECURE_PROPERTIES PRESERVE_ROWS: installs the package of
# CODE and runs the program on it: the four sequence rows replace the package's own rows of
# those actions, UPGRADEPRODUCTCODE is the code, SecureCustomProperties is SECURE_PROPERTIES
# (replaced whole, or the package's own), PreserveFile holds PRESERVE_ROWS. A second run
# leaves the package as the first one left it.
check_form() {
  case_name=$1
  local code=$2 action_suffix=$3 secure=$4 preserve=$5 pkg others once
  pkg=$(install "$code")
  others=$(other_sequence_rows "$pkg")
  expect_code "$(run_tool "$code")" 0
  expect_rows "$pkg" InstallExecuteSequence "$others
$(printf 'CleanupLeftovers\t0\t6457\nCleanupHelmarLeftovers\t0\t6552')
$(printf 'SetUpgradeInstallLocation%s\t1\t421\nSavePreservedFiles%s\t1\t994' "$action_suffix" "$action_suffix")"
  rows "$pkg" Property | grep -q -x "UPGRADEPRODUCTCODE	$code" || fail "UPGRADEPRODUCTCODE not written"
  [ "$(rows "$pkg" Property | grep '^SecureCustomProperties	')" = "SecureCustomProperties	$secure" ] \
    || fail "SecureCustomProperties is not $secure"
  expect_rows "$pkg" PreserveFile "$preserve"

  case_name="$1, second run"
  once=$(dump "$pkg")
  expect_code "$(run_tool "$code")" 0
  [ "$(dump "$pkg")" = "$once" ] || fail "a second run changed the package"
}

# Long form: a product code outside the form list.
check_form "long form" "{1F0C9A57-6D2B-4E83-B5A4-0C7E9D2F6B31}" "$suffix" "$secure_properties" \
  "$(long_preserve_rows)
$sslcert_row
$kept_row"
# Short form: a product code of the form list; the package's SecureCustomProperties stays.
check_form "short form" "$short_code" "" "EARLIER;VALUES" "$sslcert_row
$kept_row"

# --- a package without PreserveFile: the edits fail, nothing is committed, 1603 ---
case_name="edit fails"
code="{2A7E4C19-0B5D-4F62-8E3A-9D1C6B7F0E42}"
pkg=$(install "$code" no-preserve)
before=$(dump "$pkg")
expect_code "$(run_tool "$code")" "$exit_failed"
[ "$(dump "$pkg")" = "$before" ] || fail "a failed run changed the package"

# --- the cached package is no installer package: message box, 2, nothing blocks ---
case_name="not a package"
code="{3B8F5D2A-1C6E-4073-9F4B-0E2D7C8A1F53}"
pkg=$(install "$code")
echo "not an installer package" > "$pkg"
expect_code "$(run_tool "$code")" "$exit_not_a_package"
[ "$(cat "$pkg")" = "not an installer package" ] || fail "the file was changed"

# --- no product to condition: 1603, nothing shown, no package touched ---
case_name="empty command line"
expect_code "$(run_tool)" "$exit_failed"
case_name="unknown product"
expect_code "$(run_tool "{4C9A6E3B-2D7F-4184-A05C-1F3E8D9B2A64}")" "$exit_failed"
# Wine quotes an argument with a blank: the command line is "{...} " with its quotes, which is
# used as it is and names no installed product, although the code inside is installed.
case_name="quoted product code with a trailing blank"
expect_code "$(run_tool "$short_code ")" "$exit_failed"
case_name="longer than the product code buffer"
expect_code "$(run_tool "$short_code$short_code")" "$exit_failed"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "msicondtool: all cases passed"

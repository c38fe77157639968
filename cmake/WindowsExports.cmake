# The Windows binaries and what each must offer: one line per deliverable.
#   qv_windows_binary(<target> [EXPORTS <plain names>...] [IMPORTS <dlls bound at load>...]
#                     [ORDINAL_IMPORTS <dlls imported from by ordinal>...] [GUI|CONSOLE])
# The check (test windows_exports) runs on every build of the Windows form: each listed binary that
# the build makes must be a PE32 file in the 32-bit form (PE32+ in the 64-bit test build) with
# these exports under their undecorated names. Lines of deliverables not built yet are reported
# and passed over. Every listed binary that the build makes is installed (`cmake --install`, test
# windows_install).

# Instrumentation node model and plug-in services: exported classes (mangled names, not listed).
qv_windows_binary(mnodelib)
qv_windows_binary(cnodelib)
qv_windows_binary(fpservices)

# Functional plug-ins, one per row of ic/plugins/PlugInTable.cmake: the plug-in loader finds each
# through OpenFP.
get_property(plugins GLOBAL PROPERTY QV_PLUGINS)
foreach(plugin IN LISTS plugins)
  qv_windows_binary(${plugin} EXPORTS OpenFP)
endforeach()

# CMPI providers: one factory export per provider name and interface kind.
qv_windows_binary(cmpispcfg EXPORTS
  SPUserConfigProvider_Create_InstanceMI SPUserConfigProvider_Create_MethodMI
  SPAlertConfigProvider_Create_InstanceMI SPAlertConfigProvider_Create_MethodMI
  MgmtHwMgmtServiceProvider_Create_InstanceMI
  MgmtHwCSAcOnSystemProvider_Create_InstanceMI MgmtHwCSAcOnSystemProvider_Create_AssociationMI
  MgmtHwSrvAvlToElmtProvider_Create_InstanceMI MgmtHwSrvAvlToElmtProvider_Create_AssociationMI
  MgmtHwAcSrvcAfctElementProvider_Create_InstanceMI MgmtHwAcSrvcAfctElementProvider_Create_AssociationMI)
qv_windows_binary(cmpirawsmbios EXPORTS RawSmBiosProvider_Create_InstanceMI)
qv_windows_binary(cmpibluelight EXPORTS
  CompositeBlueLightProvider_Create_InstanceMI CompositeBlueLightProvider_Create_MethodMI)
qv_windows_binary(cmpihoxhealth EXPORTS HoxHealthProvider_Create_InstanceMI)
qv_windows_binary(cmpihealth EXPORTS HealthProvider_Create_InstanceMI)
qv_windows_binary(cmpirecordlog EXPORTS
  CompositeRecordLogProvider_Create_InstanceMI CompositeRecordLogProvider_Create_MethodMI)
qv_windows_binary(cmpizarnfailover EXPORTS ZarnFailoverAdapterProvider_Create_IndicationMI)

# CIM object file store: exported classes.
qv_windows_binary(cimstorelib)

# Tools.
qv_windows_binary(cimenroll CONSOLE)
qv_windows_binary(cimsrvsetup EXPORTS ConfigureServer GetServerName)
qv_windows_binary(msicondtool GUI IMPORTS user32.dll ORDINAL_IMPORTS msi.dll)

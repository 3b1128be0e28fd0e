; The installer's entry in Add/Remove Programs beyond what CPack writes: NoModify and NoRepair
; as the numbers Windows reads them as, EstimatedSize, the installed size in KB, and
; QuietUninstallString, the command that uninstalls without asking.
!include FileFunc.nsh
!macro LoremUninstallEntry Name
  WriteRegDWORD SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall\${Name}" "NoModify" 1
  WriteRegDWORD SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall\${Name}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall\${Name}" "EstimatedSize" $0
  WriteRegStr SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall\${Name}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
!macroend

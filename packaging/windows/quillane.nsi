; The per-user installer of the Windows build, made by scripts/build-windows:
;   makensis -DVERSION=2.1.0.3 -DSTAGE=folder-with-the-exes -DOUTFILE=setup.exe quillane.nsi
; It needs no administrator: the program goes to the user's own programs
; folder, the Start-menu shortcut and the "Apps" entry are the user's. /S
; installs and uninstalls silently. The settings and the log stay in
; %APPDATA%\Quillane, which uninstalling leaves alone.
; 64-bit, as the programs it installs.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillane"

Name "Quillane"
Caption "Quillane ${VERSION} Setup"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quillane"
Icon "${STAGE}\quillane.ico"
UninstallIcon "${STAGE}\quillane.ico"
VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "Quillane"
VIAddVersionKey /LANG=0 "CompanyName" "Orrinwell"
VIAddVersionKey /LANG=0 "FileDescription" "Quillane Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "© Orrinwell"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Quillane"
    SetOutPath "$INSTDIR"
    File "${STAGE}\quillane.exe"
    File "${STAGE}\quillane-batches.exe"
    ; The mark of an installed copy: the program then keeps its settings and
    ; log in %APPDATA%\Quillane, not in this folder, so they outlive it.
    FileOpen $0 "$INSTDIR\quillane.installed" w
    FileWrite $0 "Installed by the Quillane setup. Settings and log: %APPDATA%\Quillane$\r$\n"
    FileClose $0
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Quillane.lnk" "$INSTDIR\quillane.exe"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Quillane"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Orrinwell"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quillane.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    ; Only what the setup put here: the user's settings and log live elsewhere.
    Delete "$INSTDIR\quillane.exe"
    Delete "$INSTDIR\quillane-batches.exe"
    Delete "$INSTDIR\quillane.installed"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Quillane.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; The per-user installer of the Windows build, made by scripts/build-windows:
;   makensis -DVERSION=<project()'s version> -DSTAGE=folder-with-the-exes -DOUTFILE=setup.exe quillane.nsi
; It needs no administrator: the program goes to the user's own programs
; folder, the Start-menu shortcut and the "Apps" entry are the user's. /S
; installs and uninstalls silently. The settings and the log stay in
; %APPDATA%\Quillane, which uninstalling leaves alone.
!ifndef VERSION | STAGE | OUTFILE
    !error "makensis needs -DVERSION, -DSTAGE and -DOUTFILE (scripts/build-windows passes them)"
!endif
; 64-bit, as the programs it installs.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
; Sharp text at 150 % and 200 %, not a stretched bitmap.
ManifestDPIAware true
; No line naming the tool that made the installer.
BrandingText " "

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillane"

Name "Quillane"
Caption "Quillane ${VERSION} Setup"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quillane"
!define MUI_ICON "${STAGE}\quillane.ico"
!define MUI_UNICON "${STAGE}\quillane.ico"
VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "Quillane"
VIAddVersionKey /LANG=0 "CompanyName" "Orrinwell"
VIAddVersionKey /LANG=0 "FileDescription" "Quillane Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "© Orrinwell"

; A running quillane.exe cannot be replaced or removed: Windows keeps the
; file open. Removing it first, and stopping where that fails, leaves either
; the whole installed copy or none, never half of one. /S does not ask: it
; stops, with the copy kept whole.
!macro CloseQuillaneFirst ID
    retry_${ID}:
    IfFileExists "$INSTDIR\quillane.exe" 0 closed_${ID}
    ClearErrors
    Delete "$INSTDIR\quillane.exe"
    IfErrors 0 closed_${ID}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Quillane is running. Close it, then press Retry." /SD IDCANCEL IDRETRY retry_${ID}
    Abort "Quillane is running: close it, then start this again."
    closed_${ID}:
!macroend

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; The last page offers to start the program (not under /S, which shows no page).
!define MUI_FINISHPAGE_RUN "$INSTDIR\quillane.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Run Quillane"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Quillane"
    !insertmacro CloseQuillaneFirst install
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
    ; The size the installed apps list shows, in KiB, of what was just written.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    !insertmacro CloseQuillaneFirst uninstall
    ; Only what the setup put here: the user's settings and log live elsewhere.
    Delete "$INSTDIR\quillane-batches.exe"
    Delete "$INSTDIR\quillane.installed"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Quillane.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

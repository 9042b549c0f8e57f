; The Windows installer, built on Linux with Debian's NSIS (scripts/package.sh
; gives it its files):
;   makensis -DVERSION=1.0.0 -DSCR=undarel.scr -DICON=resources/icon_main.ico -DLICENSE=licence.txt \
;            -DNOTES=release-notes.txt -DOUTFILE=undarel-1.0.0-setup.exe [-DSIGN=command] undarel.nsi
; It copies undarel.scr into the 32-bit system folder, where the Screen Saver
; settings look (a 32-bit installer's $SYSDIR is redirected to SysWOW64 on
; 64-bit Windows), puts its uninstaller and the release notes in
; $PROGRAMFILES\Undarel, registers both in Add/Remove Programs and, if asked,
; makes Undarel the current screen saver. An installed copy is upgraded in
; place; a newer one is left alone. Every write is checked: when one fails,
; what was written goes again and the installer fails (exit code 2); over a
; newer version it refuses (exit code 3). Silent: /S (add /CURRENT to make it
; the current screen saver too). SIGN, when given, is a command that signs
; the file it is given: the uninstaller before it goes in, then the installer.
Unicode true
!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "WordFunc.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Undarel"
!define DESKTOP_KEY "Control Panel\Desktop"
!define NOTES_NAME "Release notes.txt"

!ifdef SIGN
  !uninstfinalize '${SIGN} "%1"'
  !finalize '${SIGN} "%1"'
!endif

Name "Undarel ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Undarel"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
Icon "${ICON}"
UninstallIcon "${ICON}"
BrandingText "Undarel ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Undarel"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Undarel screen saver setup"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 The Undarel developers (MIT licence)"

Var Saver      ; the .scr's path as 64-bit Windows itself names it
Var Installed  ; the version installed before, or empty
Var Note       ; what the welcome page says about it
Var MadeDir    ; 1 when this install made $INSTDIR
Var OldSaver   ; SCRNSAVE.EXE before, and whether there was one
Var HadSaver
Var Failed     ; what could not be written

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TITLE "Undarel ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "This installs the Undarel screen saver: strings of point masses that ripple as coloured bands.$\r$\n$\r$\n$Note$\r$\n$\r$\nClick Next to continue."
!insertmacro MUI_PAGE_WELCOME
!define MUI_LICENSEPAGE_TEXT_TOP "Undarel is under the MIT licence; below it, the notices of the code of others that it carries."
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "Undarel ${VERSION} is installed. Choose it in the Screen Saver settings, or run it from there."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open the Screen Saver settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenSettings
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\${NOTES_NAME}"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show the release notes"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function OpenSettings
  Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
FunctionEnd

; The write that failed (the error flag set since ClearErrors) is said, what this run wrote goes again, and the
; installer ends with exit code 2.
!macro FailWith what
  StrCpy $Failed "${what}"
  Goto fail
!macroend
; NAME in FOLDER replaced by NEW there, the old one kept as NAME.old; a
; failed rename sets the error flag.
!macro SwapIn folder name new
  Delete "${folder}\${name}.old"
  ${If} ${FileExists} "${folder}\${name}"
    Rename "${folder}\${name}" "${folder}\${name}.old"
  ${EndIf}
  Rename "${folder}\${new}" "${folder}\${name}"
!macroend
; SwapIn undone, as far as it went.
!macro SwapBack folder name new
  ${IfNot} ${FileExists} "${folder}\${new}"
    Delete "${folder}\${name}"
  ${EndIf}
  ${If} ${FileExists} "${folder}\${name}.old"
    Rename "${folder}\${name}.old" "${folder}\${name}"
  ${EndIf}
!macroend
!macro CheckWrite what
  IfErrors 0 +3
    StrCpy $Failed "${what}"
    Goto fail
!macroend

; The two components; the hidden section after them writes both, so that a
; failed install leaves the user's screen saver as it was.
Section "Undarel screen saver" SecSaver
  SectionIn RO
SectionEnd

Section "Make it the current screen saver" SecCurrent
SectionEnd

Section "-Write"
  ; A file that cannot be written sets the error flag instead of asking.
  SetOverwrite try
  ; Everything new goes in beside what is there first; only once all of it
  ; is written does it take the place of the old.
  ClearErrors
  SetOutPath "$SYSDIR"
  !insertmacro CheckWrite "$SYSDIR"
  Delete "$SYSDIR\undarel.scr.new"
  ClearErrors
  File "/oname=undarel.scr.new" "${SCR}"
  !insertmacro CheckWrite "$SYSDIR\undarel.scr"
  StrCpy $MadeDir 0
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    StrCpy $MadeDir 1
  ${EndIf}
  ClearErrors
  CreateDirectory "$INSTDIR"
  SetOutPath "$INSTDIR"
  !insertmacro CheckWrite "$INSTDIR"
  ClearErrors
  WriteUninstaller "$INSTDIR\uninstall.new"
  !insertmacro CheckWrite "$INSTDIR\uninstall.exe"
  ClearErrors
  File "/oname=notes.new" "${NOTES}"
  !insertmacro CheckWrite "$INSTDIR\${NOTES_NAME}"

  ; The registry: the one Add/Remove Programs entry, then the screen saver.
  ClearErrors
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Undarel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Undarel developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$Saver,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  ${GetSize} "$SYSDIR" "/M=undarel.scr.new /S=0K /G=0" $3 $1 $2
  IntOp $0 $0 + $3
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  !insertmacro CheckWrite "HKLM\${UNINSTALL_KEY}"
  ClearErrors
  ReadRegStr $OldSaver HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  StrCpy $HadSaver 1
  IfErrors 0 +2
    StrCpy $HadSaver 0
  ${If} ${SectionIsSelected} ${SecCurrent}
    ; What the Screen Saver settings write when one is chosen.
    ClearErrors
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$Saver"
    !insertmacro CheckWrite "HKCU\${DESKTOP_KEY}\SCRNSAVE.EXE"
  ${EndIf}

  ; The new files take the old ones' places, each old one kept aside until
  ; all are in.
  ClearErrors
  !insertmacro SwapIn "$INSTDIR" "uninstall.exe" "uninstall.new"
  !insertmacro SwapIn "$INSTDIR" "${NOTES_NAME}" "notes.new"
  !insertmacro SwapIn "$SYSDIR" "undarel.scr" "undarel.scr.new"
  IfErrors 0 swapped
    !insertmacro SwapBack "$INSTDIR" "uninstall.exe" "uninstall.new"
    !insertmacro SwapBack "$INSTDIR" "${NOTES_NAME}" "notes.new"
    !insertmacro SwapBack "$SYSDIR" "undarel.scr" "undarel.scr.new"
    !insertmacro FailWith "the installed files"
  swapped:
  Delete "$INSTDIR\uninstall.exe.old"
  Delete "$INSTDIR\${NOTES_NAME}.old"
  Delete "$SYSDIR\undarel.scr.old"
  Return

  fail:
  ; Nothing of this run stays: the new files, the entry of a first install
  ; (an upgrade's entry gets its old version back), the user's screen saver.
  Delete "$SYSDIR\undarel.scr.new"
  Delete "$INSTDIR\uninstall.new"
  Delete "$INSTDIR\notes.new"
  ${If} $MadeDir == 1
    SetOutPath "$TEMP"
    RMDir "$INSTDIR"
  ${EndIf}
  ${If} $Installed == ""
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${Else}
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "$Installed"
  ${EndIf}
  ${If} ${SectionIsSelected} ${SecCurrent}
    ${If} $HadSaver == 1
      WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$OldSaver"
    ${ElseIf} $HadSaver == 0
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${EndIf}
  ${EndIf}
  DetailPrint "Could not write $Failed; nothing was changed."
  MessageBox MB_OK|MB_ICONSTOP "Undarel could not be installed: $Failed could not be written.$\r$\n$\r$\nNothing was changed." /SD IDOK
  SetErrorLevel 2
  Abort
SectionEnd

Function .onInit
  StrCpy $HadSaver ""
  ${If} ${RunningX64}
    StrCpy $Saver "$WINDIR\SysWOW64\undarel.scr"
  ${Else}
    StrCpy $Saver "$SYSDIR\undarel.scr"
  ${EndIf}
  ; An installed copy: upgraded in place, or left alone when newer.
  ReadRegStr $Installed HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  StrCpy $Note "Undarel is not installed yet."
  ${If} $Installed != ""
    ${VersionCompare} "$Installed" "${VERSION}" $0
    ${If} $0 == 1
      MessageBox MB_OK|MB_ICONEXCLAMATION "Undarel $Installed is installed, which is newer than this installer's ${VERSION}.$\r$\n$\r$\nIt stays as it is." /SD IDOK
      SetErrorLevel 3
      Quit
    ${EndIf}
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
      StrCpy $INSTDIR $0
    ${EndIf}
    ${If} $Installed == "${VERSION}"
      StrCpy $Note "Undarel $Installed is installed already; this installs it again in its place."
    ${Else}
      StrCpy $Note "Undarel $Installed is installed; this upgrades it to ${VERSION} in its place."
    ${EndIf}
  ${EndIf}
  ; Silent installs change the user's screen saver only when asked to.
  ${If} ${Silent}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/CURRENT" $1
    ${If} ${Errors}
      !insertmacro UnselectSection ${SecCurrent}
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ${If} ${RunningX64}
    StrCpy $Saver "$WINDIR\SysWOW64\undarel.scr"
  ${Else}
    StrCpy $Saver "$SYSDIR\undarel.scr"
  ${EndIf}
  Delete "$SYSDIR\undarel.scr"
  ; The current screen saver's name goes only if it names this one.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == $Saver
    DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Delete "$INSTDIR\${NOTES_NAME}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd

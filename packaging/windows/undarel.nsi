; The Windows installer, built on Linux with Debian's NSIS:
;   makensis -DVERSION=1.0.0 -DSCR=build/win/undarel.scr -DICON=resources/icon_main.ico \
;            -DOUTFILE=dist/undarel-1.0.0-setup.exe packaging/windows/undarel.nsi
; It copies undarel.scr into the 32-bit system folder, where the Screen Saver
; settings look (a 32-bit installer's $SYSDIR is redirected to SysWOW64 on
; 64-bit Windows), puts its uninstaller in $PROGRAMFILES\Undarel, registers
; both in Add/Remove Programs and, if asked, makes Undarel the current screen
; saver. Silent: /S (add /CURRENT to make it the current screen saver too).
Unicode true
!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Undarel"
!define DESKTOP_KEY "Control Panel\Desktop"

Name "Undarel"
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
VIAddVersionKey "LegalCopyright" "The Undarel developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var Saver  ; the .scr's path as 64-bit Windows itself names it

Section "Undarel screen saver" SecSaver
  SectionIn RO
  SetOutPath "$SYSDIR"
  File "/oname=undarel.scr" "${SCR}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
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
  ${GetSize} "$SYSDIR" "/M=undarel.scr /S=0K /G=0" $3 $1 $2
  IntOp $0 $0 + $3
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Make it the current screen saver" SecCurrent
  ; What the Screen Saver settings write when one is chosen.
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$Saver"
SectionEnd

Function .onInit
  ${If} ${RunningX64}
    StrCpy $Saver "$WINDIR\SysWOW64\undarel.scr"
  ${Else}
    StrCpy $Saver "$SYSDIR\undarel.scr"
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
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd

; The Windows installer of Quillon (NSIS 3, Unicode, Modern UI 2, German pages).
; Built by scripts/package.sh:
;   makensis -DVERSION=a.b.c.d -DMAJOR=a -DSTAGE=<folder with the files> -DICON=<Quillon.ico>
;            -DOUTFILE=<setup.exe> Quillon.nsi
; Per-machine install into %ProgramFiles%\Velmora\Quillon; silent with /S (and /D=path, last);
; installing over an older version upgrades it in place (same folder, Quillon.install.ini kept).
; The uninstaller ends a running Quillon, removes the start-with-Windows task, the program files and
; the shortcuts, and removes the user data folder only when asked (page option, or
; /REMOVEUSERDATA on its command line).

; A 64-bit installer for a 64-bit program (a 32-bit Windows refuses to start it).
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!ifndef VERSION
  !error "VERSION is not defined (-DVERSION=a.b.c.d)"
!endif
!ifndef MAJOR
  !error "MAJOR is not defined"
!endif
!ifndef STAGE
  !error "STAGE is not defined (the folder with Quillon.exe, Hooklet.dll, ...)"
!endif
!ifndef ICON
  !error "ICON is not defined"
!endif
!ifndef OUTFILE
  !define OUTFILE "Quillon-${VERSION}-setup.exe"
!endif

!define PRODUCT "Velmora Quillon Pro"
!define PUBLISHER "Velmora"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillon"
!define WNDCLASS "TfmVidazoZ"
!define AUTOSTART_TASK "VelmoraQuillon1"
!define USERDATA "Velmora Quillon${MAJOR}"
!define SHORTCUT "${PRODUCT}.lnk"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Velmora\Quillon"
RequestExecutionLevel admin
BrandingText "${PRODUCT} ${VERSION}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"
!include "FileFunc.nsh"
!include "WinMessages.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Quillon jetzt starten"
!define MUI_FINISHPAGE_RUN_FUNCTION StartQuillon

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "German"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_GERMAN} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileDescription" "${PRODUCT} - Installation"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}"

; Ends a running Quillon: asks every main window to close, waits up to 10 s, then ends what is left.
!macro EndRunningQuillon UN
Function ${UN}EndRunningQuillon
  StrCpy $1 0
  loop:
    FindWindow $0 "${WNDCLASS}" ""
    ${If} $0 = 0
      Goto done
    ${EndIf}
    ${If} $1 = 0
      DetailPrint "Quillon wird beendet ..."
    ${EndIf}
    SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=2000
    Sleep 250
    IntOp $1 $1 + 1
    IntCmp $1 40 0 loop
  ; still there (a hung window or a dialog open): end the process
  nsExec::Exec '"$SYSDIR\taskkill.exe" /F /IM Quillon.exe'
  Pop $0
  Sleep 500
  done:
FunctionEnd
!macroend
!insertmacro EndRunningQuillon ""
!insertmacro EndRunningQuillon "un."

Function .onInit
  SetRegView 64
  ; An update goes into the folder of the installed version unless /D= names another one.
  ReadRegStr $0 HKLM "${UNINSTKEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $INSTDIR == "$PROGRAMFILES64\Velmora\Quillon"
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

Function StartQuillon
  ; Through the shell, so that Quillon runs as the signed-in user and not with the installer's
  ; administrator rights.
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\Quillon.exe"'
FunctionEnd

Section "Velmora Quillon Pro" SecProgram
  SectionIn RO
  SetShellVarContext all
  Call EndRunningQuillon
  SetOutPath "$INSTDIR"
  ; Files of an older version that this one no longer has must not stay behind.
  RMDir /r "$INSTDIR\help"
  Delete "$INSTDIR\Liesmich.txt"
  File "${STAGE}\Quillon.exe"
  File "${STAGE}\Hooklet.dll"
  File "${STAGE}\Tutor.ini"
  File "${STAGE}\Liesmich.txt"
  File "${STAGE}\LICENSE.txt"
  File /r "${STAGE}\help"
  ; The administrator's settings of this installation survive an update.
  SetOverwrite off
  File "${STAGE}\Quillon.install.ini"
  SetOverwrite on

  CreateShortcut "$SMPROGRAMS\${SHORTCUT}" "$INSTDIR\Quillon.exe" "" "$INSTDIR\Quillon.exe" 0
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  SetRegView 64
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTKEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\Quillon.exe,0"
  WriteRegStr HKLM "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTKEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTKEY}" "VersionMajor" ${MAJOR}
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTKEY}" "EstimatedSize" "$0"
SectionEnd

Section /o "Verknüpfung auf dem Desktop" SecDesktop
  SetShellVarContext all
  CreateShortcut "$DESKTOP\${SHORTCUT}" "$INSTDIR\Quillon.exe" "" "$INSTDIR\Quillon.exe" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "Das Programm, die geführte Tour und die Hilfeseiten."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "Eine Verknüpfung zu Quillon auf dem Desktop aller Benutzer."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; ---- uninstaller ----------------------------------------------------------------------------

Section "un.Velmora Quillon Pro" SecUnProgram
  SectionIn RO
  Call un.EndRunningQuillon
  ; The start-with-Windows task that Quillon's settings page creates.
  nsExec::Exec '"$SYSDIR\schtasks.exe" /Delete /TN "${AUTOSTART_TASK}" /F'
  Pop $0

  SetShellVarContext all
  Delete "$SMPROGRAMS\${SHORTCUT}"
  Delete "$DESKTOP\${SHORTCUT}"

  Delete "$INSTDIR\Quillon.exe"
  Delete "$INSTDIR\Hooklet.dll"
  Delete "$INSTDIR\Tutor.ini"
  Delete "$INSTDIR\Liesmich.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Quillon.install.ini"
  RMDir /r "$INSTDIR\help"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  ${GetParent} "$INSTDIR" $0
  RMDir "$0"  ; the Velmora folder, when nothing else is in it

  SetRegView 64
  DeleteRegKey HKLM "${UNINSTKEY}"
SectionEnd

Section /o "un.Meine Einstellungen und Listen entfernen" SecUnUserData
  ; The user data folder of the user who runs the uninstaller.
  SetShellVarContext current
  RMDir /r "$APPDATA\${USERDATA}"
SectionEnd

Function un.onInit
  SetRegView 64
  ; /REMOVEUSERDATA on the command line ticks the removal of the user data (for /S).
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEUSERDATA" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecUnUserData}
  ${EndIf}
FunctionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecUnProgram} "Das Programm, die Verknüpfungen und den Start mit Windows entfernen."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecUnUserData} "Auch den Ordner $\"${USERDATA}$\" mit Einstellungen, Listen und Profilen entfernen. Sonst bleibt er erhalten."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

# Sourced by scripts/demo.sh: the demo program "QOZ Demo App", installed into a Wine prefix as
# the platform's installer leaves a program behind (files and folders, shared components with
# their counts, a COM server it registered, a font, registry keys, the uninstall entry, the
# definition and qozun.exe beside it, an installed patch with its own definition, a clean-up
# program to run, scheduled tasks, an access-control change and an account right), and the
# table of what its uninstall must do to each item.
# Needs scripts/wine-env.sh sourced, the prefix sealed and its server running.

DEMO_FOLDER='C:\Program Files\QOZ Demo App'
DEMO_COMMON='C:\Program Files\Common Files\QOZ Demo'
DEMO_FONT='C:\windows\Fonts\qozdemo-mono.ttf'
DEMO_FONT_SOURCE=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
DEMO_CLSID='{6A1F3C52-9D47-4E8B-A0C1-5B2E7D9F4A13}'
DEMO_UNINSTALL_KEY='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\QOZ Demo App'
DEMO_SHARED_KEY='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\SharedDLLs'
DEMO_FONTS_KEY='HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Fonts'
# The demo's font is a copy of DejaVu Sans Mono under a name of its own: Wine registers the
# Linux machine's fonts in the Fonts key under their own names whenever the prefix starts, so
# the demo's registration must not be one of those.
DEMO_FONT_VALUE='QOZ Demo Mono (TrueType)'
DEMO_PENDING_KEY='HKLM\System\CurrentControlSet\Control\Session Manager'
DEMO_TOOLS='C:\qozdemo-tools'
# A file of another program that the installation overwrote, its backup put back at the end.
DEMO_SHARED_CFG='C:\qozdemo-shared\settings.cfg'
DEMO_SHARED_CFG_OLD='The settings before QOZ Demo App'
# A shared system file the installation replaced by a newer version, backed up; a program
# outside the installation keeps it loaded, so the restore waits for the restart and the
# after-restart helper registers it again.
DEMO_SYSFILE='C:\windows\system32\qozdemo-sys.dll'
DEMO_SYS_CLSID='{0C5B8E21-7D3A-4F96-B1E4-2A9C6D8F3E57}'
DEMO_SYS_CLASS_KEY="HKLM\\SOFTWARE\\Classes\\CLSID\\$DEMO_SYS_CLSID"
DEMO_INUSE_ROOT='C:\ProgramData\QOZ Setup Installer Platform\InUseProcessing'
# The patch "QOZ Demo App Update 1.1", installed on top of the program: its definition beside
# the program's, its line in the patch list, its uninstall entry, and a line in the program's
# run section that runs its uninstall (/AUTO) first.
DEMO_PATCH_DEFINITION="$DEMO_FOLDER\\qozun-update.dat"
DEMO_PATCH_KEY='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\QOZ Demo App Update 1.1'
# The clean-up program the definition runs first: the tests' exit_probe.exe, which writes its
# command line and working folder into the file /record: names.
DEMO_CLEANUP_RECORD="$DEMO_TOOLS\\cleanup-ran.txt"
# Scheduled tasks the installation registered: one in the root folder, which the uninstall
# runs once and deletes, and one in a folder of its own.
DEMO_TASK_UPDATE='\QOZ Demo App Update check'
DEMO_TASK_REMINDER='\QOZ Demo App\Weekly reminder'
DEMO_TASK_RECORD="$DEMO_TOOLS\\task-ran.txt"
# The installation let Authenticated Users change the settings of the shared key; the
# definition's ACL line takes that back. The right it gave Users is taken back too.
DEMO_ACL_KEY='HKLM\SOFTWARE\QOZ Demo Shared'
DEMO_ACL_SID='S-1-5-11'
DEMO_RIGHTS_SID='S-1-5-32-545'
DEMO_RIGHT='SeBatchLogonRight'
# What becomes of the files the installation did not put there: a silent run keeps them, the
# interactive demo answers Yes and Yes in the remaining-files dialog.
DEMO_REMAINING_FATE="${DEMO_REMAINING_FATE:-kept}"
# The uninstaller the uninstall entry starts: in a silent run it waits for its working copy, to
# pass on its exit code, so the copy finds it in use; in an interactive run it has ended.
DEMO_UNINSTALLER_FATE="${DEMO_UNINSTALLER_FATE:-restart}"

# What the uninstall must do to each item: kind|fate|path[|name], where the kind is file,
# folder, key, value (the name is the value's), task (the path is the task's) or acl (the path
# is a registry key, the name a SID: present while the key's access list has an entry of its
# own for that SID), and the fate is
#   removed  gone after the uninstall
#   kept     still there after the uninstall and after the restart
#   restart  still there after the uninstall, scheduled for deletion at the restart, gone after it
#   count=N  a SharedDLLs value whose count is N afterwards
#   data=T   a value whose data is T afterwards
#   text=T   a file whose first line is T afterwards
#   wine-kept  removed on Windows, but kept under Wine, which lacks a call the removal needs
# The notes say why, for the report.
DEMO_ITEMS=(
  "file|removed|$DEMO_FOLDER\\readme.txt|a plain installed file"
  "file|removed|$DEMO_FOLDER\\Data\\settings.ini|a file in a subfolder"
  "file|kept|$DEMO_FOLDER\\Data\\notes.txt|listed, and named by a KEEP: line, which holds among the remaining files too"
  "folder|kept|$DEMO_FOLDER\\Data|listed, but still holds the kept file"
  "file|$DEMO_REMAINING_FATE|$DEMO_FOLDER\\My notes.txt|a document the user saved in the program folder: a remaining file"
  "file|removed|$DEMO_FOLDER\\Thumbs.db|left by Explorer: an ignorable file, deleted without asking"
  "file|text=$DEMO_SHARED_CFG_OLD|$DEMO_SHARED_CFG|another program's file the installation overwrote: its backup is put back"
  "folder|removed|$DEMO_FOLDER\\OverwriteFileBackups|the overwritten files' backups, gone with the restore"
  "folder|restart|$DEMO_FOLDER\\SystemFileBackups|the system files' backups: the one for the file in use waits there for the restart"
  "file|removed|$DEMO_FOLDER\\Logs\\day1.log|by the pattern Logs\\*.log"
  "file|removed|$DEMO_FOLDER\\Logs\\day2.log|by the pattern Logs\\*.log"
  "folder|removed|$DEMO_FOLDER\\Logs|a listed folder that became empty"
  "file|removed|$DEMO_FOLDER\\Help\\index.html|by the line Help\\ (all its files)"
  "folder|removed|$DEMO_FOLDER\\Help|a listed folder that became empty"
  "file|removed|$DEMO_FOLDER\\Cache\\a\\b\\deep.bin|by the recursive pattern Cache\\*.*"
  "folder|removed|$DEMO_FOLDER\\Cache\\a\\b|emptied by the recursive pattern"
  "folder|removed|$DEMO_FOLDER\\Cache\\a|emptied by the recursive pattern"
  "folder|removed|$DEMO_FOLDER\\Cache|a listed folder that became empty"
  "file|removed|$DEMO_FOLDER\\plugins\\plugin32.dll|a DLL of the program folder, tagged <32BIT><NOREG>, loaded by the installed demo_dll_holder.exe until the uninstall ended it"
  "file|removed|$DEMO_FOLDER\\demo_com_server.dll|the COM server, unregistered first"
  "key|removed|HKLM\\SOFTWARE\\Classes\\CLSID\\$DEMO_CLSID|the COM server's own key, gone with its unregistration"
  "file|restart|$DEMO_FOLDER\\demo_library.dll|loaded by a demo_dll_holder.exe outside the installation, which the uninstall does not end (Wine's Restart Manager names no program)"
  "file|removed|$DEMO_FOLDER\\demo_dll_holder.exe|ran from the installed folder: the uninstall ended it first"
  "file|removed|$DEMO_FOLDER\\qozun.dat|the definition, deleted by the uninstaller itself"
  "file|$DEMO_UNINSTALLER_FATE|$DEMO_FOLDER\\qozun.exe|the uninstaller beside the definition, listed: the working copy runs; a silent run's first process waits for the copy's exit code, so it goes at the restart"
  "file|removed|$DEMO_COMMON\\shared.dll|a shared DLL whose count was 1"
  "value|removed|$DEMO_SHARED_KEY|$DEMO_COMMON\\shared.dll|its count goes with it"
  "file|kept|$DEMO_COMMON\\shared_kept.dll|a shared DLL whose count was 2"
  "value|count=1|$DEMO_SHARED_KEY|$DEMO_COMMON\\shared_kept.dll|its count goes down by one"
  "folder|kept|$DEMO_COMMON|a folder setup created, still holding shared_kept.dll"
  "file|removed|$DEMO_FONT|an installed font"
  "value|removed|$DEMO_FONTS_KEY|$DEMO_FONT_VALUE|the font's registration (a registry instruction)"
  "key|removed|$DEMO_UNINSTALL_KEY|the uninstall entry"
  "key|removed|HKLM\\SOFTWARE\\QOZ Demo App|the program's machine settings"
  "key|removed|HKCU\\Software\\QOZ Demo App\\Window|per-user settings (a subkey)"
  "key|removed|HKCU\\Software\\QOZ Demo App|per-user settings"
  "value|data=Classic|HKLM\\SOFTWARE\\QOZ Demo Shared|Theme|a value the installer changed, set back"
  "file|removed|$DEMO_FOLDER\\update-notes.txt|the patch's file: removed by the patch's own uninstall, which the program's run started with /AUTO"
  "file|removed|$DEMO_PATCH_DEFINITION|the patch's definition, deleted by the patch's uninstall"
  "file|removed|$DEMO_FOLDER\\qozpatch.dat|the patch list: its only line was the patch's, so the patch's uninstall deleted it"
  "key|removed|$DEMO_PATCH_KEY|the patch's uninstall entry, deleted by the patch's uninstall"
  "file|removed|$DEMO_FOLDER\\demo_cleanup.exe|the clean-up program the uninstall ran first"
  "task|removed|$DEMO_TASK_UPDATE|a task in the root folder: run once (Wine cannot), then deleted (NOSTOP)"
  "task|removed|$DEMO_TASK_REMINDER|a task in a folder of its own, deleted (NOSTOP)"
  "task|wine-kept|${DEMO_TASK_REMINDER%\\*}|the reminder's task folder: goes once it holds no task, which the uninstaller asks with GetTasks, a stub of Wine's (E_NOTIMPL)"
  "acl|removed|$DEMO_ACL_KEY|$DEMO_ACL_SID|Authenticated Users' entry the installation added to the shared key's access list, revoked by the ACL line"
)

# The Linux path of a C: path in the prefix.
demo_unix_path() {  # demo_unix_path <C:\...>
  local rest="${1#[Cc]:\\}"
  printf '%s/drive_c/%s\n' "$WINEPREFIX" "${rest//\\//}"
}

demo_reg() { "$QOZ_WINE" reg "$@" >/dev/null 2>&1; }

# Writes a file of the installation, making its folder.
demo_put() {  # demo_put <C:\...> <text or - for stdin>
  local target
  target=$(demo_unix_path "$1")
  mkdir -p "$(dirname "$target")"
  if [ "$2" = - ]; then cat >"$target"; else printf '%s\r\n' "$2" >"$target"; fi
}

# The definition, as the installer writes it: CR LF lines.
demo_definition() {
  printf '%s\r\n' \
    '<PROGRAMINFO>' \
    'NAME:QOZ Demo App' \
    'VERSION:1.0' \
    '64BITMODE:1' \
    'REMPROGFOLDER:1' \
    "INSTALLEDPATH:$DEMO_FOLDER" \
    '</PROGRAMINFO>' \
    '<MISCELLANEOUS>' \
    'LANGUAGE:100' \
    "LANGUAGEFORCE:${DEMO_LANGUAGE:-AUTO}" \
    'OVFOLDERNUM:0' \
    'SFBFOLDERNUM:0' \
    "ACLCUSTOMLINE:-on \"$DEMO_ACL_KEY\" -ot reg -actn ace -ace \"n:$DEMO_ACL_SID;s:y;m:revoke\" -ignoreerr -silent" \
    "MODIFYRIGHTS:$DEMO_RIGHTS_SID<TYPE>REMOVE<RIGHT>$DEMO_RIGHT" \
    'TASKSCHEDULERITEM:UNINSTALLRUN' \
    "TASKNAME:${DEMO_TASK_UPDATE#\\}" \
    '/TASKSCHEDULERITEM' \
    'TASKSCHEDULERITEM:UNINSTALLDELETE' \
    "TASKNAME:${DEMO_TASK_UPDATE#\\}" \
    'NOSTOP:1' \
    '/TASKSCHEDULERITEM' \
    'TASKSCHEDULERITEM:UNINSTALLDELETE' \
    "TASKNAME:${DEMO_TASK_REMINDER##*\\}" \
    "TASKFOLDER:${DEMO_TASK_REMINDER%\\*}" \
    'NOSTOP:1' \
    '/TASKSCHEDULERITEM' \
    '</MISCELLANEOUS>' \
    '<RUNPROGRAMS>' \
    "$DEMO_FOLDER\\qozun.exe $DEMO_PATCH_DEFINITION /AUTO" \
    "\"$DEMO_FOLDER\\demo_cleanup.exe\" 0 /record:$DEMO_CLEANUP_RECORD" \
    '</RUNPROGRAMS>' \
    '<REGISTRY>' \
    'SETKEYVALUE:HKEY_LOCAL_MACHINE\SOFTWARE\QOZ Demo Shared<VALUE>Theme<TO>Classic<IF>Demo' \
    "DELETEVALUE:HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts<VALUE>$DEMO_FONT_VALUE" \
    'DELETEKEY:HKEY_LOCAL_MACHINE\SOFTWARE\QOZ Demo App' \
    'DELETEKEY:HKEY_CURRENT_USER\Software\QOZ Demo App' \
    'DELETEKEY:HKEY_CURRENT_USER\Software\QOZ Demo App\Window' \
    'DELETEKEY:HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\QOZ Demo App' \
    '</REGISTRY>' \
    '<UNINSTALLFILES>' \
    "KEEP:$DEMO_FOLDER\\Data\\notes.txt" \
    "$DEMO_FOLDER\\readme.txt" \
    "$DEMO_FOLDER\\Data\\settings.ini" \
    "$DEMO_FOLDER\\Data\\notes.txt" \
    "$DEMO_FOLDER\\Logs\\*.log" \
    "$DEMO_FOLDER\\Help\\" \
    "$DEMO_FOLDER\\Cache\\*.*<RECURSIVE>" \
    "$DEMO_FOLDER\\plugins\\plugin32.dll<32BIT><NOREG>" \
    "$DEMO_FOLDER\\demo_com_server.dll<64BIT><YESREG>" \
    "$DEMO_FOLDER\\demo_library.dll" \
    "$DEMO_FOLDER\\demo_dll_holder.exe" \
    "$DEMO_FOLDER\\demo_cleanup.exe" \
    "$DEMO_FOLDER\\qozun.exe" \
    "$DEMO_COMMON\\shared.dll" \
    "$DEMO_COMMON\\shared_kept.dll" \
    "$DEMO_FONT" \
    "$DEMO_FOLDER\\Data" \
    "$DEMO_FOLDER\\Logs" \
    "$DEMO_FOLDER\\Help" \
    "$DEMO_FOLDER\\Cache" \
    "$DEMO_FOLDER\\plugins" \
    '--SETUPCREATEDFOLDERSFLAG--' \
    "$DEMO_COMMON" \
    "$DEMO_FOLDER" \
    '</UNINSTALLFILES>'
}

# The patch's definition: a patch of QOZ Demo App that may be removed on its own, whose
# uninstall the program's run section starts. It lives in the program folder, as the program's
# does, so its backup folders carry a number of their own: with the number 0 its uninstall would
# take the program's backups (OverwriteFileBackups, SystemFileBackups) for its own.
demo_patch_definition() {
  printf '%s\r\n' \
    '<PROGRAMINFO>' \
    'NAME:QOZ Demo App Update' \
    'VERSION:1.1' \
    'TYPE:PATCH' \
    'MANUALUNINSTALLSUPPORT:YES' \
    '64BITMODE:1' \
    '</PROGRAMINFO>' \
    '<MISCELLANEOUS>' \
    'LANGUAGE:100' \
    "ADDEDAUTORUNUNINSTALLTO:$DEMO_FOLDER\\qozun.dat" \
    'OVFOLDERNUM:2' \
    'SFBFOLDERNUM:2' \
    '</MISCELLANEOUS>' \
    '<REGISTRY>' \
    "DELETEKEY:HKEY_LOCAL_MACHINE\\${DEMO_PATCH_KEY#HKLM\\}" \
    '</REGISTRY>' \
    '<UNINSTALLFILES>' \
    "$DEMO_FOLDER\\update-notes.txt" \
    '</UNINSTALLFILES>'
}

# A scheduled task as the installer registers it (Task Scheduler XML, UTF-16): a daily
# trigger, and the clean-up program writing <record> as its action.
demo_task_xml() {  # demo_task_xml <description> <record>
  printf '%s\r\n' \
    '<?xml version="1.0" encoding="UTF-16"?>' \
    '<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">' \
    "  <RegistrationInfo><Author>QOZ Demo App</Author><Description>$1</Description></RegistrationInfo>" \
    '  <Triggers><CalendarTrigger><StartBoundary>2026-01-01T09:00:00</StartBoundary>' \
    '    <ScheduleByDay><DaysInterval>1</DaysInterval></ScheduleByDay></CalendarTrigger></Triggers>' \
    '  <Settings><Enabled>true</Enabled></Settings>' \
    "  <Actions><Exec><Command>$DEMO_FOLDER\\demo_cleanup.exe</Command>" \
    "    <Arguments>0 /record:$2</Arguments></Exec></Actions>" \
    '</Task>' | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; }
}

# Installs the demo program from the build folder <bin> (qozun.exe and the demo programs).
demo_install() {  # demo_install <bin>
  local bin="$1"
  demo_put "$DEMO_FOLDER\\readme.txt" 'QOZ Demo App 1.0'
  demo_put "$DEMO_FOLDER\\Data\\settings.ini" '[Window]'
  demo_put "$DEMO_FOLDER\\Data\\notes.txt" 'The user keeps this file.'
  demo_put "$DEMO_FOLDER\\Logs\\day1.log" 'started'
  demo_put "$DEMO_FOLDER\\Logs\\day2.log" 'started'
  demo_put "$DEMO_FOLDER\\Help\\index.html" '<html>Help</html>'
  demo_put "$DEMO_FOLDER\\Cache\\top.bin" 'cache'
  demo_put "$DEMO_FOLDER\\Cache\\a\\b\\deep.bin" 'cache'
  demo_put "$DEMO_FOLDER\\plugins\\plugin32.dll" - <"$bin/tests/demo_library.dll"
  demo_put "$DEMO_FOLDER\\demo_com_server.dll" - <"$bin/tests/demo_com_server.dll"
  demo_put "$DEMO_FOLDER\\demo_library.dll" - <"$bin/tests/demo_library.dll"
  demo_put "$DEMO_FOLDER\\demo_dll_holder.exe" - <"$bin/tests/demo_dll_holder.exe"
  demo_put "$DEMO_TOOLS\\demo_dll_holder.exe" - <"$bin/tests/demo_dll_holder.exe"
  demo_put "$DEMO_FOLDER\\qozun.exe" - <"$bin/qozun.exe"
  demo_put "$DEMO_TOOLS\\long_path_probe.exe" - <"$bin/tests/long_path_probe.exe"
  demo_put "$DEMO_TOOLS\\qozcheck.exe" - <"$bin/qozcheck.exe"
  demo_put "$DEMO_TOOLS\\qozacl.exe" - <"$bin/qozacl.exe"
  demo_put "$DEMO_FOLDER\\demo_cleanup.exe" - <"$bin/tests/exit_probe.exe"
  # The patch: its file, its definition, the patch list and its uninstall entry.
  demo_put "$DEMO_FOLDER\\update-notes.txt" 'QOZ Demo App Update 1.1: fixes the window size'
  demo_patch_definition | demo_put "$DEMO_PATCH_DEFINITION" -
  demo_put "$DEMO_FOLDER\\qozpatch.dat" 'QOZ Demo App Update/*\1.1'
  demo_definition | demo_put "$DEMO_FOLDER\\qozun.dat" -
  demo_put "$DEMO_COMMON\\shared.dll" - <"$bin/tests/demo_library.dll"
  demo_put "$DEMO_COMMON\\shared_kept.dll" - <"$bin/tests/demo_library.dll"
  demo_put "$DEMO_FONT" - <"$DEMO_FONT_SOURCE"
  demo_put "$DEMO_FOLDER\\My notes.txt" 'Written by the user, not by the installation.'
  demo_put "$DEMO_FOLDER\\Thumbs.db" 'thumbnails'
  # The overwritten file: the installation's version in place, the earlier one backed up.
  demo_put "$DEMO_SHARED_CFG" 'The settings QOZ Demo App wrote'
  demo_put "$DEMO_FOLDER\\OverwriteFileBackups\\settings.cfg" "$DEMO_SHARED_CFG_OLD"
  printf '%s\r\n' "settings.cfg<TO>$DEMO_SHARED_CFG" |
    demo_put "$DEMO_FOLDER\\OverwriteFileBackups\\ovindex.dat" -
  # The system file: the newer version (the same server with a few bytes more) installed and
  # registered, the older one backed up.
  { cat "$bin/tests/demo_system_server.dll"; printf 'newer version'; } | demo_put "$DEMO_SYSFILE" -
  demo_put "$DEMO_FOLDER\\SystemFileBackups\\qozdemo-sys.dll" - <"$bin/tests/demo_system_server.dll"
  printf '%s\r\n' "qozdemo-sys.dll<TO>$DEMO_SYSFILE<64BIT>" |
    demo_put "$DEMO_FOLDER\\SystemFileBackups\\ovindex.dat" -
  "$QOZ_WINE" regsvr32 /s "$DEMO_SYSFILE" >/dev/null 2>&1

  demo_reg add "$DEMO_SHARED_KEY" /v "$DEMO_COMMON\\shared.dll" /t REG_DWORD /d 1 /f
  demo_reg add "$DEMO_SHARED_KEY" /v "$DEMO_COMMON\\shared_kept.dll" /t REG_DWORD /d 2 /f
  demo_reg add "$DEMO_FONTS_KEY" /v "$DEMO_FONT_VALUE" /t REG_SZ /d qozdemo-mono.ttf /f
  demo_reg add 'HKLM\SOFTWARE\QOZ Demo App' /v InstallPath /t REG_SZ /d "$DEMO_FOLDER" /f
  demo_reg add 'HKLM\SOFTWARE\QOZ Demo Shared' /v Theme /t REG_SZ /d Demo /f
  demo_reg add 'HKCU\Software\QOZ Demo App' /v Language /t REG_SZ /d English /f
  demo_reg add 'HKCU\Software\QOZ Demo App\Window' /v Width /t REG_DWORD /d 800 /f
  demo_reg add "$DEMO_UNINSTALL_KEY" /v DisplayName /t REG_SZ /d 'QOZ Demo App' /f
  demo_reg add "$DEMO_UNINSTALL_KEY" /v DisplayVersion /t REG_SZ /d 1.0 /f
  demo_reg add "$DEMO_UNINSTALL_KEY" /v UninstallString /t REG_SZ \
    /d "\"$DEMO_FOLDER\\qozun.exe\" $DEMO_FOLDER\\qozun.dat" /f
  demo_reg add "$DEMO_UNINSTALL_KEY" /v QuietUninstallString /t REG_SZ \
    /d "\"$DEMO_FOLDER\\qozun.exe\" $DEMO_FOLDER\\qozun.dat /SILENT" /f
  demo_reg add "$DEMO_PATCH_KEY" /v DisplayName /t REG_SZ /d 'QOZ Demo App Update 1.1' /f
  demo_reg add "$DEMO_PATCH_KEY" /v UninstallString /t REG_SZ \
    /d "\"$DEMO_FOLDER\\qozun.exe\" $DEMO_PATCH_DEFINITION" /f
  # The tasks, registered as the installer does; the access-list entry and the right.
  demo_task_xml 'Looks for updates of QOZ Demo App.' "$DEMO_TASK_RECORD" |
    demo_put 'C:\qozdemo-task.xml' -
  "$QOZ_WINE" schtasks /create /xml 'C:\qozdemo-task.xml' /tn "${DEMO_TASK_UPDATE#\\}" /f \
    >/dev/null 2>&1
  demo_task_xml 'Reminds the user of QOZ Demo App once a week.' "$DEMO_TASK_RECORD" |
    demo_put 'C:\qozdemo-task.xml' -
  "$QOZ_WINE" schtasks /create /xml 'C:\qozdemo-task.xml' /tn "${DEMO_TASK_REMINDER#\\}" /f \
    >/dev/null 2>&1
  rm -f "$(demo_unix_path 'C:\qozdemo-task.xml')"
  "$QOZ_WINE" "$DEMO_TOOLS\\qozacl.exe" -on "$DEMO_ACL_KEY" -ot reg -actn ace \
    -ace "n:$DEMO_ACL_SID;s:y;p:full;m:grant" -silent >/dev/null 2>&1
  # regsvr32 under Wine now and then ends without registering (a first start of the prefix):
  # it is asked again, up to three times, until the class is there.
  for _ in 1 2 3; do
    "$QOZ_WINE" regsvr32 /s "$DEMO_FOLDER\\demo_com_server.dll" >/dev/null 2>&1
    demo_reg query "HKLM\\SOFTWARE\\Classes\\CLSID\\$DEMO_CLSID" && break
  done
}

# Runs qozun.exe of the demo with the definition's path and the switches given, as the uninstall
# entry's command line has it: the uninstaller takes the text before its first switch as the
# path, unquoted, so the path goes in as separate words (Wine would quote a word with blanks).
# Ends it after <seconds> (exit code 124).
demo_run_uninstaller() {  # demo_run_uninstaller <seconds> [switch...]
  local seconds="$1" words
  shift
  read -ra words <<<"$DEMO_FOLDER\\qozun.dat"
  timeout "$seconds" "$QOZ_WINE" "$DEMO_FOLDER\\qozun.exe" "${words[@]}" "$@"
}

# Starts the two programs that keep a DLL of the installation loaded: one from outside the
# installation with demo_library.dll, which the uninstall leaves running, and the installed one
# with plugins\plugin32.dll, which the uninstall ends; waits until they have them loaded.
demo_start_holder() {
  "$QOZ_WINE" "$DEMO_TOOLS\\demo_dll_holder.exe" "$DEMO_FOLDER\\demo_library.dll" >/dev/null 2>&1 &
  DEMO_HOLDER_PID=$!
  "$QOZ_WINE" "$DEMO_FOLDER\\demo_dll_holder.exe" "$DEMO_FOLDER\\plugins\\plugin32.dll" \
    >/dev/null 2>&1 &
  DEMO_APP_PID=$!
  "$QOZ_WINE" "$DEMO_TOOLS\\demo_dll_holder.exe" "$DEMO_SYSFILE" >/dev/null 2>&1 &
  DEMO_SYS_HOLDER_PID=$!
  sleep 2
}

# The first line of a file, without its line end; empty when it is missing.
demo_first_line() {  # demo_first_line <C:\...>
  local file
  file=$(demo_unix_path "$1")
  [ -f "$file" ] && head -n 1 "$file" | tr -d '\r'
}

# The process log of the last uninstall run with "/LOG", as text (empty when there is none).
demo_process_log() {
  local log
  log=$(find "$WINEPREFIX/drive_c/users" -ipath '*/Temp/qozuninproclog.dat' 2>/dev/null | head -n 1)
  [ -n "$log" ] || return 0
  iconv -f UTF-16 -t UTF-8 "$log" | tr -d '\r'
}

# Whether an item is there now.
demo_present() {  # demo_present <kind> <path> [value name]
  case "$1" in
    file) [ -f "$(demo_unix_path "$2")" ] ;;
    folder) [ -d "$(demo_unix_path "$2")" ] ;;
    key) demo_reg query "$2" ;;
    value) demo_reg query "$2" /v "$3" ;;
    task) [ -e "$(demo_task_path "$2")" ] ;;
    acl) demo_acl "$2" | grep -qiF ";;;$3)" ;;
  esac
}

# Where the Task Scheduler keeps a task or a task folder: the file or folder of its path under
# the System folder's Tasks, on Windows as under Wine.
demo_task_path() {  # demo_task_path <\task path>
  demo_unix_path "C:\\windows\\system32\\tasks$1"
}

# The access list of a registry key in SDDL, as the access-control tool lists it.
demo_acl() {  # demo_acl <key>
  "$QOZ_WINE" "$DEMO_TOOLS\\qozacl.exe" -on "$1" -ot reg -actn list -lst 'f:sddl;w:d' 2>/dev/null |
    tr -d '\r' | grep -m1 '^"'
}

# The data of a value, as reg shows it (a DWORD in decimal); empty when it is missing.
demo_value_data() {  # demo_value_data <key> <value name>
  local line data
  line=$("$QOZ_WINE" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | grep -i 'REG_' | head -n 1)
  [ -n "$line" ] || return 0
  data=$(printf '%s\n' "$line" | sed -E 's/.*REG_[A-Z_]+[[:space:]]+//')
  case "$data" in 0x*) printf '%d\n' "$data" ;; *) printf '%s\n' "$data" ;; esac
}

# The long form of C: paths, one a line (Windows records the pending operations by their short
# 8.3 paths); a path that no longer exists stays as it is.
demo_long_paths() {  # demo_long_paths <path>...
  "$QOZ_WINE" "$DEMO_TOOLS\\long_path_probe.exe" "$@" 2>/dev/null | tr -d '\r'
}

# The operations pending at the next restart, one a line, by long paths: the
# PendingFileRenameOperations pairs, a deletion shown as "<path> -> (deleted)".
demo_pending() {
  local source target
  "$QOZ_WINE" reg query "$DEMO_PENDING_KEY" /v PendingFileRenameOperations 2>/dev/null |
    tr -d '\r' | sed -n -E 's/.*REG_MULTI_SZ[[:space:]]+//p' |
    awk -F '\\\\0' '{ for (i = 1; i + 1 <= NF; i += 2) {
                        if ($i == "") continue
                        target = $(i + 1); sub(/^!/, "", target)
                        print $i "\t" target } }' |
    while IFS=$'\t' read -r source target; do
      source=$(demo_long_paths "${source#\\??\\}")
      if [ -z "$target" ]; then
        printf '%s -> (deleted)\n' "$source"
      else
        printf '%s -> %s\n' "$source" "$(demo_long_paths "${target#\\??\\}")"
      fi
    done
}

#!/usr/bin/env bash
# See it work: installs the demo program "QOZ Demo App" into a throwaway, sealed Wine prefix,
# uninstalls it with the real qozun.exe, prints what was removed, kept and scheduled for the
# restart, restarts the prefix (wineboot -r), shows the scheduled deletions done and lists what
# remains of the program, each item with its reason.
#
#   scripts/demo.sh                 set up, build (win-x64), install, uninstall silently, report
#   scripts/demo.sh --interactive   the same, answering the dialogs with xdotool on a private
#                                   display (Yes to the question, Yes to restoring the system
#                                   files, Yes and Yes to deleting the remaining files, then OK),
#                                   screenshots in build/demo-screenshots
#   --language <name>               the language the definition forces (JAPANESE, ...)
#   scripts/demo.sh --check         as the end-to-end test, in a prefix of the test's own (the
#                                   ctest e2e_demo runs it with --no-build --bin)
#   --no-build                      use what is built; --bin <folder>: the win-x64 build folder
# The exit code is 1 when any item is not as expected.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

interactive=0
check=0
build=1
bin="$root/build/win-x64"
while [ $# -gt 0 ]; do
  case "$1" in
    --interactive) interactive=1 ;;
    --check) check=1 ;;
    --no-build) build=0 ;;
    --language)
      export DEMO_LANGUAGE="$2"
      shift
      ;;
    --bin)
      bin="$2"
      shift
      ;;
    *)
      sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'
      exit 2
      ;;
  esac
  shift
done

if [ $build -eq 1 ]; then
  bash "$root/scripts/setup.sh" || exit 1
  export CCACHE_DIR="${CCACHE_DIR:-$root/build/.ccache}"
  (cd "$root" && cmake --preset win-x64 >/dev/null &&
    cmake --build --preset win-x64 --target demo_programs -- -j"${QOZ_BUILD_JOBS:-1}") || exit 1
fi

bin="$(cd "$bin" 2>/dev/null && pwd)" || { echo "demo: no build folder $bin"; exit 1; }

# A prefix of the demo's own, made afresh each time: the test's and the person's are separate.
if [ $check -eq 1 ]; then
  export WINEPREFIX="$root/build/wine-demo-e2e"
else
  export WINEPREFIX="$root/build/wine-demo"
fi
source "$root/scripts/wine-env.sh"
source "$root/scripts/xvfb.sh"
[ $interactive -eq 1 ] && export DEMO_REMAINING_FATE=removed DEMO_UNINSTALLER_FATE=removed
source "$root/tests/demo/demo-app.sh"

cleanup() {
  qoz_wine_stop_server
  qoz_xvfb_stop
}
trap cleanup EXIT

rm -rf "$WINEPREFIX"
echo "demo: making the sealed Wine prefix $WINEPREFIX"
qoz_wine_make_prefix || exit 1
if [ $interactive -eq 1 ]; then qoz_xvfb_start 130 160 || exit 1; fi
qoz_wine_start_server || exit 1
if [ -n "${DEMO_LANGUAGE:-}" ]; then qoz_wine_add_cjk_font; fi

# Every path under drive C: and every registry key and value of the machine's and the user's
# software branches, one a line: the prefix before the installation, for the final report of
# what remains.
remains_state() {  # remains_state <file>
  local key
  (cd "$WINEPREFIX/drive_c" && find . -mindepth 1 -printf '%y C:/%P\n') |
    sed 's/^d /folder /; s/^f /file /; s/^l /link /' | tr '/' '\\' | LC_ALL=C sort >"$1"
  for key in 'HKLM\Software' 'HKCU\Software'; do
    "$QOZ_WINE" reg export "$key" 'C:\qozdemo-state.reg' /y >/dev/null 2>&1
    iconv -f UTF-16LE -t UTF-8 "$WINEPREFIX/drive_c/qozdemo-state.reg" 2>/dev/null | tr -d '\r' |
      awk '/^\[/ { key = substr($0, 2, length($0) - 2); print "key " key; next }
           /^("|@)/ { print "value " key " " $0 }'
    rm -f "$WINEPREFIX/drive_c/qozdemo-state.reg"
  done | LC_ALL=C sort >>"$1"
}
cd "$WINEPREFIX/drive_c" || exit 1
remains_state "$root/build/demo-before-install.txt"

echo "demo: installing QOZ Demo App"
demo_install "$bin"
demo_start_holder

failures=0
# Judges one item in a phase and prints its line; quiet lines are printed only when the item
# is not as expected. Counts what is not as expected.
#   report_item <phase: installed|uninstalled|restarted> <quiet: 0|1> <item line>
report_item() {
  local phase="$1" quiet="$2" kind fate path rest name="" note state ok=1 data=""
  IFS='|' read -r kind fate path rest <<<"$3"
  note="$rest"
  if [ "$kind" = value ] || [ "$kind" = acl ]; then
    name="${rest%%|*}"
    note="${rest#*|}"
  fi
  if demo_present "$kind" "$path" "$name"; then state=present; else state=gone; fi
  [ "$kind" = value ] && [ $state = present ] && data=$(demo_value_data "$path" "$name")
  [ "$kind" = file ] && [ "${fate%%=*}" = text ] && data=$(demo_first_line "$path")
  local scheduled=0
  grep -qixF "$path -> (deleted)" <<<"$PENDING" && scheduled=1
  case "$phase:$fate" in
    installed:*) [ $state = present ] || ok=0 ;;
    uninstalled:removed | restarted:removed) [ $state = gone ] || ok=0 ;;
    uninstalled:kept | restarted:kept | uninstalled:wine-kept | restarted:wine-kept)
      [ $state = present ] || ok=0
      ;;
    uninstalled:restart) [ $state = present ] && [ $scheduled -eq 1 ] || ok=0 ;;
    restarted:restart) [ $state = gone ] || ok=0 ;;
    uninstalled:* | restarted:*) [ "$data" = "${fate#*=}" ] || ok=0 ;;
  esac
  [ $scheduled -eq 1 ] && state="$state, scheduled"
  [ -n "$data" ] && state="$state: $data"
  if [ $ok -eq 0 ]; then failures=$((failures + 1)); fi
  [ $ok -eq 1 ] && [ "$quiet" = 1 ] && return 0
  printf '  %-4s  %-9s  %-18s  %s %s%s\n' "$([ $ok -eq 1 ] && echo ok || echo FAIL)" "$fate" \
    "$state" "$kind" "$path" "${name:+ [$name]}"
  [ $ok -eq 1 ] && [ "$fate" != wine-kept ] || printf '%36s(%s)\n' '' "$note"
}

report() {  # report <phase> [fate...]: every item; lines for those of the fates given (all: every
  # item), for the others only when they are not as expected
  local phase="$1" item fate quiet
  shift
  for item in "${DEMO_ITEMS[@]}"; do
    fate=$(cut -d '|' -f 2 <<<"$item")
    quiet=1
    if [[ " $* " == *" all "* || " $* " == *" $fate "* ]]; then quiet=0; fi
    report_item "$phase" "$quiet" "$item"
  done
}

# Restarts the prefix: every program ends, wineboot -r carries out what waits for the restart,
# and the server starts again; the prefix is sealed before and after.
demo_restart() {
  qoz_wine_stop_server
  qoz_wine_cut_links
  qoz_wine_check_prefix || exit 1
  "$QOZ_WINE" wineboot -r >/dev/null 2>&1
  "$WINESERVER" -w
  qoz_wine_cut_links
  qoz_wine_check_prefix || exit 1
  qoz_wine_start_server || exit 1
}

# Prints an ok or FAIL line for a check, counting what is not as expected.
expect() {  # expect <what should be> <command...>
  local what="$1"
  shift
  if "$@"; then
    echo "  ok    $what"
  else
    echo "  FAIL  $what"
    failures=$((failures + 1))
  fi
}

sysfile=$(demo_unix_path "$DEMO_SYSFILE")
is_newer_sysfile() { [ "$(tail -c 13 "$sysfile")" = "newer version" ]; }
is_older_sysfile() { cmp -s "$sysfile" "$bin/tests/demo_system_server.dll"; }
sys_class_registered() { demo_reg query "$DEMO_SYS_CLASS_KEY\\InprocServer32"; }
in_use_lists() { find "$WINEPREFIX/drive_c/ProgramData/QOZ Setup Installer Platform" -iname QOZregisf.dat 2>/dev/null; }
helper_task() {
  printf '%s/drive_c/windows/system32/tasks/QOZ Setup Installer Helper for qozun-%s' \
    "$WINEPREFIX" "$1"
}
helper_tasks_registered() { [ -f "$(helper_task 1)" ] && [ -f "$(helper_task 2)" ]; }
helper_tasks_gone() { [ ! -e "$(helper_task 1)" ] && [ ! -e "$(helper_task 2)" ]; }

# Waits up to 30 seconds for a visible window whose name matches, photographs the window and
# answers the window as a person does: "click:<x%>,<y%>" clicks at that place of the window
# (in per cent of its width and height), anything else is a key pressed in it.
# Several dialogs share a caption: a window answered once is not taken again.
ANSWERED=" "
demo_answer() {  # demo_answer <name regex> <screenshot> <answer>
  local window="" width height id
  for _ in $(seq 1 300); do
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
      [[ "$ANSWERED" == *" $id "* ]] || window=$id
    done
    [ -n "$window" ] && break
    sleep 0.1
  done
  ANSWERED="$ANSWERED$window "
  if [ -z "$window" ]; then
    echo "  FAIL  no window '$1'"
    return 1
  fi
  sleep 0.5
  import -window "$window" "$2" 2>/dev/null
  echo "  ok    window '$(xdotool getwindowname "$window")': $(basename "$2"), then $3"
  xdotool windowfocus --sync "$window" 2>/dev/null
  sleep 0.2
  case "$3" in
    click:*)
      eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
      width=$WIDTH
      height=$HEIGHT
      local at="${3#click:}"
      xdotool mousemove --window "$window" $((width * ${at%,*} / 100)) $((height * ${at#*,} / 100)) \
        click 1
      ;;
    *) xdotool key $3 ;;  # one key or several, separated by blanks
  esac
}

PENDING=""
echo
echo "== before the uninstall"
report installed
install_failures=$failures
echo "  ${#DEMO_ITEMS[@]} items installed, $install_failures of them missing"
expect "the shared system file $DEMO_SYSFILE is registered" sys_class_registered
if kill -0 "$DEMO_HOLDER_PID" 2>/dev/null && kill -0 "$DEMO_APP_PID" 2>/dev/null; then
  echo "  demo_dll_holder.exe runs twice: from outside the installation with demo_library.dll,"
  echo "  and from the installed folder with plugins\\plugin32.dll"
else
  echo "  FAIL  the two demo_dll_holder.exe are not running"
  failures=$((failures + 1))
fi

# qozcheck.exe, the definition checker, on the installed definition (warnings at most) and on
# an adversarial one that names the Program Files folder as its program folder (errors).
echo
echo "== qozcheck.exe on the demo's definition"
cd "$WINEPREFIX/drive_c" || exit 1
"$QOZ_WINE" "$DEMO_TOOLS\\qozcheck.exe" "$DEMO_FOLDER\\qozun.dat" 2>/dev/null | tr -d '\r' | sed 's/^/    /'
check_code=${PIPESTATUS[0]}
expect "qozcheck finds no error in the demo's definition (exit code $check_code)" \
  [ "$check_code" = 0 -o "$check_code" = 1 ]
echo
echo "== qozcheck.exe on an adversarial definition, as C:\\Program Files\\qozun.dat"
adversarial="$WINEPREFIX/drive_c/Program Files/qozun.dat"
cp "$root/tests/checker/adversarial.dat" "$adversarial"
"$QOZ_WINE" "$DEMO_TOOLS\\qozcheck.exe" 'C:\Program Files\qozun.dat' 2>/dev/null | tr -d '\r' |
  sed 's/^/    /'
check_code=${PIPESTATUS[0]}
rm -f "$adversarial"
expect "qozcheck refuses the adversarial definition (exit code $check_code)" [ "$check_code" = 2 ]

# The prefix as a preview must leave it: every folder and every file's checksum under drive_c
# (the preview's report left out), and the registry's machine and user software branches and
# the pending operations, as "reg export" writes them.
PREVIEW_REPORT='C:\qozdemo-preview.txt'
UNINSTALL_LOG='C:\qozdemo-uninstall.log'
prefix_state() {  # prefix_state <file>
  local out="$1" key i=0
  (cd "$WINEPREFIX/drive_c" &&
    find . -path ./qozdemo-preview.txt -prune -o -type d -printf 'folder %p\n' | LC_ALL=C sort &&
    find . -path ./qozdemo-preview.txt -prune -o -type f -print0 | LC_ALL=C sort -z |
    xargs -0 md5sum) >"$out"
  for key in 'HKLM\Software' 'HKCU\Software' \
    'HKLM\System\CurrentControlSet\Control\Session Manager'; do
    i=$((i + 1))
    # Now and then reg export ends without writing its file: it is asked again.
    for _ in 1 2 3; do
      "$QOZ_WINE" reg export "$key" "C:\\qozdemo-state-$i.reg" /y >/dev/null 2>&1
      [ -s "$WINEPREFIX/drive_c/qozdemo-state-$i.reg" ] && break
    done
    echo "registry $key" >>"$out"
    iconv -f UTF-16LE -t UTF-8 "$WINEPREFIX/drive_c/qozdemo-state-$i.reg" >>"$out" 2>/dev/null
    rm -f "$WINEPREFIX/drive_c/qozdemo-state-$i.reg"
  done
}

# Prints a journal file: its header, then its actions (all of them, or the first <n>).
show_journal() {  # show_journal <unix path> [n]
  local file="$1" limit="${2:-100000}" total
  total=$(sed -n '/^\r\{0,1\}$/,$p' "$file" | grep -c ' | ')
  sed -n '1,/^\r\{0,1\}$/p' "$file" | tr -d '\r' | sed 's/^/    /'
  sed -n '/^\r\{0,1\}$/,$p' "$file" | tr -d '\r' | grep ' | ' | head -n "$limit" | sed 's/^/    /'
  [ "$total" -gt "$limit" ] && echo "    ... and $((total - limit)) more"
  return 0
}

echo
echo "== preview: qozun.exe $DEMO_FOLDER\\qozun.dat /DRYRUN /JOURNAL:$PREVIEW_REPORT"
prefix_state "$root/build/demo-before-preview.txt"
cd "$WINEPREFIX/drive_c" || exit 1
demo_run_uninstaller 300 /DRYRUN "/JOURNAL:$PREVIEW_REPORT" >/dev/null 2>&1
preview_code=$?
prefix_state "$root/build/demo-after-preview.txt"
preview_file=$(demo_unix_path "$PREVIEW_REPORT")
expect "the preview ends with 0" [ "$preview_code" = 0 ]
expect "the preview wrote its report" [ -s "$preview_file" ]
if [ -s "$preview_file" ]; then show_journal "$preview_file" 60; fi
preview_unchanged() {
  diff -q "$root/build/demo-before-preview.txt" "$root/build/demo-after-preview.txt" >/dev/null
}
expect "the preview changed nothing: every file, folder and registry value as before" \
  preview_unchanged
expect "the preview closed no program: both demo_dll_holder.exe still run" \
  kill -0 "$DEMO_HOLDER_PID" "$DEMO_APP_PID"
preview_unchanged ||
  diff "$root/build/demo-before-preview.txt" "$root/build/demo-after-preview.txt" | head -20

uninstall_code=""
shots="$root/build/demo-screenshots"
if [ $interactive -eq 0 ]; then
  echo
  echo "== uninstall: qozun.exe $DEMO_FOLDER\\qozun.dat /SILENT /LOG /JOURNAL:$UNINSTALL_LOG"
  cd "$WINEPREFIX/drive_c" || exit 1
  demo_run_uninstaller 300 /SILENT /LOG "/JOURNAL:$UNINSTALL_LOG" >/dev/null 2>&1
  uninstall_code=$?
else
  mkdir -p "$shots"
  echo
  echo "== uninstall: qozun.exe $DEMO_FOLDER\\qozun.dat /LOG /JOURNAL:$UNINSTALL_LOG, answered with xdotool"
  cd "$WINEPREFIX/drive_c" || exit 1
  demo_run_uninstaller 300 /LOG "/JOURNAL:$UNINSTALL_LOG" >/dev/null 2>&1 &
  first_pid=$!
  # Enter, which presses Yes, the button with the focus, in the confirmation dialog; a click on
  # Yes in the system-file dialog and in the remaining-files dialog (No is their default);
  # Shift+Tab to Yes and Enter in the second confirmation (No is its default too); then Enter,
  # which presses OK in the completion dialog.
  demo_answer '^QOZ Demo App' "$shots/1-confirmation.png" Return ||
    failures=$((failures + 1))
  demo_answer '^QOZ Demo App' "$shots/2-system-files.png" click:67,84 ||
    failures=$((failures + 1))
  demo_answer '^QOZ Demo App' "$shots/3-remaining-files.png" click:66,89 ||
    failures=$((failures + 1))
  demo_answer '^(Notice|QOZ Demo App)' "$shots/4-remaining-files-sure.png" \
    "shift+Tab Return" ||
    failures=$((failures + 1))
  demo_answer '^QOZ Demo App' "$shots/5-completion.png" Return ||
    failures=$((failures + 1))
  # The first process ended as soon as it had started the copy, with 0; the copy ends with the
  # completion dialog.
  wait "$first_pid"
  uninstall_code=$?
  for _ in $(seq 1 300); do
    pgrep -f 'qozun-[0-9a-f]*.qozun.exe' >/dev/null || break
    sleep 0.1
  done
  echo "  screenshots in $shots"
fi
echo "  exit code $uninstall_code"
[ "$uninstall_code" = 0 ] || failures=$((failures + 1))

echo
echo "== the uninstall log $UNINSTALL_LOG"
log_file=$(demo_unix_path "$UNINSTALL_LOG")
expect "the uninstall wrote its log" [ -s "$log_file" ]
if [ -s "$log_file" ]; then show_journal "$log_file"; fi
expect "the log's exit code is the run's" grep -q "^Exit code: $uninstall_code" "$log_file"
# Every file the log reports deleted is gone.
log_deletions_done() {
  local path count=0
  while IFS= read -r path; do
    count=$((count + 1))
    [ -e "$(demo_unix_path "$path")" ] && { echo "    still there: $path"; return 1; }
  done < <(tr -d '\r' <"$log_file" | grep ' | delete file | .* | done$' |
    sed 's/^[^|]*| delete file | \(.*\) | done$/\1/')
  [ "$count" -gt 0 ]
}
expect "every file the log reports deleted is gone" log_deletions_done

echo
echo "== the programs that held installed files"
if kill -0 "$DEMO_APP_PID" 2>/dev/null; then
  echo "  FAIL  the installed demo_dll_holder.exe still runs"
  failures=$((failures + 1))
else
  echo "  ok    the installed demo_dll_holder.exe was ended"
fi
if kill -0 "$DEMO_HOLDER_PID" 2>/dev/null; then
  echo "  ok    the demo_dll_holder.exe outside the installation still runs"
else
  echo "  FAIL  the demo_dll_holder.exe outside the installation was ended"
  failures=$((failures + 1))
fi
# The process log: every process, then the installed program found running, then what the
# Restart Manager answered (Wine's stub never names a program: 0).
PROCESS_LOG=$(demo_process_log)
for line in "CONFLICTING PROCESS:$DEMO_FOLDER\\demo_dll_holder.exe" \
  "RestartManagerCheckConflicting return val: 0"; do
  if grep -qixF "$line" <<<"$PROCESS_LOG"; then
    echo "  ok    the process log has: $line"
  else
    echo "  FAIL  the process log lacks: $line"
    failures=$((failures + 1))
  fi
done

# The definition's own work before anything is removed: its programs (the patch's uninstall and
# the clean-up program), the scheduled tasks, the ACL line and the right.
# The first line of the uninstall log that holds every fragment given (any case), indented.
show_log_line() {  # show_log_line <fragment>...
  local lines fragment
  lines=$(tr -d '\r' <"$log_file")
  for fragment in "$@"; do lines=$(grep -iF -- "$fragment" <<<"$lines"); done
  [ -n "$lines" ] || return 1
  head -n 1 <<<"$lines" | sed 's/^/        /'
}
echo
echo "== what the definition runs: programs, tasks, the ACL line and the right"
expect "the patch's uninstall ran through the working copy, with /AUTO" \
  show_log_line '| start program | ' '\qozun.exe' "$DEMO_PATCH_DEFINITION /AUTO /PP /RUNFROMUN" '| done'
expect "the clean-up program ran and ended" \
  show_log_line '| program ended | ' 'demo_cleanup.exe' '| exit code 0 |'
cleanup_record=$(iconv -f UTF-16LE -t UTF-8 "$(demo_unix_path "$DEMO_CLEANUP_RECORD")" 2>/dev/null |
  tr -d '\r')
echo "        its record: ${cleanup_record//$'\n'/, in }"
expect "it ran in the program folder, as the definition's line gave it" \
  [ "$(tail -n 1 <<<"$cleanup_record")" = "$DEMO_FOLDER" ]
# Wine's IRegisteredTask::Run answers E_NOTIMPL (0x80004001): on Windows the task would start the
# clean-up program, which would write its record.
expect "the uninstall asked the Task Scheduler to run $DEMO_TASK_UPDATE (Wine cannot)" \
  show_log_line '| run task | ' "$DEMO_TASK_UPDATE |"
expect "it deleted both tasks" eval "show_log_line '| delete task | ' '$DEMO_TASK_UPDATE | done' &&
  show_log_line '| delete task | ' '$DEMO_TASK_REMINDER | done'"
expect "the ACL line ran the access-control tool from the temporary folder" \
  show_log_line '| start program | ' 'QOZ-SetACL.exe' "n:$DEMO_ACL_SID;s:y;m:revoke" '| done'
expect "the tool is gone again" show_log_line '| delete file | ' 'QOZ-SetACL.exe | done'
# Wine's LsaRemoveAccountRights, like LsaAddAccountRights, keeps no rights: the call can be
# seen, not its effect.
expect "the uninstall asked to take $DEMO_RIGHT from Users ($DEMO_RIGHTS_SID)" \
  show_log_line '| change rights | ' "$DEMO_RIGHT"

PENDING=$(demo_pending)
echo
echo "== after the uninstall (what should be: removed, kept, left for the restart, a count, data)"
report uninstalled all
echo "  scheduled for the restart (PendingFileRenameOperations):"
if [ -n "$PENDING" ]; then printf '    %s\n' "$PENDING" | sed 's/^ *//; s/^/    /'; else echo "    nothing"; fi
# With an in-use processing pending in the platform's folder, the uninstaller keeps its working
# copy (another in-use processing may still need it): its log schedules no qozun.exe. The patch's
# uninstall ran from the same copy and, keeping nothing for later, may have scheduled it.
if tr -d '\r' <"$log_file" | grep -qiE '\| delete at restart \| .*\\temp\\.*\\qozun\.exe \|'; then
  echo "  FAIL  the uninstall scheduled its working copy, though an in-use processing is pending"
  failures=$((failures + 1))
else
  echo "  ok    the uninstall keeps its working copy: an in-use processing is pending"
fi
if grep -qiE '\\Temp\\qozun-[0-9a-f]+\\qozun\.exe -> \(deleted\)$' <<<"$PENDING"; then
  echo "  note  the patch's uninstall, which ran from the same working copy, scheduled it"
fi

echo
echo "== the system file kept in use: its restore waits for the restart"
expect "$DEMO_SYSFILE is still the newer version (in use)" is_newer_sysfile
expect "its class is unregistered before the restore" eval '! sys_class_registered'
expect "the backup is to replace it at the restart" \
  grep -qiF -- "-> $DEMO_SYSFILE" <<<"$PENDING"
expect "the after-restart helper's list is in $DEMO_INUSE_ROOT" eval '[ -n "$(in_use_lists)" ]'
expect "the helper's two logon tasks are registered" helper_tasks_registered

echo
echo "== restart: the programs end (demo_dll_holder.exe too), then wineboot -r"
demo_restart
PENDING=$(demo_pending)
report restarted restart kept
if [ -z "$PENDING" ]; then
  echo "  ok    nothing is pending any more"
else
  echo "  FAIL  still pending:"
  printf '    %s\n' "$PENDING"
  failures=$((failures + 1))
fi
expect "$DEMO_SYSFILE is the older version again" is_older_sysfile

echo
echo "== the user logs on: the helper runs as its task 1 starts it"
# Wine runs no scheduled task, and keeps a task without its logon trigger and action; the
# helper is started here with the command line of task 1's action.
list=$(in_use_lists | head -n 1)
folder="${list#"$WINEPREFIX/drive_c/"}"
folder="C:\\${folder%/QOZregisf.dat}"
folder="${folder//\//\\}"
read -ra words <<<"/PROCREG:$folder"
echo "  $folder\\QOZExtraProc.exe /WTS1 /PROCUN /PROCREG:$folder"
timeout 120 "$QOZ_WINE" "$folder\\QOZExtraProc.exe" /WTS1 /PROCUN "${words[@]}" >/dev/null 2>&1
helper_code=$?
expect "the helper ended with 0 (it ended with $helper_code)" test "$helper_code" -eq 0
PENDING=$(demo_pending)
expect "the helper registered $DEMO_SYSFILE again" sys_class_registered
expect "the helper deleted both of its tasks" helper_tasks_gone
expect "the helper's list is gone" eval '[ -z "$(in_use_lists)" ]'
expect "the helper's folder is to go at the next restart" \
  grep -qiE '\\InUseProcessing\\[0-9]+ -> \(deleted\)$' <<<"$PENDING"

echo
echo "== restart once more: the helper's folders go"
demo_restart
expect "C:\\ProgramData\\QOZ Setup Installer Platform is gone" \
  eval '[ ! -e "$WINEPREFIX/drive_c/ProgramData/QOZ Setup Installer Platform" ]'


# What is there now and was not before the installation, of the program's names (its folders
# and files, keys and values, tasks, the platform's folder, the uninstaller's copies): each
# line is either explained by the table below or counted as left behind. An entry ending in "*"
# explains every line that begins with it; the others explain one line exactly (any case).
REMAINS_EXPLAINED=(
  "folder $DEMO_FOLDER|it holds the user's notes, which stay"
  "folder $DEMO_FOLDER\\Data|it holds the user's notes, which stay"
  "file $DEMO_FOLDER\\Data\\notes.txt|the definition's KEEP: line keeps it"
  "file $DEMO_FOLDER\\My notes.txt|a document of the user: a silent uninstall keeps what the installation did not put there"
  "folder $DEMO_COMMON|it holds shared_kept.dll"
  "file $DEMO_COMMON\\shared_kept.dll|another program still counts on it (its count went from 2 to 1)"
  "value ${DEMO_SHARED_KEY/#HKLM/HKEY_LOCAL_MACHINE} \"$(sed 's/\\/\\\\/g' <<<"$DEMO_COMMON\\shared_kept.dll")\"=dword:00000001|that count"
  "file $DEMO_SYSFILE|the shared system file, back at its version from before the installation"
  "key HKEY_LOCAL_MACHINE\\Software\\Classes\\CLSID\\$DEMO_SYS_CLSID*|its class, registered again by the after-restart helper"
  "value HKEY_LOCAL_MACHINE\\Software\\Classes\\CLSID\\$DEMO_SYS_CLSID*|its class, registered again by the after-restart helper"
  "key HKEY_LOCAL_MACHINE\\Software\\QOZ Demo Shared*|another program's key: the value the installation changed is set back"
  "value HKEY_LOCAL_MACHINE\\Software\\QOZ Demo Shared*|another program's key: the value the installation changed is set back"
  "folder C:\\qozdemo-shared*|another program's file, put back from its backup"
  "file C:\\qozdemo-shared*|another program's file, put back from its backup"
  "folder $DEMO_TOOLS*|the demo's own tools and the clean-up program's record"
  "file $DEMO_TOOLS*|the demo's own tools and the clean-up program's record"
  "file $UNINSTALL_LOG|the uninstall log the demo asked for (/JOURNAL)"
  "file $PREVIEW_REPORT|the preview's report the demo asked for (/JOURNAL)"
  "folder C:\\users\\root\\Temp\\qozun-*|the uninstaller's working copy: it keeps itself while an in-use processing is pending, and nothing removes it later"
  "file C:\\users\\root\\Temp\\qozun-*|the uninstaller's working copy: it keeps itself while an in-use processing is pending, and nothing removes it later"
  "file C:\\users\\root\\Temp\\qozuninproclog.dat|the uninstaller's process log, which /LOG asks for"
  "folder C:\\users\\root\\Temp\\QOZACL-*|the access-control tool's own folder: emptied, but under Wine its removal right after the tool ended answers \"in use\" (error 32), though the folder can be removed once the uninstall has ended; the cause is not known"
  "folder C:\\windows\\system32\\tasks${DEMO_TASK_REMINDER%\\*}|Wine: the uninstaller deletes a task folder once GetTasks finds it empty, and Wine's GetTasks answers E_NOTIMPL"
)
remains_reason() {  # remains_reason <line>: the table's reason, or fails
  local entry pattern line="${1,,}"
  for entry in "${REMAINS_EXPLAINED[@]}"; do
    pattern="${entry%%|*}"
    pattern="${pattern,,}"
    if [[ "$pattern" == *'*' ]]; then
      [ "${line:0:$((${#pattern} - 1))}" = "${pattern%'*'}" ] || continue
    else
      [ "$line" = "$pattern" ] || continue
    fi
    echo "${entry#*|}"
    return 0
  done
  return 1
}

echo
echo "== what remains of the program (new since before the installation, by its names)"
remains_state "$root/build/demo-after-all.txt"
left=0
while IFS= read -r line; do
  if reason=$(remains_reason "$line"); then
    echo "  ok    $line"
    echo "          ($reason)"
  else
    echo "  FAIL  $line"
    left=$((left + 1))
  fi
done < <(LC_ALL=C comm -13 "$root/build/demo-before-install.txt" "$root/build/demo-after-all.txt" |
  grep -iF -e qoz -e "$DEMO_CLSID" -e "$DEMO_SYS_CLSID")
if [ $left -eq 0 ]; then
  echo "  ok    nothing else of the program is left"
else
  echo "  FAIL  $left of these are left behind"
  failures=$((failures + left))
fi

echo
if [ $install_failures -gt 0 ]; then
  echo "demo: the installation itself is incomplete ($install_failures items)"
fi
if [ $failures -eq 0 ]; then
  echo "demo: everything as expected"
else
  echo "demo: $failures items not as expected"
fi
[ $failures -eq 0 ]

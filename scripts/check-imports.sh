#!/usr/bin/env bash
# Lists the DLLs an executable imports and fails when one of them is not part of every Windows
# installation (a library that should have been linked statically). Prints the file's size.
#   check-imports.sh <program.exe>
set -euo pipefail
exe="$1"
objdump="${OBJDUMP:-i686-w64-mingw32-objdump}"

# DLLs that every supported Windows has, in lower case.
system_dlls=" kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
  comctl32.dll comdlg32.dll winmm.dll wininet.dll urlmon.dll ws2_32.dll msvcrt.dll shlwapi.dll
  version.dll imm32.dll uxtheme.dll "

system_dlls=" $(echo $system_dlls) "
imports="$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | tr -d '\r')"
if [ -z "$imports" ]; then
  echo "check-imports: no import table found in $exe" >&2
  exit 1
fi
status=0
for dll in $imports; do
  case "$system_dlls" in
    *" $dll "*) echo "import: $dll" ;;
    *) echo "import: $dll  <-- not a system DLL" >&2; status=1 ;;
  esac
done
size=$(stat -c %s "$exe")
echo "size of $(basename "$exe"): $size bytes ($(awk -v s="$size" 'BEGIN { printf "%.2f", s / 1048576 }') MiB)"
exit $status

#!/usr/bin/env bash
# Runs one Windows program under Wine with the project's environment (CMake's emulator).
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
exec wine "$@"

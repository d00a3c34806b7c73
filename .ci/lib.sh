# Shared by .ci/run and its stages, which source it after changing to the
# top of the tree; not a stage itself (it has no execute bit).
#
#   need_command COMMAND PACKAGE   PACKAGE is wanted unless COMMAND is on PATH
#   need_package PACKAGE           PACKAGE is wanted unless dpkg has it
#   install_needed                 installs what was wanted, in one apt-get run
#   run COMMAND...                 prints the command, then runs it
#   tested_kernels COMMAND...      the kernels the fast-path tests run with:
#                                  the parameters of the suites instantiated
#                                  for the available kernels, as the test
#                                  program COMMAND --gtest_list_tests lists
#   ci_jobs                        parallel jobs to use: RUKOT_CI_JOBS, else
#                                  the cores this process may run on
#
# Builds and CTest runs without a -j of their own take ci_jobs too, so a
# stage scales with the machine it is given (`taskset -c 0,1 .ci/run` is a
# two-core machine: nproc counts only the cores the process may use).

ci_missing=()
need_command() { command -v "$1" >/dev/null 2>&1 || ci_missing+=("$2"); }
need_package() { dpkg -s "$1" >/dev/null 2>&1 || ci_missing+=("$1"); }
install_needed() {
  [ ${#ci_missing[@]} -gt 0 ] || return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${ci_missing[@]}"
  ci_missing=()
}

run() {
  echo "::: $*"
  "$@"
}

tested_kernels() {
  "$@" --gtest_list_tests |
    awk '/^[^ ]/ { suite = $1 } /^  / && suite ~ /^Available\// { sub(/^.*\//, "", $1); print $1 }' |
    sort -u | tr '\n' ' '
}

ci_jobs() { echo "${RUKOT_CI_JOBS:-$(nproc)}"; }
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(ci_jobs)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(ci_jobs)}

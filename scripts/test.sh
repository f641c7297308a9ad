#!/usr/bin/env bash
# Builds and runs every test: the native suite; the same under AddressSanitizer and
# UndefinedBehaviorSanitizer (preset asan) when the compiler has them; the same with the
# plain (non-SIMD) byte loops (preset plain); then the Windows suite, cross-built with
# mingw-w64 and run under Wine with its own prefix. Each suite but the sanitizer one
# holds the package checks too (ctest label `package`): the install tree, a program
# built against it, the manual pages, the .deb (lintian included) or the Windows .zip.
# Between the native suites and the Windows one, a short run of each libFuzzer target
# (fuzz/run.sh, preset fuzz; SONVIA_FUZZ_SECONDS each, 30 by default) when clang has
# libFuzzer.
#
# With CI set (CI=true, as CI services set it) every part must run: a Windows suite that
# cannot run, a compiler without the sanitizers or a missing playlist corpus fails the
# run, and so does a package check whose tool (groff, pkg-config, lintian) is missing,
# and clang without libFuzzer.
# Without CI such a part is skipped: the run ends by saying what was skipped, and ctest
# lists a package check that skipped among the tests that did not run.
# The corpus is $SONVIA_PLAYLIST_CORPUS, or shared/corpus/playlists beside the repository.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# SONVIA_JOBS caps the parallel jobs (where others share the machine).
jobs=${SONVIA_JOBS:-$(nproc)}

# Whether this is a CI run is decided here, once (CI unset, "", 0, false, FALSE, False
# or no is not), and handed down as SONVIA_CI=true or false: the package checks, the
# tmux scripts and the test programs read that, never CI. A suite run by hand with
# ctest is strict the same way with SONVIA_CI=true.
case "${CI:-}" in
  "" | 0 | false | FALSE | False | no) ci=false ;;
  *) ci=true ;;
esac
export SONVIA_CI=$ci
skipped=()
# cannot_run WHAT: fails the run under CI; otherwise notes WHAT as skipped.
cannot_run() {
  if $ci; then
    echo "FAILED (CI is set): $1" >&2
    exit 1
  fi
  echo "SKIPPED: $1" >&2
  skipped+=("$1")
}

# suite PRESET: configures, builds and runs the tests of one preset.
suite() {
  echo "=== $1 ==="
  cmake --preset "$1"
  cmake --build --preset "$1" -j "$jobs"
  ctest --preset "$1" -j "$jobs"
}

# True when the compiler CMake will use builds and runs a program with both sanitizers.
sanitizers_work() {
  local probe ok=false
  probe=$(mktemp -d "${TMPDIR:-/tmp}/sonvia-probe-XXXXXX")
  printf 'int main() { return 0; }\n' > "$probe/probe.cpp"
  if "${CXX:-c++}" -fsanitize=address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 &&
    "$probe/probe" >/dev/null 2>&1; then
    ok=true
  fi
  rm -rf -- "$probe"
  $ok
}

# True when clang builds and runs a libFuzzer program with both sanitizers.
fuzzer_works() {
  local probe ok=false
  command -v clang++ >/dev/null || return 1
  probe=$(mktemp -d "${TMPDIR:-/tmp}/sonvia-probe-XXXXXX")
  printf '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, std::size_t) { return 0; }\n' \
    > "$probe/probe.cpp"
  if clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 &&
    "$probe/probe" -runs=1 >/dev/null 2>&1; then
    ok=true
  fi
  rm -rf -- "$probe"
  $ok
}

# The Windows suite, the package checks and the fuzz runs are part of every full run;
# only where the packages cannot be had (no apt-get, not root) does it fall back to
# the native ones (a part then skips, or fails under CI, naming what it lacks).
bash scripts/deps.sh --windows --packaging --fuzz || bash scripts/deps.sh

# What cannot run is known before anything is built, so that CI fails at once.
corpus=${SONVIA_PLAYLIST_CORPUS:-$root/../shared/corpus/playlists}
if [ -d "$corpus" ]; then
  # Absolute, so every test program (cwd of its own, Wine's too) reads the same folder.
  SONVIA_PLAYLIST_CORPUS=$(cd "$corpus" && pwd)
  export SONVIA_PLAYLIST_CORPUS
else
  # Others' files, kept outside the repository: without them only this extra check is
  # lost, as our own test playlists cover the same traits.
  cannot_run "the extra check over others' real playlists: no corpus at $corpus (set SONVIA_PLAYLIST_CORPUS; README, Tests)"
fi

asan=true
if ! sanitizers_work; then
  asan=false
  cannot_run "the sanitizer suite: ${CXX:-c++} cannot build and run a program with -fsanitize=address,undefined"
fi
fuzz=true
if ! fuzzer_works; then
  fuzz=false
  cannot_run "the fuzz runs: clang++ with libFuzzer (-fsanitize=fuzzer) is not installed (scripts/deps.sh --fuzz)"
fi
windows=true
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null || ! command -v flock >/dev/null; then
  windows=false
  cannot_run "the Windows suite: mingw-w64 (x86_64-w64-mingw32-g++-posix), wine or flock is not installed"
fi

suite default
if $asan; then suite asan; fi
suite plain

if $fuzz; then
  echo "=== fuzz ==="
  bash fuzz/run.sh "${SONVIA_FUZZ_SECONDS:-30}"
fi

if $windows; then
  echo "=== windows ==="
  cmake --preset windows
  cmake --build --preset windows -j "$jobs"
  export WINEPREFIX="$root/build-windows/wineprefix" WINEDEBUG=-all
  # One wineserver for the whole run, up before the prefix is made: a program that
  # starts while a server shuts down can fail. A server already up for this prefix
  # (another run) is used as it is and left alone.
  mkdir -p "$WINEPREFIX"
  if wineserver -p60 2>/dev/null; then
    trap 'wineserver -k 2>/dev/null || true' EXIT
  fi
  scripts/wine-prefix.sh
  # Wine's own services start with the first program and live as long as the server.
  # Started here, they hold no pipe of ctest's, which would wait for them to close.
  # ctest lists the test cases through Wine when it starts, inside this server too.
  wine cmd.exe /c exit >/dev/null 2>&1 </dev/null || true
  # On a loaded machine Wine now and then fails to start a program at all, with no
  # message (seen once in many runs); such a case gets one more try. A case that
  # fails twice fails the run.
  ctest --preset windows -j "$jobs" --repeat until-pass:2
fi

if [ ${#skipped[@]} -gt 0 ]; then
  echo
  echo "All suites that ran passed, but these parts did not run:"
  printf '  - %s\n' "${skipped[@]}"
fi

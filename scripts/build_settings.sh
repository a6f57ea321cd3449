# Sourced by the scripts that configure builds (test.sh, cross_check.sh, web.sh): what every
# configure of theirs shares.

# CI builds keep line tables only (symbolised stack traces) where a preset writes debug
# information: nobody debugs there, and the full information is a third of the compile time.
configure_args=()
if [ "${CI:-}" = "true" ]; then
  configure_args+=(-DVELLUMIRE_DEBUG_INFO=lines)
fi

# A new build folder is made with Ninja when it is there (it schedules the whole build at once,
# where make builds target after target); an existing one keeps the generator it was made with.
generator_args() {
  if [ ! -f "build/$1/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
    echo "-G Ninja"
  fi
}

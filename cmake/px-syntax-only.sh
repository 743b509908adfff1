#!/bin/sh
# The compiler launcher of the syntax checks:
#   px-syntax-only.sh CCACHE|- REAL-COMPILER COMPILER ARGUMENTS...
# runs the compile command through px-syntax-g++, which checks syntax only,
# and through ccache when one is given. ccache does not cache a compile that
# names -fsyntax-only; hidden in px-syntax-g++ it caches the check like any
# compile, keyed on that script and on the real compiler's file.
cache=$1
real=$2
PX_SYNTAX_CXX=$3
export PX_SYNTAX_CXX
shift 3
here=$(dirname "$0")
if [ "$cache" = "-" ]; then
  exec "$here/px-syntax-g++" "$@"
fi
CCACHE_COMPILERCHECK=content
CCACHE_EXTRAFILES=$real
CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_COMPILERCHECK CCACHE_EXTRAFILES CCACHE_SLOPPINESS
exec "$cache" "$here/px-syntax-g++" "$@"

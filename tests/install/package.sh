#!/bin/sh
# `cmake --install` and the Debian package, from a release build of their own
# in a temporary directory, so the test needs no other build to run first.
#   package.sh SOURCE_DIR GENERATOR CXX_COMPILER VERSION
# Checks what is installed where, and the package's control fields: its
# name, the project's version (the program's own), and dependencies worked
# out from the binary; then the distribution's own checks: lintian finds no
# error and no warning, and hardening-check finds the binary hardened.
set -u
source_dir=$1
generator=$2
cxx=$3
version=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=$work/build

fail=0
problem() {
    printf '%s\n' "$@"
    fail=1
}

step() {
    "$@" >>"$work/log" 2>&1 || {
        cat "$work/log"
        echo "failed: $*"
        exit 1
    }
}

step cmake -S "$source_dir" -B "$build" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER="$cxx" -DTABULON_TESTS=OFF
step cmake --build "$build" -j 4 --target package
step cmake --install "$build" --prefix "$work/prefix"

# The installed tree: exactly the binary, the manual page, the licence, the
# changelog and the shell completions.
installed=$(cd "$work/prefix" && find . -type f | sort)
expected='./bin/tabulon
./share/bash-completion/completions/tabulon
./share/doc/tabulon/changelog.gz
./share/doc/tabulon/copyright
./share/man/man1/tabulon.1.gz
./share/zsh/vendor-completions/_tabulon'
[ "$installed" = "$expected" ] ||
    problem "cmake --install put in place:" "$installed" "instead of:" "$expected"
[ -x "$work/prefix/bin/tabulon" ] || problem "the installed binary is not executable"
gzip -dc "$work/prefix/share/man/man1/tabulon.1.gz" | cmp -s - "$source_dir/doc/tabulon.1" ||
    problem "the installed manual page is not doc/tabulon.1"

deb=$build/tabulon_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || {
    ls "$build"
    echo "no package $deb"
    exit 1
}

field() {
    dpkg-deb -f "$deb" "$1"
}
[ "$(field Package)" = tabulon ] || problem "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || problem "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
    problem "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || problem "no Maintainer"
[ -n "$(field Description)" ] || problem "no Description"

# The release binary loads only the libraries it calls: ncurses, its
# terminfo library and the C library; not libm, which the compiler's driver
# names but the program calls nothing from.
needed=$(readelf -d "$build/tabulon" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | grep -v '^ld-linux' |
    sort | tr '\n' ' ')
[ "$needed" = "libc.so.6 libncursesw.so.6 libtinfo.so.6 " ] ||
    problem "the release binary loads: $needed"

# dpkg-shlibdeps names the packages of the libraries the binary links; a
# release build links no sanitizer runtime, and carries the C++ runtime and
# libunistring in the program.
depends=$(field Depends)
depended=$(printf '%s\n' "$depends" | tr ',|' '\n\n' | sed -E 's/^ +//; s/[ (].*//')
for library in libc6 libncursesw6 libtinfo6; do
    printf '%s\n' "$depended" | grep -qxF "$library" || problem "Depends lacks $library: $depends"
done
printf '%s\n' "$depended" | grep -qE '^lib(stdc\+\+|gcc-s)[0-9]+$' &&
    problem "Depends names the shared C++ runtime: $depends"
printf '%s\n' "$depended" | grep -qE '^libunistring[0-9]+$' &&
    problem "Depends names libunistring: $depends"
printf '%s\n' "$depended" | grep -qE '^lib(a|ub)san' &&
    problem "Depends names a sanitizer runtime: $depends"

# The package holds the installed tree under /usr, and nothing else.
contents=$(dpkg-deb -c "$deb")
packaged=$(printf '%s\n' "$contents" | awk '$1 !~ /^d/ { print $6 }' | sort)
expected_packaged=$(printf '%s\n' "$expected" | sed 's|^\./|./usr/|')
[ "$packaged" = "$expected_packaged" ] ||
    problem "the package holds:" "$packaged" "instead of:" "$expected_packaged"
printf '%s\n' "$contents" | grep -qE '^-rwxr-xr-x root/root .* \./usr/bin/tabulon$' ||
    problem "usr/bin/tabulon is not an executable owned by root:" "$contents"

dpkg-deb -x "$deb" "$work/root"
gzip -dc "$work/root/usr/share/man/man1/tabulon.1.gz" | cmp -s - "$source_dir/doc/tabulon.1" ||
    problem "the packaged manual page is not doc/tabulon.1"
cmp -s "$work/root/usr/share/doc/tabulon/copyright" "$source_dir/LICENSE" ||
    problem "the packaged copyright file is not LICENSE"
cmp -s "$work/root/usr/share/bash-completion/completions/tabulon" "$build/completion/tabulon" ||
    problem "the packaged bash completion is not the one written by the build"
# The changelog's first line names the package's version, which is the project's.
changelog=$(gzip -dc "$work/root/usr/share/doc/tabulon/changelog.gz" | head -n 1)
[ "$changelog" = "tabulon ($version) unstable; urgency=medium" ] ||
    problem "the changelog starts: $changelog"
# The packaged program runs with the libraries it depends on, and gives the
# package's version as its own.
said=$("$work/root/usr/bin/tabulon" --version 2>&1) ||
    problem "the packaged tabulon --version failed: $said"
[ "$said" = "tabulon $version" ] || problem "the packaged tabulon --version says: $said"

# lintian: no error, no warning. The informational tags left are the
# program's own texts, which lintian's spelling list takes for typos.
# (lintian says on stderr that it runs as root, under a container's root.)
lintian_out=$(lintian --fail-on error,warning --display-info "$deb" 2>&1) ||
    problem "lintian finds errors or warnings:" "$lintian_out"

# hardening-check: PIE, the stack protector, fortified functions, RELRO and
# immediate binding. Control flow protection needs a C library built with
# it, which Debian's is not yet, so it is not asked for.
hardening=$(hardening-check --nocfprotection "$work/root/usr/bin/tabulon" 2>&1) ||
    problem "hardening-check finds the packaged binary not hardened:" "$hardening"

[ $fail = 0 ] || {
    echo "dpkg-deb -I:"
    dpkg-deb -I "$deb"
}
exit $fail

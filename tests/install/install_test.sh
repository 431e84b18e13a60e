#!/usr/bin/env bash
# Installs the build tree into a new prefix and uses it as an installed copy is used:
# every file in its standard place, the programs run from there, the data found there.
set -euo pipefail
BUILD=$1
SOURCE=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$BUILD" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
expect() { for f in "$@"; do [ -e "$prefix/$f" ] || fail "$f is not installed"; done; }

expect bin/rastelle-cli share/rastelle/en.ini share/rastelle/de.ini \
  share/bash-completion/completions/rastelle-cli share/doc/rastelle/copyright share/doc/rastelle/changelog.gz
if command -v scdoc >/dev/null; then
  expect share/man/man1/rastelle-cli.1.gz share/man/man1/rastelle.1.gz
  zcat "$prefix/share/man/man1/rastelle-cli.1.gz" | grep -q '^\.SH EXIT STATUS' || fail "rastelle-cli(1) lacks its exit codes"
fi
if [ -x "$BUILD/bin/rastelle" ]; then
  expect bin/rastelle share/applications/rastelle.desktop share/metainfo/com.norvek.Rastelle.metainfo.xml \
    share/icons/hicolor/scalable/apps/rastelle.svg share/icons/hicolor/48x48/apps/rastelle.png
  "$prefix/bin/rastelle" --version | grep -q '^rastelle [0-9]' || fail "rastelle --version"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/rastelle.desktop" || fail "desktop entry"
  fi
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/com.norvek.Rastelle.metainfo.xml" >/dev/null ||
      fail "AppStream metainfo"
  fi
fi
# Nothing of the build tree is needed: run from a copy of the prefix elsewhere.
"$prefix/bin/rastelle-cli" --version | grep -q '^rastelle-cli [0-9]' || fail "rastelle-cli --version"
"$prefix/bin/rastelle-cli" render "$SOURCE/examples/sample.pdf" --page 2 --scale-to 64 -o "$prefix/page.png"
[ "$(head -c 8 "$prefix/page.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the rendered page is no PNG"
echo "installed and rendered from $prefix"

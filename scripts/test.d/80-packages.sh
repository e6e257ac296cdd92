#!/usr/bin/env bash
# The release packages, made from the builds of the earlier stages (build/,
# build-windows-gui/), then checked by the tests labelled "packages"
# (tests/packages): the Debian package as a file, then installed with apt as
# a user would install it, and what it installed: the programs on the demo
# card, the desktop entry, icons, AppStream data, man page, bash
# completion and user guide; it is removed again at the end. The Windows ZIP and installer
# are listed, and the installer is run and undone under Wine.
set -euo pipefail
scripts/package.sh --from-test-builds
ctest --preset packages

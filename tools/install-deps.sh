#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Skips apt-get entirely when everything is already installed.
#   install-deps.sh        what `make run`, `make test` and `make bench` need
#   install-deps.sh fuzz   also the compiler of the fuzz targets (`make fuzz`)
set -euo pipefail
PKGS=(
  g++ cmake make pkg-config
  qt6-base-dev libgl-dev
  qt6-charts-dev libqt6opengl6-dev  # the charts of varnoview's analysis window (Qt6Charts needs the OpenGL config)
  libgsf-1-dev libxml2-dev libxml2-utils zlib1g-dev
  libsqlite3-dev  # the item export's SQLite database
  libisal-dev  # the .xlsx packer's deflate (igzip)
  libxlsxwriter-dev  # bench/export.sh's yardstick
  libcli11-dev nlohmann-json3-dev  # varno's command line and its --json output
  libboost-math-dev  # audit sampling's gamma and beta quantiles (header-only)
  libzip-dev         # the sampling workpaper read back
  libgtest-dev
  python3 python3-openpyxl python3-xlrd
  libreoffice-calc-nogui  # tests: workbooks opened and saved by LibreOffice (soffice --headless)
  xvfb xauth fonts-dejavu-core fonts-liberation2 libqt6svg6
  xdg-utils time
  parallel  # the CLI test of a batch run through GNU parallel
  strace  # the CLI interrupt test delivers its signal at a chosen read of the document
  qt6-translations-l10n  # Qt's own dialogs and standard buttons in Hungarian
  librsvg2-bin  # the programs' icons in the standard sizes, rendered from their SVGs
  dpkg-dev  # `make package`: dpkg-shlibdeps finds the package's dependencies
  # the package test: the desktop entries, the MIME type, the AppStream data, the
  # manual pages and the bash completion as a desktop and a shell read them
  desktop-file-utils shared-mime-info libfile-mimeinfo-perl appstream groff-base man-db bash-completion
)
if [ "${1:-}" = fuzz ]; then PKGS+=(clang-14 libclang-rt-14-dev); fi
missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

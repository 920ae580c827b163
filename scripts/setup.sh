#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine (as root), then configures
# and builds everything into ./build. Safe to run again: it only builds what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config
          qt6-base-dev qt6-base-dev-tools libgl-dev
          qt6-base-private-dev   # the grid sizes its row header once for millions of rows
          libgtest-dev libgmock-dev zlib1g-dev
          fonts-dejavu-core fonts-dejavu-extra fonts-liberation2
          fonts-wqy-microhei   # a face for Chinese names: the printed listing's font fallback and its test
          xvfb xauth poppler-utils
          rsync   # rsync: transfers to and from folders on other machines, and the sync benchmark
          patch   # patch: applies the text window's unified diffs in a test
          openssh-client openssh-server   # ssh:// folders; the tests run their own sshd
          locales
          git procps   # the command-line test: git difftool, pgrep
          # the install test: validators and the Debian package
          desktop-file-utils appstream dpkg-dev lintian)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
  # The tests start their own sshd on a free port; a system service that
  # the package has just started is not wanted here.
  if [[ " ${missing[*]} " == *" openssh-server "* ]] && [ -d /run/systemd/system ]; then
    systemctl disable --now ssh.service ssh.socket >/dev/null 2>&1 || true
  fi
fi
# sshd started as root (the tests' own, on CI) needs its privilege
# separation folder, which only the system service would otherwise make.
if [ -x /usr/sbin/sshd ] && [ ! -d /run/sshd ]; then
  mkdir -p /run/sshd
  chmod 755 /run/sshd
fi

# The display-format tests also run under a German and a British locale.
need_locale_gen=
for loc in de_DE.UTF-8 en_GB.UTF-8; do
  if ! locale -a 2>/dev/null | grep -qix "${loc%.UTF-8}.utf8"; then
    sed -i "s/^# *\($loc UTF-8\)/\1/" /etc/locale.gen
    grep -qx "$loc UTF-8" /etc/locale.gen || echo "$loc UTF-8" >> /etc/locale.gen
    need_locale_gen=1
  fi
done
if [ -n "$need_locale_gen" ]; then
  locale-gen
fi

build_type=${BUILD_TYPE:-RelWithDebInfo}
# Warnings are errors here as in the test command, so that the test command
# finds everything built and builds nothing twice (BRISVANE_WERROR=OFF to relax).
werror=${BRISVANE_WERROR:-ON}
configured_werror=$(sed -n 's/^BRISVANE_WERROR:BOOL=//p' build/CMakeCache.txt 2>/dev/null || true)
if [ ! -f build/build.ninja ] || [ "$configured_werror" != "$werror" ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DBRISVANE_WERROR="$werror"
fi
cmake --build build -j"${JOBS:-$(nproc)}"

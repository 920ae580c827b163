#!/usr/bin/env bash
# A private sshd for the tests, on 127.0.0.1 and a free port, as the user
# who runs the tests: its own host key, a user key, authorized_keys,
# known_hosts, and an `ssh` wrapper first in PATH that points the client at
# them (ssh reads ~/.ssh from the password database, not from $HOME).
#
#   test_sshd.sh start DIR [SESSION_PATH]  -> prints the port; exit 77 when
#                                             sshd is missing or cannot run here
#   test_sshd.sh stop DIR
#
# After start: DIR/bin holds the wrapper (put it first in PATH), DIR/port
# the port, DIR/sshd.pid the server. SESSION_PATH becomes PATH for the
# commands the server runs (to leave programs out on the remote side);
# XDG_DATA_HOME is DIR/data there (the remote trash).
set -euo pipefail
cmd=$1 dir=$2
sshd=/usr/sbin/sshd

stop() {
  [ -f "$dir/sshd.pid" ] || return 0
  local pid
  pid=$(cat "$dir/sshd.pid")
  # The server, and the sessions it started (they outlive the listener).
  for child in $(cat /proc/[0-9]*/stat 2>/dev/null | awk -v p="$pid" '$4 == p { print $1 }'); do
    kill "$child" 2>/dev/null || true
  done
  kill "$pid" 2>/dev/null || true
  rm -f "$dir/sshd.pid"
}

if [ "$cmd" = stop ]; then
  stop
  exit 0
fi

if [ ! -x "$sshd" ] || ! command -v ssh-keygen >/dev/null; then
  echo "sshd is not installed (Debian package openssh-server)" >&2
  exit 77
fi
if [ "$(id -u)" = 0 ] && [ ! -d /run/sshd ]; then
  echo "sshd as root needs /run/sshd (scripts/setup.sh makes it)" >&2
  exit 77
fi

mkdir -p "$dir/bin"
chmod 700 "$dir"
ssh-keygen -q -t ed25519 -N '' -C test-host -f "$dir/host_key"
ssh-keygen -q -t ed25519 -N '' -C test-user -f "$dir/user_key"
cp "$dir/user_key.pub" "$dir/authorized_keys"

for attempt in 1 2 3 4 5 6 7 8; do
  port=$(( (RANDOM * 32768 + RANDOM) % 40000 + 20000 ))
  {
    echo "Port $port"
    echo "ListenAddress 127.0.0.1"
    echo "HostKey $dir/host_key"
    echo "PidFile $dir/sshd.pid"
    echo "AuthorizedKeysFile $dir/authorized_keys"
    echo "StrictModes no"
    echo "UsePAM no"
    echo "PasswordAuthentication no"
    echo "KbdInteractiveAuthentication no"
    echo "PubkeyAuthentication yes"
    echo "PermitRootLogin prohibit-password"
    echo "MaxStartups 100"
    echo "Subsystem sftp internal-sftp"
    # The remote trash and other data of the sessions stay in DIR/data.
    if [ -n "${3:-}" ]; then echo "SetEnv PATH=$3 XDG_DATA_HOME=$dir/data"; else echo "SetEnv XDG_DATA_HOME=$dir/data"; fi
  } > "$dir/sshd_config"
  {
    echo "Host *"
    echo "  IdentityFile $dir/user_key"
    echo "  IdentitiesOnly yes"
    echo "  UserKnownHostsFile $dir/known_hosts"
    echo "  GlobalKnownHostsFile /dev/null"
    echo "  StrictHostKeyChecking yes"
    echo "  ConnectTimeout 10"
  } > "$dir/ssh_config"
  echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$dir/host_key.pub")" > "$dir/known_hosts"
  printf '#!/bin/sh\nexec /usr/bin/ssh -F %s "$@"\n' "$dir/ssh_config" > "$dir/bin/ssh"
  chmod 755 "$dir/bin/ssh"
  echo "$port" > "$dir/port"

  setsid "$sshd" -D -e -f "$dir/sshd_config" </dev/null >"$dir/sshd.log" 2>&1 &
  pid=$!
  echo "$pid" > "$dir/sshd.pid"
  for _ in $(seq 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      exit 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  stop
  if ! grep -q "Address already in use" "$dir/sshd.log"; then
    echo "sshd did not start:" >&2
    cat "$dir/sshd.log" >&2
    exit 1
  fi
done
echo "no free port for sshd" >&2
exit 1

#!/usr/bin/env bash
# brisvane-cli with a folder on another machine: a private sshd on
# 127.0.0.1 (tests/support/test_sshd.sh); exit 77 (skipped) without sshd.
set -u
cli=$1
. "$(dirname "$0")/common.sh"
fixture=$(dirname "$0")/../support/test_sshd.sh
mkdir -p "$work/sshd"
port=$(bash "$fixture" start "$work/sshd") || exit $?
cleanup_more() { bash "$fixture" stop "$work/sshd"; }
export PATH=$work/sshd/bin:$PATH XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
host=127.0.0.1:$port

L=$work/L R=$work/R
mk "$L/a.txt" 10 "2024-01-31 09:05:07"
mk "$R/A.TXT" 12 "2024-01-31 08:00:00"
mk "$L/sub/c d.txt" 1 "2024-03-01 00:00:00"
mk "$L/sub/\$(touch $work/pwned)" 3 "2024-03-01 00:00:00"
mk "$R/only.txt" 5 "2024-03-01 00:00:00"
ln -s a.txt "$L/link"

csv() { "$cli" --quiet --subdirs "$@" | tr -d '\r' | sed -e 1d -e 3d; }
check "the same rows as the local folder" "$(csv --left "$L" --right "$R")" "$(csv --left "ssh://$host$L" --right "$R")"
check "both sides remote" "$(csv --left "$L" --right "$R")" "$(csv --left "ssh://$host$L" --right "ssh://$host$R")"
check "the root is the address" "ssh://$host$L/,,,,,$R/,,,,,Size,Newer,Newer" \
  "$("$cli" --quiet --left "ssh://$host$L" --right "$R" | tr -d '\r' | sed -n 3p)"
check "no name ran" "" "$(ls "$work" | grep pwned)"

msg=$("$cli" --quiet --left "ssh://$host$work/missing" --right "$R" 2>&1); code=$?
check "missing remote folder" "The directory ssh://$host$work/missing does not exist 1" "$msg $code"
msg=$("$cli" --quiet --left "ssh://$host" --right "$R" 2>&1); code=$?
check "address without a path" \
  "The folder address ssh://$host has no absolute path after the host (ssh://[user@]host[:port]/path) 1" "$msg $code"
# Contents: digests on the host, the same lines and status as locally.
C=$work/C D=$work/D
mk "$C/same.txt" 4 "2024-01-01 00:00:00"; mk "$D/same.txt" 4 "2024-01-01 00:00:00"
printf 'abcd' > "$C/diff \$(touch $work/pwned).txt"; printf 'abce' > "$D/diff \$(touch $work/pwned).txt"
printf 'x' > "$C/-n"; printf 'x' > "$D/-n"
check "--content with a remote side" "$("$cli" --quiet --content --left "$C" --right "$D"; echo $?)" \
  "$("$cli" --quiet --content --left "ssh://$host$C" --right "$D"; echo $?)"
check "--content with both sides remote" "$("$cli" --quiet --content --left "$C" --right "$D"; echo $?)" \
  "$("$cli" --quiet --content --left "ssh://$host$C" --right "ssh://$host$D"; echo $?)"
check "no name ran" "" "$(ls "$work" | grep pwned)"

# Synchronize both ways through rsync: afterwards both trees hold the same bytes.
S=$work/S T=$work/T
mk "$S/new.txt" 3 "2024-01-01 00:00:00"
mk "$S/sub/\$(x) it's" 4 "2024-01-01 00:00:00"
mk "$T/older.txt" 5 "2020-01-01 00:00:00"
mk "$S/older.txt" 6 "2024-01-01 00:00:00"
mk "$T/only-there.txt" 7 "2024-01-01 00:00:00"
"$cli" --quiet --subdirs --sync --yes --left "$S" --right "ssh://$host$T" >/dev/null; check "sync exit status" 0 $?
sums() { (cd "$1" && find . -type f -exec sha256sum {} + | sort); }
check "both trees the same after sync" "$(sums "$S")" "$(sums "$T")"
check "times kept" "$(stat -c %Y "$S/sub/\$(x) it's")" "$(stat -c %Y "$T/sub/\$(x) it's")"
mk "$S/later.txt" 1 "2024-01-01 00:00:00"
"$cli" --quiet --subdirs --sync --yes --left "ssh://$host$S" --right "ssh://$host$T" >/dev/null 2>&1
check "sync between two remote folders is refused" 2 $?

# Stop the shared connection, then present another host key: refused with
# the key's fingerprint and what to do.
ssh -o ControlPath="$XDG_RUNTIME_DIR/brisvane-ssh/%C" -O exit -p "$port" 127.0.0.1 2>/dev/null
ssh-keygen -q -t ed25519 -N '' -f "$work/other"
echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$work/other.pub")" > "$work/sshd/known_hosts"
fingerprint=$(ssh-keygen -l -f "$work/sshd/host_key.pub" | cut -d' ' -f2)
msg=$("$cli" --quiet --left "ssh://$host$L" --right "$R" 2>&1); code=$?
check "changed host key" \
  "The host key of [127.0.0.1]:$port has changed (it now sends $fingerprint). Someone could be intercepting the connection, so nothing was read. If the change is expected, remove the old key with ssh-keygen -R [127.0.0.1]:$port and compare again 1" \
  "$msg $code"

[ $fails -eq 0 ] && echo "all remote cli checks passed"
exit $fails

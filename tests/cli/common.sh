# Sourced by the end-to-end scripts: a private work folder removed at exit
# (with `cleanup_more` run first, for mounts), a pinned environment, `check`
# that counts failures and `mk` that makes a file of a size and time.
work=$(mktemp -d)
cleanup_more() { :; }
cleanup() {
  cleanup_more
  chmod -R u+rwX "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home TMPDIR=$work LC_ALL=C TZ=UTC
fails=0
check() { # name expected actual
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1"; echo "--- expected"; printf '%s\n' "$2"; echo "--- actual"; printf '%s\n' "$3"
    fails=$((fails + 1))
  fi
}
mk() { mkdir -p "$(dirname "$1")"; head -c "$2" /dev/zero > "$1"; touch -d "$3" "$1"; }

#!/usr/bin/env bash
# Adding rides: the bytes sent to the terminal per key typed at the end of a
# comment (in a pty, against cat echoing the same keys), and the time and
# memory to add 2000 rides from piped keys (against awk writing the same
# lines). Prints figures only; never fails on a time.
set -euo pipefail

velotrak=${1:-${VELOTRAK:-$(dirname "$0")/../build/velotrak}}
velotrak=$(realpath "$velotrak")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Bytes per key: run the program in an 80x25 pty, type a ride up to its
# comment, then count the output of 40 single keys sent one at a time.
python3 - "$velotrak" <<'EOF'
import os, pty, select, struct, sys, fcntl, termios, time

def run(argv, before, keys):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update(TERM="xterm-256color", TZ="UTC")
        os.execvp(argv[0], argv)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    def drain(quiet=0.3):
        got = b""
        while True:
            r, _, _ = select.select([fd], [], [], quiet)
            if not r:
                return got
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                return got
            if not chunk:
                return got
            got += chunk
    drain(1.0)
    for step in before:
        os.write(fd, step)
        drain()
    total = 0
    for k in keys:
        os.write(fd, k)
        total += len(drain(0.15))
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    os.close(fd)
    return total / len(keys)

keys = [b"k"] * 40
ride = [b"x", b"a", b"6-12-91\r25.5\r1234.5\r20.25\r12.5\r1.5\r", b"Sunny and warm"]
velotrak = run([sys.argv[1]], ride, keys)
reference = run(["sh", "-c", "stty raw -echo; exec cat"], [], keys)
print(f"add_rides: bytes sent per key at the end of a comment: {velotrak:.1f}"
      f" (cat echo: {reference:.1f}, ratio {velotrak / reference:.2f})")
EOF

# Throughput: 2000 rides typed through piped keys, then END and Q.
rides=2000
{
  printf 'xa'
  for ((i = 0; i < rides; i++)); do
    printf '%s\r25.5\r1234.5\r20.25\r12.5\r1.5\rSunny and warm, ride %s\r' "6-12-91" "$i" | tr -d ','
  done
  printf 'END\rq'
} > keys.txt
/usr/bin/time -f '%e %M' -o velotrak.time "$velotrak" < keys.txt > /dev/null
lines=$(wc -l < RideInfo.dat)
/usr/bin/time -f '%e %M' -o awk.time awk -v n="$rides" 'BEGIN {
  for (i = 0; i < n; i++) printf "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Sunny and warm ride %d\"\r\n", i > "awk.dat"
}'
read -r vt vm < velotrak.time
read -r at am < awk.time
echo "add_rides: $lines rides added from piped keys in ${vt} s, max RSS ${vm} KiB (awk: ${at} s, ${am} KiB)"
if cmp -s RideInfo.dat awk.dat; then echo "add_rides: file identical to awk's"; else echo "add_rides: file DIFFERS from awk's"; fi

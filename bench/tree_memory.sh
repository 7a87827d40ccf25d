#!/bin/sh
# Runs a command and prints the largest memory its process tree held at once: the sum of the
# processes' proportional set sizes (PSS), sampled every 20 ms, so that pages the copies of a
# process share with it count once.
"$@" &
root=$!
peak=0
while kill -0 "$root" 2>/dev/null; do
    pids="$root $(pgrep -P "$root" | tr '\n' ' ')"
    sum=0
    for p in $pids; do
        v=$(awk '/^Pss:/ {print $2}' /proc/"$p"/smaps_rollup 2>/dev/null)
        sum=$((sum + ${v:-0}))
    done
    [ "$sum" -gt "$peak" ] && peak=$sum
    sleep 0.02
done
wait "$root"
rc=$?
echo "peak PSS of the process tree: $((peak / 1024)) MB"
exit $rc

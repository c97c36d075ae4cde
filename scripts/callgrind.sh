#!/usr/bin/env bash
# Instruction counts (valgrind --tool=callgrind) for the benchmark cases:
# per item for the transfers against their baselines, per open for the scan,
# per exchange with a described chip against the plain target.
# Stable where timings are noisy. For the open, "outside the platform" leaves
# out the instructions inside platform calls (the simulator's bookkeeping),
# keeping the library's own (and the benchmark's thin wrappers around those
# calls). Builds the benchmarks of build/release (scripts/bench-build.sh); prints Markdown tables.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/bench-build.sh

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg.out" \
  "$build/bench/dravo_bench" --instructions 2>"$out/valgrind.log" ||
  { cat "$out/valgrind.log" >&2; exit 1; }

# Each dump: "desc: Trigger: Client Request: <case words> <all|own> <repetitions>"
# and "totals: <instructions>".
for dump in $(ls "$out"/cg.out.* | sort -V); do
  awk '/^desc: Trigger: Client Request:/ { sub(/^desc: Trigger: Client Request: /, ""); label = $0 }
       /^totals:/ { print label, $2 }' "$dump"
done | awk '
  $1 == "library" || $1 == "baseline" {
    # library|baseline EXPORT ITEMS all|own REPS TOTAL
    per = $6 / ($3 * $5); key = $2 " " $3
    value[$1 " " $4 " " key] = per
    if (!(key in seen)) { seen[key] = 1; order[++n] = key }
  }
  $1 == "chips" {
    # chips EXPORT CASE all REPS TOTAL
    chips[$2 " " $3] = $6 / $5
    if (!(($2 " " $3) in seenChip)) { seenChip[$2 " " $3] = 1; chipOrder[++c] = $2 " " $3 }
  }
  $1 == "open" {
    # open BEFORE all|own REPS TOTAL
    opens[$2 " " $3] = $5 / $4
    if (!($2 in seenOpen)) { seenOpen[$2] = 1; openOrder[++m] = $2 }
  }
  END {
    print "| export | items | library Ir/item | baseline Ir/item | library - baseline | library/baseline |"
    print "|---|---:|---:|---:|---:|---:|"
    for (i = 1; i <= n; i++) {
      split(order[i], k, " ")
      lib = value["library all " order[i]]; base = value["baseline all " order[i]]
      printf "| %s | %d | %.1f | %.1f | %.1f | %.3f |\n", k[1], k[2], lib, base, lib - base, lib / base
    }
    print ""
    print "| Dravo_OpenUsbDevice | Ir/open | Ir/open outside the platform | outside the platform, per interface tried |"
    print "|---|---:|---:|---:|"
    for (i = 1; i <= m; i++) {
      b = openOrder[i]
      printf "| %d interfaces before the board | %.0f | %.0f | %.0f |\n", b, opens[b " all"], opens[b " own"],
             opens[b " own"] / (b + 1)
    }
    print ""
    print "| export | chip target | Ir/exchange | plain target Ir/exchange | difference |"
    print "|---|---|---:|---:|---:|"
    for (i = 1; i <= c; i++) {
      split(chipOrder[i], k, " "); plain = chips[k[1] " plain"]
      printf "| %s | %s | %.1f | %.1f | %+.1f |\n", k[1], k[2], chips[chipOrder[i]], plain,
             chips[chipOrder[i]] - plain
    }
  }'

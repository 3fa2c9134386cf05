#!/bin/sh
# Runs the AAC decoder's fuzz target (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) for
# VARN_FUZZ_SECONDS (10 by default) from fixed seeds made of the test streams. Any finding fails.
# Usage: run_fuzz.sh BINARY FIXTURE_DIR WORK_DIR
set -eu
binary=$1 fixtures=$2 work=$3
seconds=${VARN_FUZZ_SECONDS:-10}

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"

# Seeds: each test stream on both paths, raw frames with the MP4 file's configuration, and
# ADTS frames on the frame path with the header's configuration.
python3 - "$fixtures" "$work/corpus" <<'PY'
import struct, sys
fixtures, corpus = sys.argv[1], sys.argv[2]
for name, channels in (("mono22", 1), ("stereo44", 2)):
    data = open(f"{fixtures}/{name}.aac", "rb").read()
    config = open(f"{fixtures}/{name}.asc", "rb").read()
    frames, p = [], 0
    while p + 7 <= len(data) and len(frames) < 6:
        n = (data[p + 3] & 3) << 11 | data[p + 4] << 3 | data[p + 5] >> 5
        frames.append(data[p:p + n])
        p += n
    h = frames[0]
    adts_config = bytes([((h[2] >> 6) + 1) << 3 | (h[2] >> 3) & 7, (h[2] >> 2 & 1) << 7 | ((h[2] & 1) << 2 | h[3] >> 6) << 3])
    def seed(mode, cfg, units, small=False):
        body = bytes([mode, channels, len(cfg)]) + cfg
        for u in units:
            body += struct.pack("<H", len(u) | (0x8000 if small else 0)) + u
        return body
    raw = [f[7:] for f in frames]
    open(f"{corpus}/{name}-buffer", "wb").write(seed(1, config, raw))
    open(f"{corpus}/{name}-frame", "wb").write(seed(0, config, [raw[0], raw[1] + raw[2], raw[3]]))
    open(f"{corpus}/{name}-adts", "wb").write(seed(0, adts_config, [frames[0], b"".join(frames[1:])], True))
PY
# Inputs that once failed, kept as seeds so that every run tries them first.
cp "$(dirname "$0")"/fuzz_regressions/* "$work/corpus/"

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"

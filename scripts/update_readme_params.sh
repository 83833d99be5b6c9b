#!/usr/bin/env bash
# Rewrites the README's parameter tables from the built module (geolume params --markdown), one
# block per class between its <!-- params:CLASS --> and <!-- /params:CLASS --> lines.
set -euo pipefail
cd "$(dirname "$0")/.."
GEOLUME=${GEOLUME:-${BUILD_DIR:-build}/geolume}
for cls in terrain material scatter; do
  "$GEOLUME" params "$cls" --markdown > "/tmp/geolume-params-$cls.md"
  python3 - "$cls" "/tmp/geolume-params-$cls.md" <<'PY'
import sys
cls, table = sys.argv[1], open(sys.argv[2]).read()
text = open("README.md").read()
start, end = f"<!-- params:{cls} -->\n", f"<!-- /params:{cls} -->"
i, j = text.index(start) + len(start), text.index(end)
open("README.md", "w").write(text[:i] + table + text[j:])
PY
  rm -f "/tmp/geolume-params-$cls.md"
done

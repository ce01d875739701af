#!/usr/bin/env bash
# Sets up the machine, builds, starts the development server on 127.0.0.1:8082 and opens the app on it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
# ccache: paths inside the checkout count relative, so a fresh clone elsewhere reuses the objects.
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=true

bash scripts/install-deps.sh

build_dir="${TAVO_BUILD_DIR:-$here/build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${TAVO_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target TavoDesk devserver

"$build_dir/bin/devserver" --port 8082 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT

# Wait until the server listens, so the app's first requests find it.
for _ in $(seq 1 50); do
  if (exec 3<>/dev/tcp/127.0.0.1/8082) 2>/dev/null; then break; fi
  sleep 0.1
done

"$build_dir/bin/TavoDesk" --dev-server "$@"

#!/usr/bin/env bash
# Sets up the machine, builds, starts the development server on 127.0.0.1 (port $TAVO_DEV_PORT,
# 8082 by default) and opens the app on it. The server keeps accounts, sessions, strategies and
# watchlists in $XDG_DATA_HOME/Tavo/devserver (~/.local/share/Tavo/devserver by default), so the
# next start finds them; delete that folder (with the server stopped) to start afresh.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
# ccache: paths inside the checkout count relative, so a fresh clone elsewhere reuses the objects.
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=true
# Lets ccache cache the compilations that use the precompiled headers (most of them).
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

port="${TAVO_DEV_PORT:-8082}"
if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "run.sh: TAVO_DEV_PORT must be a port number from 1 to 65535 (it is \"$port\")." >&2
  exit 2
fi

# The app is a desktop window: without a display Qt would only abort.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [[ "${QT_QPA_PLATFORM:-}" != offscreen* ]]; then
  echo "run.sh: Tavo量化 needs a graphical session, and neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  echo "        Start it from a desktop session, or under a virtual X server:" >&2
  echo "        xvfb-run -s '-screen 0 1440x900x24' bash scripts/run.sh" >&2
  exit 1
fi

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

bash scripts/install-deps.sh

build_dir="${TAVO_BUILD_DIR:-$here/build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${TAVO_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target TavoDesk devserver

# Something else on the port would answer the app in the server's place.
if listening; then
  echo "run.sh: port $port on 127.0.0.1 is already in use, so the development server cannot start." >&2
  echo "        Stop the program that listens there, or choose another port: TAVO_DEV_PORT=8090 bash scripts/run.sh" >&2
  exit 1
fi

# XDG: an unset, empty or relative XDG_DATA_HOME means the default.
data_home="${XDG_DATA_HOME:-}"
[[ "$data_home" == /* ]] || data_home="$HOME/.local/share"
"$build_dir/bin/devserver" --port "$port" --data-dir "$data_home/Tavo/devserver" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT

# Wait until the server listens, so the app's first requests find it.
for _ in $(seq 1 50); do
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "run.sh: the development server stopped before it listened on port $port (see its message above)." >&2
    exit 1
  fi
  if listening; then break; fi
  sleep 0.1
done
if ! listening; then
  echo "run.sh: the development server does not answer on port $port." >&2
  exit 1
fi

TAVO_DEV_PORT="$port" "$build_dir/bin/TavoDesk" --dev-server "$@"

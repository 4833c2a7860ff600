# Sourced by the benchmarks that draw under a virtual display with Mesa's
# software renderer (bench/frames.sh, bench/startup.sh).
#   start_display NAME WxH DIR   starts one Xvfb for every run of the script
#                                (it must not reset when a run ends: the next
#                                run would wait for the reset), exports
#                                DISPLAY and the software renderer; NAME goes
#                                before its error, DIR holds its files
#   stop_display                 ends it (for the script's EXIT trap)
display_pid=

start_display() {
  local name=$1 size=$2 dir=$3
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
  display_pid=$!
  for _ in $(seq 100); do [[ -s $dir/display ]] && break; sleep 0.05; done
  [[ -s $dir/display ]] || { echo "$name: Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
  DISPLAY=:$(head -n1 "$dir/display")
  export DISPLAY LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
}

stop_display() {
  if [[ -n $display_pid ]]; then
    kill "$display_pid" 2>/dev/null && wait "$display_pid" 2>/dev/null
  fi
  return 0
}

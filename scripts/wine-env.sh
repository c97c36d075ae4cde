# Sourced by the scripts that run Windows programs under Wine (root set):
# the project's Wine prefix (WINEPREFIX, unless given), quiet and without a
# display. A prefix not made yet is made now; its wineserver then goes with
# the script (wine_started_here, for the caller's EXIT trap).
export WINEPREFIX=${WINEPREFIX:-$root/build/wine-prefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
unset DISPLAY WAYLAND_DISPLAY
wine_started_here=
if [ ! -f "$WINEPREFIX/.made-by-wine-prefix-sh" ]; then
  wine_started_here=1
  sh "$root/scripts/wine-prefix.sh"
fi
# Stops the wineserver if this script started it.
stop_wine_started_here() { [ -z "$wine_started_here" ] || wineserver -k 2>/dev/null || true; }

# Sourced by the scripts that run Windows programs under Wine (root set):
# the environment of scripts/wine.env, the project's Wine prefix (WINEPREFIX,
# unless given) included. A prefix not made yet is made now; its wineserver
# then goes with the script (wine_started_here, for the caller's EXIT trap).
while IFS= read -r line; do
  case $line in
    '#'* | '') ;;
    WINEPREFIX=*) export WINEPREFIX=${WINEPREFIX:-$root/${line#WINEPREFIX=}} ;;
    -*) unset "${line#-}" ;;
    *) export "$line" ;;
  esac
done <"$root/scripts/wine.env"
wine_started_here=
if [ ! -f "$WINEPREFIX/.made-by-wine-prefix-sh" ]; then
  wine_started_here=1
  sh "$root/scripts/wine-prefix.sh"
fi
# Stops the wineserver if this script started it.
stop_wine_started_here() { [ -z "$wine_started_here" ] || wineserver -k 2>/dev/null || true; }

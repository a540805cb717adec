#!/usr/bin/env bash
# Development aid: the regions of the editor that show each legibility item, drawn by a build from before the
# work and a build after it, as pairs of PNGs to set side by side in a closing note.
#
#   scripts/legibility-crops.sh BEFORE_BUILD AFTER_BUILD OUTDIR
#
# A build folder is a CMake build tree holding tools/zemra-pagesweep, bin/zemra-editor and the plug-in bundle
# lib/vst/Zemra Plug-In Editor.vst. For each region and memory the script writes OUTDIR/ITEM.MEMORY.before.png,
# OUTDIR/ITEM.MEMORY.after.png and, both enlarged one above the other, OUTDIR/ITEM.MEMORY.png. A build whose page
# sweep cannot vary the memory (no --seed) draws only seed 1; its side of the other memories is left out and
# OUTDIR/missing.txt says which. Needs ImageMagick's convert.
set -euo pipefail

# One region a line: ITEM MEMORIES SOURCE GEOMETRY, blank-separated.
#   MEMORIES  seed-1, seed-7 and longest (every name at its longest), joined by commas
#   SOURCE    page:FILE   a page sweep's picture (FILE without .png: PAGE or PAGE-tabN)
#             window      the standalone editor's window (seed 1 only: the editor has no memory option)
#             art:IMAGE   an image of the bundle's Resources folder (the same for every memory)
#   GEOMETRY  WxH+X+Y in the source's pixels, or whole
# Add a line for each new item; keep the item names short and free of blanks.
REGIONS='
main-tab-captions      seed-1                 window                          810x34+0+92
sub-tab-captions       seed-1,seed-7          page:ProgBasicLayer-tab0         420x40+0+128
browse-button          seed-1                 window                          100x72+238+18
window-icon            seed-1                 art:Image_AppIcon               whole
play-strip             seed-1,seed-7,longest  page:ProgPlayLayer-tab0          250x124+80+2
play-fx-names          seed-1,seed-7,longest  page:ProgPlayLayer-tab0          154x124+650+2
drum-track-digits      seed-1,seed-7          page:ProgPlayLayer-tab0          80x34+6+92
osc-mode-drums         seed-1,seed-7          page:ProgBasicLayer-tab0         110x110+0+0
drums-pitch-kits       seed-7                 page:ProgPitchLayer-tab0         640x52+0+0
drums-pitch-tables     seed-7                 page:ProgPitchLayer-tab0         804x275+0+128
small-font-curve       seed-1                 page:ProgFilterLayer-tab3        300x130+10+165
small-font-drumkit     seed-1                 page:ProgAmpLayer-tab0           300x60+280+165
small-font-drumkit-ifx seed-1                 page:ProgInsertFXLayer-tab0      270x125+534+0
ifx-routing-labels     seed-1,seed-7          page:ProgInsertFXLayer-tab0      370x125+0+0
ams-group-boxes        seed-1,seed-7          page:ProgAMSMixKTrkLayer-tab0    570x238+0+165
amp-eq-labels          seed-1                 page:ProgAmpLayer-tab6           230x110+0+165
easy-play-labels       seed-1                 page:ProgEasyPlayLayer           whole
easy-edit-top          seed-1                 page:ProgEasyLayer-tab0          410x128+0+0
combi-eq-labels        seed-1                 page:CombiEQLayer                whole
wet-dry                seed-1                 page:ProgInsertFXLayer-tab2      220x48+10+355
wet-dry                longest                page:ProgInsertFXLayer-tab2      204x22+210+207
arp-swing              seed-1,seed-7          page:CombiArpLayer-tab0          200x22+288+188
tempo-delay-rows       seed-7                 page:ProgInsertFXLayer-tab5      804x240+0+163
master-fx-names        seed-1,seed-7,longest  page:ProgMasterFXLayer-tab0      720x125+0+0
effect-box-past-page   seed-7                 page:CombiInsertFXLayer-tab6     280x275+524+128
combi-play-names       seed-1,seed-7,longest  page:CombiPlayLayer-tab0         whole
lfo-key-sync           seed-1,seed-7          page:ProgLFOsLayer-tab1          290x90+0+312
drumkit-param-table    seed-1,seed-7          page:GlobalDrumKitLayer-tab1     430x230+5+170
drumkit-driveeq-table  seed-1                 page:GlobalDrumKitLayer-tab2     425x230+5+170
pitch-lfo-rows         seed-1,seed-7          page:ProgPitchLayer-tab1         280x235+280+168
drum-trk-fields        seed-1                 page:ProgBasicLayer-tab4         380x130+5+168
filter-b-rows          seed-1                 page:ProgFilterLayer-tab1        560x240+0+163
filter-b-lfo-rows      seed-1                 page:ProgFilterLayer-tab2        560x240+0+163
chained-fx-headings    seed-7                 page:ProgInsertFXLayer-tab5      804x240+0+163
easy-edit-targets      seed-1                 page:ProgEasyLayer-tab0          560x240+0+163
tone-adjust-disabled   seed-7                 page:ProgPlayLayer-tab2          300x230+0+163
linear-curve           seed-1                 page:ProgPitchLayer-tab0         230x200+200+170
effect-unit-labels     seed-1                 page:ProgInsertFXLayer-tab2      420x240+0+163
lfo-graphs             seed-1,seed-7          page:ProgLFOsLayer-tab0          810x130+0+0
w-letter               longest                page:CombiPlayLayer-tab0         300x60+0+0
eq-digits              seed-1                 page:CombiEQLayer                160x24+205+248
tone-adjust-frames     seed-1,seed-7          page:CombiPlayLayer-tab2         804x238+0+165
arp-setup-rows         seed-1                 page:CombiArpLayer-tab0          560x115+5+165
prog-play-arp-rows     seed-1                 page:ProgPlayLayer-tab1          560x100+5+165
unison-rows            seed-1                 page:ProgBasicLayer-tab0         270x80+290+318
timbre-grid-right      seed-1,seed-7          page:CombiTimbreParamLayer-tab0  200x200+604+95
effect-last-column     seed-7                 page:CombiInsertFXLayer-tab6     280x140+524+165
pitch-mod-values       seed-1                 page:ProgPitchLayer-tab4         560x115+5+280
mfx-routing-combi      seed-1,seed-7          page:CombiMasterFXLayer-tab0     560x135+0+0
mfx-routing-multi      seed-1                 page:MultiMasterFXLayer-tab0     560x135+0+0
mfx-routing-program    seed-1                 page:ProgMasterFXLayer-tab0      560x135+0+0
letter-gaps-drumkit    seed-1,seed-7          page:GlobalDrumKitLayer-tab0     280x40+0+0
value-fields           seed-1,seed-7          page:ProgInsertFXLayer-tab1      560x90+60+240
easy-edit-page         seed-1,seed-7          page:ProgEasyLayer-tab0          whole
track-values           seed-7,longest         page:CombiTimbreParamLayer-tab0  804x275+0+128
ifx-routing-combi      seed-1,seed-7,longest  page:CombiInsertFXLayer-tab0     420x125+0+0
ifx-routing-program    seed-7                 page:ProgInsertFXLayer-tab0      420x125+0+0
osc-pictures           seed-1,seed-7          page:ProgPlayLayer-tab0          280x120+5+185
arp-preset-grid        seed-1,seed-7          page:ProgPlayLayer-tab1          400x230+0+163
tremolo-waveform-row   seed-1                 page:ProgInsertFXLayer-tab2      220x60+10+190
disabled-overview      seed-1                 page:ProgPlayLayer-tab0          560x125+300+2
'

usage() { echo "usage: scripts/legibility-crops.sh BEFORE_BUILD AFTER_BUILD OUTDIR" >&2; exit 2; }
[[ $# -eq 3 ]] || usage
case "$1" in -h|--help) usage ;; esac
command -v convert >/dev/null || { echo "legibility-crops: ImageMagick's convert is missing" >&2; exit 1; }
out=$3
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$out/missing.txt"
declare -A build=([before]=$(cd "$1" && pwd) [after]=$(cd "$2" && pwd))

memory_options() {
  case "$1" in
    seed-1) echo "--seed 1" ;;
    seed-7) echo "--seed 7" ;;
    longest) echo "--longest-names" ;;
  esac
}

# The source picture of one side and memory, drawn on first use; false when that build cannot draw it.
source_png() {
  local side=$1 memory=$2 source=$3 b=${build[$1]}
  local sweep="$b/tools/zemra-pagesweep" dir="$work/$side/$memory"
  mkdir -p "$dir"
  case "$source" in
    page:*)
      [[ -x $sweep ]] || return 1
      # One sweep of every page for each side and memory: the instrument's memory is read once.
      if [[ ! -f "$dir/swept" ]]; then
        local options=() help
        help=$("$sweep" --help 2>&1 || true)
        if [[ $help == *--seed* ]]; then
          read -r -a options <<<"$(memory_options "$memory")"
        elif [[ $memory != seed-1 ]]; then
          return 1
        fi
        "$sweep" "${options[@]}" "$dir" >"$dir/sweep.log" 2>&1 || {
          echo "legibility-crops: the $side page sweep failed ($memory):" >&2
          cat "$dir/sweep.log" >&2
          return 1
        }
        touch "$dir/swept"
      fi
      [[ -f "$dir/${source#page:}.png" ]] || return 1
      echo "$dir/${source#page:}.png" ;;
    window)
      [[ $memory == seed-1 && -x $b/bin/zemra-editor ]] || return 1
      if [[ ! -f "$dir/window.png" ]]; then
        # Headless, with settings and the instance lock of its own, so nothing of the user's is touched.
        mkdir -p "$dir/home"
        (cd "$dir" && env -u DISPLAY XDG_CONFIG_HOME="$dir/home" XDG_DATA_HOME="$dir/home" XDG_RUNTIME_DIR="$dir/home" \
          "$b/bin/zemra-editor" --simulator --png "$dir/window.png" >"$dir/window.log" 2>&1) || {
          echo "legibility-crops: the $side editor did not save its window:" >&2
          cat "$dir/window.log" >&2
          return 1
        }
      fi
      echo "$dir/window.png" ;;
    art:*)
      local png="$b/lib/vst/Zemra Plug-In Editor.vst/Contents/Resources/${source#art:}.png"
      [[ -f $png ]] || return 1
      echo "$png" ;;
  esac
}

crop() {
  local png=$1 geometry=$2 target=$3
  if [[ $geometry == whole ]]; then
    convert "$png" "$target"
  else
    convert "$png" -crop "$geometry" +repage "$target"
  fi
}

while read -r item memories source geometry; do
  [[ -n ${item:-} ]] || continue
  for memory in ${memories//,/ }; do
    for side in before after; do
      if png=$(source_png "$side" "$memory" "$source"); then
        crop "$png" "$geometry" "$out/$item.$memory.$side.png"
      else
        rm -f "$out/$item.$memory.$side.png"
        echo "$item $memory: the $side build cannot draw $source for this memory" >>"$out/missing.txt"
      fi
    done
    pair=()
    for side in before after; do
      [[ -f "$out/$item.$memory.$side.png" ]] && pair+=("$out/$item.$memory.$side.png")
    done
    # Small regions are enlarged so their pixels can be told apart; the two stand one above the other.
    [[ ${#pair[@]} -gt 0 ]] &&
      convert "${pair[@]}" -background '#ff00ff' -splice 0x4 -append -filter point -resize '200%' "$out/$item.$memory.png"
  done
done <<<"$REGIONS"
echo "crops in $out"
[[ -s "$out/missing.txt" ]] && echo "not drawn: $out/missing.txt"
exit 0
